/*
 * Checks the sample slots of the bank from loading to freeing. Most tests write a small file into
 * the test home, load it into a slot and read the slot back through getSample, so decoding,
 * mixing, trimming and levelling are seen together. Two tests compare the built-in kick with its
 * formula and its synthesis. The last tests follow ownership: they hold a replaced sample by a
 * weak pointer alone and use ScopedBlockSamples as a rendering block would, so the order of loads,
 * blocks and swaps decides when it expires.
 */
#include "SampleTestSupport.h"

#include "engine/samples/BuiltInKick.h"
#include "engine/samples/SampleSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace samplestest;

namespace
{
struct SlotFixture : ::testing::Test
{
    Formats formats;
    // Built from the manager in formats, so it has to stay declared after it: members are
    // constructed in order and destroyed in reverse, which keeps the manager alive longer than the
    // bank.
    bv::SampleBank bank { formats.manager };
};
} // namespace

TEST_F (SlotFixture, EachSlotFormatLoadsMixedToMono)
{
    // Left 0.5 and right 0.25 mix to 0.375 (within 16-bit steps).
    const auto stereo = makeBuffer (2, 4410, [] (int c, int) { return c == 0 ? 0.5f : 0.25f; });
    for (auto format : { Format::wav, Format::aiff, Format::flac })
    {
        SCOPED_TRACE (extensionOf (format));
        const auto file = writeAudio (juce::String ("Snare 02") + extensionOf (format), format, stereo, 32000.0);
        ASSERT_TRUE (file.existsAsFile());
        ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, file));

        const auto s = bank.getSample (bv::sampleSlotSnare);
        ASSERT_NE (s, nullptr);
        // The slot keeps the file's own rate and its 4410 frames, so loading does not resample.
        EXPECT_EQ (s->sampleRate, 32000.0);
        ASSERT_EQ (s->getNumSamples(), 4410);
        // One 16-bit step is 1 / 32768, about 0.00003, so the tolerance allows some three steps of
        // rounding.
        for (float v : s->samples)
            ASSERT_NEAR (v, 0.375f, 1.0e-4f);
        EXPECT_EQ (bank.getSampleName (bv::sampleSlotSnare), "Snare 02");
        EXPECT_EQ (bank.getSamplePath (bv::sampleSlotSnare), file.getFullPathName());
    }
}

TEST_F (SlotFixture, ThirtySecondStereoFileKeepsTenSecondsOfMono)
{
    const double rate = 22050.0;
    // 30 s at 22050 Hz are 661500 frames, of which the first 220500 should remain.
    const int length = (int) (30 * rate);
    // The channels differ, and a marker past ten seconds must not show up.
    const auto stereo =
        makeBuffer (2, length, [&] (int c, int i) { return i >= (int) (10 * rate) ? 0.9f : (c == 0 ? 0.5f : -0.1f); });
    // 32-bit float keeps the mean (0.5 - 0.1) / 2 = 0.2 free of 16-bit rounding, which the float
    // comparisons below would not accept.
    const auto file = writeAudio ("long.wav", Format::wav, stereo, rate, 32);
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotClosedHat, file));

    const auto s = bank.getSample (bv::sampleSlotClosedHat);
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->sampleRate, rate);
    ASSERT_EQ (s->getNumSamples(), (int) (10 * rate));
    EXPECT_FLOAT_EQ (s->samples.front(), 0.2f);
    // The marker starts at frame 220500 and the last kept sample is 220499, so a cut one frame too
    // late would end on 0.9 here.
    EXPECT_FLOAT_EQ (s->samples.back(), 0.2f);
}

TEST_F (SlotFixture, LeadingSilenceIsTrimmedAndOnlyLoudFilesAreNormalised)
{
    struct Case
    {
        const char* name;
        float quietLevel; // level of the first 500 samples
        float loudLevel; // level of the 1000 samples after them
        // Of 1500 samples, 1000 remain when the quiet 500 are cut.
        int expectedLength;
        float expectedFirst;
        float expectedPeak;
    };
    // The level that ends the leading silence lies above 0.0009 and below 0.25. A file that never
    // reaches it is kept whole, not trimmed to nothing. The last two rows show that a peak over 1
    // is scaled down to 1, while 0.5 is not raised, and that loudness goes by magnitude, as -0.5
    // counts as loud and keeps its sign.
    const Case cases[] = {
        { "trimmed", 0.0005f, 0.5f, 1000, 0.5f, 0.5f },
        { "never loud stays whole", 0.0002f, 0.0009f, 1500, 0.0002f, 0.0009f },
        { "loud from the start", 0.25f, 0.5f, 1500, 0.25f, 0.5f },
        { "peak 2 is halved", 0.0f, 2.0f, 1000, 1.0f, 1.0f },
        { "peak 0.5 stays", 0.0f, -0.5f, 1000, -0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto mono = makeBuffer (1, 1500, [&] (int, int i) { return i < 500 ? c.quietLevel : c.loudLevel; });
        // Float samples are needed here: 16 bits would clip the level of 2 and round 0.0002 to a
        // nearby step.
        const auto file = writeAudio ("level.wav", Format::wav, mono, 44100.0, 32);
        ASSERT_TRUE (bank.loadSample (bv::sampleSlotOpenHat, file));

        const auto s = bank.getSample (bv::sampleSlotOpenHat);
        ASSERT_EQ (s->getNumSamples(), c.expectedLength);
        EXPECT_FLOAT_EQ (s->samples.front(), c.expectedFirst);
        float peak = 0.0f;
        for (float v : s->samples)
            peak = std::max (peak, std::abs (v));
        EXPECT_FLOAT_EQ (peak, c.expectedPeak);
    }
}

TEST_F (SlotFixture, FailedLoadLeavesTheSlotAsItWas)
{
    const auto good =
        writeAudio ("Good.wav", Format::wav, makeBuffer (1, 100, [] (int, int) { return 0.3f; }), 44100.0);
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, good));
    // Holding this pointer keeps the sample alive, so an equal pointer later means the very same
    // object and not a new one at a reused address.
    const auto before = bank.getSample (bv::sampleSlotSnare);

    auto notAudio = bvtest::testHome().getChildFile ("text.wav");
    notAudio.replaceWithText ("this is not a sound file");
    // A proper WAV header with no frames behind it: the file opens as audio but holds nothing to
    // play.
    const auto headerOnly = writeAudio ("empty.wav", Format::wav, juce::AudioBuffer<float> (1, 0), 44100.0);
    ASSERT_TRUE (headerOnly.existsAsFile());

    // Four ways to fail: no audio format, no frames, no file, and a directory in place of a file.
    const juce::File bad[] = { notAudio, headerOnly, bvtest::testHome().getChildFile ("missing.wav"),
                               bvtest::testHome() };
    for (const auto& file : bad)
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_FALSE (bank.loadSample (bv::sampleSlotSnare, file));
        EXPECT_EQ (bank.getSample (bv::sampleSlotSnare), before);
        EXPECT_EQ (bank.getSampleName (bv::sampleSlotSnare), "Good");
        EXPECT_EQ (bank.getSamplePath (bv::sampleSlotSnare), good.getFullPathName());
    }
    // The file is known to load, so the index alone causes the refusal. Loading rejects an index
    // out of range, where reading takes the nearest slot.
    EXPECT_FALSE (bank.loadSample (-1, good));
    EXPECT_FALSE (bank.loadSample (bv::numSampleSlots, good));
}

TEST (SampleNames, FileNameWithoutExtension)
{
    const auto home = bvtest::testHome();
    // The files need not exist, as the name is taken from the path alone.
    EXPECT_EQ (bv::getSampleDisplayName (home.getChildFile ("Kick 01.wav")), "Kick 01");
    // The folder goes, and just the last extension with it.
    EXPECT_EQ (bv::getSampleDisplayName (home.getChildFile ("drums/Kick 01.final.aiff")), "Kick 01.final");
    EXPECT_EQ (bv::getSampleDisplayName (home.getChildFile ("noext")), "noext");
    // A leading dot starts the name and is not taken for an extension, which would leave the name
    // empty.
    EXPECT_EQ (bv::getSampleDisplayName (home.getChildFile (".hidden")), ".hidden");
}

TEST_F (SlotFixture, ResetGivesKickLayersTheBuiltInKickAndEmptiesTheRest)
{
    // Nothing has been loaded yet: a new bank already starts in the reset state.
    for (int slot = 0; slot < bv::numSampleSlots; ++slot)
    {
        // The kick layers hold the lowest indices, so this comparison breaks if the slots are
        // reordered.
        const bool kick = slot <= bv::sampleSlotKickB;
        EXPECT_EQ (bank.getSample (slot) != nullptr, kick) << slot;
        EXPECT_EQ (bank.getSampleName (slot), kick ? "Built-in Kick" : "") << slot;
        EXPECT_EQ (bank.getSamplePath (slot), "") << slot;
    }

    const auto file = writeAudio ("x.wav", Format::wav, makeBuffer (1, 100, [] (int, int) { return 0.3f; }), 44100.0);
    // One slot that falls back to the kick and one that falls back to empty.
    for (int slot : { bv::sampleSlotKickB, bv::sampleSlotClosedHat })
    {
        ASSERT_TRUE (bank.loadSample (slot, file));
        bank.resetSampleSlot (slot);
        EXPECT_EQ (bank.getSamplePath (slot), "");
    }
    ASSERT_NE (bank.getSample (bv::sampleSlotKickB), nullptr);
    // 33600 samples are 0.7 s at 48000 Hz; the replaced file had 100, so the length tells the two
    // apart.
    EXPECT_EQ (bank.getSample (bv::sampleSlotKickB)->getNumSamples(), 33600);
    EXPECT_EQ (bank.getSampleName (bv::sampleSlotKickB), "Built-in Kick");
    EXPECT_EQ (bank.getSample (bv::sampleSlotClosedHat), nullptr);
    EXPECT_EQ (bank.getSampleName (bv::sampleSlotClosedHat), "");

    // Out-of-range slots read as the nearest one.
    EXPECT_EQ (bank.getSample (-3), bank.getSample (0));
    EXPECT_STREQ (bv::getSampleSlotKey (-1), "a");
    EXPECT_STREQ (bv::getSampleSlotKey (3), "ch");
    EXPECT_STREQ (bv::getSampleSlotKey (9), "oh");
}

TEST (BuiltInKick, FollowsItsFormula)
{
    const auto kick = bv::dsp::makeBuiltInKick();
    EXPECT_EQ (kick->sampleRate, 48000.0);
    ASSERT_EQ (kick->getNumSamples(), 33600);

    // Sample 0 worked by hand: the first xorshift of 305419896 is 0x87985AA5,
    // the phase has already advanced by 280 / 48000.
    const double noise0 = (double) (int32_t) 0x87985AA5u / 2147483648.0 * 0.35;
    // At time zero both envelopes are 1 and drop out, and the pitch is 50 + 230 = 280 Hz. The
    // noise has gone through one step of its filter, hence the 0.35 in noise0.
    const double first = 0.9 * std::tanh (1.6 * (std::sin (2.0 * M_PI * 280.0 / 48000.0) + noise0 * 0.6));
    EXPECT_NEAR (kick->samples[0], first, 1.0e-6);

    // The first 32 samples against the formula, step by step.
    double phase = 0.0, filtered = 0.0;
    uint32_t r = 305419896u;
    // Phase, filter and random state carry over from sample to sample, so the steps must run in
    // this order and none may be skipped.
    for (int n = 0; n < 32; ++n)
    {
        const double t = n / 48000.0;
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        // The phase counts cycles, not radians, while the pitch falls from 280 towards 50 Hz.
        phase += (50.0 + 230.0 * std::exp (-t / 0.03)) / 48000.0;
        // Read as signed and divided by 2^31, the random word lies in [-1, 1); the filter then
        // moves 35 % of the way to it.
        filtered += ((int32_t) r / 2147483648.0 - filtered) * 0.35;
        const double v =
            0.9
            * std::tanh (
                1.6 * (std::exp (-t / 0.22) * std::sin (2.0 * M_PI * phase) + std::exp (-t / 0.0025) * filtered * 0.6));
        ASSERT_NEAR (kick->samples[(size_t) n], v, 1.0e-6) << n;
    }

    // Late in the tail only the 50 Hz body remains, decaying with 0.22 s.
    float late = 0.0f;
    // 960 samples are 20 ms, one whole cycle at 50 Hz, so the window is sure to contain a crest.
    for (int n = 33600 - 960; n < 33600; ++n)
        late = std::max (late, std::abs (kick->samples[(size_t) n]));
    // tanh (x) stays below x for positive x, so the envelope where the window starts, at 0.68 s,
    // bounds the peak: about 0.065. The lower bound is half the envelope at 0.7 s, about 0.030.
    EXPECT_LT (late, 0.9 * 1.6 * std::exp (-0.68 / 0.22));
    EXPECT_GT (late, 0.5 * 0.9 * 1.6 * std::exp (-0.7 / 0.22));
}

TEST (BuiltInKick, CompiledInSamplesAreTheSynthesisBitForBit)
{
    std::vector<float> synthesised ((size_t) bv::dsp::builtInKickLength);
    bv::dsp::synthesiseBuiltInKick (synthesised.data());
    const auto kick = bv::dsp::makeBuiltInKick();
    // Has to stop the test on a mismatch, since memcmp below reads this many floats from the kick.
    ASSERT_EQ (kick->getNumSamples(), bv::dsp::builtInKickLength);
    // Comparing bytes also tells 0.0 from -0.0, which == would treat as equal.
    EXPECT_EQ (std::memcmp (kick->samples.data(), synthesised.data(), synthesised.size() * sizeof (float)), 0);
}

TEST_F (SlotFixture, ABlockThatLosesTheTryPlaysOnWithTheSamplesOfTheLastBlockThatWon)
{
    // Before any block has won, a lost try has no samples at all.
    bank.sampleLock.enter();
    {
        // This same thread holds the lock, so a block that waited for it instead of trying once
        // would hang here.
        const bv::SampleBank::ScopedBlockSamples block (bank);
        EXPECT_FALSE (block.get().locked);
        for (auto* s : block.get().slots)
            EXPECT_EQ (s, nullptr);
        EXPECT_EQ (block.get().slice, nullptr);
    }
    EXPECT_TRUE (bank.sampleLock.isHeld()); // the failed block did not release someone else's lock
    bank.sampleLock.exit();

    const auto hit = [] (float level) { return makeBuffer (1, 100, [level] (int, int) { return level; }); };
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, writeAudio ("first.wav", Format::wav, hit (0.3f), 44100.0)));
    // A weak pointer watches the sample without keeping it alive; a shared one would stop it from
    // ever expiring.
    std::weak_ptr<const bv::dsp::SampleData> first = bank.getSample (bv::sampleSlotSnare);
    const auto* kick = bank.getSample (bv::sampleSlotKickA).get();
    {
        const bv::SampleBank::ScopedBlockSamples block (bank);
        ASSERT_TRUE (block.get().locked);
        // Winning also makes these the samples that a later losing block falls back on.
        EXPECT_EQ (block.get().slots[bv::sampleSlotSnare], first.lock().get());
        EXPECT_TRUE (bank.sampleLock.isHeld());
    }
    EXPECT_FALSE (bank.sampleLock.isHeld());

    // Replaced while the audio thread holds it: kept alive, and a block that loses the
    // try plays on with it.
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, writeAudio ("second.wav", Format::wav, hit (0.6f), 44100.0)));
    // The slot has let go of it and the test owns no reference, so what keeps it alive is the
    // bank's hold for the last block that won.
    ASSERT_FALSE (first.expired());
    bank.sampleLock.enter();
    {
        const bv::SampleBank::ScopedBlockSamples block (bank);
        EXPECT_FALSE (block.get().locked);
        // Still the first sample, though the slot itself already has the second.
        EXPECT_EQ (block.get().slots[bv::sampleSlotSnare], first.lock().get());
        EXPECT_EQ (block.get().slots[bv::sampleSlotKickA], kick);
        EXPECT_EQ (block.get().slots[bv::sampleSlotClosedHat], nullptr);
    }
    bank.sampleLock.exit();
    EXPECT_FALSE (first.expired());

    // Once a block has won and taken the new sample, the next swap frees the old one.
    const auto* second = bank.getSample (bv::sampleSlotSnare).get();
    {
        const bv::SampleBank::ScopedBlockSamples block (bank);
        EXPECT_EQ (block.get().slots[bv::sampleSlotSnare], second);
    }
    // The winning block drops its hold but does not free the sample, so no memory is released
    // while rendering.
    EXPECT_FALSE (first.expired());
    // A different slot, and one already empty: a swap frees whatever is no longer held, wherever
    // it came from.
    bank.resetSampleSlot (bv::sampleSlotOpenHat);
    EXPECT_TRUE (first.expired());
}

TEST_F (SlotFixture, AReplacedSampleIsFreedOnceNoBlockHoldsItWithoutAnotherLoad)
{
    const auto hit = [] (float level) { return makeBuffer (1, 100, [level] (int, int) { return level; }); };
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, writeAudio ("first.wav", Format::wav, hit (0.3f), 44100.0)));
    std::weak_ptr<const bv::dsp::SampleData> first = bank.getSample (bv::sampleSlotSnare);
    {
        // Taking the block is enough: it makes the first sample the one held for rendering.
        const bv::SampleBank::ScopedBlockSamples block (bank);
    }
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, writeAudio ("second.wav", Format::wav, hit (0.6f), 44100.0)));

    bank.releaseRetired();
    EXPECT_FALSE (first.expired()) << "the last block that won still holds it";
    {
        // This block takes the second sample and so gives up the first.
        const bv::SampleBank::ScopedBlockSamples block (bank);
    }
    bank.releaseRetired();
    EXPECT_TRUE (first.expired());
}
