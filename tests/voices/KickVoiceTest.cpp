/*
 * Checks the kick voice by rendering hits and comparing the measured sound with values worked out
 * from the settings. Most tests take settings from soloLayerA, which strips them down to one clean
 * layer, and pass them to renderHit, which prepares a new voice, triggers it and renders the whole
 * hit in one call. The crossing, level and correlation helpers then turn the signal into numbers.
 * Tests about retriggers, switched-off layers or block sizes keep their own voice, because they
 * depend on state carried from one call to the next.
 */
#include "Measure.h"
#include "engine/voices/KickVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace voicetest;
using bv::dsp::KickLayerSettings;
using bv::dsp::KickSampleView;
using bv::dsp::KickSettings;
using bv::dsp::KickVoice;

namespace
{
/** Layer A alone, clean: no drive, no click, filter bypassed. */
KickSettings soloLayerA (int type)
{
    KickSettings s;
    s.mix = 0.0f; // only A
    auto& a = s.layers[0];
    a.type = type;
    a.level = 1.0f;
    a.drive = 0.0f;
    a.click = 0.0f;
    // The filter is bypassed only with resonance at 0 as well, so these two settings belong
    // together.
    a.cutoff = 20000.0f;
    a.resonance = 0.0f;
    s.layers[1].on = false;
    return s;
}

Signal renderHit (const KickSettings& s, double seconds, float velocity = 1.0f, bool accent = false,
                  KickSampleView sampleA = {}, int blockSize = 512)
{
    KickVoice v;
    // Only the prepared size is blockSize; the render below asks for the whole hit at once. A 0.3
    // s hit is 13230 samples against a prepared 512.
    v.prepare (fs, blockSize);
    v.trigger (velocity, accent, s);
    Signal out ((size_t) at (seconds));
    v.render (out.data(), (int) out.size(), s, sampleA);
    return out;
}

/** Time (samples) at which the phase of the sweep 45 Hz x 2^(tune/12) x 2^(pitch x env / 12) reaches `cycles`. */
double expectedSweepTime (const KickLayerSettings& p, double cycles)
{
    const double base = 45.0 * std::exp2 (p.tune / 12.0);
    // The pitch envelope runs over 1.5 times the pitch decay, with the same 1 ms floor that the
    // plain per-sample form uses. A setting of 0.04 s gives 0.06 s.
    const double coef = bv::dsp::decayCoef (1.5 * std::max ((double) p.pitchDecay, 0.001), fs);
    double phase = 0.0, env = 1.0;
    for (int i = 1; i < at (1.0); ++i)
    {
        // The phase is summed sample by sample because the frequency changes all the time. With
        // pitch 24 and tune 0 the sweep starts at 180 Hz, or 245 samples per cycle.
        phase += std::exp2 (p.pitch * env / 12.0) * base / fs;
        env *= coef;
        if (phase >= cycles)
            return i;
    }
    // No crossing time is negative, so a sweep that never gets there within a second fails the
    // comparison.
    return -1.0;
}
} // namespace

TEST (KickVoice, IdleVoiceIsSilent)
{
    KickVoice v;
    v.prepare (fs, 512);
    // The buffer starts at 1, so the test also shows that render overwrites what was there.
    Signal out (2048, 1.0f);
    v.render (out.data(), (int) out.size(), KickSettings {});
    EXPECT_EQ (peak (out), 0.0f);
    EXPECT_FALSE (v.isSounding());
}

TEST (KickVoice, SweepingLayersStartHighAndSettleOnTheTunedBase)
{
    struct Case
    {
        int type;
        float tune;
    };
    for (auto c : { Case { bv::dsp::kickLayerOscillator, 0.0f }, Case { bv::dsp::kickLayerOscillator, 12.0f },
                    Case { bv::dsp::kickLayerRumble, 0.0f }, Case { bv::dsp::kickLayerRumble, -5.0f } })
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " tune " << c.tune);
        auto s = soloLayerA (c.type);
        auto& p = s.layers[0];
        p.tune = c.tune;
        p.pitch = 24.0f;
        p.pitchDecay = 0.04f;
        p.decay = 2.0f;
        // Least drive and a fully open tone filter keep the oscillator's zero crossings close to
        // those of the bare sweep.
        p.character = 0.0f;
        p.tone = 1.0f;
        const auto out = renderHit (s, 0.8);

        // The first cycle follows the sweep from two octaves above the base.
        const auto crossings = upwardCrossings (out, 1, at (0.2));
        ASSERT_GE (crossings.size(), 2u);
        // The sine starts by rising from zero, which doesn't count as a crossing from below. The
        // first upward crossing is therefore the end of the first whole cycle.
        EXPECT_NEAR (crossings[0], expectedSweepTime (p, 1.0), 6.0);
        EXPECT_NEAR (crossings[1], expectedSweepTime (p, 2.0), 6.0);

        const double base = 45.0 * std::exp2 (c.tune / 12.0);
        const double firstCycleHz = fs / crossings[0];
        EXPECT_GT (firstCycleHz, 1.8 * base);
        // By 0.4 s the 60 ms pitch envelope has long run out, so only the tuned base should
        // remain, within 1 percent.
        EXPECT_NEAR (crossingFrequency (out, 0.4, 0.8), base, 0.01 * base);
    }
}

TEST (KickVoice, AmplitudeFallsSixtyDecibelsOverTheDecayTime)
{
    struct Case
    {
        int type;
        float decay;
    };
    for (auto c : { Case { bv::dsp::kickLayerRumble, 0.5f }, Case { bv::dsp::kickLayerRumble, 1.2f },
                    Case { bv::dsp::kickLayerNoise, 0.3f }, Case { bv::dsp::kickLayerNoise, 0.8f } })
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " decay " << c.decay);
        auto s = soloLayerA (c.type);
        s.layers[0].decay = c.decay;
        // A short sweep is over before the first window opens, so a changing pitch doesn't disturb
        // the level measurement.
        s.layers[0].pitchDecay = 0.01f;
        const auto out = renderHit (s, 1.5 * c.decay);
        // The windows lie 0.4 of the decay time apart, so the expected fall is 24 dB. Even for the
        // shortest decay the first one opens at 60 ms, after the rumble's 8 ms hold.
        const double t0 = 0.2 * c.decay, t1 = 0.6 * c.decay, w = 0.08 * c.decay;
        const double measured = dB (rmsAt (out, t1, t1 + w) / rmsAt (out, t0, t0 + w));
        // The RMS of a short stretch of noise scatters from window to window, so noise gets a
        // wider tolerance than the sine.
        EXPECT_NEAR (measured, -60.0 * (t1 - t0) / c.decay, c.type == bv::dsp::kickLayerNoise ? 2.0 : 0.5);
        // After the envelope has fallen below -80 dB only the tail's last trace is left.
        EXPECT_LT (peak (out, at (1.4 * c.decay)), 1.0e-3f);
    }
}

TEST (KickVoice, NoiseLayerIsABrightBurstWithoutAPitch)
{
    auto s = soloLayerA (bv::dsp::kickLayerNoise);
    s.layers[0].decay = 0.2f;
    s.layers[0].tone = 0.7f; // centre about 2.4 kHz
    const auto out = renderHit (s, 0.3);
    EXPECT_GT (peak (out, 0, at (0.02)), 0.1f);
    // Crossings are counted in both directions, so 2000 per second matches a sine of 1 kHz. A 2.4
    // kHz sine would give 4800.
    EXPECT_GT (crossingRate (out, 0.005, 0.05), 2000.0);
    const double period = fs / 2400.0;
    // A steady 2.4 kHz tone would match itself almost perfectly four periods later, a lag of 73.5
    // samples. Noise has mostly lost its likeness by then.
    EXPECT_LT (std::fabs (autocorrelation (out, 4.0 * period, 0.01, 0.1)), 0.5);
    // The rumble of the same settings is a slow, periodic sine by contrast.
    s.layers[0].type = bv::dsp::kickLayerRumble;
    const auto rumble = renderHit (s, 0.3);
    EXPECT_LT (crossingRate (rumble, 0.1, 0.2), 200.0);
}

TEST (KickVoice, SampleLayerPlaysTheSampleFromItsStartOffset)
{
    // A ramp makes every read position visible in the output.
    Signal ramp (22050);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / (float) ramp.size();
    // The sample's rate equals the voice's, so at tune 0 the read position moves by one sample for
    // each output sample.
    const KickSampleView view { ramp.data(), (int) ramp.size(), fs };

    auto s = soloLayerA (bv::dsp::kickLayerSample);
    auto& p = s.layers[0];
    p.decay = 2.5f; // full length, no envelope
    p.pitchDecay = 0.002f; // no fade-in beyond one sample
    p.level = 0.5f;

    struct Case
    {
        float pitch, tune;
        double startSeconds, step;
    };
    // For this layer pitch sets the start offset and tune the reading speed: pitch 24 starts 0.075
    // s in, and tune 12 reads two samples at a time.
    for (auto c : { Case { 0.0f, 0.0f, 0.0, 1.0 }, Case { 48.0f, 0.0f, 0.15, 1.0 }, Case { 24.0f, 12.0f, 0.075, 2.0 } })
    {
        SCOPED_TRACE (::testing::Message() << "pitch " << c.pitch << " tune " << c.tune);
        p.pitch = c.pitch;
        p.tune = c.tune;
        const auto out = renderHit (s, 0.6, 1.0f, false, view);
        const double start = c.startSeconds * fs;
        // Index 0 is left out because of the fade-in. In the third case i = 100 reads position
        // 3307.5 + 200 of 22050, which at level 0.5 gives about 0.0795.
        for (int i : { 1, 100, 1000 })
            EXPECT_NEAR (out[(size_t) i], 0.5 * (start + i * c.step) / ramp.size(), 1.0e-4) << i;
        // One step short of the last position that still has a following sample to interpolate
        // with. The three cases give 22048, 15433 and 9369.
        const int last = (int) std::floor ((ramp.size() - 1 - start) / c.step) - 1;
        EXPECT_GT (out[(size_t) last], 0.45f);
        EXPECT_LT (peak (out, last + 3), 0.01f); // only the de-click dies away
    }

    // No sample: silence.
    EXPECT_EQ (peak (renderHit (s, 0.2)), 0.0f);
}

TEST (KickVoice, MixChoosesTheLayers)
{
    KickSettings s;
    s.layers[0].type = bv::dsp::kickLayerOscillator;
    s.layers[1].type = bv::dsp::kickLayerNoise;
    // Each copy differs from s only in the layer it switches off, so the two renders should add up
    // to the full one.
    auto onlyA = s, onlyB = s;
    onlyA.layers[1].on = false;
    onlyB.layers[0].on = false;

    struct Case
    {
        float mix;
        bool a, b;
    };
    for (auto c : { Case { 0.0f, true, false }, Case { 0.5f, true, true }, Case { 1.0f, false, true } })
    {
        SCOPED_TRACE (c.mix);
        s.mix = onlyA.mix = onlyB.mix = c.mix;
        const auto both = renderHit (s, 0.3);
        const auto a = renderHit (onlyA, 0.3);
        const auto b = renderHit (onlyB, 0.3);
        // The plain sum holds at mix 0.5 because both layers then play at full gain. A step of 97
        // spreads the checks over the hit.
        for (size_t i = 0; i < both.size(); i += 97)
            EXPECT_NEAR (both[i], (c.a ? a[i] : 0.0f) + (c.b ? b[i] : 0.0f), 1.0e-5f) << i;
        // At mix 1 layer A must be exactly silent, not just quiet, and the same goes for layer B
        // at mix 0.
        EXPECT_EQ (peak (a) > 0.0f, c.a);
        EXPECT_EQ (peak (b) > 0.0f, c.b);
    }
}

TEST (KickVoice, AccentRaisesLevelSweepAndDrive)
{
    for (float amount : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (amount);
        auto s = soloLayerA (bv::dsp::kickLayerRumble);
        s.accent = amount;
        s.layers[0].level = 0.5f;
        const float velocity = 0.8f;
        const auto plain = renderHit (s, 0.1, velocity, false);
        const auto accented = renderHit (s, 0.1, velocity, true);

        // The rumble's first peak comes within the hold, at full envelope:
        // velocity x (1 + 0.5 a) x level x 0.9, then the boosted drive 0.35 a.
        const float x = velocity * (1.0f + 0.5f * amount) * 0.5f * 0.9f;
        const float d = 0.35f * amount;
        // At amount 1, x is 0.54 and d is 0.35, which gives a peak of about 0.854 against 0.36
        // without accent. At amount 0 there is no drive and both peaks are 0.36.
        const float expected =
            d > 0.001f ? std::tanh ((1.0f + 6.0f * d) * x) / std::tanh (1.0f + 6.0f * d) * (1.0f - 0.25f * d) : x;
        EXPECT_NEAR (peak (accented, 0, at (0.008)), expected, 0.01f);
        EXPECT_NEAR (peak (plain, 0, at (0.008)), velocity * 0.5f * 0.9f, 0.01f);
        if (amount > 0.0f)
        {
            EXPECT_GT (rmsAt (accented, 0.0, 0.1), 1.1 * rmsAt (plain, 0.0, 0.1));
            // A deeper sweep: the first cycle is shorter.
            EXPECT_LT (upwardCrossings (accented, 1, 4000)[0], upwardCrossings (plain, 1, 4000)[0]);
        }
    }
}

TEST (KickVoice, RetriggerContinuesFromTheLastSampleWithoutAStep)
{
    KickSettings s; // defaults: two oscillator layers with drive
    KickVoice v;
    v.prepare (fs, 512);
    v.trigger (1.0f, false, s);
    Signal first ((size_t) at (0.01)); // mid-body, far from zero
    v.render (first.data(), (int) first.size(), s);
    const float last = first.back();
    // If the first hit happened to stop near zero, a voice without a de-click would pass as well.
    ASSERT_GT (std::fabs (last), 0.2f);

    v.trigger (1.0f, false, s);
    Signal second ((size_t) at (0.02));
    v.render (second.data(), (int) second.size(), s);
    const float previousStep = std::fabs (first[first.size() - 1] - first[first.size() - 2]);
    // The signal was already moving when it was cut off, so the seam may be as large as the step
    // before it, plus a small margin.
    EXPECT_LT (std::fabs (second[0] - last), previousStep + 0.02f);
    for (size_t i = 1; i < (size_t) at (0.002); ++i)
        EXPECT_LT (std::fabs (second[i] - second[i - 1]), 0.08f) << i;
    // The old value is gone after the 4 ms de-click (the new hit sounds on).
    v.silence();
    // Silence takes effect at once, with no render needed in between.
    EXPECT_FALSE (v.isSounding());
}

TEST (KickVoice, SwitchedOffLayerForgetsItsTail)
{
    auto s = soloLayerA (bv::dsp::kickLayerOscillator);
    KickVoice v;
    v.prepare (fs, 512);
    v.trigger (1.0f, false, s);
    Signal out ((size_t) at (0.01));
    v.render (out.data(), (int) out.size(), s);
    // The layer must hold a value worth forgetting, or the checks below would prove nothing.
    ASSERT_GT (std::fabs (v.layer (0).lastOut), 0.1f);

    auto off = s;
    off.layers[0].on = false;
    // Rendering with the layer off is what drops the old value. Without this call the next trigger
    // would fade from it.
    v.render (out.data(), 64, off);
    EXPECT_EQ (peak (Signal (out.begin(), out.begin() + 64)), 0.0f);
    // A new hit with the layer on again starts from zero, not from the old value.
    v.trigger (1.0f, false, s);
    v.render (out.data(), 4, s);
    // With nothing to fade from, the first sample is set by the onset ramp, which starts at zero.
    EXPECT_LT (std::fabs (out[0]), 1.0e-6f);
}

TEST (KickVoice, VelocityZeroIsSilent)
{
    // Velocity scales the click as well as the body, and a new voice has no old value to fade, so
    // the peak is exactly 0.
    EXPECT_EQ (peak (renderHit (KickSettings {}, 0.3, 0.0f)), 0.0f);
}

TEST (KickVoice, FilterBypassOnlyAtTheTopWithoutResonance)
{
    auto s = soloLayerA (bv::dsp::kickLayerNoise);
    const auto bypassed = renderHit (s, 0.1);
    // Just below the 19900 Hz limit the filter comes in. Noise has energy near the top of the
    // range, so even this high a cutoff leaves a mark.
    s.layers[0].cutoff = 19899.0f;
    const auto filtered = renderHit (s, 0.1);
    double diff = 0.0;
    for (size_t i = 0; i < bypassed.size(); ++i)
        diff = std::max (diff, (double) std::fabs (bypassed[i] - filtered[i]));
    EXPECT_GT (diff, 1.0e-4);
}

TEST (KickVoice, LongBlocksRenderInPiecesLikeShortOnes)
{
    // Prepared for 512, given 2048 (and odd sizes): same output as 512-sample
    // calls and nothing written past the block.
    KickSettings s;
    // Noise in one layer shows whether the generator runs on correctly where a long call is split
    // into pieces.
    s.layers[1].type = bv::dsp::kickLayerNoise;
    KickVoice big, small;
    big.prepare (fs, 512);
    small.prepare (fs, 512);
    big.trigger (0.9f, true, s);
    small.trigger (0.9f, true, s);

    // The last 8 samples of a are guards: the two calls fill 2048 + 3000 = 5048, and the rest must
    // still hold 7.
    Signal a (2048 + 3000 + 8, 7.0f), b (5048);
    big.render (a.data(), 2048, s);
    big.render (a.data() + 2048, 3000, s);
    // The last of these calls is a short one, with 440 samples left after nine blocks of 512.
    for (int start = 0; start < 5048; start += 512)
        small.render (b.data() + start, std::min (512, 5048 - start), s);
    for (size_t i = 0; i < b.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;
    for (size_t i = 5048; i < a.size(); ++i)
        EXPECT_EQ (a[i], 7.0f);
    // A longer call must not enlarge the work buffer; it stays at the prepared size.
    EXPECT_EQ (big.getWorkSize(), 512);
}

TEST (KickVoice, EveryLayerTypeIsTheSameWhateverTheBlocks)
{
    // Each type in layer A with its click, drive and resonant filter on, over a rumble in
    // layer B, and a retrigger while it rings: any split into blocks gives the samples of
    // one call, so every state a layer carries from one block to the next is kept.
    static const float sampleData[] = { 0.0f, 0.5f, 1.0f, 0.25f, -0.75f, -0.5f, 0.125f, 0.0f };
    std::vector<float> samples;
    // This gives 3200 samples, about 73 ms at the sample's own rate.
    for (int k = 0; k < 400; ++k)
        samples.insert (samples.end(), std::begin (sampleData), std::end (sampleData));
    const KickSampleView sample { samples.data(), (int) samples.size(), 44100.0 };

    for (const int type :
         { bv::dsp::kickLayerSample, bv::dsp::kickLayerOscillator, bv::dsp::kickLayerRumble, bv::dsp::kickLayerNoise })
    {
        KickSettings s;
        s.mix = 0.4f;
        auto& a = s.layers[0];
        a.type = type;
        a.click = 0.8f;
        a.drive = 0.5f;
        a.cutoff = 3000.0f;
        a.resonance = 0.4f;
        s.layers[1].type = bv::dsp::kickLayerRumble;

        const int n = at (0.3), retrigger = at (0.05);
        auto render = [&] (int blockSize) {
            KickVoice v;
            v.prepare (fs, 512);
            v.trigger (0.9f, false, s);
            Signal out ((size_t) n);
            for (int start = 0; start < n;)
            {
                if (start == retrigger)
                    v.trigger (0.7f, true, s);
                // A block never runs past the retrigger, and once that is behind, n sets no
                // further limit. Even the reference render is therefore two calls, of 2205 and
                // 11025 samples.
                const int m = std::min ({ blockSize, n - start, start < retrigger ? retrigger - start : n });
                v.render (out.data() + start, m, s, sample);
                start += m;
            }
            return out;
        };
        const Signal whole = render (n);
        ASSERT_GT (peak (whole), 0.05f) << type;
        // The comparison is exact. Blocks of 64 leave 29 samples just before the retrigger, so
        // uneven pieces are covered too.
        for (const int blockSize : { 1, 3, 64, 500 })
            EXPECT_EQ (render (blockSize), whole) << "type " << type << " in blocks of " << blockSize;
    }
}

TEST (KickVoice, ParameterCornersStayFinite)
{
    struct Range
    {
        // A pointer to member lets one loop set any of the float fields.
        float KickLayerSettings::*field;
        float lo, hi;
    };
    const Range ranges[] = {
        { &KickLayerSettings::level, 0.0f, 1.0f },        { &KickLayerSettings::tune, -24.0f, 24.0f },
        { &KickLayerSettings::decay, 0.02f, 2.5f },       { &KickLayerSettings::pitch, 0.0f, 48.0f },
        { &KickLayerSettings::pitchDecay, 0.002f, 0.4f }, { &KickLayerSettings::tone, 0.0f, 1.0f },
        { &KickLayerSettings::character, 0.0f, 1.0f },    { &KickLayerSettings::click, 0.0f, 1.0f },
        { &KickLayerSettings::clickTone, 0.0f, 1.0f },    { &KickLayerSettings::drive, 0.0f, 1.0f },
        { &KickLayerSettings::cutoff, 20.0f, 20000.0f },  { &KickLayerSettings::resonance, 0.0f, 1.0f },
    };
    Signal sample (4410);
    for (size_t i = 0; i < sample.size(); ++i)
        sample[i] = std::sin (0.05f * (float) i);
    // The rate differs from the voice's 44100 Hz, so the sample layer has to read between samples.
    const KickSampleView view { sample.data(), (int) sample.size(), 48000.0 };

    // Corner 0 sets the listed fields to their lowest values and corner 2 to their highest, while
    // corner 1 keeps the defaults.
    for (int corner = 0; corner < 3; ++corner)
        for (int type = 0; type < 4; ++type)
            for (bool accent : { false, true })
            {
                KickSettings s;
                s.accent = corner == 0 ? 0.0f : 1.0f;
                // The top corner also adds about 6 dB of output gain, which the peak limit below
                // has to allow for.
                s.gain = corner == 2 ? 1.995f : 1.0f;
                for (auto& p : s.layers)
                {
                    p.type = type;
                    if (corner != 1)
                        for (const auto& r : ranges)
                            p.*(r.field) = corner == 0 ? r.lo : r.hi;
                }
                SCOPED_TRACE (::testing::Message() << "corner " << corner << " type " << type << " accent " << accent);
                // 2.6 s is longer than the longest decay setting of 2.5 s, so long tails are
                // checked as well.
                const auto out = renderHit (s, 2.6, 1.0f, accent, view);
                EXPECT_TRUE (allFinite (out));
                EXPECT_LT (peak (out), 8.0f);
            }
}
