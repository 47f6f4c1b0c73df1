// The sends skip their work while silent; what comes out must stay the same sample
// for sample as doing the work: through a burst, its whole tail dying to exact
// zeros, a long silence with changing settings, and a second burst.
#include "EffectsTestUtil.h"

#include "engine/effects/ReverbSend.h"
#include "engine/effects/ReverbTank.h"
#include "engine/effects/TempoDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
constexpr double fs = 8000.0;
constexpr int block = 64;

// Noise from 0 to 0.1 s and from 30 s to 30.1 s, zeros elsewhere.
std::vector<float> bursts (int n, uint32_t seed)
{
    auto v = noise (n, 0.5f, seed);
    for (int i = 0; i < n; ++i)
        if (! (i < (int) (0.1 * fs) || (i >= (int) (30.0 * fs) && i < (int) (30.1 * fs))))
            v[(size_t) i] = 0.0f;
    return v;
}

// The delay worked sample by sample as its formulas say, never skipping.
struct ReferenceDelay
{
    int length = 0, writeIndex = 0;
    std::vector<float> a, b;
    float toneA = 0.0f, toneB = 0.0f;
    double smoothed = -1.0;

    void process (float* left, float* right, int n, const bv::dsp::DelaySettings& s)
    {
        const double target =
            std::clamp ((double) s.timeBeats * 60.0 / std::max ((double) s.bpm, 20.0) * fs, 1.0, (double) (length - 4));
        if (smoothed < 0.0)
            smoothed = target;
        const double glide = std::exp (-1.0 / (0.05 * fs));
        const float move = 1.0f - (float) std::exp (-2.0 * pi * (double) s.tone / fs);
        const float fb = std::clamp (s.feedback, 0.0f, 0.95f);
        for (int i = 0; i < n; ++i)
        {
            smoothed = (smoothed - target) * glide + target;
            double r = (double) writeIndex - smoothed;
            if (r < 0.0)
                r += (double) length;
            const int i0 = (int) r & (length - 1), i1 = (i0 + 1) & (length - 1);
            const float frac = (float) (r - std::floor (r));
            const float ya = a[(size_t) i0] + frac * (a[(size_t) i1] - a[(size_t) i0]);
            const float yb = b[(size_t) i0] + frac * (b[(size_t) i1] - b[(size_t) i0]);
            toneA += (ya - toneA) * move;
            toneB += (yb - toneB) * move;
            a[(size_t) writeIndex] = s.pingPong ? (left[i] + right[i]) * 0.5f + toneB * fb : toneA * fb + left[i];
            b[(size_t) writeIndex] = s.pingPong ? toneA * fb : toneB * fb + right[i];
            writeIndex = (writeIndex + 1) & (length - 1);
            left[i] = ya * s.returnGain;
            right[i] = yb * s.returnGain;
        }
    }
};

// Pre-delay and low cut as the send's formulas say, then JUCE's own reverb.
struct ReferenceReverb
{
    juce::Reverb reverb;
    std::vector<float> lines[2];
    int length = 0, writeIndex = 0;
    float s1[2] {}, s2[2] {};

    void process (float* left, float* right, int n, const bv::dsp::ReverbSettings& s,
                  const bv::dsp::ReverbSend::HighPass& hp)
    {
        reverb.setParameters ({ s.size, s.damping, 1.0f, 0.0f, s.width, 0.0f }); // wet only, never frozen
        const int d = std::clamp ((int) (s.preDelayMs * 0.001 * fs), 0, length - 1);
        float* io[2] = { left, right };
        for (int i = 0; i < n; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                lines[ch][(size_t) writeIndex] = io[ch][i];
                const float x = lines[ch][(size_t) ((writeIndex - d) & (length - 1))];
                const float y = hp.b0 * x + s1[ch];
                s1[ch] = hp.b1 * x - hp.a1 * y + s2[ch];
                s2[ch] = hp.b2 * x - hp.a2 * y;
                io[ch][i] = y;
            }
            writeIndex = (writeIndex + 1) & (length - 1);
        }
        reverb.processStereo (left, right, n);
        for (int i = 0; i < n; ++i)
        {
            left[i] *= s.returnGain;
            right[i] *= s.returnGain;
        }
    }
};
} // namespace

TEST (SendSilence, DelaySkipsOnlyWhatWouldBeZerosThroughBurstsAndTails)
{
    juce::ScopedNoDenormals noDenormals;
    for (const bool pingPong : { true, false })
    {
        bv::dsp::TempoDelay delay;
        delay.prepare (fs);
        ReferenceDelay ref;
        ref.length = delay.getLength();
        ref.a.assign ((size_t) ref.length, 0.0f);
        ref.b = ref.a;

        const int n = (int) (32.0 * fs);
        auto l = bursts (n, 3), r = bursts (n, 4);
        auto lr = l, rr = r;
        int lastLoud = -1;
        for (int start = 0, k = 0; start < n; start += block, ++k)
        {
            bv::dsp::DelaySettings s;
            s.timeBeats = 0.25f;
            s.pingPong = pingPong;
            s.bpm = k * block < (int) (20.0 * fs) ? 120.0f : 100.0f; // the time glides during the silence
            delay.process (l.data() + start, r.data() + start, block, s);
            ref.process (lr.data() + start, rr.data() + start, block, s);
            for (int i = start; i < start + block; ++i)
                if (lr[(size_t) i] != 0.0f && i < (int) (30.0 * fs))
                    lastLoud = i;
        }
        EXPECT_EQ (l, lr) << "ping-pong " << pingPong;
        EXPECT_EQ (r, rr) << "ping-pong " << pingPong;
        // The first tail died well before the second burst, so the silence was skipped.
        EXPECT_LT (lastLoud, (int) (25.0 * fs)) << "ping-pong " << pingPong;
        EXPECT_GT (peak (lr, (int) (30.0 * fs)), 0.01f);
    }
}

// The tank's tail never dies to exact zeros (its rounding holds a tiny cycle), so
// the reverb goes quiet only when cleared or never fed: a burst, a clear, five
// seconds of silence, settings that move in the last silent block, a second burst.
// (The smoothers' 10 ms are over before the shortest comb returns anything, so how
// far they moved while skipped cannot show; they move on anyway.)
TEST (SendSilence, ReverbSkipsOnlyWhatWouldBeZerosAfterAClear)
{
    // Blocks shorter than every line of the tank, and longer than every one.
    for (const int blockSize : { block, 1000 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        juce::ScopedNoDenormals noDenormals;
        bv::dsp::ReverbSend send;
        send.prepare (fs);
        ReferenceReverb ref;
        juce::Reverb::Parameters wetOnly;
        wetOnly.wetLevel = 1.0f;
        wetOnly.dryLevel = 0.0f;
        ref.reverb.setParameters (wetOnly); // the send starts from these, not JUCE's defaults
        ref.reverb.setSampleRate (fs);
        ref.length = send.getLineLength();

        const int n = (int) (12.0 * fs), clearAt = (int) (5.0 * fs), secondBurst = (int) (10.0 * fs);
        auto l = noise (n, 0.5f, 5), r = noise (n, 0.5f, 6);
        for (int i = (int) (0.1 * fs); i < n; ++i)
            if (i < secondBurst || i >= secondBurst + (int) (0.1 * fs))
                l[(size_t) i] = r[(size_t) i] = 0.0f;
        auto lr = l, rr = r;
        for (int start = 0; start < n; start += blockSize)
        {
            if (start == 0 || start == clearAt)
            {
                send.clear();
                ref.reverb.reset();
                for (auto& line : ref.lines)
                    line.assign ((size_t) ref.length, 0.0f);
                std::fill (ref.s1, ref.s1 + 2, 0.0f);
                std::fill (ref.s2, ref.s2 + 2, 0.0f);
            }
            bv::dsp::ReverbSettings s;
            s.size = 0.3f;
            s.preDelayMs = 0.0f;
            if (start >= secondBurst - blockSize)
            {
                s.width = 0.5f;
                s.damping = 0.2f;
                s.returnGain = 0.7f;
            }
            send.process (l.data() + start, r.data() + start, blockSize, s);
            ref.process (lr.data() + start, rr.data() + start, blockSize, s, send.getHighPass());
        }
        EXPECT_EQ (l, lr);
        EXPECT_EQ (r, rr);
        EXPECT_GT (peak (lr, clearAt - blockSize, clearAt), 0.0f);
        EXPECT_EQ (peak (lr, clearAt, secondBurst), 0.0f);
        EXPECT_GT (peak (lr, secondBurst), 0.001f);
    }
}

TEST (SendSilence, ShortAndLongDelaysMatchTheDelayLineSampleBySample)
{
    // The delay time glides through a few dozen samples, where echoes land in the block
    // that wrote them.
    for (bool pingPong : { false, true })
        for (int blockSize : { 512, 100 })
        {
            bv::dsp::DelaySettings s;
            s.timeBeats = 1.0f / 6.0f;
            s.feedback = 0.8f;
            s.tone = 3000.0f;
            s.pingPong = pingPong;
            s.returnGain = 1.0f;
            bv::dsp::TempoDelay delay;
            delay.prepare (fs);
            ReferenceDelay reference;
            reference.length = delay.getLength();
            reference.a.assign ((size_t) reference.length, 0.0f);
            reference.b.assign ((size_t) reference.length, 0.0f);
            const int n = (int) (6.0 * fs);
            auto l = noise (n, 0.5f, 3), r = noise (n, 0.5f, 4);
            auto refL = l, refR = r;
            for (int start = 0, k = 0; start < n; start += blockSize, ++k)
            {
                // A sixth of a beat at these tempi is 24, 60, 96 and 480 samples.
                const float tempi[] = { 3333.3333f, 1333.3333f, 833.33333f, 166.66667f };
                s.bpm = tempi[(k / 6) % 4];
                const int m = std::min (blockSize, n - start);
                delay.process (l.data() + start, r.data() + start, m, s);
                reference.process (refL.data() + start, refR.data() + start, m, s);
            }
            EXPECT_GT (peak (l), 0.1f);
            EXPECT_EQ (l, refL) << "ping-pong " << pingPong << " block " << blockSize;
            EXPECT_EQ (r, refR) << "ping-pong " << pingPong << " block " << blockSize;
        }
}

// The deck hands a settled send that nothing feeds its silence without buffers. The
// send must play on as one given the zeros: a burst, silence while its settings move
// (the delay's tempo, the reverb's size, damping, width, low cut and return), a burst.
// The delay's glide shows in where its echoes land; the reverb's smoothers cannot show
// (see above), its positions do.
TEST (SendSilence, PassingSilenceToASettledSendIsProcessingItsZeros)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = (int) (14.0 * fs), secondBurst = (int) (12.0 * fs), clearAt = (int) (4.0 * fs);
    auto signal = noise (n, 0.5f, 9);
    for (int i = (int) (0.1 * fs); i < n; ++i)
        if (i < secondBurst || i >= secondBurst + (int) (0.1 * fs))
            signal[(size_t) i] = 0.0f;
    auto run = [&] (const char* name, auto& given, auto& passed, auto settingsAt, bool clearFirst) {
        SCOPED_TRACE (name);
        given.prepare (fs);
        passed.prepare (fs);
        std::vector<float> gl = signal, gr = signal, pl = signal, pr = signal;
        int passedBlocks = 0;
        for (int start = 0; start < n; start += block)
        {
            if (clearFirst && start == clearAt)
            {
                given.clear();
                passed.clear();
            }
            const auto s = settingsAt (start);
            given.process (gl.data() + start, gr.data() + start, block, s);
            const bool silentIn = peak (pl, start, start + block) == 0.0f && peak (pr, start, start + block) == 0.0f;
            if (silentIn && passed.isSettled())
            {
                passed.passSilence (block, s);
                ++passedBlocks;
            }
            else
            {
                passed.process (pl.data() + start, pr.data() + start, block, s);
            }
        }
        EXPECT_EQ (gl, pl);
        EXPECT_EQ (gr, pr);
        EXPECT_GT (passedBlocks, (int) fs / block); // more than a second
        EXPECT_GT (peak (gl, secondBurst), 0.001f);
    };

    bv::dsp::TempoDelay givenDelay, passedDelay;
    run (
        "delay", givenDelay, passedDelay,
        [&] (int start) {
            bv::dsp::DelaySettings s;
            s.timeBeats = 0.25f;
            s.feedback = 0.05f; // the tail is all zeros within a few seconds
            s.bpm = start >= (int) (10.0 * fs) ? 90.0f : 120.0f;
            return s;
        },
        false);

    bv::dsp::ReverbSend givenReverb, passedReverb;
    run (
        "reverb", givenReverb, passedReverb,
        [&] (int start) {
            bv::dsp::ReverbSettings s;
            s.preDelayMs = 20.0f;
            if (start >= secondBurst - 4 * block)
            {
                s.size = 0.8f;
                s.damping = 0.7f;
                s.width = 0.3f;
                s.lowCutHz = 300.0f;
                s.returnGain = 0.6f;
            }
            return s;
        },
        true);
}
