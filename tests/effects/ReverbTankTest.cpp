/*
 * Runs juce::Reverb and the tank in lockstep on identical noise, giving both the same parameters
 * before each block. Each works in place on its own copy, and the finished outputs are compared
 * exactly, so a rounding difference in one block is enough to fail.
 */
#include "EffectsTestUtil.h"

#include "engine/effects/ReverbTank.h"

#include <gtest/gtest.h>

using namespace fxtest;

// The tank must give the same samples as juce::Reverb for any rate, block size and
// parameter change, including those that start the parameter smoothers mid-block.
TEST (ReverbTank, EqualsJuceReverbSampleForSample)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
    };
    const Case cases[] = { { 44100.0, 512 }, { 48000.0, 37 }, { 96000.0, 1000 }, { 22050.0, 1 }, { 8000.0, 300 } };

    for (const auto& c : cases)
    {
        juce::Reverb reference;
        bv::dsp::ReverbTank tank;
        reference.setSampleRate (c.sampleRate);
        tank.setSampleRate (c.sampleRate);

        const int n = 24000;
        auto l = noise (n, 0.5f, 11), r = noise (n, 0.5f, 12);
        auto lt = l, rt = r;

        for (int start = 0, block = 0; start < n; start += c.blockSize, ++block)
        {
            juce::Reverb::Parameters p;
            // The differing cycle lengths keep changing which values meet. Freeze comes on for
            // single blocks, first at block 10, so entering and leaving it are both covered.
            p.roomSize = 0.2f + 0.1f * (float) (block % 7);
            p.damping = 0.1f * (float) (block % 9);
            p.wetLevel = block % 3 == 0 ? 1.0f : 0.6f;
            p.dryLevel = block % 4 == 0 ? 0.0f : 0.25f;
            p.width = block % 5 == 0 ? 1.0f : 0.4f;
            p.freezeMode = block % 11 == 10 ? 1.0f : 0.0f;
            reference.setParameters (p);
            tank.setParameters (p);
            // The reset falls in the middle of a ringing tail. Even the case with the fewest
            // blocks, 24000 / 1000 = 24, gets as far as block 17.
            if (block == 17)
            {
                reference.reset();
                tank.reset();
            }

            const int m = std::min (c.blockSize, n - start);
            reference.processStereo (l.data() + start, r.data() + start, m);
            tank.processStereo (lt.data() + start, rt.data() + start, m);
        }
        EXPECT_EQ (lt, l) << c.sampleRate << " Hz, blocks of " << c.blockSize;
        EXPECT_EQ (rt, r) << c.sampleRate << " Hz, blocks of " << c.blockSize;
    }
}
