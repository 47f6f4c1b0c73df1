// Files that are no honest sample: a header claiming thousands of channels, more data
// than the file holds, or more than a load may read, and float files holding NaN or
// infinity. Slots and the slicer read through one path; both are checked here.

#include "SampleTestSupport.h"

#include "engine/samples/SampleSlots.h"
#include "support/OddFiles.h"
#include "support/RawAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace samplestest;

namespace
{
struct HostileFixture : ::testing::Test
{
    Formats formats;
    bv::SampleBank bank { formats.manager };

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = bvtest::testHome().getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
} // namespace

TEST_F (HostileFixture, HeadersThatCannotBeTrueAreRefusedAtOnceWithTheirReason)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    const Case cases[] = {
        { "nine.wav", bvtest::makeWavBytes (bvtest::manyChannelWav (9)), "it has 9 channels, and at most 8" },
        { "many.wav", bvtest::makeWavBytes (bvtest::manyChannelWav (2881)), "it has 2881 channels, and at most 8" },
        { "lying.wav", bvtest::makeWavBytes (bvtest::lyingHeaderWav()), "sample rate (2147483647 Hz) is outside" },
        // Compressed: the size cannot bound it, the most a load reads does.
        { "huge.flac", bvtest::makeFlacHeaderOnly (384000, 8, 0xffffffffu), "longer than can be loaded" },
    };

    const auto good =
        writeAudio ("good.wav", Format::wav, makeBuffer (2, 4000, [] (int, int) { return 0.3f; }), 44100.0);
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, good));
    ASSERT_TRUE (bank.loadSliceSample (good));
    const auto slot = bank.getSample (bv::sampleSlotSnare);
    const auto loop = bank.getSliceSample();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = write (c.name, c.bytes);
        juce::String slotError, slicerError;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (bank.loadSample (bv::sampleSlotSnare, file, &slotError));
        EXPECT_FALSE (bank.loadSliceSample (file, &slicerError));
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 1.0);

        EXPECT_TRUE (slotError.contains (c.reason)) << slotError;
        EXPECT_TRUE (slicerError.contains (c.reason)) << slicerError;
        EXPECT_EQ (bank.getSample (bv::sampleSlotSnare), slot);
        EXPECT_EQ (bank.getSliceSample(), loop);
    }

    // A pipe would hold the reader up until a writer came, a device would never end.
    const auto fifo = bvtest::testHome().getChildFile ("fifo.wav");
    const auto zero = bvtest::testHome().getChildFile ("zero.wav");
    ASSERT_TRUE (bvtest::makeFifo (fifo));
    ASSERT_TRUE (bvtest::makeZeroLink (zero));
    for (const auto& file : { fifo, zero })
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_TRUE (bvtest::returnsWithin (
            std::chrono::seconds (1),
            [file] {
                Formats f;
                bv::SampleBank b { f.manager };
                juce::String slotError, slicerError;
                EXPECT_FALSE (b.loadSample (bv::sampleSlotSnare, file, &slotError));
                EXPECT_FALSE (b.loadSliceSample (file, &slicerError));
                EXPECT_TRUE (slotError.contains ("not a regular file")) << slotError;
                EXPECT_TRUE (slicerError.contains ("not a regular file")) << slicerError;
            },
            fifo));
    }

    // A mono loop fills both channels of the slicer, so it counts twice.
    juce::String error;
    EXPECT_FALSE (bank.loadSliceSample (write ("mono.flac", bvtest::makeFlacHeaderOnly (384000, 1, 23040000)), &error));
    EXPECT_TRUE (error.contains ("longer than can be loaded")) << error;
}

TEST_F (HostileFixture, EightChannelsAndHeadersWithinTheFileStillLoad)
{
    // Eight channels mix to their mean; a data chunk shorter than the file (tags after it) is fine.
    bvtest::RawWav eight = bvtest::manyChannelWav (8);
    eight.payload.setSize (0);
    for (int frame = 0; frame < 100; ++frame)
        for (int ch = 0; ch < 8; ++ch)
        {
            const short v = (short) (ch < 4 ? 8192 : 0); // 0.25 on half the channels
            eight.payload.append (&v, sizeof (v));
        }
    eight.payload.append ("LIST\0\0\0\0", 8);
    eight.declaredDataBytes = (juce::int64) eight.payload.getSize() - 8;
    const auto file = write ("eight.wav", bvtest::makeWavBytes (eight));

    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, file));
    const auto s = bank.getSample (bv::sampleSlotSnare);
    ASSERT_EQ (s->getNumSamples(), 100);
    EXPECT_FLOAT_EQ (s->samples[50], 0.125f);

    ASSERT_TRUE (bank.loadSliceSample (file));
    EXPECT_EQ (bank.getSliceSample()->getNumFrames(), 100);
    EXPECT_FLOAT_EQ (bank.getSliceSample()->right[50], 0.25f);
}

TEST_F (HostileFixture, AHeaderClaimingMoreThanFollowsLoadsWhatTheFileHolds)
{
    // A recording cut short: its data chunk claims 4 GB, of which 1000 frames follow.
    bvtest::RawWav cut;
    cut.declaredDataBytes = 0xfffffff0u;
    for (int frame = 0; frame < 1000; ++frame)
    {
        const short v = 8192;
        cut.payload.append (&v, sizeof (v));
    }
    const auto file = write ("cut.wav", bvtest::makeWavBytes (cut));
    const int mostFrames = (int) (file.getSize() / 2);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, file));
    ASSERT_TRUE (bank.loadSliceSample (file));
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 0.5);

    const auto s = bank.getSample (bv::sampleSlotSnare);
    const auto loop = bank.getSliceSample();
    EXPECT_GE (s->getNumSamples(), 1000);
    EXPECT_LE (s->getNumSamples(), mostFrames);
    EXPECT_GE (loop->getNumFrames(), 1000);
    EXPECT_LE (loop->getNumFrames(), mostFrames);
    EXPECT_FLOAT_EQ (s->samples[999], 0.25f); // what the file held plays
}

TEST_F (HostileFixture, NonFiniteValuesLoadAsSilenceBeforeThePeakIsTaken)
{
    // Mono: the slot and both slicer channels get the same values.
    const std::vector<float> values { 0.5f, notANumber, 2.0f, inf, -inf, -1.0f, -notANumber };
    const std::vector<float> expected { 0.25f, 0.0f, 1.0f, 0.0f, 0.0f, -0.5f, 0.0f };
    const auto file = bvtest::writeFloatWav (bvtest::testHome().getChildFile ("nan.wav"), values);

    ASSERT_TRUE (bank.loadSample (bv::sampleSlotKickA, file));
    ASSERT_TRUE (bank.loadSliceSample (file));
    const auto slot = bank.getSample (bv::sampleSlotKickA);
    const auto loop = bank.getSliceSample();
    ASSERT_EQ (slot->samples.size(), expected.size());
    ASSERT_EQ (loop->getNumFrames(), (int) expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (slot->samples[i], expected[i]) << i;
        EXPECT_EQ (loop->left[i], expected[i]) << i;
        EXPECT_EQ (loop->right[i], expected[i]) << i;
    }
}

TEST_F (HostileFixture, TheLoudestFloatsMixWithoutOverflow)
{
    // Two channels at the top of the float range sum past it; their mean does not.
    const float top = std::numeric_limits<float>::max();
    const auto file = bvtest::writeFloatWav (bvtest::testHome().getChildFile ("loud.wav"), { top, top, top, -top }, 2);
    ASSERT_TRUE (bank.loadSample (bv::sampleSlotSnare, file));
    const auto s = bank.getSample (bv::sampleSlotSnare);
    ASSERT_EQ (s->getNumSamples(), 2);
    EXPECT_EQ (s->samples[0], 1.0f);
    EXPECT_EQ (s->samples[1], 0.0f);
}
