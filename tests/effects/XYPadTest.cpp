#include "EffectsTestUtil.h"

#include "engine/live/XYEffectPad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace fxtest;

// ---------------------------------------------------------------- XY pad

namespace
{
constexpr double padRate = 48000.0;
constexpr int padBlock = 256;

bv::dsp::XYPadSettings padSettings (bv::LiveFxType effect, bool on, float x, float y, double bpm = 120.0)
{
    bv::dsp::XYPadSettings s;
    s.effect = (int) effect;
    s.on = on;
    s.x = x;
    s.y = y;
    s.bpm = bpm;
    return s;
}

/** Renders a stereo signal through the pad in blocks; the beat advances with the samples. */
struct PadRun
{
    bv::dsp::XYEffectPad pad;
    double beat = 0.0;
    int blockSize;
    explicit PadRun (int block = padBlock) : blockSize (block) { pad.prepare (padRate, block); }

    void run (std::vector<float>& l, std::vector<float>& r, const bv::dsp::XYPadSettings& s)
    {
        inBlocks (l, r, blockSize, [&] (float* a, float* b, int m, int) {
            pad.process (a, b, m, s, beat);
            beat += m * s.bpm / 60.0 / padRate;
        });
    }

    std::vector<float> runMono (std::vector<float> x, const bv::dsp::XYPadSettings& s)
    {
        auto r = x;
        run (x, r, s);
        return x;
    }
};
} // namespace

TEST (XYEffectPad, ChoicesByX)
{
    using Pad = bv::dsp::XYEffectPad;
    EXPECT_EQ (Pad::echoBeats[Pad::choiceIndex (1.0f, 5)], 2.0f);
    EXPECT_EQ (Pad::rollBeats[Pad::choiceIndex (1.0f, 4)], 1.0f);
    EXPECT_EQ (Pad::gateBeats[Pad::choiceIndex (1.0f, 4)], 0.125f);
    EXPECT_EQ (Pad::flangerBeats[Pad::choiceIndex (1.0f, 4)], 8.0f);
    EXPECT_EQ (Pad::echoBeats[Pad::choiceIndex (0.0f, 5)], 0.25f);
    EXPECT_EQ (Pad::choiceIndex (-2.0f, 4), 0);
    EXPECT_EQ (Pad::choiceIndex (0.5f, 5), 2);
    EXPECT_EQ (Pad::choiceIndex (0.2499f, 4), 0);
    EXPECT_EQ (Pad::choiceIndex (0.25f, 4), 1);

    ParamMap p;
    p.values = { { "liveFxType", 3.0f }, { "liveFxOn", 1.0f }, { "liveFxX", 0.2f }, { "liveFxY", 0.9f } };
    const auto s = bv::dsp::makeXYPadSettings (std::cref (p), 128.0);
    EXPECT_EQ (s.effect, 3);
    EXPECT_TRUE (s.on);
    EXPECT_EQ (s.x, 0.2f);
    EXPECT_EQ (s.bpm, 128.0);
}

TEST (XYEffectPad, IdlePadPassesAudioBitExact)
{
    for (int effect = 0; effect < 7; ++effect)
    {
        PadRun run;
        auto l = noise (9600), r = noise (9600, 0.5f, 4);
        const auto l0 = l, r0 = r;
        // Off for every effect, and "on" with no such effect.
        run.run (l, r, padSettings ((bv::LiveFxType) effect, effect == 6, 0.5f, 0.5f));
        EXPECT_EQ (l, l0) << effect;
        EXPECT_EQ (r, r0) << effect;
    }
}

TEST (XYEffectPad, EchoTimeFeedbackAndWetFollowThePad)
{
    struct Case
    {
        float x;
        double beats;
    };
    for (auto c :
         { Case { 0.0f, 0.25 }, Case { 0.3f, 0.5 }, Case { 0.5f, 0.75 }, Case { 0.7f, 1.0 }, Case { 1.0f, 2.0 } })
    {
        const float y = 0.5f;
        PadRun run;
        const auto s = padSettings (bv::LiveFxType::echo, true, c.x, y);
        run.runMono (std::vector<float> (4800, 0.0f), s); // let the send and wet level settle
        const int delay = (int) std::lround (c.beats * 0.5 * padRate);
        std::vector<float> x ((size_t) (delay * 3 + 4800), 0.0f);
        x[0] = 1.0f;
        const auto out = run.runMono (x, s);
        const float wet = 0.25f + 0.55f * y, feedback = 0.3f + 0.4f * y;
        // The first repeat: wet level times the impulse, at the beat time.
        double first = 0.0, second = 0.0;
        for (int i = delay - 50; i < 2 * delay - 50; ++i)
            first += out[(size_t) i];
        for (int i = 2 * delay - 50; i < 3 * delay - 50; ++i)
            second += out[(size_t) i];
        EXPECT_NEAR (out[(size_t) delay], wet, 1e-3f) << c.x;
        EXPECT_NEAR (first, wet, 1e-3) << c.x;
        EXPECT_NEAR (second / first, feedback, 2e-3) << c.x;
        EXPECT_EQ (peak (out, 1, delay - 1), 0.0f);
    }
}

TEST (XYEffectPad, ReleasedEchoRingsOutUntilItsLinesHoldNothingThenThePadIsIdle)
{
    juce::ScopedNoDenormals noDenormals; // as the audio driver runs it: the repeats decay to zeros
    PadRun run;
    const auto on = padSettings (bv::LiveFxType::echo, true, 0.0f, 1.0f);
    const auto off = padSettings (bv::LiveFxType::echo, false, 0.0f, 1.0f);
    // Released after 0.1 s, before the first repeat (a quarter beat, 0.125 s) has come out.
    run.runMono (noise (4800), on);
    const auto tail = run.runMono (std::vector<float> (48000, 0.0f), off);
    EXPECT_GT (rms (tail, 0, 12000), 0.01); // the repeats still ring out
    EXPECT_NEAR (peak (tail, 1200, 6000), 0.5f * 0.8f, 0.05f); // at the last wet level

    // Idle only once nothing is left: the last seconds before it give exact silence.
    std::vector<float> last;
    int seconds = 1;
    for (; seconds < 120 && ! run.pad.isIdle(); ++seconds)
        last = run.runMono (std::vector<float> (48000, 0.0f), off);
    EXPECT_TRUE (run.pad.isIdle());
    EXPECT_GT (seconds, 10); // a feedback of 0.7 every 0.125 s rings far below hearing first
    EXPECT_EQ (peak (last), 0.0f);
    auto l = noise (2048), r = l;
    const auto l0 = l;
    run.run (l, r, off);
    EXPECT_EQ (l, l0);
}

TEST (XYEffectPad, ReleasedEchoKeepsEveryRepeatAtEveryLengthAndBlockSize)
{
    // One impulse, released in the block that sends it: every repeat comes out at the
    // wet level, each the feedback times the one before, though whole blocks of
    // silence lie between them.
    juce::ScopedNoDenormals noDenormals;
    const float y = 0.8f, wet = 0.25f + 0.55f * y, feedback = 0.3f + 0.4f * y;
    for (float x : { 0.0f, 0.3f, 0.5f, 0.7f, 1.0f })
        for (int block : { 32, 256, 2048 })
        {
            PadRun run (block);
            const auto on = padSettings (bv::LiveFxType::echo, true, x, y);
            const auto off = padSettings (bv::LiveFxType::echo, false, x, y);
            run.runMono (std::vector<float> ((size_t) block * (4800 / block + 1), 0.0f), on); // send and wet settle
            std::vector<float> impulse ((size_t) block, 0.0f);
            impulse[0] = 1.0f;
            auto out = run.runMono (impulse, on);
            const int delay = (int) std::lround (
                bv::dsp::XYEffectPad::echoBeats[bv::dsp::XYEffectPad::choiceIndex (x, 5)] * 0.5 * padRate);
            const auto tail = run.runMono (std::vector<float> ((size_t) (4 * delay), 0.0f), off);
            out.insert (out.end(), tail.begin(), tail.end());

            double expected = wet;
            for (int k = 1; k <= 3; ++k, expected *= feedback)
            {
                double sum = 0.0;
                for (int i = k * delay - 50; i < (k + 1) * delay - 50; ++i)
                    sum += out[(size_t) i];
                EXPECT_NEAR (sum, expected, 2e-3) << "x " << x << " block " << block << " repeat " << k;
            }
            EXPECT_FALSE (run.pad.isIdle());
        }
}

TEST (XYEffectPad, ReverbAddsATailThatGrowsWithX)
{
    auto tailEnergy = [] (float x) {
        PadRun run;
        run.runMono (noise (4800), padSettings (bv::LiveFxType::reverb, true, x, 0.7f));
        const auto tail =
            run.runMono (std::vector<float> (96000, 0.0f), padSettings (bv::LiveFxType::reverb, false, x, 0.7f));
        return rms (tail, 48000, 96000);
    };
    const double small = tailEnergy (0.0f), large = tailEnergy (1.0f);
    EXPECT_GT (small, 0.0);
    EXPECT_GT (large, 3.0 * small);
}

TEST (XYEffectPad, RollLoopsTheCapturedLength)
{
    struct Case
    {
        float x;
        double bpm;
        int length;
    };
    for (auto c : { Case { 0.0f, 120.0, 3000 }, Case { 0.6f, 120.0, 12000 }, Case { 1.0f, 20.0, 131071 } })
    {
        PadRun run;
        const auto s = padSettings (bv::LiveFxType::roll, true, c.x, 0.5f, c.bpm);
        const int n = c.length * 3;
        auto in = noise (n);
        const auto out = run.runMono (in, s);
        // After capturing L samples the loop repeats them, with 64-sample fades at both ends.
        for (int rep = 1; rep < 3; ++rep)
            for (int k = 64; k < c.length - 64; k += 97)
                ASSERT_NEAR (out[(size_t) (rep * c.length + k)], in[(size_t) k], 2e-5f) << c.length << " k " << k;
        EXPECT_NEAR (out[(size_t) c.length], in[0] / 64.0f, 2e-5f);
    }
    // At 48 kHz the buffer holds just under 2.75 s.
    PadRun run;
    EXPECT_EQ (run.pad.getRollBufferLength(), 131072);
}

TEST (XYEffectPad, GateFollowsItsPeriodAndDepth)
{
    struct Case
    {
        float x, y;
        double periodBeats;
    };
    for (auto c : { Case { 0.0f, 1.0f, 1.0 }, Case { 0.5f, 0.5f, 0.25 }, Case { 1.0f, 0.25f, 0.125 } })
    {
        PadRun run;
        const int period = (int) (c.periodBeats * 0.5 * padRate);
        const int n = period * 4;
        const auto out =
            run.runMono (std::vector<float> ((size_t) n, 1.0f), padSettings (bv::LiveFxType::gate, true, c.x, c.y));
        const float depth = 0.2f + 0.8f * c.y;
        for (int p = 2; p < 4; ++p)
        {
            EXPECT_NEAR (out[(size_t) (p * period + period / 2 - 1)], 1.0f, 2e-3f) << c.x; // open half
            EXPECT_NEAR (out[(size_t) (p * period + period - 1)], 1.0f - depth, 2e-3f) << c.x; // closed half
        }
    }
}

TEST (XYEffectPad, FlangerDelaySweepsWithTheBeat)
{
    PadRun run;
    const auto s = padSettings (bv::LiveFxType::flanger, true, 1.0f, 1.0f); // 8 beats, depth 1
    const int periodSamples = 8 * 24000;
    // Run silence up to the start of the next period, so the left phase is 0 at the impulse.
    run.runMono (std::vector<float> ((size_t) periodSamples, 0.0f), s);
    std::vector<float> l (2000, 0.0f), r (2000, 0.0f);
    l[0] = r[0] = 1.0f;
    run.run (l, r, s);
    const float wetGain = 0.55f / (1.0f + 0.45f * 0.85f);
    EXPECT_NEAR (l[0], wetGain, 1e-3f);
    // Left: minimum delay 0.0004 fs = 19.2 samples; right (a quarter period on): + half the sweep.
    auto echoAt = [] (const std::vector<float>& x) {
        int best = 5;
        for (int i = 5; i < (int) x.size(); ++i)
            if (std::fabs (x[(size_t) i]) > std::fabs (x[(size_t) best]))
                best = i;
        return best;
    };
    EXPECT_NEAR (echoAt (l), 19.2, 1.0);
    EXPECT_NEAR (echoAt (r), 19.2 + 0.5 * 0.0075 * padRate, 2.0);
}

TEST (XYEffectPad, FlangerIsTheSameWhateverTheBlocks)
{
    // Long blocks run four samples at a time, short ones and block ends sample by
    // sample; full feedback and depth, from a beat before zero (a host's pre-roll).
    // Each rate and tempo make a beat step of a power of two, so every block split hands the
    // pad the same beats, bit for bit. At 8192 Hz the shortest delay is too short
    // for four-sample steps.
    struct Case
    {
        double fs, bpm;
    };
    for (const auto c : { Case { 65536.0, 120.0 }, Case { 32768.0, 60.0 }, Case { 8192.0, 30.0 } })
    {
        const auto s = padSettings (bv::LiveFxType::flanger, true, 0.0f, 1.0f, c.bpm);
        const int n = (int) c.fs;
        const auto in = noise (n, 1.0f);
        auto render = [&] (int block) {
            bv::dsp::XYEffectPad pad;
            pad.prepare (c.fs, 4096);
            auto l = in, r = in;
            std::reverse (r.begin(), r.end());
            double beat = -3.75;
            for (int start = 0; start < n; start += block)
            {
                const int m = std::min (block, n - start);
                pad.process (l.data() + start, r.data() + start, m, s, beat);
                beat += m * s.bpm / 60.0 / c.fs;
            }
            l.insert (l.end(), r.begin(), r.end());
            return l;
        };
        const auto reference = render (1);
        for (const int block : { 3, 7, 256, 4096 })
            EXPECT_TRUE (render (block) == reference) << c.fs << " Hz, blocks of " << block;
    }
}

TEST (XYEffectPad, CrusherHoldsAndQuantises)
{
    struct Case
    {
        double fs;
        float x, y;
        double hold; // samples each value is held
        float levels;
    };
    for (auto c : { Case { 22050.0, 0.0f, 0.0f, 1.0, 32768.0f }, Case { 44100.0, 0.0f, 0.0f, 2.0, 32768.0f },
                    Case { 44100.0, 1.0f, 0.0f, 48.0, 32768.0f }, Case { 48000.0, 0.0f, 1.0f, 48000.0 / 22050.0, 4.0f },
                    Case { 48000.0, 0.0f, 7.0f / 13.0f, 48000.0 / 22050.0, 256.0f } })
    {
        bv::dsp::XYEffectPad pad;
        pad.prepare (c.fs, 512);
        const auto s = padSettings (bv::LiveFxType::crush, true, c.x, c.y);
        const int n = (int) c.fs / 2;
        auto in = sine (97.0, c.fs, n, 0.8f);
        auto l = in, r = in;
        for (int start = 0; start < n; start += 512)
            pad.process (l.data() + start, r.data() + start, std::min (512, n - start), s, 0.0);
        // Once the mix has settled every output is a held input sample on the level grid.
        int changes = 0;
        for (int i = n / 2; i < n; ++i)
        {
            const float q = l[(size_t) i] * c.levels;
            ASSERT_NEAR (q, std::round (q), 1e-3f) << i;
            if (l[(size_t) i] != l[(size_t) i - 1])
                ++changes;
        }
        if (c.levels > 1000.0f) // fine grid: every new hold shows as a change
        {
            EXPECT_NEAR (changes, (n / 2) / c.hold, 0.02 * (n / 2) / c.hold + 1) << c.fs << " x " << c.x;
        }
        if (c.hold == 1.0)
        {
            for (int i = n / 2; i < n; ++i)
                ASSERT_EQ (l[(size_t) i], std::round (in[(size_t) i] * 32768.0f) / 32768.0f);
        }
    }
}
