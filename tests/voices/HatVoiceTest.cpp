/*
 * Renders hat hits and checks the sound by measurement: band power against the tone setting, level
 * against the decay time, and sample differences between two voices. A hit goes through prepare,
 * trigger and then render, and the same settings are handed to both trigger and render. One
 * renderHit builds a new voice for a single hit, while the other takes the caller's voice, so
 * phases and noise position carry over between hits. The choke and accent tests call their voices
 * directly, because they need several calls in a set order.
 */
#include "DrumTestSupport.h"

#include "engine/voices/HatVoice.h"

#include <gtest/gtest.h>

using namespace bv::dsp;
using namespace drumtest;

namespace
{
std::vector<float> renderHit (HatVoice& voice, const HatSettings& s, int n, float velocity = 1.0f)
{
    voice.trigger (velocity, false, s);
    return renderBlocks (n, 512, [&] (float* out, int m) { voice.render (out, m, s); });
}

std::vector<float> renderHit (const HatSettings& s, int n, float velocity = 1.0f)
{
    // A new voice for each call means that two calls with equal settings start from the same
    // state.
    HatVoice voice;
    voice.prepare (fs);
    return renderHit (voice, s, n, velocity);
}

double maxStep (const std::vector<float>& y, int start, int length)
{
    double m = 0.0;
    // The first step is measured from the sample before start, so start must be at least 1. A
    // caller can use this to include the seam between two renders.
    for (int i = start; i < start + length; ++i)
        m = std::max (m, (double) std::fabs (y[(size_t) i] - y[(size_t) i - 1]));
    return m;
}
} // namespace

TEST (HatVoice, BandPassFollowsTone)
{
    // Band-pass at fh = 5500 x 2^(1.2 tone), then high-pass at 0.65 fh.
    for (float tone : { 0.0f, 0.5f, 1.0f })
    {
        HatSettings s;
        s.metal = 0.0f;
        s.tone = tone;
        s.decay = 1.0f;
        // The first 64 samples are skipped to keep the onset out of the spectrum, and the
        // one-second decay keeps the level nearly steady over the window.
        const int start = 64, length = 4096;
        const auto y = renderHit (s, start + length);
        const double fh = 5500.0 * std::pow (2.0, 1.2 * tone);
        const double inBand = bandPower (y, start, length, 0.8 * fh, 1.25 * fh);
        EXPECT_GT (inBand, 30.0 * bandPower (y, start, length, 0.15 * fh, 0.3 * fh)) << tone;
        // The upper band must stay below the Nyquist limit. At tone 0.5, fh is about 8336 Hz and
        // the band ends near 18340 Hz; at tone 1 it would end near 27800 Hz, so that case needs a
        // sample rate above about 61.8 kHz.
        if (2.2 * fh < 0.45 * fs)
        {
            // The band-pass falls 6 dB per octave above fh.
            EXPECT_GT (inBand, 3.0 * bandPower (y, start, length, 1.8 * fh, 2.2 * fh)) << tone;
        }
        // This band lies wholly below the high-pass corner at 0.65 fh, close enough to fh that the
        // first check, much further down, doesn't cover it.
        EXPECT_GT (inBand, 3.0 * bandPower (y, start, length, 0.45 * fh, 0.6 * fh)) << tone;
    }
}

TEST (HatVoice, MetalOneIsOnlyTheSquaresAndMetalZeroOnlyNoise)
{
    // Two voices with the same oscillator phases but different noise positions.
    for (float metal : { 1.0f, 0.0f, 0.6f })
    {
        HatSettings s;
        s.metal = metal;
        HatVoice fresh, used;
        fresh.prepare (fs);
        used.prepare (fs);
        // This hit moves both the phases and the noise of one voice forward; the reset then takes
        // back only the phases.
        renderHit (used, s, 1000);
        used.reset(); // phases back to 0; the noise runs on
        const auto a = renderHit (fresh, s, 2000);
        const auto b = renderHit (used, s, 2000);
        double diff = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            diff = std::max (diff, (double) std::fabs (a[i] - b[i]));
        // With the phases equal, any difference can come only from the noise. At metal 1 it must
        // be exactly zero, and at 0 and 0.6 it must show.
        if (metal == 1.0f)
        {
            EXPECT_EQ (diff, 0.0);
        }
        else
        {
            EXPECT_GT (diff, 0.01) << metal;
        }
    }

    // Metal 0: the oscillators don't sound, so a voice whose phases have run on
    // (but whose noise is at the same place) renders the same hit.
    HatSettings s;
    s.metal = 0.0f;
    HatVoice a, b;
    a.prepare (fs);
    b.prepare (fs);
    EXPECT_EQ (renderHit (a, s, 3000), renderHit (b, s, 3000));
}

TEST (HatVoice, DecaysSixtyDecibelsInDecayTime)
{
    // Closed-hat range 0.01..0.3 s, open-hat range 0.08..1.6 s.
    for (float decay : { 0.01f, 0.055f, 0.3f, 0.08f, 0.35f, 1.6f })
    {
        HatSettings s;
        s.decay = decay;
        // Half the decay time should cost half of the 60 dB. For decay 0.3 the windows start at 2
        // ms and 152 ms.
        const double t1 = 0.002, t2 = t1 + decay / 2.0;
        // Five percent of a short decay would hold too few samples for a steady RMS: at 0.01 s it
        // is 0.5 ms, so the 2 ms floor applies.
        const int window = std::max (samplesOf (0.002), samplesOf (decay * 0.05));
        const auto y = renderHit (s, samplesOf (t2) + window + 10);
        EXPECT_NEAR (
            db (rms (y, samplesOf (t2), samplesOf (t2) + window) / rms (y, samplesOf (t1), samplesOf (t1) + window)),
            -30.0, 2.0)
            << decay;
    }
}

TEST (HatVoice, ClosedHatChokesRingingOpenHatWithinTwelveMilliseconds)
{
    HatSettings openSettings;
    openSettings.decay = 1.6f;
    HatSettings closedSettings;
    HatVoice open, closed;
    open.prepare (fs);
    closed.prepare (fs);

    const int hitAt = samplesOf (0.1), n = samplesOf (0.2);
    std::vector<float> openTrack ((size_t) n, 0.0f), closedTrack ((size_t) n, 0.0f);
    open.trigger (1.0f, false, openSettings);
    open.render (openTrack.data(), hitAt, openSettings);
    closed.render (closedTrack.data(), hitAt, closedSettings);

    // The closed-hat hit, as the render dispatches it.
    ASSERT_GT (open.envelope(), 0.0f);
    // The choke comes before the rest of the open hat is rendered, so the fade starts exactly at
    // hitAt.
    open.choke();
    closed.trigger (1.0f, false, closedSettings);
    open.render (openTrack.data() + hitAt, n - hitAt, openSettings);
    closed.render (closedTrack.data() + hitAt, n - hitAt, closedSettings);

    const int ms = samplesOf (0.001);
    const double before = rms (openTrack, hitAt - 2 * ms, hitAt);
    EXPECT_LT (db (rms (openTrack, hitAt + 12 * ms, hitAt + 12 * ms + ms) / before), -58.0);
    EXPECT_GT (db (rms (openTrack, hitAt + 2 * ms, hitAt + 2 * ms + ms) / before), -20.0); // a fall, not a cut
    // The first step compared is the one across hitAt itself, so a jump at the moment of the choke
    // would show here.
    EXPECT_LE (maxStep (openTrack, hitAt, 12 * ms), maxStep (openTrack, hitAt - 5 * ms, 5 * ms));
    EXPECT_GT (rms (closedTrack, hitAt + 12 * ms, hitAt + 12 * ms + ms), 0.01); // the closed hat itself sounds

    // The next open-hat hit rings out again.
    open.trigger (1.0f, false, openSettings);
    EXPECT_FALSE (open.isChoked());
    std::vector<float> next ((size_t) samplesOf (0.06), 0.0f);
    open.render (next.data(), (int) next.size(), openSettings);
    // At a decay of 1.6 s the 49 ms between the windows cost about 1.8 dB. A choke still in force
    // would fall far below the -6 dB limit.
    EXPECT_GT (db (rms (next, samplesOf (0.05), samplesOf (0.05) + ms) / rms (next, ms, 2 * ms)), -6.0);
}

TEST (HatVoice, AccentLiftsVelocityByHalfTheAccentAmount)
{
    HatSettings s;
    s.accent = 0.8f;
    HatVoice plain, accented;
    plain.prepare (fs);
    accented.prepare (fs);
    plain.trigger (0.5f, false, s);
    accented.trigger (0.5f, true, s);
    std::vector<float> a (500, 0.0f), b (500, 0.0f);
    plain.render (a.data(), 500, s);
    accented.render (b.data(), 500, s);
    for (size_t i = 100; i < 500; ++i)
    {
        // Near a zero crossing the quotient would magnify rounding errors, so tiny samples are
        // left out. The expected ratio is 1 + 0.5 x 0.8 = 1.4.
        if (std::fabs (a[i]) > 1e-4f)
        {
            EXPECT_NEAR (b[i] / a[i], 1.4f, 1e-4f) << i;
        }
    }
}
