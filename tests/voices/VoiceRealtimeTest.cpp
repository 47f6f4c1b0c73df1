/*
 * Runs the kick, bass and FM voices through triggers, notes, ducking and renders while counting
 * heap allocations, and expects none. Voices, settings and buffers are built before the counter
 * starts, so only the calls under test are counted.
 */
#include "Measure.h"
#include "support/AllocationCounter.h"
#include "engine/voices/BassVoice.h"
#include "engine/voices/FmVoice.h"
#include "engine/voices/KickVoice.h"

#include <gtest/gtest.h>

using namespace voicetest;

// The audio thread's calls on every voice: hits, notes, ducking and renders of
// host-sized blocks larger than the prepared size, with no heap allocation.
TEST (VoiceRealtime, RenderingAllocatesNothingForAnyBlockSize)
{
    bv::dsp::KickVoice kick;
    bv::dsp::BassVoice bass;
    bv::dsp::FmVoice fm;
    kick.prepare (fs, 512);
    bass.prepare (fs);
    fm.prepare (fs);

    bv::dsp::KickSettings ks;
    // Switches one layer to sample playback, so the kick reads the view passed to render.
    ks.layers[1].type = bv::dsp::kickLayerSample;
    bv::dsp::BassSettings bs;
    bv::dsp::FmSettings fs_;
    Signal sample (1000, 0.5f);
    const bv::dsp::KickSampleView view { sample.data(), (int) sample.size(), 48000.0 };

    // The 16 extra values stay at 3.0 as a guard: the largest block is 4096, so any change there
    // is a write past the end.
    Signal mono (4096 + 16, 3.0f), left (4096, 0.0f), right (4096, 0.0f);
    int allocations = 0;
    {
        bvtest::AllocationCounter scope;
        // Sizes just below and above the prepared 512, several times larger, and a single sample.
        for (int block : { 2048, 4096, 1, 511, 513 })
        {
            kick.trigger (1.0f, true, ks);
            bass.duckFromKick (1.0f, true);
            for (int model = 0; model < 7; ++model)
            {
                bs.oscillator = model;
                // Varies pitch and both flags along with the oscillator model, so notes start in
                // different ways.
                bass.noteOn (36 + model, 0.9f, model % 2 == 0, model > 3);
                bass.render (left.data(), right.data(), block, bs);
            }
            fm.noteOn (60, 0.9f, true, false);
            fm.noteOn (62, 0.9f, false, true);
            kick.render (mono.data(), block, ks, {}, view);
            fm.render (left.data(), right.data(), block, fs_);
            bass.noteOff();
            fm.noteOff();
        }
        // Read before the scope closes and ahead of the test macros, whose own allocations must
        // not count.
        allocations = scope.count();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (allFinite (mono) && allFinite (left) && allFinite (right));
    for (size_t i = 4096; i < mono.size(); ++i)
        EXPECT_EQ (mono[i], 3.0f) << "written past the block at " << i;
}
