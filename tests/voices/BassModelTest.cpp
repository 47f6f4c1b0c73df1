// The bass against its plain form: glide, envelopes, duck, oscillator, filter, sub, mix,
// drive and DC blocker worked sample by sample in the order the sound takes, for the
// seven saws and for the wobble model. The voice works its stages a run at a time and
// several samples at once, with the same operations in the same order, so the two give
// the same bits.
#include "Measure.h"
#include "engine/voices/BassVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace voicetest;
using namespace bv::dsp;

namespace
{
constexpr float pi = 3.1415927f;
constexpr float sawDetunes[7] = {
    -0.11002313f, -0.06288439f, -0.01952356f, 0.0f, 0.01991221f, 0.06216538f, 0.10745242f
};
// Neighbouring detunes go to opposite sides, and the positions add up to zero, so neither side is
// favoured.
constexpr float sawPans[7] = { -1.0f, 0.66f, -0.33f, 0.0f, 0.33f, -0.66f, 1.0f };
// Beats per wobble cycle, indexed by wobbleRate. At 128 bpm, index 4 (half a beat) gives 128 / 60
// / 0.5 = 4.27 cycles per second.
constexpr float wobbleCycleBeats[8] = { 4.0f, 2.0f, 1.0f, 2.0f / 3.0f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f };

// A negative base with a fractional exponent would give NaN, so zero and below return 0.
float nonNegativePow (float x, float e)
{
    return x > 0.0f ? std::pow (x, e) : 0.0f;
}

// Caps a phase step at 0.45 cycles per sample, just under half the sample rate, so very high notes
// stay within range of the oscillators.
float limited (float inc)
{
    return inc < 0.45f ? inc : 0.45f;
}

/** The bass voice, sample by sample (the saw and wobble models). */
struct BassModel
{
    // Shared by both models: the saws use all seven, the wobble uses 0 and 1 for its saws and 2
    // for its pulse.
    float phases[7] {};
    float subPhase = 0.0f, wobblePhase = 0.0f;
    float currentNote = 36.0f, targetNote = 36.0f, velocity = 0.0f;
    bool accent = false, slide = false, gate = false;
    float filterEnv = 0.0f, duckLevel = 0.0f;
    AdsrEnvelope amp;
    Svf filterL, filterR, dcBlockL, dcBlockR;

    BassModel()
    {
        for (int i = 0; i < 7; ++i)
        {
            // Fixed, scattered start phases: index 0 gets 0.137, and index 3 gets 10 * 0.137 =
            // 1.37, which wraps to 0.37. Another starting point would already break the
            // bit-for-bit match.
            const double v = (double) (i * i + 1) * 0.137;
            phases[i] = (float) (v - std::floor (v));
        }
    }

    bool idle() const { return amp.stage == AdsrEnvelope::idle; }

    // A legato note on a sounding voice changes only the target, and currentNote glides there. If
    // the gate is still open the envelopes run on and the function returns early; if the voice is
    // in release, it keeps the glide but starts its envelopes again. Any other note jumps straight
    // to its pitch.
    void noteOn (int note, float v, bool a, bool legato)
    {
        targetNote = (float) note;
        if (legato && ! idle())
        {
            velocity = v;
            accent = a;
            slide = true;
            if (gate)
            {
                // An accent lifts the filter envelope to at least 0.8 and never lowers it: 0.3
                // becomes 0.8, while 0.95 stays.
                if (a)
                    filterEnv = std::max (0.8f, filterEnv);
                return;
            }
        }
        else
        {
            currentNote = (float) note;
            velocity = v;
            accent = a;
            slide = false;
        }
        // Must come before the stage is set to attack, or idle() would be false. A sounding sub
        // keeps its phase, as a reset would put a step in the wave.
        if (idle())
            subPhase = 0.0f;
        // Three quarters through the cycle the sine is at its lowest, so the wobble starts with
        // the filter unlifted.
        wobblePhase = 0.75f;
        amp.stage = AdsrEnvelope::attack;
        filterEnv = 1.0f;
        gate = true;
    }

    void noteOff()
    {
        gate = false;
        if (! idle())
            amp.stage = AdsrEnvelope::release;
    }

    // The stronger of the old and new duck wins, capped at 1, so a soft kick cannot undo a loud
    // one.
    void duck (float kick) { duckLevel = std::max (duckLevel, std::min (1.0f, kick)); }

    void render (float* left, float* right, int n, const BassSettings& s)
    {
        const double fs = voicetest::fs;
        const float fsf = (float) fs;
        // Accent amount, zero for plain notes. At 1 it shortens the amp decay to 0.6 and the
        // filter decay to 0.5 of their length, widens the filter sweep by 1.6, adds 0.25 to the
        // drive and raises the level by 1.35.
        const float h = accent ? s.accent : 0.0f;
        amp.set (s.attack, (1.0f - 0.4f * h) * s.decay, s.sustain, s.release, fs);
        const float spread = nonNegativePow (s.sawDetune, 1.6f) * 0.9f;
        float gainL[7], gainR[7];
        const float m = s.sawMix;
        for (int v = 0; v < 7; ++v)
        {
            // The mix trades the centre saw against the side saws. Before the 0.32 scale, the
            // centre falls from 0.998 at 0 to 0.444 at 1, while each side saw rises from 0.044 to
            // 0.591.
            const float g =
                v == 3 ? (0.99785f - 0.55366f * m) * 0.32f : (1.2841f * m - 0.73764f * m * m + 0.044372f) * 0.32f;
            // Equal-power panning: at full width, pan -1 gives angle 0 and sounds only on the
            // left. At width 0 every saw sits at pi / 4, where 1.4142 brings both sides back to
            // about 1.
            const float angle = (1.0f + sawPans[v] * s.sawWidth) * pi / 4.0f;
            gainL[v] = std::cos (angle) * g * 1.4142f;
            gainR[v] = std::sin (angle) * g * 1.4142f;
        }
        dcBlockL.setParameters (25.0f, 0.707f, fs);
        dcBlockR.setParameters (25.0f, 0.707f, fs);
        const float wobbleIncrement =
            (float) ((double) std::max (s.bpm, 20.0f) / 60.0 / wobbleCycleBeats[std::clamp (s.wobbleRate, 0, 7)] / fs);
        const float filterEnvCoef = decayCoef ((1.0f - 0.5f * h) * s.envDecay, fs);
        const float glide = glideCoef (s.glide, fs);
        const float duckCoef = decayCoef (s.duckTime, fs);
        const float damping = 1.0f / std::max (0.05f, s.resonance * s.resonance * 14.0f + 0.6f);
        const float subDivisor = std::exp2 ((float) std::clamp (s.subOctave, 0, 2));
        const float driveAmount = 0.25f * h + s.drive;
        const float kd = 5.0f * driveAmount + 1.0f;
        // Scales the driven signal so that an input of 1 still comes out as 1, whatever the drive.
        const float driveNorm = 1.0f / fastTanh (kd);
        const float envOctaves = (1.0f + 0.6f * h) * 6.0f * s.envAmount;
        const float velocityGain = (0.65f * velocity + 0.35f) * (1.0f + 0.35f * h);
        const float w = 0.5f * s.sawWidth;

        for (int i = 0; i < n; ++i)
        {
            currentNote = glideNote (currentNote, targetNote, slide, glide);
            amp.next();
            const float duckGain = 1.0f - duckLevel * s.duck;
            duckLevel *= duckCoef;
            // Glide and duck have already moved on by this point, and the filter envelope decays
            // here as well, but the oscillator phases and filter states stand still until the next
            // note.
            if (amp.level <= 0.0f && idle())
            {
                filterEnv *= filterEnvCoef;
                continue;
            }
            const float f = noteToHz (currentNote);
            const float fInc = f / fsf;

            float oscL = 0.0f, oscR = 0.0f;
            // With the saws turned down neither branch runs and their phases stop, but the filters
            // below still tick on zeros.
            if (s.sawLevel > 0.0001f && s.oscillator == 0)
            {
                for (int v = 0; v < 7; ++v)
                {
                    const float wave = polyBlepSaw (phases[v], limited ((spread * sawDetunes[v] + 1.0f) * fInc));
                    oscL += wave * gainL[v];
                    oscR += wave * gainR[v];
                }
            }
            else if (s.sawLevel > 0.0001f)
            {
                const float a = polyBlepSaw (phases[0], limited (0.997f * fInc));
                const float b = polyBlepSaw (phases[1], limited (1.003f * fInc));
                const float incQ = limited (0.997f * fInc);
                phases[2] = wrapPhase (phases[2] + incQ);
                const float q = 0.4f * polyBlepPulse (phases[2], incQ, 0.5f);
                const float a2 = 0.6f * a + q, b2 = 0.6f * b + q;
                // At full width w is 0.5, so left is a2 alone and right is b2 alone; at width 0
                // both sides get the same even blend.
                oscL = (a2 * (0.5f + w) + b2 * (0.5f - w)) * 0.42f;
                oscR = (a2 * (0.5f - w) + b2 * (0.5f + w)) * 0.42f;
            }

            float wob = 0.0f;
            if (s.oscillator == 4)
            {
                wobblePhase = wrapPhase (wobblePhase + wobbleIncrement);
                const float kw = 8.0f * s.sawMix + 1.0f;
                // In this model sawMix sets the shape, from sine towards square, and sawDetune the
                // depth in octaves. The bracket runs from 0 to 1, so a detune of 0.6 opens the
                // filter by up to 4.2 octaves.
                wob =
                    (fastTanh (fastSin (twoPi * wobblePhase) * kw) / fastTanh (kw) * 0.5f + 0.5f) * 7.0f * s.sawDetune;
            }
            // The count restarts with each render call: a block of 13 updates at samples 0 and 8,
            // and the next block at its own 0. The result therefore depends on where blocks are
            // cut, so voice and model must be given the same cuts.
            if ((i & 7) == 0)
            {
                filterL.setCoefficients (fastExp2 (envOctaves * filterEnv + wob) * s.cutoff, damping, fs);
                // Both sides share one set of coefficients, while each filter keeps its own state.
                filterR.a1 = filterL.a1;
                filterR.a2 = filterL.a2;
                filterR.a3 = filterL.a3;
                filterR.k = filterL.k;
            }
            filterEnv *= filterEnvCoef;
            filterL.tick (oscL);
            filterR.tick (oscR);

            subPhase = wrapPhase (subPhase + f / subDivisor / fsf);
            const float sub = fastSin (twoPi * subPhase) * s.subLevel * 0.8f;
            const float gain = amp.level * velocityGain * duckGain;
            float l = (sub + s.sawLevel * filterL.low) * gain;
            float r = (sub + s.sawLevel * filterR.low) * gain;
            // Near zero drive the shaper is skipped altogether, since even kd = 1 would bend the
            // signal.
            if (driveAmount > 0.001f)
            {
                l = fastTanh (kd * l) * driveNorm;
                r = fastTanh (kd * r) * driveNorm;
            }
            dcBlockL.tick (l);
            dcBlockR.tick (r);
            left[i] += dcBlockL.high * s.gain;
            right[i] += dcBlockR.high * s.gain;
        }
    }
};
} // namespace

TEST (BassVoice, SameBitsAsItsPlainPerSampleForm)
{
    struct Case
    {
        const char* name;
        int model;
        float drive, sawLevel, resonance;
        std::vector<int> blocks;
    };
    // Between them these reach both oscillator branches, the path with the saws off, and block
    // lengths that are not multiples of 8.
    const Case cases[] = {
        { "saws", 0, 0.1f, 0.55f, 0.2f, { 64 } },
        { "saws, driven, odd blocks", 0, 0.9f, 1.0f, 0.9f, { 37, 100, 1, 512 } },
        { "sub alone", 0, 0.3f, 0.0f, 0.2f, { 512 } },
        { "wobble", 4, 0.0f, 0.7f, 0.5f, { 13, 64, 200 } },
    };
    for (const auto& c : cases)
    {
        BassSettings s;
        s.oscillator = c.model;
        s.drive = c.drive;
        s.sawLevel = c.sawLevel;
        s.resonance = c.resonance;
        s.sawDetune = 0.6f;
        s.glide = 0.05f;
        s.bpm = 128.0f;
        BassVoice voice;
        voice.prepare (fs);
        BassModel model;
        const int n = at (1.5);
        Signal fastL ((size_t) n), fastR ((size_t) n), plainL ((size_t) n), plainR ((size_t) n);
        // Events at their samples: notes (one legato, one accented), a kick's duck and note offs.
        struct Event
        {
            int at, note;
            bool accent, legato, off;
            float duck;
        };
        // Covers a legato accent while the gate is open, a duck in mid-note, a release, a fresh
        // accented note soon after it, and a final release with half a second left to run.
        const Event events[] = {
            { 0, 36, false, false, false, 0.0f },        { at (0.2), 43, true, true, false, 0.0f },
            { at (0.31), 0, false, false, false, 1.0f }, { at (0.5), 0, false, false, true, 0.0f },
            { at (0.55), 31, true, false, false, 0.0f }, { at (1.0), 0, false, false, true, 0.0f }
        };
        for (int start = 0, b = 0; start < n; ++b)
        {
            // Events due at this sample are applied to both sides before either renders.
            for (const auto& e : events)
                if (e.at == start)
                {
                    if (e.off)
                    {
                        voice.noteOff();
                        model.noteOff();
                    }
                    else if (e.duck > 0.0f)
                    {
                        voice.duckFromKick (e.duck, false);
                        model.duck (e.duck);
                    }
                    else
                    {
                        voice.noteOn (e.note, 0.8f, e.accent, e.legato);
                        model.noteOn (e.note, 0.8f, e.accent, e.legato);
                    }
                }
            int m = std::min (c.blocks[(size_t) b % c.blocks.size()], n - start);
            // Shortens the block so that the next event falls exactly on a block start: with an
            // event 20 samples ahead, a block of 64 becomes 20. Without this the start comparison
            // above would miss it.
            for (const auto& e : events)
                if (e.at > start && e.at < start + m)
                    m = e.at - start;
            voice.render (fastL.data() + start, fastR.data() + start, m, s);
            model.render (plainL.data() + start, plainR.data() + start, m, s);
            start += m;
        }
        // firstDifference gives the full size when nothing differs, so a failure shows the index
        // of the first sample that does.
        EXPECT_EQ (bvtest::firstDifference (fastL, plainL), fastL.size()) << c.name;
        EXPECT_EQ (bvtest::firstDifference (fastR, plainR), fastR.size()) << c.name;
        // Two silent outputs would match as well, so the model has to have made a sound.
        EXPECT_GT (peak (plainL), 0.1f) << c.name;
    }
}
