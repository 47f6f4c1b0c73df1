/*
 * Checks the per-deck mixer strip from its small gain laws up to whole audio blocks. The pure
 * functions come first, against tables of expected numbers. Strips are then fed sines, noise or
 * constants, and the result is read as a level in dB, as the gain that process returns, or as
 * exact samples. A strip keeps filter states and smoothed gains between calls, so a test either
 * starts from a fresh, prepared strip or relies on the order of its calls. The last tests call
 * isolateBands directly and demand equality with a plain one-sample-at-a-time reference.
 */
#include "EffectsTestUtil.h"

#include "engine/live/DeckStrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace fxtest;

// ---------------------------------------------------------------- deck strip

TEST (DeckStrip, CrossfaderCurves)
{
    struct Case
    {
        float x;
        int curve;
        float a, b;
    };
    // Columns are position, curve, expected a and expected b. Curve 0 is linear (0.25 gives 0.75
    // and 0.25), curve 1 keeps equal power (0.707 each at the centre), and curve 2 holds both
    // sides at full level there, with one side at half only 0.03 from an end. The last three rows
    // pin the odd inputs: positions outside 0..1 act as the nearest end, and curve 9 gives the
    // values of curve 1.
    const Case cases[] = {
        { 0.5f, 0, 0.5f, 0.5f },
        { 0.5f, 1, 0.70710677f, 0.70710677f },
        { 0.5f, 2, 1.0f, 1.0f },
        { 0.0f, 0, 1.0f, 0.0f },
        { 0.0f, 1, 1.0f, 0.0f },
        { 0.0f, 2, 1.0f, 0.0f },
        { 1.0f, 0, 0.0f, 1.0f },
        { 1.0f, 1, 0.0f, 1.0f },
        { 1.0f, 2, 0.0f, 1.0f },
        { 0.97f, 2, 0.5f, 1.0f },
        { 0.03f, 2, 1.0f, 0.5f },
        { 0.25f, 0, 0.75f, 0.25f },
        { -1.0f, 1, 1.0f, 0.0f },
        { 3.0f, 0, 0.0f, 1.0f },
        { 0.5f, 9, 0.70710677f, 0.70710677f },
    };
    for (const auto& c : cases)
    {
        // No expected gain is negative, so an output that crossfaderGains left unwritten would
        // fail the comparison.
        float a = -1.0f, b = -1.0f;
        bv::dsp::crossfaderGains (c.x, c.curve, a, b);
        EXPECT_NEAR (a, c.a, 1e-5f) << "x " << c.x << " curve " << c.curve;
        EXPECT_NEAR (b, c.b, 1e-5f) << "x " << c.x << " curve " << c.curve;
    }
}

TEST (DeckStrip, BandGainsAndKills)
{
    // The bottom of the knob is a true zero, not 0.01. The cut-off lies between -39.99 and -39.9
    // dB, which leaves room for a knob value that lands just short of its end.
    EXPECT_EQ (bv::dsp::killableGain (-40.0f, false), 0.0f);
    EXPECT_EQ (bv::dsp::killableGain (-39.99f, false), 0.0f);
    EXPECT_GT (bv::dsp::killableGain (-39.9f, false), 0.0f);
    EXPECT_EQ (bv::dsp::killableGain (0.0f, false), 1.0f);
    // 10^(6/20) = 1.99526. The kill on the next line wins over any boost.
    EXPECT_NEAR (bv::dsp::killableGain (6.0f, false), 1.9952623f, 1e-5f);
    EXPECT_EQ (bv::dsp::killableGain (6.0f, true), 0.0f);
}

TEST (DeckStrip, BuilderReadsTheDeckParameters)
{
    // ParamMap answers 0 for an id it does not hold, which is why killLow reads false below. Both
    // decks get a fader value, and a different one, so reading the wrong deck's prefix would show.
    ParamMap p;
    p.values = { { "liveB_fader", 0.4f },
                 { "liveB_filter", -0.25f },
                 { "liveB_low", -8.0f },
                 { "liveB_killMid", 1.0f },
                 { "liveA_fader", 0.9f } };
    const auto b = bv::dsp::makeDeckStripSettings (std::cref (p), 1);
    EXPECT_EQ (b.fader, 0.4f);
    EXPECT_EQ (b.filter, -0.25f);
    EXPECT_EQ (b.low, -8.0f);
    EXPECT_TRUE (b.killMid);
    EXPECT_FALSE (b.killLow);
    EXPECT_EQ (bv::dsp::makeDeckStripSettings (std::cref (p), 0).fader, 0.9f);
}

namespace
{
/** Gain in dB of a strip for a sine, measured over the second half of one second. */
double stripGainDb (double fs, double freq, const bv::dsp::DeckStripSettings& s)
{
    // A new strip for each measurement keeps filter states and smoothed gains of an earlier one
    // out of the result.
    bv::dsp::DeckStrip strip;
    strip.prepare (fs);
    const int n = (int) fs;
    // The right channel runs one radian ahead of the left so the two differ, but only the left is
    // measured.
    auto l = sine (freq, fs, n), r = sine (freq, fs, n, 0.5f, 1.0);
    const auto dry = l;
    inBlocks (l, r, 512,
              [&] (float* a, float* b, int m, int) { strip.process (a, b, m, s, 1.0f, nullptr, nullptr, false); });
    // Skipping the first half leaves out the filters' start-up, so the ratio is the steady-state
    // gain.
    return db (rms (l, n / 2, n) / rms (dry, n / 2, n));
}
} // namespace

TEST (DeckStrip, IsolatorAtZeroDecibelsIsFlat)
{
    // Default settings mean all bands at 0 dB, filter centred and fader up. The bands must then
    // sum back to the input's level at each frequency, also where two of them overlap, and at each
    // sample rate.
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (double f : { 30.0, 100.0, 200.0, 250.0, 400.0, 1000.0, 2500.0, 3000.0, 8000.0, 16000.0 })
            EXPECT_NEAR (stripGainDb (fs, f, {}), 0.0, 0.02) << f << " Hz at " << fs;
}

TEST (DeckStrip, KillsRemoveTheirBand)
{
    // One probe frequency well inside each band, with the highest level in dB that may remain
    // there once the band is killed.
    struct Case
    {
        const char* band;
        double freq;
        double maxDb;
    };
    const double fs = 48000.0;
    for (auto c : { Case { "low", 60.0, -35.0 }, Case { "mid", 790.0, -25.0 }, Case { "high", 12000.0, -20.0 } })
    {
        bv::dsp::DeckStripSettings s;
        const std::string band = c.band;
        s.killLow = band == "low";
        s.killMid = band == "mid";
        s.killHigh = band == "high";
        EXPECT_LT (stripGainDb (fs, c.freq, s), c.maxDb) << band;
        // The other bands play on.
        for (double other : { 60.0, 790.0, 12000.0 })
            if (other != c.freq)
            {
                // The neighbours may lose or gain a little, since the band filters overlap; 1.5 dB
                // is the allowance.
                EXPECT_NEAR (stripGainDb (fs, other, s), 0.0, 1.5) << band << " kill at " << other;
            }
        // A knob at -40 dB is the same as the kill.
        bv::dsp::DeckStripSettings knob;
        (band == "low" ? knob.low : band == "mid" ? knob.mid : knob.high) = -40.0f;
        // killableGain turns both settings into a gain of 0, so two separately run strips should
        // measure alike.
        EXPECT_NEAR (stripGainDb (fs, c.freq, knob), stripGainDb (fs, c.freq, s), 1e-6);
    }

    bv::dsp::DeckStrip strip;
    strip.prepare (fs);
    bv::dsp::DeckStripSettings all;
    all.killLow = all.killMid = all.killHigh = true;
    auto l = noise (4800), r = noise (4800, 0.5f, 2);
    // The output must be exactly zero from the first sample, so this also shows that the first
    // block after prepare takes the band gains at once. If they glided down from 1, the start of
    // the noise would leak through.
    strip.process (l.data(), r.data(), 4800, all, 1.0f, nullptr, nullptr, false);
    EXPECT_EQ (peak (l), 0.0f);
    EXPECT_EQ (peak (r), 0.0f);
}

TEST (DeckStrip, DjFilterCornersFollowTheKnob)
{
    // The corner moves exponentially with the knob. To the right it is a high-pass at 20 *
    // 500^knob Hz, so 0.5 gives about 447 Hz and 1 gives 10 kHz. To the left it is a low-pass at
    // 20000 * 0.003^|knob| Hz, so -0.5 gives about 1095 Hz and -1 gives 60 Hz.
    struct Case
    {
        float knob;
        double cutoff;
        bool highPass;
    };
    for (double fs : { 44100.0, 96000.0 })
        for (auto c : { Case { 0.5f, 20.0 * std::sqrt (500.0), true }, Case { 1.0f, 10000.0, true },
                        Case { -0.5f, 20000.0 * std::sqrt (0.003), false }, Case { -1.0f, 60.0, false },
                        Case { 0.25f, 20.0 * std::pow (500.0, 0.25), true } })
        {
            bv::dsp::DeckStripSettings s;
            s.filter = c.knob;
            // Resonance grows with the knob's distance from the centre: 1.1 (about +0.8 dB) at
            // half travel and 1.4 (about +2.9 dB) at either end.
            const double q = 0.8 + 0.6 * std::fabs (c.knob);
            // At its corner the section's gain is its Q; an octave beyond on the stop side it falls away.
            EXPECT_NEAR (stripGainDb (fs, c.cutoff, s), db (q), 0.05) << "knob " << c.knob << " fs " << fs;
            // A factor of 4 is two octaves. At 12 dB per octave that is about 24 dB down, so the
            // limit of -20 dB leaves some margin.
            const double stop = c.highPass ? c.cutoff / 4.0 : c.cutoff * 4.0;
            EXPECT_LT (stripGainDb (fs, stop, s), -20.0) << "knob " << c.knob << " fs " << fs;
        }

    // The filter fades in over the first 5 % of the knob's travel.
    bv::dsp::DeckStripSettings slight;
    slight.filter = 0.025f; // wet 0.5, high-pass near 23 Hz
    // At 5 Hz the high-pass lets almost nothing through, so what remains is the dry half of the
    // mix: 0.025 / 0.05 = 0.5, or about -6 dB.
    EXPECT_NEAR (stripGainDb (48000.0, 5.0, slight), db (0.5), 1.0);
}

TEST (DeckStrip, CentredFilterPassesUntouchedOnceSettled)
{
    // After the knob returns to 0 and its smoothed value falls below 1e-4 (30 ms
    // smoothing: about 0.25 s from 0.3), the strip equals one whose filter never moved.
    const int n = 32768, moveUntil = 2048;
    bv::dsp::DeckStrip moved, still;
    moved.prepare (44100.0);
    still.prepare (44100.0);
    auto l = noise (n), r = noise (n, 0.5f, 3);
    auto l2 = l, r2 = r;
    bv::dsp::DeckStripSettings centred, turned;
    turned.filter = 0.3f;
    // 2048 is a multiple of the block size 256, so the knob returns to the centre exactly on a
    // block edge, after eight blocks.
    inBlocks (l, r, 256, [&] (float* x, float* y, int m, int start) {
        moved.process (x, y, m, start < moveUntil ? turned : centred, 1.0f, nullptr, nullptr, false);
    });
    inBlocks (l2, r2, 256, [&] (float* x, float* y, int m, int) {
        still.process (x, y, m, centred, 1.0f, nullptr, nullptr, false);
    });
    // Proves that the turned filter did change the sound; without this the equality below could
    // hold for a filter that never acted.
    EXPECT_NE (l[1000], l2[1000]);
    // The knob is released at sample 2048 and needs about 11000 more to settle, so the comparison
    // from 28672 on starts well after that. ASSERT stops at the first mismatch and spares
    // thousands of repeated messages.
    for (int i = n - 4096; i < n; ++i)
    {
        ASSERT_EQ (l[(size_t) i], l2[(size_t) i]) << i;
        ASSERT_EQ (r[(size_t) i], r2[(size_t) i]) << i;
    }
}

TEST (DeckStrip, FaderAndCrossfaderGlideOverTenMilliseconds)
{
    const double fs = 44100.0;
    const int tau = 441; // 10 ms
    bv::dsp::DeckStrip strip;
    strip.prepare (fs);
    std::vector<float> l (tau, 0.1f), r (tau, 0.1f);
    bv::dsp::DeckStripSettings s;
    // After reset the first block takes the fader at once.
    EXPECT_EQ (strip.process (l.data(), r.data(), 1, s, 1.0f, nullptr, nullptr, false), 1.0f);
    s.fader = 0.5f; // fader law: 0.5^2 = 0.25
    // One time constant leaves 1/e of the distance: 0.25 + 0.75 * 0.368 = 0.526. The buffers are
    // reused and scaled again by each call, which is harmless since only the returned gain is
    // checked.
    const float reached = strip.process (l.data(), r.data(), tau, s, 1.0f, nullptr, nullptr, false);
    EXPECT_NEAR (reached, 0.25f + 0.75f * std::exp (-1.0f), 2e-4f);
    // The crossfader gain rides the same smoother.
    for (int i = 0; i < 20; ++i)
        strip.process (l.data(), r.data(), tau, s, 1.0f, nullptr, nullptr, false);
    // Twenty time constants have brought the gain to 0.25, so the fall towards 0 starts there and
    // reaches 0.25 * 0.368 = 0.092 after 10 ms.
    const float xfReached = strip.process (l.data(), r.data(), tau, s, 0.0f, nullptr, nullptr, false);
    EXPECT_NEAR (xfReached, 0.25f * std::exp (-1.0f), 2e-4f);

    // After a reset the next block jumps straight to its target, fader law times crossfader gain:
    // 0.25 * 0.5 = 0.125, exact even after only 8 samples.
    strip.reset();
    EXPECT_EQ (strip.process (l.data(), r.data(), 8, s, 0.5f, nullptr, nullptr, false), 0.125f);
}

TEST (DeckStrip, CueTapSitsBeforeTheFaderAndFadesInAndOut)
{
    const double fs = 48000.0;
    const int n = 4800;
    bv::dsp::DeckStrip strip;
    strip.prepare (fs);
    bv::dsp::DeckStripSettings s;
    s.fader = 0.0f;
    // The cue buffers start at zero, so whatever they hold afterwards came from the strip.
    std::vector<float> cl ((size_t) n, 0.0f), cr ((size_t) n, 0.0f);
    std::vector<float> l ((size_t) n, 0.5f), r ((size_t) n, -0.5f);
    strip.process (l.data(), r.data(), n, s, 1.0f, cl.data(), cr.data(), true);
    EXPECT_EQ (peak (l), 0.0f); // fader down
    // The cue level rises from 0 over 10 ms: about 63 % after 480 samples.
    EXPECT_NEAR (cl[479] / 0.5f, 1.0f - std::exp (-1.0f), 0.01f);
    EXPECT_NEAR (cl[(size_t) n - 1], 0.5f, 1e-3f);
    EXPECT_NEAR (cr[(size_t) n - 1], -0.5f, 1e-3f);

    // Switched off it fades, then adds nothing at all.
    for (int k = 0; k < 3; ++k)
    {
        // Clearing the cue buffer before each pass means the final check sees the last block
        // alone. The input is refilled because the closed fader silenced it in place.
        std::fill (cl.begin(), cl.end(), 0.0f);
        std::fill (l.begin(), l.end(), 0.5f);
        strip.process (l.data(), r.data(), n, s, 1.0f, cl.data(), cr.data(), false);
    }
    EXPECT_EQ (peak (cl), 0.0f);
    // An exponential fade alone would still be slightly above zero after 300 ms, so the exact
    // comparison requires the level to end at a true 0.
    EXPECT_EQ (strip.getCueLevel(), 0.0f);
}

// Both decks' isolators run side by side, four samples at a time where a block allows:
// any split into blocks, and either deck with or without the other, gives the same
// samples as one strip on its own, a sample at a time.
// A band's gain glides to a new setting over about 10 ms: a turned-down low band is still
// near its old level a millisecond later and at its new one a tenth of a second later.
TEST (DeckStrip, BandGainGlidesToANewSetting)
{
    const double fs = 48000.0;
    const int n = 4800;
    bv::dsp::DeckStrip strip;
    strip.prepare (fs);
    bv::dsp::DeckStrip* strips[2] = { &strip, nullptr };
    // The strip is captured by reference, so each run carries on from the states and gains the
    // last one left. 4800 samples hold exactly ten cycles of 100 Hz, so the sine joins up from run
    // to run without a click.
    auto run = [&] (const bv::dsp::DeckStripSettings& s) {
        auto l = sine (100.0, fs, n, 0.5f), r = l;
        const bv::dsp::DeckStripSettings* settings[2] = { &s, nullptr };
        bv::dsp::DeckStrip::isolateBands (strips, { l.data(), r.data(), nullptr, nullptr }, n, settings);
        return l;
    };
    bv::dsp::DeckStripSettings flat, lowDown;
    lowDown.low = -20.0f;
    run (flat);
    // The three runs happen in the order written, and the results depend on it: the last steady
    // run, the run in which the gain glides, and the one after it.
    const auto before = run (flat), after = run (lowDown), settled = run (lowDown);
    // After 1 ms a 10 ms glide has covered about a tenth of the way from 1 to 0.1, leaving roughly
    // 0.91 of the old level.
    EXPECT_GT (peak (after, 0, 48), 0.8f * peak (before)) << "a millisecond after the change";
    EXPECT_LT (rms (settled), 0.2 * rms (before)) << "a tenth of a second after the change";
}

TEST (DeckStrip, IsolatorsAreTheSameTogetherAloneAndWhateverTheBlocks)
{
    const double fs = 48000.0;
    const int n = 4800;
    bv::dsp::DeckStripSettings first[2], second[2];
    first[0].low = -40.0f;
    first[0].mid = 6.0f;
    first[1].high = -12.0f;
    first[1].killMid = true;
    second[0].high = 4.0f;
    second[1].low = 3.0f;
    const std::vector<float> input[4] = { noise (n, 0.5f, 1), noise (n, 0.5f, 2), noise (n, 0.5f, 3),
                                          noise (n, 0.5f, 4) };
    // The settings change at sample 2400 for both decks, so the band gains are also compared while
    // they glide.
    const auto settingsAt = [&] (int start, int d) { return start < n / 2 ? &first[d] : &second[d]; };

    // The reference: each strip alone, sample by sample.
    std::vector<float> alone[4] = { input[0], input[1], input[2], input[3] };
    for (int d = 0; d < 2; ++d)
    {
        bv::dsp::DeckStrip strip;
        strip.prepare (fs);
        bv::dsp::DeckStrip* strips[2] = { &strip, nullptr };
        for (int i = 0; i < n; ++i)
        {
            // Each deck takes the first slot here with the second one empty, so the reference
            // never depends on a partner.
            const bv::dsp::DeckStripSettings* settings[2] = { settingsAt (i, d), nullptr };
            bv::dsp::DeckStrip::isolateBands (
                strips, { alone[2 * d].data() + i, alone[2 * d + 1].data() + i, nullptr, nullptr }, 1, settings);
        }
    }

    // Lengths below four, and others that are not multiples of four, make the grouped path and its
    // leftovers meet at shifting positions.
    const int blocks[] = { 5, 64, 3, 509, 1, 130, 7, 2 };
    for (int together = 0; together < 2; ++together)
    {
        SCOPED_TRACE (together ? "both decks at once" : "deck A alone");
        bv::dsp::DeckStrip strip[2];
        strip[0].prepare (fs);
        strip[1].prepare (fs);
        bv::dsp::DeckStrip* strips[2] = { &strip[0], together ? &strip[1] : nullptr };
        std::vector<float> io[4] = { input[0], input[1], input[2], input[3] };
        // Blocks that never cross the change of settings half-way.
        for (int start = 0, b = 0; start < n; ++b)
        {
            // A block is cut short at the change. The list sums to 721, so after three rounds and
            // the blocks 5, 64 and 3 the position is 2235, and 509 shrinks to 165 to end at 2400.
            const int limit = start < n / 2 ? n / 2 : n;
            const int m = std::min (blocks[b % 8], limit - start);
            const bv::dsp::DeckStripSettings* settings[2] = { settingsAt (start, 0), settingsAt (start, 1) };
            bv::dsp::DeckStrip::isolateBands (strips,
                                              { io[0].data() + start, io[1].data() + start,
                                                together ? io[2].data() + start : nullptr,
                                                together ? io[3].data() + start : nullptr },
                                              m, settings);
            start += m;
        }
        // Comparing whole vectors demands equal samples, with no tolerance.
        for (int ch = 0; ch < (together ? 4 : 2); ++ch)
            EXPECT_EQ (io[ch], alone[ch]) << "channel " << ch;
        if (! together)
        {
            EXPECT_EQ (io[2], input[2]) << "the absent deck is left alone";
            EXPECT_EQ (io[3], input[3]);
        }
    }
}

// With settings that hold still, both decks' isolators run in blocks give what a lone
// isolator gives sample by sample, and every section ends with that isolator's states
// and last outputs (kept at a block's last sample only).
TEST (DeckStrip, IsolatorSectionsEndAsALoneIsolatorSampleBySample)
{
    const double fs = 44100.0;
    const int n = 2000;
    // These settings apply from the first block on, so the gains have nothing to glide from and
    // the lone isolator below can use constants.
    bv::dsp::DeckStripSettings settings[2];
    settings[0].low = -40.0f;
    settings[0].mid = 6.0f;
    settings[1].high = -12.0f;
    settings[1].killLow = true;
    const std::vector<float> input[4] = { noise (n, 0.5f, 5), noise (n, 0.5f, 6), noise (n, 0.5f, 7),
                                          noise (n, 0.5f, 8) };

    bv::dsp::DeckStrip strip[2];
    strip[0].prepare (fs);
    strip[1].prepare (fs);
    bv::dsp::DeckStrip* strips[2] = { &strip[0], &strip[1] };
    const bv::dsp::DeckStripSettings* both[2] = { &settings[0], &settings[1] };
    std::vector<float> io[4] = { input[0], input[1], input[2], input[3] };
    // The list sums to 594, so the run ends on a block cut from 513 to 143 samples. That is no
    // multiple of four, so the final states come from a block with leftovers.
    const int blocks[] = { 7, 1, 64, 3, 513, 4, 2 };
    for (int start = 0, b = 0; start < n; ++b)
    {
        const int m = std::min (blocks[b % 7], n - start);
        bv::dsp::DeckStrip::isolateBands (
            strips, { io[0].data() + start, io[1].data() + start, io[2].data() + start, io[3].data() + start }, m,
            both);
        start += m;
    }

    for (int d = 0; d < 2; ++d)
        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE ("deck " + std::to_string (d) + " channel " + std::to_string (ch));
            const auto& s = settings[d];
            // An Isolator handles a single channel, so each of the four channels is checked
            // against its own.
            bv::dsp::Isolator lone;
            lone.setup (fs);
            std::vector<float> expected = input[2 * d + ch];
            for (auto& x : expected)
                x = lone.processSample (x, bv::dsp::killableGain (s.low, s.killLow),
                                        bv::dsp::killableGain (s.mid, s.killMid),
                                        bv::dsp::killableGain (s.high, s.killHigh));
            EXPECT_EQ (io[2 * d + ch], expected);
            for (int k = 0; k < bv::dsp::Isolator::numSections; ++k)
            {
                const auto& got = strip[d].getIsolator (ch).sections[k];
                const auto& want = lone.sections[k];
                // Equal output so far does not prove that the next block will match; the two
                // integrator states decide that, so they are compared along with the three last
                // outputs.
                const float gotState[] = { got.ic1eq, got.ic2eq, got.low, got.band, got.high };
                const float wantState[] = { want.ic1eq, want.ic2eq, want.low, want.band, want.high };
                for (int v = 0; v < 5; ++v)
                    EXPECT_EQ (gotState[v], wantState[v]) << "section " << k << " value " << v;
            }
        }
}
