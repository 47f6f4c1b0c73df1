#include "DrumTestSupport.h"

#include "engine/voices/SnareVoice.h"

#include <gtest/gtest.h>

using namespace bv::dsp;
using namespace drumtest;

namespace
{
std::vector<float> renderHit (const SnareSettings& s, int n, float velocity = 1.0f, bool accent = false)
{
    SnareVoice voice;
    voice.prepare (fs);
    voice.trigger (velocity, accent, s);
    return renderBlocks (n, 512, [&] (float* out, int m) { voice.render (out, m, s); });
}

/** Body only: no snare noise, no pitch drop, no drive. */
SnareSettings bodyOnly()
{
    SnareSettings s;
    s.snappy = 0.0f;
    s.noiseDecay = 0.0001f;
    s.pitch = 0.0f;
    s.drive = 0.0f;
    s.bodyDecay = 0.8f;
    return s;
}

/** Snare noise only: the body dies at once. */
SnareSettings noiseOnly()
{
    SnareSettings s;
    s.snappy = 1.0f;
    s.bodyDecay = 0.0001f;
    s.drive = 0.0f;
    return s;
}

SnareSettings clapOnly()
{
    SnareSettings s;
    s.source = 1;
    s.drive = 0.0f;
    return s;
}

/** The signal before the output saturation: atanh(y / (norm 0.8 gain)) with drive 0. */
std::vector<double> beforeDrive (const std::vector<float>& y)
{
    const double scale = 0.8 / std::tanh (1.0);
    std::vector<double> x (y.size());
    for (size_t i = 0; i < y.size(); ++i)
        x[i] = std::atanh ((double) y[i] / scale);
    return x;
}

double strongestFrequency (const std::vector<float>& x, int start, int length, double lo, double hi)
{
    double best = lo, bestPower = -1.0;
    for (double f = lo; f <= hi; f += 0.5)
        if (const double p = powerAt (x, start, length, f); p > bestPower)
        {
            bestPower = p;
            best = f;
        }
    return best;
}
} // namespace

TEST (SnareVoice, BodyModesSitAtTheTunedFrequencies)
{
    for (float tune : { 0.0f, 12.0f, -12.0f, 5.0f })
    {
        SnareSettings s = bodyOnly();
        s.tune = tune;
        const auto y = renderHit (s, samplesOf (0.3), 0.1f);
        const double fa = 180.0 * std::pow (2.0, tune / 12.0);
        const int start = samplesOf (0.05), length = 8192;

        EXPECT_NEAR (strongestFrequency (y, start, length, 0.8 * fa, 1.2 * fa), fa, 2.0) << tune;
        EXPECT_NEAR (strongestFrequency (y, start, length, 1.6 * fa, 2.0 * fa), 1.78 * fa, 2.0) << tune;

        const double pa = powerAt (y, start, length, fa);
        const double pb = powerAt (y, start, length, 1.78 * fa);
        EXPECT_NEAR (std::sqrt (pb / pa), 0.35 / 0.65, 0.05) << tune; // mode levels 0.65 and 0.35
        EXPECT_GT (pa, 1000.0 * powerAt (y, start, length, 1.35 * fa)) << tune;
    }
}

TEST (SnareVoice, BodyAndNoiseFallSixtyDecibelsInTheirDecayTimes)
{
    struct Case
    {
        bool body;
        float decay;
    };
    for (const Case c : { Case { true, 0.1f }, Case { true, 0.3f }, Case { true, 0.8f }, Case { false, 0.05f },
                          Case { false, 0.25f }, Case { false, 1.0f } })
    {
        SnareSettings s = c.body ? bodyOnly() : noiseOnly();
        (c.body ? s.bodyDecay : s.noiseDecay) = c.decay;
        const double t1 = 0.03, t2 = t1 + c.decay / 2.0;
        const auto y = renderHit (s, samplesOf (t2 + 0.05), 0.05f);
        const int window = samplesOf (0.022);
        const double fall =
            db (rms (y, samplesOf (t2), samplesOf (t2) + window) / rms (y, samplesOf (t1), samplesOf (t1) + window));
        EXPECT_NEAR (fall, -30.0, c.body ? 0.5 : 2.0) << (c.body ? "body " : "noise ") << c.decay;
    }
}

TEST (SnareVoice, SnappyNoiseFillsItsToneBand)
{
    // Snappy moves energy from the body to the noise band.
    SnareSettings dry;
    dry.snappy = 0.0f;
    dry.drive = 0.0f;
    SnareSettings snappy = dry;
    snappy.snappy = 1.0f;
    const int start = samplesOf (0.005), length = 4096;
    const auto yDry = renderHit (dry, start + length, 0.1f);
    const auto ySnappy = renderHit (snappy, start + length, 0.1f);
    const auto noiseToBody = [&] (const std::vector<float>& y) {
        return bandPower (y, start, length, 1500, 6000) / bandPower (y, start, length, 150, 400, 10);
    };
    EXPECT_GT (noiseToBody (ySnappy), 10.0 * noiseToBody (yDry));

    // The band follows the tone: high-pass at 0.22 fn, low-pass at fn = 1800 x 2^(2.8 tone).
    for (float tone : { 0.0f, 0.5f })
    {
        SnareSettings s = noiseOnly();
        s.tone = tone;
        const auto y = renderHit (s, start + length, 0.1f);
        const double fn = 1800.0 * std::pow (2.0, 2.8 * tone);
        const double inBand = bandPower (y, start, length, 0.3 * fn, fn);
        EXPECT_GT (inBand, 10.0 * bandPower (y, start, length, 0.03 * fn, 0.08 * fn, 5)) << tone;
        EXPECT_GT (inBand, 10.0 * bandPower (y, start, length, 3.0 * fn, 4.0 * fn)) << tone;
    }
}

TEST (SnareVoice, ClapBurstsStartAtTheSpreadSpacing)
{
    // spacing = int((spread x 0.012 + 0.006) x fs), at least 8 samples.
    const std::pair<float, int> cases[] { { 0.0f, 264 }, { 0.4f, 476 }, { 1.0f, 793 } };
    for (auto [spread, spacing] : cases)
    {
        SnareSettings s = clapOnly();
        s.clapSpread = spread;
        const auto y = renderHit (s, 5 * spacing, 0.05f);
        const int w = 64;
        EXPECT_GT (std::fabs (y[0]), 0.0f); // the first burst starts with the hit
        for (int k = 1; k < 4; ++k)
        {
            const int at = k * spacing;
            EXPECT_GT (rms (y, at, at + w), 30.0 * rms (y, at - w, at)) << spread << " burst " << k;
        }
        // No other onset: away from the burst starts the level only falls or wavers.
        double worst = 0.0;
        for (int j = w; j + w < 5 * spacing; j += 4)
        {
            if (std::abs (j - spacing * std::min (4, (j + spacing / 2) / spacing)) < w)
                continue;
            worst = std::max (worst, rms (y, j, j + w) / rms (y, j - w, j));
        }
        EXPECT_LT (worst, 4.0) << spread;
    }
}

TEST (SnareVoice, ClapWhoseSpreadShrinksMidwayStillPlaysEveryBurstAndEnds)
{
    // Spread 1 (bursts 793 samples apart) at the hit; 400 samples in, the spread
    // drops to 0 (264 apart). Burst 1's start has passed by then: it starts at
    // once, bursts 2 and 3 follow at 528 and 792, and the clap ends.
    SnareSettings wide = clapOnly();
    wide.clapSpread = 1.0f;
    SnareSettings narrow = wide;
    narrow.clapSpread = 0.0f;

    SnareVoice voice;
    voice.prepare (fs);
    voice.trigger (0.05f, false, wide);
    std::vector<float> y ((size_t) samplesOf (4.0));
    voice.render (y.data(), 400, wide);
    for (int i = 400; i < (int) y.size(); i += 512)
        voice.render (y.data() + i, std::min (512, (int) y.size() - i), narrow);

    const int w = 64;
    for (int at : { 400, 528, 792 })
        EXPECT_GT (rms (y, at, at + w), 5.0 * rms (y, at - w, at))
            << "burst at " << at; // the burst before still decays
    EXPECT_GT (rms (y, 792 + samplesOf (0.03), 792 + samplesOf (0.03) + w),
               0.1 * rms (y, 792, 792 + w)); // the tail follows the last burst
    EXPECT_TRUE (voice.isSilent());
}

TEST (SnareVoice, ClapTailFallsSixtyDecibelsInClapDecay)
{
    for (float decay : { 0.1f, 0.5f, 1.0f })
    {
        SnareSettings s = clapOnly();
        s.clapDecay = decay;
        const double lastBurst = 3 * 476 / fs;
        const double t1 = lastBurst + 0.06, t2 = t1 + decay / 4.0;
        const auto y = renderHit (s, samplesOf (t2 + 0.05), 0.05f);
        const int window = samplesOf (0.02);
        EXPECT_NEAR (
            db (rms (y, samplesOf (t2), samplesOf (t2) + window) / rms (y, samplesOf (t1), samplesOf (t1) + window)),
            -15.0, 2.0)
            << decay;
    }
}

TEST (SnareVoice, SnareAndClapMixByBalance)
{
    // The clap runs (and draws noise) in every source mode, so the three modes of
    // one hit share their noise: mode 2 is exactly the weighted sum of modes 0 and 1
    // before the output saturation.
    SnareSettings s;
    s.drive = 0.0f;
    const int n = samplesOf (0.25);
    s.source = 0;
    const auto snare = beforeDrive (renderHit (s, n, 0.2f));
    s.source = 1;
    const auto clap = beforeDrive (renderHit (s, n, 0.2f));

    struct Case
    {
        float balance, snareGain, clapGain;
    };
    for (const Case c : { Case { 0.5f, 1, 1 }, Case { 0.25f, 1, 0.5f }, Case { 0.75f, 0.5f, 1 }, Case { 0.0f, 1, 0 },
                          Case { 1.0f, 0, 1 } })
    {
        s.source = 2;
        s.clapBalance = c.balance;
        const auto mix = beforeDrive (renderHit (s, n, 0.2f));
        double worst = 0.0;
        for (size_t i = 0; i < mix.size(); ++i)
            worst = std::max (worst, std::fabs (mix[i] - (c.snareGain * snare[i] + c.clapGain * clap[i])));
        EXPECT_LT (worst, 2e-4) << c.balance;
    }
}

// The snare's part of a clap-only hit is not worked out, but its envelopes run on:
// switched to the snare during the hit, it comes in at the level it has at that point
// of a hit (noise and body), not from the start of its decay.
TEST (SnareVoice, SwitchedFromClapToSnareMidHitComesInAtTheHitsLevel)
{
    auto render = [] (int firstSource) {
        SnareSettings s;
        s.drive = 0.0f;
        s.source = firstSource;
        SnareVoice voice;
        voice.prepare (fs);
        voice.trigger (1.0f, false, s);
        const int switchAt = 4 * 512;
        return renderBlocks (samplesOf (0.15), 512, [&, done = 0] (float* out, int m) mutable {
            s.source = done >= switchAt ? 0 : firstSource;
            voice.render (out, m, s);
            done += m;
        });
    };
    const auto switched = render (1), snareAllAlong = render (0);
    ASSERT_TRUE (allFinite (switched));
    auto rms = [] (const std::vector<float>& x, int start, int length) {
        double sum = 0.0;
        for (int i = start; i < start + length; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        return std::sqrt (sum / length);
    };
    const int after = 4 * 512 + 64, length = samplesOf (0.02);
    EXPECT_NEAR (db (rms (switched, after, length) / rms (snareAllAlong, after, length)), 0.0, 1.5);
}

// Whatever the snare part played before the clap took over alone, it comes back the
// same: a hit that began on the snare and one that began on the clap, both switched
// back at the same point, play the same from there on.
TEST (SnareVoice, SnarePartComesBackAloneMidHitTheSameWhateverItPlayedBefore)
{
    const int block = 512, clapFrom = 2 * block, snareFrom = 5 * block;
    auto render = [&] (int firstSource) {
        SnareSettings s;
        s.bodyDecay = 0.4f;
        SnareVoice voice;
        voice.prepare (fs);
        voice.trigger (1.0f, false, s);
        return renderBlocks (samplesOf (0.2), block, [&, done = 0] (float* out, int m) mutable {
            s.source = done >= snareFrom ? 0 : (done >= clapFrom ? 1 : firstSource);
            voice.render (out, m, s);
            done += m;
        });
    };
    const auto fromSnare = render (0), fromClap = render (1);
    ASSERT_NE (std::vector<float> (fromSnare.begin(), fromSnare.begin() + clapFrom),
               std::vector<float> (fromClap.begin(), fromClap.begin() + clapFrom));
    EXPECT_EQ (std::vector<float> (fromSnare.begin() + snareFrom, fromSnare.end()),
               std::vector<float> (fromClap.begin() + snareFrom, fromClap.end()));
}

TEST (SnareVoice, AccentLiftsVelocityAndNoise)
{
    // Accent a: velocity x (1 + 0.5 a); the noise also x (1 + 0.6 a).
    for (bool body : { true, false })
    {
        SnareSettings s = body ? bodyOnly() : noiseOnly();
        s.accent = 1.0f;
        const int n = samplesOf (0.05);
        const auto plain = beforeDrive (renderHit (s, n, 0.05f, false));
        const auto accented = beforeDrive (renderHit (s, n, 0.05f, true));
        const double expected = body ? 1.5 : 1.5 * 1.6;
        const int i = samplesOf (0.01);
        for (int k = i; k < i + 50; ++k)
            if (std::fabs (plain[(size_t) k]) > 1e-4)
            {
                EXPECT_NEAR (accented[(size_t) k] / plain[(size_t) k], expected, 1e-3) << body << " " << k;
            }
    }
}
