#include "engine/voices/BassVoice.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>

#include <emmintrin.h>

namespace bv::dsp
{
namespace
{
constexpr float pi = 3.1415927f;

alignas (16) constexpr float sawDetunes[8] = { -0.11002313f, -0.06288439f, -0.01952356f, 0.0f,
                                               0.01991221f,  0.06216538f,  0.10745242f,  0.0f };
constexpr float sawPans[7] = { -1.0f, 0.66f, -0.33f, 0.0f, 0.33f, -0.66f, 1.0f };

// Wobble cycle lengths in beats, by "wobbleRate" index.
constexpr float wobbleCycleBeats[8] = { 4.0f, 2.0f, 1.0f, 2.0f / 3.0f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f };

inline float limitIncrement (float inc) noexcept
{
    return inc < 0.45f ? inc : 0.45f;
}

/** Advances a phase by a (limited) increment and returns the increment used. */
inline float advance (float& phase, float inc) noexcept
{
    inc = limitIncrement (inc);
    phase = wrapPhase (phase + inc);
    return inc;
}

/** Four polyBlepSaw steps in lanes: the same operations as the scalar form, with
    both polyBLEP branches worked out and the one that applies selected. */
inline __m128 polyBlepSaws (__m128& phase, __m128 increment) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f);
    __m128 p = _mm_add_ps (phase, increment);
    p = _mm_sub_ps (p, _mm_and_ps (_mm_cmpge_ps (p, one), one));
    phase = p;

    const __m128 early = _mm_cmplt_ps (p, increment);
    const __m128 late = _mm_andnot_ps (early, _mm_cmpgt_ps (p, _mm_sub_ps (one, increment)));
    __m128 blep = _mm_setzero_ps();
    if (_mm_movemask_ps (_mm_or_ps (early, late)) != 0) // a lane is next to its wrap: rarely
    {
        const __m128 t1 = _mm_div_ps (p, increment);
        const __m128 rise = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (two, t1), _mm_mul_ps (t1, t1)), one);
        const __m128 t2 = _mm_div_ps (_mm_sub_ps (p, one), increment);
        const __m128 fall = _mm_add_ps (_mm_add_ps (_mm_mul_ps (t2, t2), _mm_mul_ps (two, t2)), one);
        blep = _mm_or_ps (_mm_and_ps (early, rise), _mm_and_ps (late, fall));
    }
    return _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (two, p), one), blep);
}

inline float nonNegativePow (float x, float e) noexcept
{
    return x > 0.0f ? std::pow (x, e) : 0.0f;
}
} // namespace

BassVoice::BassVoice()
{
    prepare (44100.0);
}

void BassVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    pluckForHz = -1.0f; // the period is in samples: work it out again at this rate
    for (int i = 0; i < 7; ++i)
    {
        const double v = (double) (i * i + 1) * 0.137;
        oscPhases[(size_t) i] = (float) (v - std::floor (v));
    }
    reset();
}

void BassVoice::reset() noexcept
{
    amp.stage = AdsrEnvelope::idle;
    amp.level = 0.0f;
    filterEnv = duckLevel = subPhase = wobblePhase = reesePhase = 0.0f;
    filterL.clear();
    filterR.clear();
    dcBlockL.clear();
    dcBlockR.clear();
    pluckLine.fill (0.0f);
    pluckWrite = pluckBurst = 0;
    pluckDamp = pluckExcite = 0.0f;
    gate = false;
    currentNote = targetNote = 36.0f;
}

void BassVoice::noteOn (int note, float newVelocity, bool newAccent, bool legato) noexcept
{
    targetNote = (float) note;
    if (legato && ! isIdle())
    {
        velocity = newVelocity;
        accent = newAccent;
        slide = true;
        if (gate)
        {
            // Held legato: the pitch glides, the envelopes run on.
            if (newAccent)
                filterEnv = std::max (0.8f, filterEnv);
            return;
        }
    }
    else
    {
        currentNote = (float) note;
        velocity = newVelocity;
        accent = newAccent;
        slide = false;
    }

    if (isIdle())
        subPhase = 0.0f;
    wobblePhase = 0.75f;
    amp.stage = AdsrEnvelope::attack;
    filterEnv = 1.0f;
    gate = true;
    const float f = noteToHz (currentNote);
    pluckBurst = std::max (1, (int) (sampleRate / std::max (8.0, (double) f)));
}

void BassVoice::noteOff() noexcept
{
    gate = false;
    if (! isIdle())
        amp.stage = AdsrEnvelope::release;
}

void BassVoice::duckFromKick (float kickVelocity, bool kickAccent) noexcept
{
    duckLevel = std::max (duckLevel, std::min (1.0f, kickVelocity * (kickAccent ? 1.2f : 1.0f)));
}

void BassVoice::retunePluck (float f, const BassSettings& s) noexcept
{
    const float fs = (float) sampleRate;
    pluckForHz = f;
    pluckForMix = s.sawMix;
    pluckPeriod = std::clamp (fs / std::max (f, 8.0f), 2.0f, 8190.0f);
    // The string falls 60 dB in 0.15 x 2^(5 shape2) seconds.
    pluckLoopGain = std::exp (-6.907755f * pluckPeriod / (std::exp2 (5.0f * s.sawMix) * 0.15f * fs));
}

// A sample of the string, inline in the oscillator's loop (its retuning is not).
inline float BassVoice::pluck (float f, const BassSettings& s) noexcept
{
    if (f != pluckForHz || s.sawMix != pluckForMix)
        retunePluck (f, s);
    const float period = pluckPeriod;

    float e = 0.0f;
    if (pluckBurst > 0)
    {
        --pluckBurst;
        const float n = nextNoise (noiseState);
        pluckExcite += (n - pluckExcite) * (0.92f * s.sawDetune + 0.08f);
        e = pluckExcite;
    }

    float r = (float) pluckWrite - period;
    if (r < 0.0f)
        r += (float) pluckSize;
    const int i0 = std::min ((int) r, pluckSize - 1);
    const int i1 = (i0 + 1) & (pluckSize - 1);
    const float frac = r - (float) i0;
    const float y = pluckLine[(size_t) i0] + (pluckLine[(size_t) i1] - pluckLine[(size_t) i0]) * frac;

    pluckDamp += (y - pluckDamp) * (0.6f * s.sawDetune + 0.35f);
    pluckLine[(size_t) pluckWrite] = pluckDamp * pluckLoopGain + e;
    pluckWrite = (pluckWrite + 1) & (pluckSize - 1);
    return y;
}

template <int model>
inline void BassVoice::oscillator (float f, const BassSettings& s, float& oscL, float& oscR) noexcept
{
    const float fs = (float) sampleRate;
    const float fInc = f / fs;
    const float w = 0.5f * s.sawWidth;
    auto& ph = oscPhases;

    // Model 0, the seven detuned saws spread across the stereo field, is renderRun's own
    // (with sawIncrements) and mixSaws.
    static_assert (model != 0);
    if constexpr (model == 1) // two detuned squares
    {
        const float det = nonNegativePow (s.sawDetune, 1.6f) * 0.03f;
        const float incA = advance (ph[1], (1.0f + det) * fInc);
        const float incB = advance (ph[0], (1.0f - det) * fInc);
        const float a = polyBlepPulse (ph[1], incA, 0.5f);
        const float b = polyBlepPulse (ph[0], incB, 0.5f);
        oscL = (a * (0.5f - w) + b * (0.5f + w)) * 0.36f;
        oscR = (a * (0.5f + w) + b * (0.5f - w)) * 0.36f;
    }
    else if constexpr (model == 2) // pulse with a stereo width LFO
    {
        const float inc = advance (ph[0], fInc);
        pwmPhase = wrapPhase (pwmPhase + 0.1f * fastExp2 (6.3f * s.sawWidth) / fs);
        const float centre = 0.5f - 0.45f * s.sawDetune;
        const float depth = 0.4f * s.sawMix;
        const float widthL = std::clamp (centre + depth * fastSin (twoPi * pwmPhase), 0.03f, 0.97f);
        const float widthR = std::clamp (centre + depth * std::cos (twoPi * pwmPhase), 0.03f, 0.97f);
        oscL = 0.5f * polyBlepPulse (ph[0], inc, widthL);
        oscR = 0.5f * polyBlepPulse (ph[0], inc, widthR);
    }
    else if constexpr (model == 3) // two detuned, wave-folded triangles
    {
        const float det = nonNegativePow (s.sawDetune, 1.6f) * 0.03f;
        advance (ph[1], (1.0f + det) * fInc);
        advance (ph[0], (1.0f - det) * fInc);
        const float fold = (4.0f * s.sawMix + 1.0f) * pi / 2.0f;
        const float a = fastSin ((std::fabs (ph[1] - 0.5f) * 4.0f - 1.0f) * fold);
        const float b = fastSin ((std::fabs (ph[0] - 0.5f) * 4.0f - 1.0f) * fold);
        oscL = (a * (0.5f - w) + b * (0.5f + w)) * 0.5f;
        oscR = (b * (0.5f - w) + a * (0.5f + w)) * 0.5f;
    }
    else if constexpr (model == 4) // wobble: two saws and a square under the LFO-swept filter
    {
        const float a = polyBlepSaw (ph[0], limitIncrement (0.997f * fInc));
        const float b = polyBlepSaw (ph[1], limitIncrement (1.003f * fInc));
        const float incQ = advance (ph[2], 0.997f * fInc);
        const float q = 0.4f * polyBlepPulse (ph[2], incQ, 0.5f);
        const float a2 = 0.6f * a + q, b2 = 0.6f * b + q;
        oscL = (a2 * (0.5f + w) + b2 * (0.5f - w)) * 0.42f;
        oscR = (a2 * (0.5f - w) + b2 * (0.5f + w)) * 0.42f;
    }
    else if constexpr (model == 5) // reese: two saws with slowly breathing detune
    {
        reesePhase = wrapPhase (reesePhase + 0.17f / fs);
        const float det =
            nonNegativePow (s.sawDetune, 1.4f) * 0.026f * (1.0f + 0.6f * s.sawMix * fastSin (twoPi * reesePhase));
        const float lo = polyBlepSaw (ph[0], limitIncrement ((1.0f - det) * fInc));
        const float hi = polyBlepSaw (ph[1], limitIncrement ((1.0f + det) * fInc));
        oscL = (hi * (0.5f - w) + lo * (0.5f + w)) * 0.42f;
        oscR = (hi * (0.5f + w) + lo * (0.5f - w)) * 0.42f;
    }
    else // 6: plucked string
    {
        const float y = 1.4f * pluck (f, s);
        oscL = oscR = y;
    }
}

/** The seven saws' steps for a pitch (in two sets of four lanes; the eighth is silent). */
inline void BassVoice::sawIncrements (float f, __m128 (&increments)[2]) const noexcept
{
    const float fInc = f / (float) sampleRate;
    const __m128 spreadV = _mm_set1_ps (spread), oneV = _mm_set1_ps (1.0f), incV = _mm_set1_ps (fInc),
                 limit = _mm_set1_ps (0.45f);
    for (size_t half = 0; half < 2; ++half)
        increments[half] = _mm_min_ps (
            _mm_mul_ps (_mm_add_ps (_mm_mul_ps (spreadV, _mm_load_ps (sawDetunes + 4 * half)), oneV), incV), limit);
}

/** The saws' stereo mix of count samples of waves: each wave times its left and right
    gains, summed in the order of the voices from zero, as the scalar form. Four samples
    at a time, turned so that a lane is a sample; the rows from count to the next
    multiple of four must be zeros. */
inline void BassVoice::mixSaws (const float (*waves)[8], int count, float* oscL, float* oscR) const noexcept
{
    const __m128 gains[2][2] = { { _mm_load_ps (sawGainL.data()), _mm_load_ps (sawGainL.data() + 4) },
                                 { _mm_load_ps (sawGainR.data()), _mm_load_ps (sawGainR.data() + 4) } };
    for (int c = 0; c < count; c += 4)
    {
        for (int side = 0; side < 2; ++side)
        {
            __m128 sum = _mm_setzero_ps();
            for (int half = 0; half < 2; ++half)
            {
                const __m128 g = gains[side][half];
                __m128 v0 = _mm_mul_ps (_mm_load_ps (waves[c] + 4 * half), g);
                __m128 v1 = _mm_mul_ps (_mm_load_ps (waves[c + 1] + 4 * half), g);
                __m128 v2 = _mm_mul_ps (_mm_load_ps (waves[c + 2] + 4 * half), g);
                __m128 v3 = _mm_mul_ps (_mm_load_ps (waves[c + 3] + 4 * half), g);
                _MM_TRANSPOSE4_PS (v0, v1, v2, v3);
                sum = _mm_add_ps (_mm_add_ps (_mm_add_ps (sum, v0), v1), v2);
                if (half == 0)
                    sum = _mm_add_ps (sum, v3); // the eighth lane is silent
            }
            _mm_store_ps ((side == 0 ? oscL : oscR) + c, sum);
        }
    }
}

BV_EACH_CPU void BassVoice::render (float* __restrict left, float* __restrict right, int numSamples,
                                    const BassSettings& s) noexcept
{
    const double fs = sampleRate;
    const float h = accent ? s.accent : 0.0f;

    amp.set (s.attack, (1.0f - 0.4f * h) * s.decay, s.sustain, s.release, fs);

    spread = nonNegativePow (s.sawDetune, 1.6f) * 0.9f;
    {
        const float m = s.sawMix;
        const float side = (1.2841f * m - 0.73764f * m * m + 0.044372f) * 0.32f;
        const float centre = (0.99785f - 0.55366f * m) * 0.32f;
        for (size_t v = 0; v < 7; ++v)
        {
            const float g = v == 3 ? centre : side;
            const float angle = (1.0f + sawPans[v] * s.sawWidth) * pi / 4.0f;
            sawGainL[v] = std::cos (angle) * g * 1.4142f;
            sawGainR[v] = std::sin (angle) * g * 1.4142f;
        }
    }

    dcBlockL.setParameters (25.0f, 0.707f, fs);
    dcBlockR.setParameters (25.0f, 0.707f, fs);

    const int rate = std::clamp (s.wobbleRate, 0, 7);
    wobbleIncrement = (float) ((double) std::max (s.bpm, 20.0f) / 60.0 / wobbleCycleBeats[rate] / fs);

    switch (std::clamp (s.oscillator, 0, 6))
    {
        case 0: renderRun<0> (left, right, numSamples, s); break;
        case 1: renderRun<1> (left, right, numSamples, s); break;
        case 2: renderRun<2> (left, right, numSamples, s); break;
        case 3: renderRun<3> (left, right, numSamples, s); break;
        case 4: renderRun<4> (left, right, numSamples, s); break;
        case 5: renderRun<5> (left, right, numSamples, s); break;
        default: renderRun<6> (left, right, numSamples, s); break;
    }
}

template <int model>
void BassVoice::renderRun (float* __restrict left, float* __restrict right, int numSamples,
                           const BassSettings& s) noexcept
{
    // One loop per oscillator model, so that the model's code sits inline in it.
    const double fs = sampleRate;
    const float h = accent ? s.accent : 0.0f;
    const float filterEnvCoef = decayCoef ((1.0f - 0.5f * h) * s.envDecay, fs);
    const float glide = glideCoef (s.glide, fs);
    const float duckCoef = decayCoef (s.duckTime, fs);
    const float qf = s.resonance * s.resonance * 14.0f + 0.6f;
    const float damping = 1.0f / std::max (0.05f, qf);
    const float subDivisor = std::exp2 ((float) std::clamp (s.subOctave, 0, 2));
    const float driveAmount = 0.25f * h + s.drive;
    const float kd = 5.0f * driveAmount + 1.0f;
    const float driveNorm = 1.0f / fastTanh (kd);
    const float envOctaves = (1.0f + 0.6f * h) * 6.0f * s.envAmount;
    const float velocityGain = (0.65f * velocity + 0.35f) * (1.0f + 0.35f * h);
    const float fsf = (float) fs;
    float note = hzNote, f = hz, subIncrement = f / subDivisor / fsf;

    // In runs: the envelopes and the pitch sample by sample, keeping what each sounding
    // sample needs; then the oscillator sample by sample (the saws' mix then comes four
    // samples at a time); then the filters sample by sample; then the sub's sine, the mix
    // and the drive four samples at a time; then the DC blockers and the output, sample
    // by sample again. The DC blockers of a run step in the same loop as the filters of
    // the next, so the two chains of dependent operations overlap; the last run's follow
    // the loop.
    constexpr int run = 64;
    alignas (16) float lowPair[2][2][run], angle[run], gain[run], cutoff[run];
    alignas (16) float waves[run][8];
    int atPair[2][run], countPair[2] = { 0, 0 };
    bool retune[run];
    const bool sawsOn = s.sawLevel > 0.0001f;
    const __m128 subLevel = _mm_set1_ps (s.subLevel), subScale = _mm_set1_ps (0.8f),
                 sawLevel = _mm_set1_ps (s.sawLevel), kdV = _mm_set1_ps (kd), driveNormV = _mm_set1_ps (driveNorm);
    const bool driven = driveAmount > 0.001f;
    // The left and right filters share their coefficients, as do the DC blockers:
    // each pair runs in two lanes. Where a run's filters and the run before's DC blockers
    // both step, the four go in the lanes of one vector (filters in 0 and 1, blockers in
    // 2 and 3), each lane with its own filter's coefficients.
    SvfLanes filters = svfPairOf (filterL, filterR), dcBlocks = svfPairOf (dcBlockL, dcBlockR);
    // The saws' phases in registers for the block, and their steps, worked out again
    // when the pitch moves.
    __m128 sawPhases[2] = { _mm_load_ps (oscPhases.data()), _mm_load_ps (oscPhases.data() + 4) };
    __m128 sawSteps[2];
    if constexpr (model == 0)
        sawIncrements (f, sawSteps);
    const __m128 outGain = _mm_set1_ps (s.gain);

    // The DC blockers and the output of the run before, sample c.
    auto blockDc = [&] (int before, int c) {
        dcBlocks.tick (pairOf (lowPair[before][0][c], lowPair[before][1][c]));
        const __m128 out = _mm_mul_ps (dcBlocks.high.v[0], outGain);
        const int i = atPair[before][c];
        left[i] += _mm_cvtss_f32 (out);
        right[i] += _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
    };

    int current = 0;
    for (int start = 0; start < numSamples; start += run, current ^= 1)
    {
        const int end = std::min (numSamples, start + run);
        const int before = current ^ 1;
        float* const lowL = lowPair[current][0];
        float* const lowR = lowPair[current][1];
        int* const at = atPair[current];
        int count = 0;
        // The oscillator of the sounding samples from oscillatorDone up to `upTo`, at the
        // pitch they sound at: a loop of its own, after the envelopes (and before the
        // pitch moves on where it moves).
        int oscillatorDone = 0;
        auto makeOscillator = [&] (int upTo) {
            if (! sawsOn)
                return;
            for (; oscillatorDone < upTo; ++oscillatorDone)
            {
                if constexpr (model == 0)
                {
                    _mm_store_ps (waves[oscillatorDone], polyBlepSaws (sawPhases[0], sawSteps[0]));
                    _mm_store_ps (waves[oscillatorDone] + 4, polyBlepSaws (sawPhases[1], sawSteps[1]));
                }
                else
                    oscillator<model> (f, s, lowL[oscillatorDone], lowR[oscillatorDone]);
            }
        };
        for (int i = start; i < end; ++i)
        {
            currentNote = glideNote (currentNote, targetNote, slide, glide);
            amp.next();

            const float duckGain = 1.0f - duckLevel * s.duck;
            duckLevel *= duckCoef;

            if (amp.level <= 0.0f && isIdle())
            {
                filterEnv *= filterEnvCoef;
                continue;
            }

            // The pitch holds still between slides: its frequency and the sub's step are
            // worked out when it moves.
            if (currentNote != note)
            {
                makeOscillator (count);
                note = currentNote;
                f = noteToHz (currentNote);
                subIncrement = f / subDivisor / fsf;
                if constexpr (model == 0)
                    sawIncrements (f, sawSteps);
            }

            float wob = 0.0f;
            if constexpr (model == 4)
            {
                wobblePhase = wrapPhase (wobblePhase + wobbleIncrement);
                const float kw = 8.0f * s.sawMix + 1.0f;
                wob =
                    (fastTanh (fastSin (twoPi * wobblePhase) * kw) / fastTanh (kw) * 0.5f + 0.5f) * 7.0f * s.sawDetune;
            }

            retune[count] = (i & 7) == 0;
            if (retune[count])
                cutoff[count] = fastExp2 (envOctaves * filterEnv + wob) * s.cutoff;
            filterEnv *= filterEnvCoef;

            subPhase = wrapPhase (subPhase + subIncrement);
            angle[count] = twoPi * subPhase;
            lowL[count] = 0.0f;
            lowR[count] = 0.0f;
            gain[count] = amp.level * velocityGain * duckGain;
            at[count] = i;
            ++count;
        }

        makeOscillator (count);
        if constexpr (model == 0)
        {
            if (sawsOn)
            {
                for (int c = count; c < ((count + 3) & ~3); ++c)
                    std::fill (waves[c], waves[c] + 8, 0.0f);
                mixSaws (waves, count, lowL, lowR);
            }
        }

        const int pending = countPair[before];
        const int together = std::min (count, pending);
        if (together > 0)
        {
            SvfLanes four = joinPairs (filters, dcBlocks);
            const float* const dryL = lowPair[before][0];
            const float* const dryR = lowPair[before][1];
            for (int c = 0; c < together; ++c)
            {
                if (retune[c])
                {
                    filterL.setCoefficients (cutoff[c], damping, fs);
                    auto ownLanes = [] (float value, Float4 dc) { return lowThenHigh (Float4 (value), dc); };
                    four.a1 = ownLanes (filterL.a1, four.a1);
                    four.a2 = ownLanes (filterL.a2, four.a2);
                    four.a3 = ownLanes (filterL.a3, four.a3);
                    four.k = ownLanes (filterL.k, four.k);
                }
                four.tick (lowHalves (pairOf (lowL[c], lowR[c]), pairOf (dryL[c], dryR[c])));
                storePair (four.low, lowL + c, lowR + c);
                const __m128 out = _mm_mul_ps (four.high.v[0], outGain);
                const int i = atPair[before][c];
                left[i] += _mm_cvtss_f32 (_mm_movehl_ps (out, out));
                right[i] += _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (3, 3, 3, 3)));
            }
            // Back to the pairs for what is left.
            filters = lowerPair (four);
            dcBlocks = upperPair (four);
        }
        for (int c = together; c < std::max (count, pending); ++c)
        {
            if (c < count)
            {
                if (retune[c])
                {
                    filterL.setCoefficients (cutoff[c], damping, fs);
                    takeCoefficients (filters, filterL);
                }
                filters.tick (pairOf (lowL[c], lowR[c]));
                storePair (filters.low, lowL + c, lowR + c);
            }
            if (c < pending)
                blockDc (before, c);
        }
        countPair[current] = count;

        zeroLaneTail (count, angle, lowL, lowR, gain);
        // The sine, the mix and the drive each in a loop of its own: with short bodies the
        // processor overlaps more iterations of the sine's and the tanh's long chains.
        for (int c = 0; c < count; c += 4)
            _mm_store_ps (angle + c, _mm_mul_ps (_mm_mul_ps (fastSin (_mm_load_ps (angle + c)), subLevel), subScale));
        for (int c = 0; c < count; c += 4)
        {
            const __m128 sub = _mm_load_ps (angle + c);
            const __m128 a = _mm_load_ps (gain + c);
            _mm_store_ps (lowL + c, _mm_mul_ps (_mm_add_ps (sub, _mm_mul_ps (sawLevel, _mm_load_ps (lowL + c))), a));
            _mm_store_ps (lowR + c, _mm_mul_ps (_mm_add_ps (sub, _mm_mul_ps (sawLevel, _mm_load_ps (lowR + c))), a));
        }
        if (driven)
            for (float* x : { lowL, lowR })
                for (int c = 0; c < count; c += 4)
                    _mm_store_ps (x + c, _mm_mul_ps (fastTanh (_mm_mul_ps (kdV, _mm_load_ps (x + c))), driveNormV));
    }
    for (int c = 0; c < countPair[current ^ 1]; ++c)
        blockDc (current ^ 1, c);
    storeLanes (filters, &filterL, &filterR);
    storeLanes (dcBlocks, &dcBlockL, &dcBlockR);
    if constexpr (model == 0)
    {
        _mm_store_ps (oscPhases.data(), sawPhases[0]);
        _mm_store_ps (oscPhases.data() + 4, sawPhases[1]);
    }
    hzNote = note;
    hz = f;
}
} // namespace bv::dsp
