// The master chain's four-lane half-band pair against the framework's oversampling
// stage of the same design: the same bits up and down, block after block, whatever
// the lengths, and the same latency.
#include "engine/dsp/HalfBandOversampler.h"
#include "engine/effects/TubeCompressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

TEST (HalfBandOversampler, SameBitsAsTheFrameworkStageOfItsDesign)
{
    {
        const int maxBlock = 96;
        auto master = bv::dsp::makeMasterOversampler();
        auto& ours = *master;
        ours.prepare (maxBlock);
        juce::dsp::Oversampling<float> reference (2);
        reference.clearOversamplingStages();
        reference.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f,
                                        0.06f, -75.0f);
        reference.initProcessing ((size_t) maxBlock);
        EXPECT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());

        std::mt19937 rng (7);
        std::uniform_real_distribution<float> level (-1.0f, 1.0f);
        std::uniform_int_distribution<int> length (1, maxBlock);
        int mismatches = 0;
        for (int block = 0; block < 400; ++block)
        {
            const int n = length (rng);
            std::vector<float> l ((size_t) n), r ((size_t) n);
            // Loud noise, then a stretch of silence so the states fall through the snap to zero.
            for (int i = 0; i < n; ++i)
            {
                l[(size_t) i] = block < 200 ? level (rng) : 0.0f;
                r[(size_t) i] = block < 200 ? 0.3f * level (rng) : 0.0f;
            }
            auto rl = l, rr = r;

            ours.up (l.data(), r.data(), n);
            float* ch[2] = { rl.data(), rr.data() };
            juce::dsp::AudioBlock<float> blk (ch, 2, (size_t) n);
            auto up = reference.processSamplesUp (blk);
            mismatches += std::memcmp (ours.upLeft(), up.getChannelPointer (0), sizeof (float) * (size_t) (2 * n)) != 0;
            mismatches +=
                std::memcmp (ours.upRight(), up.getChannelPointer (1), sizeof (float) * (size_t) (2 * n)) != 0;

            ours.down (l.data(), r.data(), n);
            reference.processSamplesDown (blk);
            mismatches += std::memcmp (l.data(), rl.data(), sizeof (float) * (size_t) n) != 0;
            mismatches += std::memcmp (r.data(), rr.data(), sizeof (float) * (size_t) n) != 0;
        }
        EXPECT_EQ (mismatches, 0);

        // reset() clears the states as the framework's reset does.
        ours.reset();
        reference.reset();
        std::vector<float> l (8, 0.5f), r (8, -0.5f), rl = l, rr = r;
        ours.up (l.data(), r.data(), 8);
        ours.down (l.data(), r.data(), 8);
        float* ch[2] = { rl.data(), rr.data() };
        juce::dsp::AudioBlock<float> blk (ch, 2, 8);
        reference.processSamplesUp (blk);
        reference.processSamplesDown (blk);
        EXPECT_EQ (l, rl);
        EXPECT_EQ (r, rr);
    }
}
