/*
 * Drives a slice voice by itself: the tests set the rate, trigger a frame range with a level and a
 * tuning, then render blocks and compare them with gains and positions worked out by hand. The
 * loops are simple functions of the frame index, so the output shows the fades or the reading
 * speed directly. The voice keeps its position and its fading tail between renders, so the order
 * of the trigger and render calls matters.
 */
#include "engine/voices/SliceVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
bv::dsp::SliceSample makeLoop (int frames, double rate, float (*f) (int))
{
    bv::dsp::SliceSample s;
    s.sampleRate = rate;
    for (int i = 0; i < frames; ++i)
    {
        s.left.push_back (f (i));
        // The right channel differs in sign and size, so swapped or merged channels would show.
        s.right.push_back (-0.5f * f (i));
    }
    return s;
}

struct Rendered
{
    std::vector<float> left, right;
};

Rendered render (bv::dsp::SliceVoice& v, int n, const bv::dsp::SliceSample* s)
{
    // Both buffers start as zeros, so samples past the end of a slice read as silence.
    Rendered out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    v.render (out.left.data(), out.right.data(), n, s);
    return out;
}
} // namespace

TEST (SliceVoice, FadesInOverOneMillisecondAndOutOverFive)
{
    const auto loop = makeLoop (10000, 48000.0, [] (int) { return 1.0f; });
    bv::dsp::SliceVoice voice;
    voice.setSampleRate (48000.0);
    // 4800 frames, read one per output sample because the rates match and the tuning is 0.
    voice.trigger (1000, 5800, 0.5f, 0.0f);
    ASSERT_TRUE (voice.isActive());

    const auto out = render (voice, 6000, &loop);
    const int length = 4800 - 1; // stops where the next frame would reach the slice end
    for (int k = 0; k < 6000; ++k)
    {
        // 1 ms is 48 samples and 5 ms are 240. At k = 24 the gain is half, at k = 4680 it is 120 /
        // 240, and the last sounding sample, 4798, has 2 / 240.
        const double window = k < length ? std::min ({ 1.0, k / 48.0, (4800.0 - k) / 240.0 }) : 0.0;
        ASSERT_NEAR (out.left[(size_t) k], 0.5 * window, 1.0e-6) << k;
        ASSERT_NEAR (out.right[(size_t) k], -0.25 * window, 1.0e-6) << k;
    }
    EXPECT_FALSE (voice.isActive());
    EXPECT_EQ (voice.getPosition(), -1.0);
}

TEST (SliceVoice, TuneAndFileRateSetTheReadingSpeed)
{
    // On a ramp the output rises by the reading step per sample.
    const auto ramp = makeLoop (20000, 22050.0, [] (int i) { return (float) i * 1.0e-4f; });
    struct Case
    {
        float semitones;
        double step;
    };
    // The step is file rate over output rate times 2^(semitones / 12): 22050 / 44100 = 0.5,
    // doubled an octave up and halved an octave down.
    for (auto c : { Case { 0.0f, 0.5 }, Case { 12.0f, 1.0 }, Case { -12.0f, 0.25 },
                    Case { 7.0f, 0.5 * std::exp2 (7.0 / 12.0) } })
    {
        SCOPED_TRACE (c.semitones);
        bv::dsp::SliceVoice voice;
        voice.setSampleRate (44100.0);
        voice.trigger (0, 20000, 1.0f, c.semitones);
        const auto out = render (voice, 2000, &ramp);
        // Samples 500 to 1500 lie after the fade-in and far from the slice end, so the gain is 1
        // and the slope is the step alone.
        EXPECT_NEAR ((out.left[1500] - out.left[500]) / 1000.0, c.step * 1.0e-4, 1.0e-8);
        EXPECT_NEAR (voice.getPosition(), 2000 * c.step, 1.0e-3);
    }
}

TEST (SliceVoice, RetriggerFadesTheOldOutputOverFourMilliseconds)
{
    const auto loop = makeLoop (10000, 48000.0, [] (int) { return 1.0f; });
    bv::dsp::SliceVoice voice;
    voice.setSampleRate (48000.0);
    voice.trigger (0, 9000, 0.8f, 0.0f);
    const auto before = render (voice, 1000, &loop);
    ASSERT_FLOAT_EQ (before.left.back(), 0.8f);

    // A slice of 4 samples does not play: only the old output's tail is heard.
    voice.trigger (100, 104, 1.0f, 0.0f);
    EXPECT_FALSE (voice.isActive());
    // isActive speaks of the slice, isSilent of the tail as well; a caller that went by isActive
    // would cut the tail off.
    EXPECT_FALSE (voice.isSilent()); // the tail is still to come
    const auto tail = render (voice, 400, &loop);
    EXPECT_FLOAT_EQ (tail.left[0], 0.8f);
    EXPECT_FLOAT_EQ (tail.right[0], -0.4f);
    for (int k = 1; k < 400; ++k)
        ASSERT_LT (std::abs (tail.left[(size_t) k]), std::abs (tail.left[(size_t) k - 1])) << k;
    EXPECT_NEAR (tail.left[192] / 0.8f, 0.001, 1.0e-5); // -60 dB after 4 ms
    // After 800 samples in all the tail is down to about 3e-13 of its start and counts as over.
    render (voice, 400, &loop);
    EXPECT_TRUE (voice.isSilent());

    // Retriggering a playing slice joins without a step.
    voice.trigger (0, 9000, 0.8f, 0.0f);
    render (voice, 1000, &loop);
    voice.trigger (0, 9000, 0.8f, 0.0f);
    const auto joined = render (voice, 10, &loop);
    // The new slice starts at gain 0, so the first sample is the old output alone.
    EXPECT_FLOAT_EQ (joined.left[0], 0.8f);
    // One sample on, the tail gives 0.7717 and the new fade-in 0.0167, together 0.7884.
    EXPECT_NEAR (joined.left[1], 0.8f * (float) std::exp (-6.907755 / 192.0) + 0.8f / 48.0f, 1.0e-5);
}

TEST (SliceVoice, WithoutASampleNothingIsRead)
{
    bv::dsp::SliceVoice voice;
    voice.setSampleRate (44100.0);
    voice.trigger (0, 1000, 1.0f, 0.0f);
    const auto out = render (voice, 64, nullptr); // a block that lost the sample lock
    for (float v : out.left)
        EXPECT_EQ (v, 0.0f);

    // A start below the sample (never produced by the slice list) is not read either.
    const auto loop = makeLoop (1000, 44100.0, [] (int) { return 1.0f; });
    // The end is within the sample, so the start alone is out of range. The block before was
    // silent, so no tail is mixed in.
    voice.trigger (-500, 900, 1.0f, 0.0f);
    const auto guarded = render (voice, 64, &loop);
    for (float v : guarded.left)
        EXPECT_EQ (v, 0.0f);
    // The voice gives the slice up instead of waiting for its position to reach frame 0.
    EXPECT_FALSE (voice.isActive());
}
