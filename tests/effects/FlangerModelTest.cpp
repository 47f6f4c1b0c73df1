// The XY pad's flanger against its plain form: the smoothers, the LFO's triangle, the
// swept read and the write of each channel worked sample by sample. The pad works four
// samples at a time where every read lies behind the writes, with the same operations in
// the same order, so the two give the same bits.
#include "EffectsTestUtil.h"

#include "engine/dsp/EffectMath.h"
#include "engine/live/XYEffectPad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace fxtest;

namespace
{
// Reference flanger, one sample at a time. Its state lasts between process calls, and its
// arithmetic keeps a fixed order: regrouping an expression can change the rounding and break the
// exact comparison.
struct FlangerModel
{
    double fs;
    std::vector<float> lines[2];
    int mask = 0, write = 0;
    float mix = 0.0f, depth = 0.0f, period = 1.0f, feedback = 0.25f;

    explicit FlangerModel (double rate) : fs (rate)
    {
        // The longest delay is 0.4 + 7.5 = 7.9 ms, so 12 ms is ample. A power of two lets the mask
        // wrap indices.
        const int length = bv::dsp::powerOfTwoAbove (0.012 * fs + 3.0);
        lines[0].assign ((size_t) length, 0.0f);
        lines[1].assign ((size_t) length, 0.0f);
        mask = length - 1;
    }

    void process (float* l, float* r, int n, const bv::dsp::XYPadSettings& s, double beat)
    {
        const bool active = s.on && s.effect == (int) bv::LiveFxType::flanger;
        // Once faded out, the lines and write position freeze until the effect is switched on
        // again.
        if (! active && mix <= 1.0e-4f)
            return;
        // While ringing out, depth, period and feedback keep their last values and only the mix
        // falls.
        float depthTarget = depth;
        if (active)
        {
            period = bv::dsp::XYEffectPad::flangerBeats[bv::dsp::XYEffectPad::choiceIndex (s.x, 4)];
            feedback = 0.25f + 0.6f * s.y;
            depthTarget = 0.35f + 0.65f * s.y;
        }
        // More feedback makes the wet signal louder, so its gain drops: 0.85 gives about 0.40.
        const float wetGain = 0.55f / (1.0f + 0.45f * feedback);
        const float minDelay = (float) (0.0004 * fs), sweep = (float) (0.0075 * fs);
        const float mixCoef = bv::dsp::smoothingCoef (0.005, fs), depthCoef = bv::dsp::smoothingCoef (0.03, fs);
        const double beatsPerSample = std::clamp (s.bpm, 20.0, 400.0) / 60.0 / fs;
        float* io[2] = { l, r };
        for (int i = 0; i < n; ++i)
        {
            mix = (active ? 1.0f : 0.0f) + mixCoef * (mix - (active ? 1.0f : 0.0f));
            depth = depthTarget + depthCoef * (depth - depthTarget);
            // Working from the block's start beat rather than adding up steps avoids accumulated
            // rounding.
            const double cycles = (beat + (double) i * beatsPerSample) / (double) period;
            for (int ch = 0; ch < 2; ++ch)
            {
                // The right channel's LFO runs a quarter cycle ahead. Subtracting the floor keeps
                // the phase in range for negative beats too: -1.3 becomes 0.7.
                const double c = cycles + (ch == 0 ? 0.0 : 0.25);
                const float phase = (float) (c - std::floor (c));
                const float tri = phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
                const float readPos = (float) write - (tri * depth * sweep + minDelay);
                const float floorPos = std::floor (readPos);
                // A read position below zero wraps to the end of the line, as -1 & mask equals
                // mask.
                const int i0 = (int) floorPos & mask, i1 = (i0 + 1) & mask;
                auto& line = lines[ch];
                const float value = line[(size_t) i0] + (readPos - floorPos) * (line[(size_t) i1] - line[(size_t) i0]);
                const float input = io[ch][i];
                // Stored only after the read, so the feedback is always of an older sample.
                line[(size_t) write] = value * feedback + input;
                io[ch][i] = input + mix * ((input + value) * wetGain - input);
            }
            // Moves on once both channels are written, as they share the position.
            write = (write + 1) & mask;
        }
    }
};
} // namespace

TEST (XYEffectPad, FlangerIsBitForBitItsPlainPerSampleForm)
{
    struct Case
    {
        double fs, bpm;
        float x, y;
        int block;
    };
    // At 8000 Hz the shortest delay is 3.2 samples, less than a group of four, so reads come close
    // to the writes.
    for (const auto& c : { Case { 44100.0, 120.0, 0.0f, 1.0f, 64 }, Case { 48000.0, 174.0, 0.6f, 0.2f, 37 },
                           Case { 96000.0, 90.0, 1.0f, 0.5f, 512 }, Case { 8000.0, 120.0, 0.3f, 0.8f, 128 } })
    {
        bv::dsp::XYEffectPad pad;
        pad.prepare (c.fs, 512);
        FlangerModel model (c.fs);
        const int n = (int) c.fs;
        auto l = noise (n, 0.8f, 31), r = noise (n, 0.8f, 32);
        auto ml = l, mr = r;
        bv::dsp::XYPadSettings s;
        s.effect = (int) bv::LiveFxType::flanger;
        s.x = c.x;
        s.y = c.y;
        s.bpm = c.bpm;
        // A negative start takes the LFO through beats before zero.
        double beat = -1.3;
        for (int start = 0; start < n; start += c.block)
        {
            // On for the first half, then ringing out.
            s.on = start < n / 2;
            const int m = std::min (c.block, n - start);
            pad.process (l.data() + start, r.data() + start, m, s, beat);
            model.process (ml.data() + start, mr.data() + start, m, s, beat);
            beat += m * c.bpm / 60.0 / c.fs;
        }
        // The index equals the size when nothing differs, so a failure shows where the two part.
        EXPECT_EQ (bvtest::firstDifference (l, ml), l.size()) << c.fs << " Hz";
        EXPECT_EQ (bvtest::firstDifference (r, mr), r.size()) << c.fs << " Hz";
    }
}
