#include "EffectsTestUtil.h"

#include "engine/effects/ChannelEq.h"
#include "engine/effects/EffectSettings.h"
#include "engine/effects/ReverbSend.h"
#include "engine/effects/TempoDelay.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <functional>

using namespace fxtest;

// ---------------------------------------------------------------- channel EQ

TEST (ChannelEq, FlatBandsLeaveTheSignalBitExact)
{
    for (auto gains : { std::array<float, 3> { 0.0f, 0.0f, 0.0f }, std::array<float, 3> { 0.05f, -0.05f, 0.03f } })
    {
        bv::dsp::ChannelEq eq;
        eq.prepare (48000.0);
        auto l = noise (4096), r = noise (4096, 0.3f, 77);
        const auto l0 = l, r0 = r;
        inBlocks (l, r, 256,
                  [&] (float* a, float* b, int n, int) { eq.process (a, b, n, gains[0], gains[1], gains[2]); });
        EXPECT_EQ (l, l0);
        EXPECT_EQ (r, r0);
    }
}

TEST (ChannelEq, BandsBoostByTheirGainOnSines)
{
    struct Case
    {
        int band;
        float gainDb;
        double freq;
        double expectedDb;
        double tolerance;
    };
    // Shelves give half their gain at the corner and the full gain well beyond it.
    const Case cases[] = {
        { 1, 6.0f, 1000.0, 6.0, 0.05 }, { 1, -9.0f, 1000.0, -9.0, 0.05 }, { 0, 6.0f, 100.0, 3.0, 0.05 },
        { 0, 6.0f, 20.0, 6.0, 0.3 },    { 0, -12.0f, 20.0, -12.0, 0.6 },  { 2, 6.0f, 6000.0, 3.0, 0.05 },
        { 2, 9.0f, 19000.0, 9.0, 0.6 }, { 0, 6.0f, 5000.0, 0.0, 0.05 },   { 2, 6.0f, 100.0, 0.0, 0.05 },
    };
    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        bv::dsp::ChannelEq eq;
        eq.prepare (fs);
        const int n = 48000;
        auto l = sine (c.freq, fs, n), r = sine (c.freq, fs, n);
        const auto dry = l;
        float g[3] = { 0.0f, 0.0f, 0.0f };
        g[c.band] = c.gainDb;
        inBlocks (l, r, 512, [&] (float* a, float* b, int m, int) { eq.process (a, b, m, g[0], g[1], g[2]); });
        const double measured = db (rms (l, n / 2, n) / rms (dry, n / 2, n));
        EXPECT_NEAR (measured, c.expectedDb, c.tolerance) << "band " << c.band << " at " << c.freq << " Hz";
        EXPECT_EQ (l, r);
    }
}

TEST (ChannelEq, RedesignsOnlyOnRealChangesAndRestartsBypassedBands)
{
    bv::dsp::ChannelEq eq;
    eq.prepare (44100.0);
    std::vector<float> l (256, 0.0f), r (256, 0.0f);

    eq.process (l.data(), r.data(), 256, 0.0f, 3.0f, 0.0f);
    const float b0 = eq.getBand (1).b0;
    eq.process (l.data(), r.data(), 256, 0.0f, 3.005f, 0.0f);
    EXPECT_EQ (eq.getBand (1).b0, b0);
    eq.process (l.data(), r.data(), 256, 0.0f, 3.02f, 0.0f);
    EXPECT_NE (eq.getBand (1).b0, b0);

    // Fill the band's states with noise, bypass it, then bring it back on silence:
    // a band leaving bypass starts from cleared states, so nothing comes out.
    auto nl = noise (256), nr = noise (256, 0.5f, 9);
    eq.process (nl.data(), nr.data(), 256, 0.0f, 3.0f, 0.0f);
    eq.process (l.data(), r.data(), 256, 0.0f, 0.0f, 0.0f);
    eq.process (l.data(), r.data(), 256, 0.0f, 3.0f, 0.0f);
    EXPECT_EQ (peak (l), 0.0f);
    EXPECT_EQ (peak (r), 0.0f);
}

// The equaliser against its plain form: each band that is not flat, in order, on each
// channel, sample by sample, with the cookbook biquad's formula in transposed direct
// form II. The equaliser works both channels side by side with the same operations.
TEST (ChannelEq, SameBitsAsItsBandsSampleBySample)
{
    struct Shape
    {
        int type;
        float frequency, q;
    };
    const Shape shapes[3] = { { bv::dsp::Biquad::lowShelf, 100.0f, 0.707f },
                              { bv::dsp::Biquad::peak, 1000.0f, 0.8f },
                              { bv::dsp::Biquad::highShelf, 6000.0f, 0.707f } };
    for (const auto& gains : { std::array<float, 3> { 6.0f, 0.0f, 0.0f }, std::array<float, 3> { -9.0f, 4.0f, 0.0f },
                               std::array<float, 3> { 3.0f, -12.0f, 8.0f } })
    {
        const double fs = 44100.0;
        const int n = 6000;
        auto l = noise (n, 0.5f, 21), r = noise (n, 0.5f, 22);
        std::vector<float> plain[2] = { l, r };
        for (int b = 0; b < 3; ++b)
        {
            if (std::fabs (gains[(size_t) b]) <= 0.05f)
                continue;
            bv::dsp::Biquad f;
            f.design (shapes[b].type, shapes[b].frequency, shapes[b].q, gains[(size_t) b], fs);
            for (auto& channel : plain)
            {
                float s1 = 0.0f, s2 = 0.0f;
                for (auto& x : channel)
                {
                    const float y = f.b0 * x + s1;
                    s1 = f.b1 * x - f.a1 * y + s2;
                    s2 = f.b2 * x - f.a2 * y;
                    x = y;
                }
            }
        }
        bv::dsp::ChannelEq eq;
        eq.prepare (fs);
        inBlocks (l, r, 97,
                  [&] (float* a, float* b, int m, int) { eq.process (a, b, m, gains[0], gains[1], gains[2]); });
        EXPECT_EQ (bvtest::firstDifference (l, plain[0]), l.size()) << gains[0] << " " << gains[1] << " " << gains[2];
        EXPECT_EQ (bvtest::firstDifference (r, plain[1]), r.size());
    }
}

// Two tracks' equalisers run side by side: each gives the same samples as on its own,
// whatever its number of bands against the other's and however the blocks split.
TEST (ChannelEq, TwoSideBySideAreEachAsOnItsOwn)
{
    struct Case
    {
        float a[3], b[3];
    };
    const Case cases[] = {
        { { 4.0f, 0.0f, 0.0f }, { 4.0f, 0.0f, 0.0f } }, // one band each
        { { 4.0f, 0.0f, 0.0f }, { -6.0f, 3.0f, 8.0f } }, // one against three
        { { 0.0f, -12.0f, 2.0f }, { 0.0f, 0.0f, 12.0f } }, // two against one
    };
    const int blocks[] = { 1, 7, 64, 509, 3, 256 };
    for (const auto& c : cases)
    {
        bv::dsp::ChannelEq alone[2], together[2];
        for (auto* eq : { &alone[0], &alone[1], &together[0], &together[1] })
            eq->prepare (48000.0);
        const int n = 4000;
        std::vector<float> in[4] = { noise (n, 0.5f, 1), noise (n, 0.5f, 2), noise (n, 0.5f, 3), noise (n, 0.5f, 4) };
        std::vector<float> own[4] = { in[0], in[1], in[2], in[3] }, both[4] = { in[0], in[1], in[2], in[3] };
        for (int start = 0, k = 0; start < n; ++k)
        {
            const int m = std::min (blocks[k % 6], n - start);
            // Half-way, the first track's gains move on, so its bands are designed again.
            const float shift = start >= n / 2 ? 1.5f : 0.0f;
            const float ga[3] = { c.a[0] + (c.a[0] != 0.0f ? shift : 0.0f), c.a[1], c.a[2] };
            for (int d = 0; d < 2; ++d)
            {
                const float* g = d == 0 ? ga : c.b;
                alone[d].process (own[2 * d].data() + start, own[2 * d + 1].data() + start, m, g[0], g[1], g[2]);
                ASSERT_TRUE (together[d].beginBlock (g[0], g[1], g[2]));
            }
            bv::dsp::ChannelEq::filterTogether (together[0], both[0].data() + start, both[1].data() + start,
                                                together[1], both[2].data() + start, both[3].data() + start, m);
            start += m;
        }
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ (both[ch], own[ch]) << "channel " << ch << " of case " << (&c - cases);
        EXPECT_GT (std::fabs (own[0][100] - in[0][100]), 0.0f) << "the bands work";
    }
}

// ---------------------------------------------------------------- tempo delay

namespace
{
bv::dsp::DelaySettings delayFromParams (int choice, float feedback, bool pingPong)
{
    ParamMap p;
    p.values = { { "dlyTime", (float) choice },
                 { "dlyFeedback", feedback },
                 { "dlyTone", 16000.0f },
                 { "dlyPingPong", pingPong ? 1.0f : 0.0f },
                 { "dlyReturn", 1.0f } };
    return bv::dsp::makeDelaySettings (std::cref (p));
}

int firstNonZero (const std::vector<float>& x, int from = 0)
{
    for (int i = from; i < (int) x.size(); ++i)
        if (std::fabs (x[(size_t) i]) > 1.0e-6f)
            return i;
    return -1;
}
} // namespace

TEST (TempoDelay, BuilderMapsTheTimeChoicesToBeats)
{
    const float expected[] = { 1.0f / 6, 0.25f, 1.0f / 3, 0.375f, 0.5f, 2.0f / 3, 0.75f, 1.0f, 1.5f };
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ (delayFromParams (i, 0.3f, true).timeBeats, expected[i]);
    EXPECT_FLOAT_EQ (delayFromParams (12, 0.3f, true).timeBeats, 1.5f);
    EXPECT_FLOAT_EQ (delayFromParams (-3, 0.3f, true).timeBeats, 1.0f / 6);
    EXPECT_FLOAT_EQ (delayFromParams (6, 0.3f, true).bpm, 120.0f); // the render sets the tempo
    EXPECT_FALSE (delayFromParams (6, 0.3f, false).pingPong);
}

TEST (TempoDelay, EchoLandsOnTheBeatTimeOfEveryChoice)
{
    for (double fs : { 44100.0, 96000.0 })
        for (float bpm : { 134.0f, 87.5f })
            for (int choice = 0; choice < 9; ++choice)
            {
                bv::dsp::TempoDelay d;
                d.prepare (fs);
                auto s = delayFromParams (choice, 0.0f, false);
                s.bpm = bpm;
                const double expected = s.timeBeats * 60.0 / bpm * fs;
                const int n = (int) expected + 64;
                std::vector<float> l ((size_t) n, 0.0f), r ((size_t) n, 0.0f);
                l[0] = 1.0f;
                inBlocks (l, r, 512, [&] (float* a, float* b, int m, int) { d.process (a, b, m, s); });
                const int onset = firstNonZero (l);
                EXPECT_NEAR (onset, expected, 1.0) << "choice " << choice << " bpm " << bpm << " fs " << fs;
                EXPECT_EQ (peak (r), 0.0f);
                // Linear interpolation splits the impulse over the two neighbours of the exact time.
                const double frac = expected - std::floor (expected);
                EXPECT_NEAR (l[(size_t) std::floor (expected)] + l[(size_t) std::floor (expected) + 1], 1.0, 1e-5);
                EXPECT_NEAR (l[(size_t) std::floor (expected) + 1], frac, 1e-3);
            }
}

TEST (TempoDelay, RepeatsDecayByTheFeedbackWhichIsHeldBelowOne)
{
    struct Case
    {
        float feedback, expectedRatio;
    };
    for (auto c : { Case { 0.5f, 0.5f }, Case { 0.8f, 0.8f }, Case { 3.0f, 0.95f } })
    {
        bv::dsp::TempoDelay d;
        d.prepare (48000.0);
        auto s = delayFromParams (4, c.feedback, false); // 1/8 at 120 BPM = 12000 samples
        const int period = 12000, n = period * 6;
        std::vector<float> l ((size_t) n, 0.0f), r ((size_t) n, 0.0f);
        l[0] = r[0] = 1.0f;
        inBlocks (l, r, 1024, [&] (float* a, float* b, int m, int) { d.process (a, b, m, s); });
        // The tone filter's DC gain is 1, so each repeat's sum scales by the feedback.
        double sums[5];
        for (int k = 0; k < 5; ++k)
        {
            sums[k] = 0.0;
            for (int i = period * (k + 1) - 100; i < period * (k + 2) - 100; ++i)
                sums[k] += l[(size_t) i];
        }
        EXPECT_NEAR (sums[0], 1.0, 1e-3);
        for (int k = 1; k < 5; ++k)
            EXPECT_NEAR (sums[k] / sums[k - 1], c.expectedRatio, 2e-3) << "feedback " << c.feedback;
    }
}

TEST (TempoDelay, AClearedDelayPlaysExactlyAsAFreshOne)
{
    // The lines are not wiped on clear, so what they held before must never be heard:
    // a burst at once, a pause (the quiet path), a second burst, and on for long enough
    // that every position is written again.
    constexpr double fs = 48000.0;
    const int n = (int) (7.0 * fs);
    auto program = noise (n, 0.5f, 99);
    std::fill (program.begin() + (int) (0.5 * fs), program.begin() + (int) (2.0 * fs), 0.0f);
    std::fill (program.begin() + (int) (2.5 * fs), program.end(), 0.0f);

    for (int choice : { 0, 8 })
        for (bool pingPong : { false, true })
        {
            auto s = delayFromParams (choice, 0.7f, pingPong);
            bv::dsp::TempoDelay used, fresh;
            used.prepare (fs);
            fresh.prepare (fs);
            auto l = noise (n, 0.8f, 5), r = noise (n, 0.8f, 6);
            inBlocks (l, r, 512, [&] (float* a, float* b, int m, int) { used.process (a, b, m, s); });
            used.clear();

            auto l1 = program, r1 = program, l2 = program, r2 = program;
            inBlocks (l1, r1, 300, [&] (float* a, float* b, int m, int) { used.process (a, b, m, s); });
            inBlocks (l2, r2, 300, [&] (float* a, float* b, int m, int) { fresh.process (a, b, m, s); });
            EXPECT_GT (peak (l2), 0.01f);
            EXPECT_EQ (l1, l2) << "choice " << choice << " ping-pong " << pingPong;
            EXPECT_EQ (r1, r2) << "choice " << choice << " ping-pong " << pingPong;
        }
}

TEST (Sends, APreparedAgainSendPlaysExactlyAsAFreshOne)
{
    // Preparing gives the lines back and takes new ones that must read as silence,
    // whatever the old ones held: filled with noise first, then prepared at another
    // rate and back, and at the same rate.
    constexpr double fs = 48000.0;
    const int n = (int) (3.0 * fs);
    auto program = noise (n, 0.5f, 99);
    std::fill (program.begin() + (int) (0.3 * fs), program.end(), 0.0f);
    const auto delaySettings = delayFromParams (8, 0.7f, true);
    const bv::dsp::ReverbSettings reverbSettings;

    for (double between : { 44100.0, fs })
    {
        bv::dsp::TempoDelay usedDelay, freshDelay;
        bv::dsp::ReverbSend usedSend, freshSend;
        usedDelay.prepare (fs);
        usedSend.prepare (fs);
        auto l = noise (n, 0.8f, 5), r = noise (n, 0.8f, 6);
        inBlocks (l, r, 512, [&] (float* a, float* b, int m, int) {
            usedDelay.process (a, b, m, delaySettings);
            usedSend.process (a, b, m, reverbSettings);
        });
        for (double rate : { between, fs })
        {
            usedDelay.prepare (rate);
            usedSend.prepare (rate);
        }
        freshDelay.prepare (fs);
        freshSend.prepare (fs);

        auto l1 = program, r1 = program, l2 = program, r2 = program;
        auto used = [&] (float* a, float* b, int m, int) {
            usedDelay.process (a, b, m, delaySettings);
            usedSend.process (a, b, m, reverbSettings);
        };
        auto fresh = [&] (float* a, float* b, int m, int) {
            freshDelay.process (a, b, m, delaySettings);
            freshSend.process (a, b, m, reverbSettings);
        };
        inBlocks (l1, r1, 300, used);
        inBlocks (l2, r2, 300, fresh);
        EXPECT_GT (peak (l2), 0.001f);
        EXPECT_EQ (l1, l2) << "prepared at " << between << " between";
        EXPECT_EQ (r1, r2) << "prepared at " << between << " between";
    }
}

TEST (ReverbSend, AnUnpreparedSendPlaysAsOnePreparedAt44100)
{
    // A new send is ready for 44.1 kHz: it must play exactly as one prepared there,
    // fresh or after it played at another rate (its tank then resized in place).
    constexpr double fs = 44100.0;
    const int n = (int) (1.5 * fs);
    auto programL = noise (n, 0.5f, 7), programR = noise (n, 0.5f, 8);
    std::fill (programL.begin() + (int) (0.2 * fs), programL.end(), 0.0f);
    std::fill (programR.begin() + (int) (0.2 * fs), programR.end(), 0.0f);
    bv::dsp::ReverbSettings s;
    s.size = 0.9f;
    s.damping = 0.2f;
    s.width = 0.5f;
    s.preDelayMs = 0.0f; // the tank hears the first samples, while its smoothers would still ramp
    auto render = [&] (bv::dsp::ReverbSend& send) {
        auto l = programL, r = programR;
        inBlocks (l, r, 256, [&] (float* a, float* b, int m, int) { send.process (a, b, m, s); });
        return std::make_pair (l, r);
    };

    bv::dsp::ReverbSend unprepared, fresh, moved;
    fresh.prepare (fs);
    moved.prepare (96000.0);
    render (moved);
    moved.prepare (fs);

    const auto expected = render (fresh);
    EXPECT_GT (peak (expected.first), 0.001f);
    EXPECT_TRUE (render (unprepared) == expected);
    EXPECT_TRUE (render (moved) == expected);
}

TEST (TempoDelay, PingPongStartsLeftEvenFromTheRightInput)
{
    bv::dsp::TempoDelay d;
    d.prepare (44100.0);
    auto s = delayFromParams (7, 0.5f, true); // one beat
    s.bpm = 120.0f;
    const int beat = 22050, n = beat * 4;
    std::vector<float> l ((size_t) n, 0.0f), r ((size_t) n, 0.0f);
    r[0] = 1.0f;
    inBlocks (l, r, 300, [&] (float* a, float* b, int m, int) { d.process (a, b, m, s); });
    EXPECT_EQ (firstNonZero (l), beat);
    EXPECT_NEAR (l[(size_t) beat], 0.5f, 1e-6); // mono sum of the input
    EXPECT_EQ (firstNonZero (r), 2 * beat); // then it crosses to the right
    EXPECT_EQ (firstNonZero (l, beat + 100), 3 * beat); // and back to the left
}

TEST (TempoDelay, TempoChangeGlidesInsteadOfJumping)
{
    bv::dsp::TempoDelay d;
    d.prepare (48000.0);
    auto s = delayFromParams (7, 0.0f, false);
    s.bpm = 120.0f; // 24000 samples
    std::vector<float> l (48000, 0.0f), r (48000, 0.0f);
    d.process (l.data(), r.data(), 48000, s);
    s.bpm = 60.0f; // target 48000 samples
    // An impulse written now comes out after the glide has moved most of the way, not at once.
    std::vector<float> l2 (96000, 0.0f), r2 (96000, 0.0f);
    l2[0] = 1.0f;
    d.process (l2.data(), r2.data(), 96000, s);
    const int onset = firstNonZero (l2);
    EXPECT_GT (onset, 24000);
    EXPECT_LT (onset, 48000);
}

// ---------------------------------------------------------------- reverb send

namespace
{
std::vector<float> reverbImpulse (double fs, bv::dsp::ReverbSettings s, int n)
{
    bv::dsp::ReverbSend rv;
    rv.prepare (fs);
    std::vector<float> l ((size_t) n, 0.0f), r ((size_t) n, 0.0f);
    l[0] = r[0] = 1.0f;
    inBlocks (l, r, 512, [&] (float* a, float* b, int m, int) { rv.process (a, b, m, s); });
    return l;
}

/** Reverberation time (s) from the Schroeder integral, fitted between -5 and -35 dB. */
double reverbTime (const std::vector<float>& x, double fs)
{
    std::vector<double> energy (x.size() + 1, 0.0);
    for (int i = (int) x.size() - 1; i >= 0; --i)
        energy[(size_t) i] = energy[(size_t) i + 1] + (double) x[(size_t) i] * x[(size_t) i];
    int i5 = -1, i35 = -1;
    for (int i = 0; i < (int) x.size(); ++i)
    {
        const double level = 10.0 * std::log10 (energy[(size_t) i] / energy[0] + 1e-300);
        if (i5 < 0 && level <= -5.0)
            i5 = i;
        if (i35 < 0 && level <= -35.0)
            i35 = i;
    }
    return (i35 - i5) / fs * 60.0 / 30.0;
}

double highPassGainDb (const bv::dsp::ReverbSend::HighPass& h, double freq, double fs)
{
    const std::complex<double> z = std::polar (1.0, -2.0 * pi * freq / fs);
    const auto num = (double) h.b0 + (double) h.b1 * z + (double) h.b2 * z * z;
    const auto den = 1.0 + (double) h.a1 * z + (double) h.a2 * z * z;
    return db (std::abs (num / den));
}
} // namespace

TEST (ReverbSend, TailLengthFollowsTheSize)
{
    const double fs = 44100.0;
    // Undamped comb feedback is 0.7 + 0.28 size; the combs average about 31 ms.
    double previous = 0.0;
    for (float size : { 0.2f, 0.5f, 0.8f, 0.95f })
    {
        bv::dsp::ReverbSettings s;
        s.size = size;
        s.damping = 0.0f;
        s.preDelayMs = 0.0f;
        s.lowCutHz = 20.0f;
        const double t60 = reverbTime (reverbImpulse (fs, s, (int) (fs * 12)), fs);
        const double feedback = 0.7 + 0.28 * size;
        const double expected = 3.0 * 0.0312 / -std::log10 (feedback);
        EXPECT_NEAR (t60, expected, 0.3 * expected) << "size " << size;
        EXPECT_GT (t60, previous);
        previous = t60;
    }
}

TEST (ReverbSend, PreDelayShiftsTheTailAndIsHeldToTheLine)
{
    const double fs = 48000.0;
    auto onsetFor = [&] (float ms) {
        bv::dsp::ReverbSettings s;
        s.preDelayMs = ms;
        return firstNonZero (reverbImpulse (fs, s, 24000));
    };
    const int base = onsetFor (0.0f);
    ASSERT_GT (base, 0);
    EXPECT_EQ (onsetFor (20.0f) - base, 960);
    EXPECT_EQ (onsetFor (10000.0f) - base, 16383); // line of 16384 samples at 48 kHz
}

TEST (ReverbSend, LowCutIsDesignedForTheCurrentSampleRate)
{
    // The same send moved between rates (as a host does) must keep its corner at 200 Hz.
    bv::dsp::ReverbSend rv;
    bv::dsp::ReverbSettings s; // low cut 200 Hz
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    for (double fs : { 44100.0, 96000.0, 48000.0, 44100.0 })
    {
        rv.prepare (fs);
        rv.process (l.data(), r.data(), 64, s);
        EXPECT_NEAR (highPassGainDb (rv.getHighPass(), 200.0, fs), -3.01, 0.05) << fs;
        EXPECT_NEAR (highPassGainDb (rv.getHighPass(), 2000.0, fs), 0.0, 0.05) << fs;
        EXPECT_LT (highPassGainDb (rv.getHighPass(), 50.0, fs), -23.0) << fs;
    }
}

TEST (ReverbSend, LowCutChangesOfHalfAHertzKeepTheFilter)
{
    bv::dsp::ReverbSend rv;
    rv.prepare (48000.0);
    bv::dsp::ReverbSettings s;
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    rv.process (l.data(), r.data(), 64, s);
    s.lowCutHz = 200.5f;
    rv.process (l.data(), r.data(), 64, s);
    EXPECT_EQ (rv.getDesignedLowCut(), 200.0f);
    s.lowCutHz = 201.0f;
    rv.process (l.data(), r.data(), 64, s);
    EXPECT_EQ (rv.getDesignedLowCut(), 201.0f);
}
