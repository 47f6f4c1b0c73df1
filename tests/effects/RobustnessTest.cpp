/*
 * Drives the effects hard at several rates and block sizes and checks that the output stays free
 * of bad samples and that processing never allocates. A test wraps its effects as Subject entries
 * whose lambdas refer to objects in the test body, so those objects must live until runSweep
 * returns. The sweep prepares a subject, fills a three-second input, and processes it in place
 * with a running block index, from which the lambdas derive their changing settings.
 */
#include "EffectsTestUtil.h"

#include "engine/effects/BuildUpFilter.h"
#include "engine/effects/ChannelEq.h"
#include "engine/effects/CueMix.h"
#include "engine/live/DeckStrip.h"
#include "engine/effects/Limiter.h"
#include "engine/effects/ReverbSend.h"
#include "engine/effects/TempoDelay.h"
#include "engine/effects/TubeCompressor.h"
#include "engine/live/XYEffectPad.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace fxtest;

namespace
{
/** One effect under test: prepared once per rate and block size, then run on a pair. */
struct Subject
{
    std::string name;
    std::function<void (double fs, int blockSize)> prepare;
    // Works in place. blockIndex starts from 0 for each combination of rate and block size, so
    // schedules built on it repeat.
    std::function<void (float* l, float* r, int n, int blockIndex)> process;
};

/** Loud noise with steps, then a long silence so that tails decay towards zero. */
void fillInput (std::vector<float>& l, std::vector<float>& r, double fs)
{
    // Half a second of signal in a buffer of three leaves 2.5 seconds for the tails.
    const int loud = (int) (0.5 * fs);
    auto nl = noise (loud, 1.5f, 11), nr = noise (loud, 1.5f, 12);
    for (int i = 0; i < (int) l.size(); ++i)
    {
        const bool on = i < loud;
        l[(size_t) i] = on ? nl[(size_t) i] : 0.0f;
        // The right channel is a square wave that flips every 500 samples, with a little noise on
        // top, while the left is plain noise up to 1.5. The channels differ, so both are stressed
        // in their own way.
        r[(size_t) i] = on ? ((i / 500) % 2 ? 1.0f : -1.0f) * 0.9f + 0.1f * nr[(size_t) i] : 0.0f;
    }
}

/** The audio driver flushes denormals for the whole block; so does the sweep. */
void runSweep (std::vector<Subject>& subjects)
{
    // Has to stay in scope for the whole sweep, since it restores the previous floating-point mode
    // when destroyed.
    juce::ScopedNoDenormals noDenormals;
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 32, 67, 512, 2048 })
            for (auto& s : subjects)
            {
                // Runs outside the counter, so an effect may allocate here. The same object is
                // prepared again for the next combination and must cope with a new rate.
                s.prepare (fs, blockSize);
                const int n = (int) (3.0 * fs);
                std::vector<float> l ((size_t) n), r ((size_t) n);
                fillInput (l, r, fs);
                int blockIndex = 0, allocations = 0;
                for (int start = 0; start < n; start += blockSize)
                {
                    const int m = std::min (blockSize, n - start);
                    // A new counter for each block, read straight after process, so allocations
                    // made by the test between blocks are not counted.
                    AllocationCounter counter;
                    s.process (l.data() + start, r.data() + start, m, blockIndex++);
                    allocations += counter.count();
                }
                EXPECT_EQ (allocations, 0) << s.name << " fs " << fs << " block " << blockSize;
                // -1 means that no bad sample was found; otherwise the index is used to print the
                // offending value.
                const int badL = firstBadSample (l.data(), n), badR = firstBadSample (r.data(), n);
                EXPECT_EQ (badL, -1) << s.name << " fs " << fs << " block " << blockSize << " value "
                                     << (badL >= 0 ? l[(size_t) badL] : 0.0f);
                EXPECT_EQ (badR, -1) << s.name << " fs " << fs << " block " << blockSize;
            }
}
} // namespace

TEST (EffectsRobustness, MasterAndSendEffectsStayFiniteWithoutAllocating)
{
    bv::dsp::ChannelEq eq;
    bv::dsp::TempoDelay delay;
    bv::dsp::ReverbSend reverb;
    bv::dsp::TubeCompressor comp;
    bv::dsp::Limiter limiter;
    bv::dsp::BuildUpFilter buildUp;
    bv::dsp::CueMix cue;
    std::vector<float> key;
    // Sized for the largest block of the sweep, 2048, so the cue lambda has no need to resize them
    // while allocations are counted.
    std::vector<float> cueOutL (2048), cueOutR (2048);

    std::vector<Subject> subjects = {
        { "eq", [&] (double fs, int) { eq.prepare (fs); },
          [&] (float* l, float* r, int n, int b) { eq.process (l, r, n, 6.0f, (b / 20) % 2 ? -12.0f : 0.0f, 9.0f); } },
        { "delay", [&] (double fs, int) { delay.prepare (fs); },
          [&] (float* l, float* r, int n, int b) {
              bv::dsp::DelaySettings s;
              s.feedback = 0.95f;
              // A sixth of a beat is about 57 ms at 174 bpm and 167 ms at 60, so the delay time
              // keeps gliding while the feedback is high.
              s.bpm = b % 40 < 20 ? 174.0f : 60.0f;
              s.timeBeats = 1.0f / 6.0f;
              delay.process (l, r, n, s);
          } },
        { "reverb", [&] (double fs, int) { reverb.prepare (fs); },
          [&] (float* l, float* r, int n, int) {
              bv::dsp::ReverbSettings s;
              s.size = 1.0f;
              s.preDelayMs = 200.0f;
              reverb.process (l, r, n, s);
          } },
        { "compressor",
          [&] (double fs, int bs) {
              // Prepared for fewer samples than it will be given, for example 17 for blocks of 32.
              // process must handle the longer block without allocating.
              comp.prepare (fs, bs / 2 + 1);
              // The key is resized here, outside the counted region, and covers a full block.
              key.assign ((size_t) bs, 0.7f);
          },
          [&] (float* l, float* r, int n, int b) {
              bv::dsp::CompressorSettings s;
              s.drive = 1.0f;
              s.tube = 1.0f;
              s.makeup = 18.0f;
              s.threshold = -40.0f;
              s.ratio = 20.0f;
              // Off for ten blocks, then on for twenty, while the key comes and goes on alternate
              // blocks, so the transitions overlap in various ways.
              s.on = (b / 10) % 3 != 0;
              comp.process (l, r, n, s, b % 2 ? key.data() : nullptr);
          } },
        { "limiter", [&] (double fs, int) { limiter.prepare (fs); },
          [&] (float* l, float* r, int n, int b) {
              bv::dsp::LimiterSettings s;
              s.inputDb = 12.0f;
              s.on = b % 7 != 0;
              limiter.process (l, r, n, s);
          } },
        { "buildUp", [&] (double fs, int) { buildUp.prepare (fs); },
          [&] (float* l, float* r, int n, int b) {
              const bool running = b < 200;
              // The end progress of one block is the start progress of the next, so the sweep has
              // no jumps. Blocks of 2048 finish before block 200, so the stop is reached with the
              // smaller sizes.
              buildUp.process (l, r, n, running, std::min (1.0f, b / 200.0f), std::min (1.0f, (b + 1) / 200.0f));
          } },
        { "cue", [&] (double fs, int bs) { cue.prepare (fs, bs, 66, 0.5f, 6.0f); },
          [&] (float* l, float* r, int n, int b) {
              cue.beginBlock (n);
              for (int i = 0; i < n; ++i)
                  cue.getCueLeft()[i] = cue.getCueRight()[i] = l[i] * 2.0f;
              // The mix jumps between its extremes on each block to keep the smoothing busy.
              // render writes to separate buffers, which are copied back because runSweep inspects
              // l and r.
              cue.render (l, r, cueOutL.data(), cueOutR.data(), n, b % 2 ? 0.0f : 1.0f, 6.0f);
              std::copy (cueOutL.begin(), cueOutL.begin() + n, l);
              std::copy (cueOutR.begin(), cueOutR.begin() + n, r);
          } },
    };
    runSweep (subjects);
}

TEST (EffectsRobustness, LiveDeckPathStaysFiniteWithoutAllocating)
{
    bv::dsp::DeckStrip strip;
    bv::dsp::XYEffectPad pad;
    std::vector<float> cueL (2048), cueR (2048);
    // Shared by the pad subjects below. They run one after another, and each prepare resets both
    // values.
    double beat = 0.0, rate = 44100.0;

    std::vector<Subject> subjects = {
        { "deckStrip", [&] (double fs, int) { strip.prepare (fs); },
          [&] (float* l, float* r, int n, int b) {
              bv::dsp::DeckStripSettings s;
              // Moves from -1 to 1 to 0, thirty blocks each, so the filter jumps between both ends
              // and the centre.
              s.filter = (b / 30) % 3 == 0 ? -1.0f : (b / 30) % 3 == 1 ? 1.0f : 0.0f;
              s.low = 6.0f;
              s.killMid = b % 50 < 25;
              s.fader = (b % 20) / 19.0f;
              std::fill (cueL.begin(), cueL.begin() + n, 0.0f);
              std::fill (cueR.begin(), cueR.begin() + n, 0.0f);
              strip.process (l, r, n, s, 0.7f, cueL.data(), cueR.data(), b % 40 < 20);
          } },
    };
    // Each effect engaged in turn for a while, then released to ring out.
    for (int effect = 0; effect < 6; ++effect)
        subjects.push_back ({ "xyPad effect " + std::to_string (effect),
                              [&] (double fs, int bs) {
                                  pad.prepare (fs, bs);
                                  rate = fs;
                                  // Without this reset, later combinations would begin beyond beat
                                  // 4 and the effect would never be engaged.
                                  beat = 0.0;
                              },
                              [&, effect] (float* l, float* r, int n, int b) {
                                  bv::dsp::XYPadSettings s;
                                  // effect is captured by value because the loop variable no
                                  // longer exists when runSweep calls the lambda.
                                  s.effect = effect;
                                  // Four beats last about 1.38 s at 174 bpm and longer when slow
                                  // stretches fall among them.
                                  s.on = beat < 4.0;
                                  s.x = (float) ((b / 16) % 5) / 4.0f;
                                  s.y = 1.0f - s.x;
                                  s.bpm = b % 64 < 32 ? 174.0 : 20.0;
                                  pad.process (l, r, n, s, beat);
                                  // Advanced after processing, so the pad is given the position at
                                  // the start of the block. 512 samples at 48 kHz and 174 bpm add
                                  // about 0.031 beats.
                                  beat += n * s.bpm / 60.0 / rate;
                              } });
    runSweep (subjects);
}

TEST (EffectsRobustness, PadGrowsItsScratchForALongerBlock)
{
    bv::dsp::XYEffectPad pad;
    pad.prepare (48000.0, 64);
    auto l = noise (4096), r = noise (4096, 0.5f, 8);
    bv::dsp::XYPadSettings s;
    s.effect = (int) bv::LiveFxType::echo;
    s.on = true;
    // A single call with 64 times the prepared length. Allocation is allowed here, so nothing
    // counts it; the output just has to stay free of bad samples.
    pad.process (l.data(), r.data(), 4096, s, 0.0);
    EXPECT_EQ (firstBadSample (l.data(), 4096), -1);
}
