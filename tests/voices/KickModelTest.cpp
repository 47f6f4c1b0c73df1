// The kick against its plain form: both layers (the swept sine with its drive, tone
// filter and click, and the pure sine sweep) and the layer shaper worked sample by
// sample in the order the sound takes. The voice works the sweep a run at a time and
// its sines and drive several samples at once, with the same operations in the same
// order, so the two give the same bits. The exponential of the sweep is 2^x rounded to
// the nearest float here, as the voice rounds it (both but for results within 1e-15 of
// a rounding tie).
#include "Measure.h"
#include "engine/voices/KickVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace voicetest;
using namespace bv::dsp;

namespace
{
/** One layer of the kick, sample by sample. */
struct LayerModel
{
    bool active = false;
    float velocityGain = 1.0f, sweepGain = 1.0f;
    float ampEnv = 0.0f, pitchEnv = 0.0f, clickEnv = 0.0f, clickPhase = 0.0f, phase = 0.0f;
    int sampleCount = 0;
    float declick = 0.0f, lastOut = 0.0f;
    // Trigger doesn't reseed the noise, so its position depends on how many click samples earlier
    // hits have used.
    uint32_t noise = standardNoiseSeed;
    Svf tone, click;

    // Starts a hit. The last output becomes the de-click offset, which render adds and fades, so
    // the new hit takes over from the old value without a jump.
    void trigger (float gain, float sweep, int type)
    {
        declick = lastOut;
        active = true;
        velocityGain = gain;
        sweepGain = sweep;
        ampEnv = pitchEnv = clickEnv = 1.0f;
        clickPhase = phase = 0.0f;
        sampleCount = 0;
        click.clear();
        // A rumble layer never runs the tone filter, so its state is left alone.
        if (type != kickLayerRumble)
            tone.clear();
    }

    /** The swept sine's next sample: the body before its drive, and the envelope gain. */
    float sweepSample (float base, float sweep, float hold, float ampCoef, float pitchCoef, float rampLen, float& gain)
    {
        // The sweep is in semitones, so x is in octaves. A sweep of 30 at full envelope gives 2.5
        // octaves, a ratio of about 5.66.
        const float x = sweep * pitchEnv / 12.0f;
        const float ratio = (float) std::exp2 ((double) x);
        // The gain is taken before the envelope and the count move on, so the first sample of a
        // hit has gain 0. With rampLen 26.46 full gain is reached at sample 27.
        gain = ampEnv * std::min ((float) sampleCount / rampLen, 1.0f);
        phase = wrapPhase (phase + ratio * base / (float) fs);
        pitchEnv *= pitchCoef;
        // The envelope stays at 1 through the hold. For the oscillator that is 529.2 samples, so
        // the first fall comes at count 530.
        if ((float) sampleCount > hold)
            ampEnv *= ampCoef;
        ++sampleCount;
        // At -80 dB the layer ends, though the sample being worked is still returned with its
        // gain.
        if (ampEnv < 0.0001f)
            active = false;
        return fastSin (twoPi * phase);
    }

    void render (float* w, int n, const KickLayerSettings& p)
    {
        // A layer that is off adds nothing to w and drops its old value, so a later hit has
        // nothing to fade from.
        if (! p.on)
        {
            lastOut = declick = 0.0f;
            return;
        }
        // A layer whose envelope has ended keeps running until the de-click offset has also died
        // away.
        if (! active && std::fabs (declick) < 0.00001f)
        {
            lastOut = 0.0f;
            return;
        }
        const float ampCoef = decayCoef (std::max (p.decay, 0.0001f), fs);
        // The inner floor already holds the time at 1.5 ms or more. The arithmetic is in double
        // until decayCoef, and changing that could change the last bits.
        const float pitchCoef = decayCoef (std::max (0.0001, 1.5 * std::max ((double) p.pitchDecay, 0.001)), fs);
        const float declickCoef = decayCoef (0.004, fs);
        const float rampLen = (float) std::max (1.0, fs * 0.0006);
        const float base = 45.0f * semitoneRatio (p.tune);
        const float sweep = p.pitch * sweepGain;

        const bool oscillator = p.type == kickLayerOscillator;
        const float kd = 1.0f + 9.0f * p.character;
        // Scales the drive so that a full-scale sine still peaks at 1 whatever the character; only
        // the wave's shape changes.
        const float norm = 1.0f / fastTanh (kd);
        const float hold = (float) fs * (oscillator ? 0.012f : 0.008f);
        // Tone runs from 60 Hz at 0 through about 1103 Hz at 0.5 to about 20.3 kHz at 1.
        tone.setParameters (60.0f * std::exp2 (8.4f * p.tone), 0.707f, fs);
        const bool clickOn = oscillator && p.click > 0.0005f;
        const float clickFreq = 1200.0f * std::exp2 (3.3f * p.clickTone);
        const float clickCoef = decayCoef (std::max (0.0001, 0.006 - 0.003 * (double) p.clickTone), fs);
        const float clickGain = 1.4f * p.click;
        if (clickOn)
            click.setCoefficients (clickFreq, 0.8333333f, fs);

        for (int i = 0; i < n; ++i)
        {
            float signal = 0.0f, gain = 0.0f;
            if (active)
            {
                const float sine = sweepSample (base, sweep, hold, ampCoef, pitchCoef, rampLen, gain);
                // The drive comes before the envelope gain, so the amount of saturation stays the
                // same while the hit fades.
                signal = (oscillator ? fastTanh (kd * sine) * norm : sine) * gain;
            }
            float level = p.level * 0.9f;
            if (oscillator)
            {
                level = p.level;
                // The filter is fed even when the signal is 0, so it can ring out after the
                // envelope has ended.
                tone.tick (signal);
                signal = tone.low;
                if (clickOn && clickEnv > 0.0001f)
                {
                    // Noise is drawn only while the click sounds. Drawing it at other times would
                    // shift the sequence for later hits.
                    click.tick (nextNoise (noise));
                    clickPhase = wrapPhase (clickPhase + 0.5f * clickFreq / (float) fs);
                    // The sine fades with the cube of the click envelope and the noise in step
                    // with it: at 0.5 the sine is down to an eighth and the noise to a half.
                    signal += (fastSin (twoPi * clickPhase) * clickEnv * clickEnv * 0.7f + 1.6f * click.band) * clickEnv
                              * clickGain;
                    clickEnv *= clickCoef;
                }
            }
            // The offset is added after velocity and level, so it starts at exactly the old output
            // however loud the new hit is.
            const float y = signal * velocityGain * level + declick;
            declick *= declickCoef;
            w[i] += y;
            lastOut = y;
        }
    }
};

/** The voice, sample by sample within each call. */
struct KickModel
{
    LayerModel layers[2];
    // These filters aren't cleared by a trigger, so their state runs on from one hit to the next.
    Svf shapers[2];
    float driveBoost = 0.0f;

    void trigger (float velocity, bool accent, const KickSettings& s)
    {
        // The boost holds until the next trigger. With an accent amount of 0.5 it is 0.175, the
        // velocity rises by 1.25 and the sweep by 1.15.
        driveBoost = accent ? 0.35f * s.accent : 0.0f;
        for (int l = 0; l < 2; ++l)
            layers[l].trigger (accent ? velocity * (1.0f + 0.5f * s.accent) : velocity,
                               accent ? 1.0f + 0.3f * s.accent : 1.0f, s.layers[(size_t) l].type);
    }

    void shape (Svf& filter, float* w, int n, const KickLayerSettings& p) const
    {
        // The accent's boost and the layer's drive share one range, so the sum is capped at 1.
        const float d = std::min (driveBoost + p.drive, 1.0f);
        if (d > 0.001f)
        {
            const float kd = 1.0f + 6.0f * d;
            // A full-scale input comes out at 1 - 0.25 d, so full drive peaks at 0.75.
            const float norm = (1.0f - 0.25f * d) / fastTanh (kd);
            for (int i = 0; i < n; ++i)
                w[i] = fastTanh (kd * w[i]) * norm;
        }
        const float r = std::clamp (p.resonance, 0.0f, 1.0f);
        // The bypass needs both an open cutoff and no resonance. Clearing the filter keeps old
        // state from sounding when it comes back into use.
        if (p.cutoff >= 19900.0f && r < 0.001f)
        {
            filter.clear();
            return;
        }
        filter.setParameters (p.cutoff, 0.707f + 11.0f * r * r, fs);
        for (int i = 0; i < n; ++i)
        {
            filter.tick (w[i]);
            w[i] = filter.low * (1.0f / (1.0f + 0.6f * r));
        }
    }

    void render (float* out, int n, const KickSettings& s)
    {
        // Both layers are at full gain at mix 0.5, and moving away from it lowers only one. Mix
        // 0.4 gives 1 and 0.8.
        const float g[2] = { std::min (1.0f, 2.0f * (1.0f - s.mix)), std::min (1.0f, 2.0f * s.mix) };
        std::vector<float> w ((size_t) n);
        std::fill (out, out + n, 0.0f);
        for (int l = 0; l < 2; ++l)
        {
            const auto& p = s.layers[(size_t) l];
            // The layer adds to w, so the first layer's sound must be wiped before the second is
            // rendered.
            std::fill (w.begin(), w.end(), 0.0f);
            layers[l].render (w.data(), n, p);
            if (p.on)
                shape (shapers[l], w.data(), n, p);
            for (int i = 0; i < n; ++i)
                out[i] += g[l] * w[(size_t) i];
        }
        for (int i = 0; i < n; ++i)
            out[i] *= s.gain;
    }
};
} // namespace

TEST (KickVoice, SameBitsAsItsPlainPerSampleForm)
{
    struct Case
    {
        const char* name;
        int typeA, typeB;
        float click, character, drive, cutoff, resonance;
        int block;
    };
    // Between them the cases cover both layer types in both places, click on and off, the filter
    // bypassed and in use, and blocks of 512, 64, 37 and 1.
    const Case cases[] = {
        { "two bodies", kickLayerOscillator, kickLayerOscillator, 0.0f, 0.3f, 0.15f, 20000.0f, 0.0f, 512 },
        { "clicked and filtered", kickLayerOscillator, kickLayerRumble, 0.8f, 0.9f, 0.6f, 900.0f, 0.7f, 64 },
        { "rumble, odd blocks", kickLayerRumble, kickLayerOscillator, 0.3f, 0.0f, 0.0f, 20000.0f, 0.2f, 37 },
        { "sample by sample", kickLayerOscillator, kickLayerRumble, 0.5f, 0.5f, 1.0f, 5000.0f, 0.0f, 1 },
    };
    for (const auto& c : cases)
    {
        KickSettings s;
        s.mix = 0.4f;
        s.gain = 0.9f;
        for (int l = 0; l < 2; ++l)
        {
            auto& p = s.layers[(size_t) l];
            p.type = l == 0 ? c.typeA : c.typeB;
            p.click = c.click;
            p.character = c.character;
            p.drive = c.drive;
            p.cutoff = c.cutoff;
            p.resonance = c.resonance;
            // The layers get different tune, sweep and decay, so swapping them would change the
            // output.
            p.tune = l == 0 ? -3.0f : 5.0f;
            p.pitch = l == 0 ? 30.0f : 12.0f;
            p.decay = l == 0 ? 0.3f : 0.12f;
        }
        KickVoice voice;
        voice.prepare (fs, 512);
        KickModel model;
        const int n = at (1.2);
        Signal fast ((size_t) n), plain ((size_t) n);
        // Hits with and without accent, one while the last still sounds (the de-click),
        // one after the voice fell silent.
        const int hits[] = { 0, at (0.15), at (0.2), at (0.9) };
        for (int start = 0; start < n;)
        {
            for (int h = 0; h < 4; ++h)
                if (hits[h] == start)
                {
                    voice.trigger (0.9f - 0.1f * (float) h, h % 2 == 1, s);
                    model.trigger (0.9f - 0.1f * (float) h, h % 2 == 1, s);
                }
            int m = std::min (c.block, n - start);
            // A block is cut short where a hit falls inside it, so each trigger lands on a block
            // start. With blocks of 512 the hit at sample 6615 cuts the block from 6144 to 471.
            for (const int h : hits)
                if (h > start && h < start + m)
                    m = h - start;
            voice.render (fast.data() + start, m, s);
            model.render (plain.data() + start, m, s);
            start += m;
        }
        EXPECT_EQ (bvtest::firstDifference (fast, plain), fast.size()) << c.name;
        // Two silent signals would also agree, so the plain form must be heard.
        EXPECT_GT (peak (plain), 0.3f) << c.name;
    }
}
