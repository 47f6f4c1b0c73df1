/*
 * Checks how a loop is cut into slices, from plain point arithmetic up to audio files loaded into
 * a SampleBank. The plain tests call free functions on literal points or synthetic samples:
 * normalising and parsing, equal slices, transient detection. The fixture tests load a file
 * through the bank, in most cases one written from a synthetic buffer, and read back the points,
 * ranges, name and path. Steps inside a fixture test build on each other, because points are
 * accepted only while a loop is loaded and go when it is cleared.
 */
#include "SampleTestSupport.h"

#include "engine/samples/SampleSlots.h"
#include "engine/samples/Slicer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numeric>

using namespace samplestest;

namespace
{
/** A loop of decaying 180 Hz bursts that start abruptly at the given samples. */
bv::dsp::SliceSample makeBurstLoop (int length, const std::vector<int>& onsets, double rate = 44100.0)
{
    bv::dsp::SliceSample s;
    s.sampleRate = rate;
    s.left.assign ((size_t) length, 0.0f);
    // Each burst rings on to the end of the loop and is added to the earlier ones, so tails
    // overlap. With no onsets the loop stays silent.
    for (int o : onsets)
        for (int i = o; i < length; ++i)
        {
            // Time counts from the burst's own onset, so the cosine starts at 1 and the signal
            // jumps by 0.8 in a single sample. At 44.1 kHz the 0.03 s decay constant is 1323
            // samples.
            const double t = (i - o) / rate;
            s.left[(size_t) i] += (float) (0.8 * std::exp (-t / 0.03) * std::cos (2.0 * M_PI * 180.0 * t));
        }
    s.right = s.left;
    return s;
}

juce::AudioBuffer<float> toBuffer (const bv::dsp::SliceSample& s)
{
    juce::AudioBuffer<float> b (2, s.getNumFrames());
    b.copyFrom (0, 0, s.left.data(), s.getNumFrames());
    b.copyFrom (1, 0, s.right.data(), s.getNumFrames());
    return b;
}

struct SlicerFixture : ::testing::Test
{
    // Must stay declared before the bank: members are built in this order and destroyed in
    // reverse, and the bank is constructed from formats.manager.
    Formats formats;
    bv::SampleBank bank { formats.manager };
};
} // namespace

TEST (SlicePoints, NormalisingSortsDedupesStartsAtZeroAndStaysInsideTheSample)
{
    // Holds 1 to 70, without 0. The expected result is 0 to 63, which shows that the leading 0 is
    // added before the cut to 64 points, so 64 to 70 are the ones lost.
    std::vector<int> seventy ((size_t) 70);
    std::iota (seventy.begin(), seventy.end(), 1);
    std::vector<int> firstSixtyFour ((size_t) 64);
    std::iota (firstSixtyFour.begin(), firstSixtyFour.end(), 0);

    struct Case
    {
        const char* name;
        std::vector<int> in;
        int length;
        std::vector<int> out;
    };
    // The leading 0 appears only if some point survives: { -500, 1000 } becomes { 0, 1000 }, while
    // { -1, 5000 } in 2000 samples gives an empty list. The end is exclusive, so with length 2000
    // the point 1999 stays and 2000 goes.
    const Case cases[] = {
        { "sorted and deduplicated", { 300, 100, 100 }, 1000, { 0, 100, 300 } },
        { "seventy keep the first 64", seventy, 1000, firstSixtyFour },
        { "empty stays empty", {}, 1000, {} },
        { "negative points are dropped", { -500, 1000 }, 2000, { 0, 1000 } },
        { "points at or past the end are dropped", { 2000, 1999, INT_MAX }, 2000, { 0, 1999 } },
        { "nothing inside leaves no slices", { -1, 5000 }, 2000, {} },
        { "no sample takes no points", { 0, 10 }, 0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (bv::normaliseSlicePoints (c.in, c.length), c.out);
    }
}

TEST (SlicePoints, StoredTextParsesAsAtolDoes)
{
    EXPECT_EQ (bv::parseSlicePoints ("-500 1000"), (std::vector<int> { -500, 1000 }));
    EXPECT_EQ (bv::parseSlicePoints ("12  34"), (std::vector<int> { 12, 34 }));
    // A word without leading digits counts as 0 and is not skipped, and text after the digits is
    // ignored. A double space, as above, adds no extra 0.
    EXPECT_EQ (bv::parseSlicePoints ("abc 7x +9"), (std::vector<int> { 0, 7, 9 }));
    // Numbers beyond the int range stop at its limits instead of wrapping, so a huge point cannot
    // turn into a plausible small one.
    EXPECT_EQ (bv::parseSlicePoints ("99999999999 -99999999999"), (std::vector<int> { INT_MAX, INT_MIN }));
    EXPECT_TRUE (bv::parseSlicePoints ("").empty());
    EXPECT_EQ (bv::formatSlicePoints ({ 0, 100, 300 }), "0 100 300");
    EXPECT_EQ (bv::formatSlicePoints ({}), "");
}

TEST_F (SlicerFixture, StoredTextCannotMoveASliceOutsideTheSample)
{
    const auto file = writeAudio ("loop.wav", Format::wav, toBuffer (makeBurstLoop (2000, {})), 44100.0);
    ASSERT_TRUE (bank.loadSliceSample (file));
    // Read before the points change, so that the later comparison shows the change itself moved
    // the counter.
    const auto counter = bank.getSliceList().getChangeCount();

    // Parsing yields -500, 1000 and INT_MAX. The bank then drops the first and last as outside the
    // 2000 samples and puts 0 in front.
    bank.setSlicePoints (bv::parseSlicePoints ("-500 1000 99999999999"));
    EXPECT_EQ (bank.getSlicePoints(), (std::vector<int> { 0, 1000 }));
    EXPECT_GT (bank.getSliceList().getChangeCount(), counter);

    // Kept in a local for the calls below, which take only the raw pointer from get().
    const auto loop = bank.getSliceSample();
    int start = -1, end = -1;
    ASSERT_TRUE (bank.getSliceRange (0, loop.get(), start, end));
    EXPECT_EQ (start, 0);
    EXPECT_EQ (end, 1000);
    // The last slice has no following point, so it ends at the sample's length, 2000.
    ASSERT_TRUE (bank.getSliceRange (1, loop.get(), start, end));
    EXPECT_EQ (start, 1000);
    EXPECT_EQ (end, 2000);
    // Slice 2 is one past the two slices. A negative index and a null sample are refused in the
    // same way, by returning false.
    EXPECT_FALSE (bank.getSliceRange (2, loop.get(), start, end));
    EXPECT_FALSE (bank.getSliceRange (-1, loop.get(), start, end));
    EXPECT_FALSE (bank.getSliceRange (0, nullptr, start, end));

    // Points that belong to a longer loop are clamped to the one the block holds.
    bv::dsp::SliceSample shorter;
    shorter.left.assign (600, 0.0f);
    shorter.right = shorter.left;
    // Slice 0 spans 0 to 1000 in the stored points but ends at 600 here. Slice 1 would start at
    // 1000, beyond these 600 samples, so it has no range at all.
    ASSERT_TRUE (bank.getSliceRange (0, &shorter, start, end));
    EXPECT_EQ (end, 600);
    EXPECT_FALSE (bank.getSliceRange (1, &shorter, start, end));

    bank.clearSliceSample();
    EXPECT_TRUE (bank.getSlicePoints().empty());
    bank.setSlicePoints ({ 0, 100 }); // no loop, no slices
    EXPECT_TRUE (bank.getSlicePoints().empty());
}

TEST (EqualSlices, CountIsClampedAndPointsAreEvenlySpread)
{
    // A count of 0 is raised to 1, and 100 below is lowered to 64. Point i is i * length / count
    // rounded down, so three slices of 1000 start at 0, 333 and 666.
    EXPECT_EQ (bv::dsp::makeEqualSlices (1000, 0), (std::vector<int> { 0 }));
    EXPECT_EQ (bv::dsp::makeEqualSlices (1000, 3), (std::vector<int> { 0, 333, 666 }));
    const auto many = bv::dsp::makeEqualSlices (1000, 100);
    ASSERT_EQ (many.size(), 64u);
    EXPECT_EQ (many[63], 63 * 1000 / 64);
    // 64-bit products: no overflow on a long loop.
    EXPECT_EQ (bv::dsp::makeEqualSlices (2000000000, 64)[63], (int) (63LL * 2000000000LL / 64));
}

TEST (TransientDetection, FindsKnownOnsetsWithinTheWindow)
{
    const std::vector<int> onsets { 11025, 22050, 33075, 40000, 60000, 71000 };
    // 33075 + 1000 lies within the 60 ms spacing and must not count.
    auto withClose = onsets;
    withClose.push_back (34075);
    // The close onset is in the audio but not in the expected list: 60 ms at 44.1 kHz is 2646
    // samples, and 34075 comes only 1000 after 33075.
    const auto loop = makeBurstLoop (88200, withClose);

    const auto points = bv::dsp::detectSlices (loop, 0.5f);
    // One more than the onsets, because the loop start is a point too although no burst begins
    // there.
    ASSERT_EQ (points.size(), onsets.size() + 1);
    EXPECT_EQ (points[0], 0);
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        // The point is 32 samples before the first sample above a tenth of the onset's peak.
        EXPECT_GE (points[i + 1], onsets[i] - 33) << i;
        // A point may not come after its onset, or the slice would lose the attack. For the onset
        // 11025 the accepted range is 10992 to 11025.
        EXPECT_LE (points[i + 1], onsets[i]) << i;
    }
}

TEST (TransientDetection, SensitivitySetsTheRiseThreshold)
{
    // A quiet tone that steps up by 6 dB at a frame boundary: a rise of about 4 to 5 dB
    // against the frames before it, above the 3 dB threshold of sensitivity 1 only.
    bv::dsp::SliceSample s;
    s.left.resize (44100);
    for (int i = 0; i < 44100; ++i)
        s.left[(size_t) i] = (float) ((i < 256 * 80 ? 0.05 : 0.1) * std::sin (2.0 * M_PI * 441.0 * i / 44100.0));
    s.right = s.left;

    // Two points are the start and the step at sample 20480. A single point, as at the lower
    // sensitivities, means only the start was returned.
    EXPECT_EQ (bv::dsp::detectSlices (s, 1.0f).size(), 2u);
    EXPECT_EQ (bv::dsp::detectSlices (s, 0.5f).size(), 1u);
    EXPECT_EQ (bv::dsp::detectSlices (s, 0.0f).size(), 1u);
    EXPECT_EQ (bv::dsp::detectSlices (s, 7.0f).size(), 2u); // clamped to 1

    // Below -50 dB nothing counts, however sharp the rise.
    for (auto& v : s.left)
        v *= 0.001f;
    // The loop above scaled only the left channel, so the right one has to be copied again. The
    // louder half now peaks at 0.0001, which is -80 dB.
    s.right = s.left;
    EXPECT_EQ (bv::dsp::detectSlices (s, 1.0f).size(), 1u);
}

TEST (TransientDetection, ShortLoopGivesOnlyTheStart)
{
    const auto loop = makeBurstLoop (2047, { 600, 1200 });
    // Both bursts are ignored even at the highest sensitivity, since the loop is too short to
    // analyse.
    EXPECT_EQ (bv::dsp::detectSlices (loop, 1.0f), (std::vector<int> { 0 }));
}

TEST_F (SlicerFixture, LoadingSlicesTransientsOrFallsBackToEightEqualSlices)
{
    const auto shortFile = writeAudio ("short.wav", Format::wav, toBuffer (makeBurstLoop (2047, { 600 })), 44100.0);
    ASSERT_TRUE (bank.loadSliceSample (shortFile));
    EXPECT_EQ (bank.getSlicePoints(), bv::dsp::makeEqualSlices (2047, 8));
    // The product comes before the division: 7 * 2047 / 8 is 14329 / 8, so 1791.
    EXPECT_EQ (bank.getSlicePoints()[7], 7 * 2047 / 8);

    const auto loopFile = writeAudio ("Beat 1.wav", Format::wav,
                                      toBuffer (makeBurstLoop (44100, { 0, 11025, 22050, 33075 })), 44100.0, 32);
    ASSERT_TRUE (bank.loadSliceSample (loopFile));
    const auto points = bank.getSlicePoints();
    // Four bursts give four points, not five, because the one at sample 0 coincides with the loop
    // start.
    ASSERT_EQ (points.size(), 4u);
    EXPECT_NEAR (points[2], 22050 - 32, 1);
    EXPECT_EQ (bank.getSliceSampleName(), "Beat 1.wav");
    EXPECT_EQ (bank.getSliceSamplePath(), loopFile.getFullPathName());
    EXPECT_EQ (bank.getPaths().slicer, loopFile.getFullPathName());
}

TEST_F (SlicerFixture, LoadingKeepsUpToTwoChannelsAndSixtySeconds)
{
    // With a scale of 10 the two channels hold 1.0 and 2.0. Both are divided by the common peak
    // 2.0, giving 0.5 and 1.0, so the balance between them is kept.
    struct Case
    {
        const char* name;
        Format format;
        int channels, length, bits;
        double rate;
        float scale;
        int expectedLength;
        float expectedLeft, expectedRight;
    };
    // Channel c holds the constant 0.1 (c + 1) x scale.
    const Case cases[] = {
        { "mono fills both", Format::wav, 1, 3000, 16, 44100.0, 1.0f, 3000, 0.1f, 0.1f },
        { "stereo keeps both", Format::aiff, 2, 3000, 16, 48000.0, 1.0f, 3000, 0.1f, 0.2f },
        { "four channels keep the first two", Format::wav, 4, 3000, 16, 44100.0, 1.0f, 3000, 0.1f, 0.2f },
        { "peak above 1 is divided out", Format::wav, 2, 3000, 32, 44100.0, 10.0f, 3000, 0.5f, 1.0f },
        { "sixty seconds at most", Format::wav, 1, 8000 * 61, 16, 8000.0, 1.0f, 8000 * 60, 0.1f, 0.1f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeAudio (
            juce::String ("slicer") + extensionOf (c.format), c.format,
            makeBuffer (c.channels, c.length, [&] (int ch, int) { return 0.1f * (float) (ch + 1) * c.scale; }), c.rate,
            c.bits);
        ASSERT_TRUE (bank.loadSliceSample (file));
        const auto s = bank.getSliceSample();
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->sampleRate, c.rate);
        // The lengths are asserted, not just expected, because sample 100 of both channels is read
        // below.
        ASSERT_EQ (s->getNumFrames(), c.expectedLength);
        ASSERT_EQ ((int) s->right.size(), c.expectedLength);
        // The tolerance covers 16-bit files, whose steps are about 0.00003.
        EXPECT_NEAR (s->left[100], c.expectedLeft, 1.0e-4f);
        EXPECT_NEAR (s->right[100], c.expectedRight, 1.0e-4f);
    }
}

TEST_F (SlicerFixture, Mp3LoopLoadsAndSlicesAtItsOnsets)
{
    // One second of mono at 44.1 kHz with bursts every 11025 samples from 4410 on.
    const auto file = testDataFile ("slicer-loop.mp3");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_TRUE (bank.loadSliceSample (file));

    const auto s = bank.getSliceSample();
    EXPECT_EQ (s->sampleRate, 44100.0);
    EXPECT_NEAR (s->getNumFrames(), 44100, 2 * 1152 + 1105);
    EXPECT_EQ (s->left, s->right);

    // The codec delays everything by up to two granules and may smear a transient
    // up to one granule (576 samples) ahead of itself.
    const auto points = bank.getSlicePoints();
    // The start plus bursts at 4410, 15435, 26460 and 37485. A fifth burst would fall at 48510,
    // past the end.
    ASSERT_EQ (points.size(), 5u);
    EXPECT_GE (points[1], 4410 - 32 - 576);
    EXPECT_LE (points[1], 4410 + 2 * 1152);
    for (size_t i = 2; i < points.size(); ++i)
    {
        // Measured from the first point found, so the codec's constant delay cancels out and only
        // the smear of one granule remains as tolerance.
        const int expected = points[1] + (int) (i - 1) * 11025;
        EXPECT_GE (points[i], expected - 576) << i;
        EXPECT_LE (points[i], expected + 576) << i;
    }
}

TEST_F (SlicerFixture, FailedLoadLeavesTheSlicerAsItWas)
{
    const auto good = writeAudio ("good.wav", Format::wav, toBuffer (makeBurstLoop (5000, {})), 44100.0);
    ASSERT_TRUE (bank.loadSliceSample (good));
    // Points set by hand, so that a failed load which sliced the loop anew would show.
    bank.setSlicePoints ({ 0, 2500 });
    const auto before = bank.getSliceSample();

    auto notAudio = bvtest::testHome().getChildFile ("text.mp3");
    notAudio.replaceWithText ("not audio at all");
    // Two ways to fail: a file that exists but holds no audio, and one that does not exist.
    for (const auto& file : { notAudio, bvtest::testHome().getChildFile ("missing.wav") })
    {
        EXPECT_FALSE (bank.loadSliceSample (file));
        // Compares with the sample held from before, so a reload of equal audio into a new object
        // would not pass.
        EXPECT_EQ (bank.getSliceSample(), before);
        EXPECT_EQ (bank.getSliceSampleName(), "good.wav");
        EXPECT_EQ (bank.getSlicePoints(), (std::vector<int> { 0, 2500 }));
    }

    bank.clearSliceSample();
    EXPECT_EQ (bank.getSliceSample(), nullptr);
    EXPECT_EQ (bank.getSliceSampleName(), "");
    EXPECT_EQ (bank.getSliceSamplePath(), "");
}
