/*
 * Checks one-shot sample playback against a plain reference written in the test. Small builders
 * make a sine or constant sample, play() runs a fresh voice over it in blocks, and expectedHit()
 * computes the same hit one sample at a time in double precision. The other tests drive a voice
 * directly, because they change something in the middle of a hit: the sample goes away, or the hit
 * is choked. Expected lengths are counted in samples at a 44100 output rate, so a sample at that
 * rate and tune 0 advances one position per output sample.
 */
#include "DrumTestSupport.h"

#include "engine/voices/SampleHitVoice.h"

#include <gtest/gtest.h>

using namespace bv::dsp;
using namespace drumtest;

namespace
{
/** Shaped like the engine's shared sample: a float vector and its rate. */
struct TestSample
{
    std::vector<float> samples;
    double sampleRate = 44100.0;
};

// A signal that changes from one value to the next, so a wrong read position or missing
// interpolation shows up as a wrong output level.
TestSample sineSample (int length, double rate)
{
    TestSample s;
    s.sampleRate = rate;
    for (int i = 0; i < length; ++i)
        s.samples.push_back (0.8f * (float) std::sin (0.05 * i));
    return s;
}

// Keeps the default 44100 rate, so an untuned hit reads it one to one. With a constant source, any
// change in the output comes from the envelope, a fade or the end of the hit.
TestSample constantSample (int length, float value)
{
    TestSample s;
    s.samples.assign ((size_t) length, value);
    return s;
}

// Uses the same settings for the trigger and for each block, with a new voice per call, so no
// state carries over between hits.
std::vector<float> play (const TestSample& sample, const SampleHitSettings& s, int n, float velocity = 1.0f,
                         bool accent = false, int blockSize = 512)
{
    SampleHitVoice voice;
    voice.prepare (fs);
    voice.trigger (velocity, accent, s);
    return renderBlocks (n, blockSize, [&] (float* out, int m) { voice.render (out, m, s, &sample); });
}

/** The hit written out from its definition, sample by sample. */
std::vector<float> expectedHit (const TestSample& sample, const SampleHitSettings& s, int n, float velocity,
                                bool accent)
{
    // Positions to advance per output sample: 22050 with tune 12 gives 0.5 x 2 = 1.
    const double step = sample.sampleRate / fs * std::exp2 (s.tune / 12.0f);
    // 6.907755 is ln 1000, so the envelope falls 60 dB in the decay time. Full length holds it at
    // 1, which leaves the sample's end as the only stop.
    const float decay = s.fullLength ? 1.0f : (float) std::exp (-6.907755 / (s.decay * fs));
    const float gainV = accent ? velocity * (1.0f + 0.5f * s.accent) : velocity;
    const double kd = 5.0 * s.drive + 1.0;
    std::vector<float> y ((size_t) n, 0.0f);
    double pos = 0.0;
    float env = 1.0f;
    bool active = true;
    for (int i = 0; i < n && active; ++i)
    {
        const size_t k = (size_t) pos;
        // Interpolation needs a following value, so the hit ends when position k is the last one.
        // This also covers samples of zero or one value.
        if (k + 1 >= sample.samples.size())
            break;
        const double frac = pos - (double) k;
        double x = (sample.samples[k] + (sample.samples[k + 1] - sample.samples[k]) * frac) * env * gainV;
        pos += step;
        env *= decay;
        // Tested after the update, so the sample that takes the envelope below the limit is still
        // written and the next one is silent.
        active = env >= 0.0001f;
        // Dividing by tanh (kd) keeps an input of 1 at 1 however strong the drive is; drive 0.6
        // gives kd = 4. At 0.001 or less the signal stays linear.
        if (s.drive > 0.001f)
            x = std::tanh (kd * x) / std::tanh (kd);
        y[(size_t) i] = (float) (x * s.gain);
    }
    return y;
}

// Returns -1 for complete silence. A zero inside the sound counts as silence too, so the length
// tests use constant samples.
int lastNonZero (const std::vector<float>& y)
{
    for (int i = (int) y.size() - 1; i >= 0; --i)
        if (y[(size_t) i] != 0.0f)
            return i;
    return -1;
}
} // namespace

TEST (SampleHitVoice, PlaysTheSampleAsDefined)
{
    struct Case
    {
        double rate;
        float tune, drive, gain, decay;
        bool full, accent;
    };
    const Case cases[] {
        { 44100, 0, 0, 1, 0.3f, false, false }, // one to one
        { 22050, 0, 0, 1, 0.3f, false, false }, // half speed: interpolated
        { 22050, 12, 0, 0.5f, 0.05f, false, true }, // an octave up gives one to one again
        { 48000, -7.3f, 0.6f, 1.2f, 0.1f, false, true }, { 96000, 3, 0, 1, 0.3f, true, false }, // full length
    };
    const auto sample0 = sineSample (6000, 44100);
    for (const auto& c : cases)
    {
        auto sample = sample0;
        sample.sampleRate = c.rate;
        const SampleHitSettings s { c.tune, c.decay, c.full, c.drive, 0.4f, c.gain };
        // Long enough to run past the end of some hits: the first case stops at the end of its
        // 6000 values, the third when its envelope runs out after about 2940 samples.
        const int n = 8000;
        const auto got = play (sample, s, n, 0.7f, c.accent);
        const auto want = expectedHit (sample, s, n, 0.7f, c.accent);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (got[(size_t) i], want[(size_t) i], 2e-6f)
                << "rate " << c.rate << " tune " << c.tune << " at " << i;
    }
}

TEST (SampleHitVoice, EndsAtTheSampleEndOrWhenItsEnvelopeFallsBelowMinusEightyDecibels)
{
    // Full length: the last sample pair, whatever the level envelope would say.
    const auto sample = constantSample (1000, 0.5f);
    // The decay of 0.01 s would end the hit after about 588 samples if the envelope applied, well
    // before position 998.
    SampleHitSettings full { 0, 0.01f, true, 0, 0.5f, 1 };
    auto y = play (sample, full, 3000);
    EXPECT_EQ (lastNonZero (y), 998); // positions 0..998 have a following sample
    EXPECT_FLOAT_EQ (y[998], 0.5f);

    auto slow = sample;
    slow.sampleRate = 22050; // step 0.5: positions 0, 0.5 .. 998.5
    y = play (slow, full, 3000);
    EXPECT_EQ (lastNonZero (y), 1997);

    // With the envelope: ends at the first sample whose envelope after the update is below 0.0001.
    const auto longSample = constantSample (samplesOf (2.0), 0.5f);
    for (float decay : { 0.03f, 0.3f, 0.8f })
    {
        SampleHitSettings s { 0, decay, false, 0, 0.5f, 1 };
        y = play (longSample, s, samplesOf (1.5));
        const float coef = decayCoef (decay, fs);
        int expectedLast = 0;
        // Starts from coef because the voice updates the envelope before testing it: after output
        // sample i it stands at coef to the power i + 1.
        for (float env = coef; env >= 0.0001f; env *= coef)
            ++expectedLast;
        EXPECT_EQ (lastNonZero (y), expectedLast) << decay;
        // 80 dB at 60 dB per decay time takes 4/3 of it: 0.3 s of decay ends after about 0.4 s.
        EXPECT_NEAR (expectedLast / fs, decay * 4.0 / 3.0, 0.001) << decay;
    }
}

TEST (SampleHitVoice, SampleGoneMidHitStopsAndFadesOverThreeMilliseconds)
{
    const auto sample = constantSample (samplesOf (1.0), 0.6f);
    const SampleHitSettings s { 0, 0.5f, false, 0, 0.5f, 1 };
    SampleHitVoice voice;
    voice.prepare (fs);
    voice.trigger (1.0f, false, s);
    std::vector<float> a (1000, 0.0f);
    voice.render (a.data(), 1000, s, &sample);
    const float last = voice.lastOutput();
    // The fade has to start from a clearly audible level, or the checks below would pass on near
    // silence.
    ASSERT_GT (last, 0.3f);

    std::vector<float> b ((size_t) samplesOf (0.01), 0.0f);
    // The cast gives the null pointer a type, as render accepts pointers to different sample
    // types.
    voice.render (b.data(), (int) b.size(), s, static_cast<const TestSample*> (nullptr));
    EXPECT_FALSE (voice.isActive());
    EXPECT_FLOAT_EQ (b[0], last); // no step
    const float coef = decayCoef (0.003, fs);
    for (size_t i = 1; i < 200; ++i)
        EXPECT_NEAR (b[i], b[i - 1] * coef, 1e-6f);
    // 3 ms is the time for a 60 dB fall, so about 0.001 of the last level is left; the limit
    // allows a little over that.
    EXPECT_LT (std::fabs (b[(size_t) samplesOf (0.003)]), 0.0011f * last);

    // A hit started without a sample stays silent.
    SampleHitVoice empty;
    empty.prepare (fs);
    empty.trigger (1.0f, true, s);
    std::vector<float> c (256, 0.0f);
    empty.render (c.data(), 256, s, static_cast<const SampleView*> (nullptr));
    EXPECT_EQ (peak (c), 0.0);

    // A one-value sample is not usable either.
    const auto single = constantSample (1, 1.0f);
    empty.trigger (1.0f, false, s);
    empty.render (c.data(), 256, s, &single);
    EXPECT_EQ (peak (c), 0.0);
}

TEST (SampleHitVoice, ChokeFallsSixtyDecibelsInTwelveMilliseconds)
{
    const auto sample = constantSample (samplesOf (1.0), 0.5f);
    const SampleHitSettings s { 0, 1.0f, true, 0, 0.5f, 1 };
    SampleHitVoice voice;
    voice.prepare (fs);
    voice.trigger (1.0f, false, s);
    std::vector<float> y ((size_t) samplesOf (0.1), 0.0f);
    const int at = samplesOf (0.05);
    voice.render (y.data(), at, s, &sample);
    voice.choke();
    voice.render (y.data() + at, (int) y.size() - at, s, &sample);

    EXPECT_FLOAT_EQ (y[(size_t) at - 1], 0.5f); // full length: no envelope before the choke
    // 0.012 x 44100 = 529.2, rounded up to 530. The checks sit at 528 and 530 samples after the
    // choke, so they hold whether the fall begins on the first choked sample or the one after it.
    const int twelveMs = (int) std::ceil (0.012 * fs);
    EXPECT_LE (y[(size_t) (at + twelveMs)], 0.5f * 0.001f);
    EXPECT_GT (y[(size_t) (at + twelveMs - 2)], 0.5f * 0.001f); // not sooner: a fall, not a cut
    EXPECT_FALSE (voice.isActive());
    // A new hit must clear the choke, or it would go on fading.
    voice.trigger (1.0f, false, s);
    EXPECT_FALSE (voice.isChoked());
}

TEST (SampleHitVoice, ViewAndSampleObjectPlayTheSame)
{
    const auto sample = sineSample (3000, 32000);
    // The view points into the sample's own vector, so the sample has to outlive it and keep its
    // size.
    const SampleView view { sample.samples.data(), sample.samples.size(), sample.sampleRate };
    const SampleHitSettings s { 1.5f, 0.2f, false, 0.3f, 0.5f, 0.9f };
    SampleHitVoice a, b;
    a.prepare (fs);
    b.prepare (fs);
    a.trigger (0.8f, true, s);
    b.trigger (0.8f, true, s);
    // At about 0.79 positions per output sample the 3000 values run out near sample 3790, so the
    // comparison includes the end of the hit.
    std::vector<float> ya (4000, 0.0f), yb (4000, 0.0f);
    a.render (ya.data(), 4000, s, &sample);
    b.render (yb.data(), 4000, s, &view);
    EXPECT_EQ (ya, yb);
}
