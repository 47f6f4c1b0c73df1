#pragma once

// Small building blocks shared by every voice and effect: the state-variable
// filter, the 60 dB envelope coefficient, xorshift noise, polyBLEP oscillators,
// the normalised soft drive, note-to-frequency and the re-trigger de-click.

#include "engine/dsp/FastMath.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace bv::dsp
{
/** Topology-preserving state-variable filter. */
struct Svf
{
    float ic1eq = 0.0f, ic2eq = 0.0f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float k = 1.0f;
    float low = 0.0f, band = 0.0f, high = 0.0f;

    /** Clamps the cutoff to 10 Hz .. 0.45 fs (the upper bound is tested first). */
    static float clampCutoff (float cutoffHz, double sampleRate) noexcept
    {
        const float fs = (float) sampleRate;
        if (cutoffHz > 0.45f * fs)
            return 0.45f * fs;
        if (cutoffHz < 10.0f)
            return 10.0f;
        return cutoffHz;
    }

    /** Coefficients for a cutoff and a fixed damping k; states are untouched. */
    void setCoefficients (float cutoffHz, float damping, double sampleRate) noexcept
    {
        const float fs = (float) sampleRate;
        const float fc = clampCutoff (cutoffHz, sampleRate);
        const float g = std::tan (3.1415927f * fc / fs);
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void setParameters (float cutoffHz, float q, double sampleRate) noexcept
    {
        setCoefficients (cutoffHz, 1.0f / (q > 0.05f ? q : 0.05f), sampleRate);
    }

    inline void tick (float x) noexcept
    {
        const float d = x - ic2eq;
        const float bp = a1 * ic1eq + a2 * d;
        const float lp = ic2eq + a2 * ic1eq + a3 * d;
        ic1eq = 2.0f * bp - ic1eq;
        ic2eq = 2.0f * lp - ic2eq;
        low = lp;
        band = bp;
        high = x - k * bp - lp;
    }

    void clear() noexcept { ic1eq = ic2eq = 0.0f; }
};

/** Up to four Svf filters side by side in the lanes of SSE registers. Each lane does
    Svf::tick's operations in its order, so the outputs are those of the filters
    ticked one by one. */
struct SvfLanes
{
    __m128 ic1eq, ic2eq, a1, a2, a3, k, low, band, high;

    /** Four filters in lanes 0 to 3, each with its own coefficients. */
    static SvfLanes of (const Svf& f0, const Svf& f1, const Svf& f2, const Svf& f3) noexcept
    {
        auto lanes = [&] (float Svf::*m) { return _mm_setr_ps (f0.*m, f1.*m, f2.*m, f3.*m); };
        SvfLanes v;
        v.ic1eq = lanes (&Svf::ic1eq);
        v.ic2eq = lanes (&Svf::ic2eq);
        v.a1 = lanes (&Svf::a1);
        v.a2 = lanes (&Svf::a2);
        v.a3 = lanes (&Svf::a3);
        v.k = lanes (&Svf::k);
        v.low = lanes (&Svf::low);
        v.band = lanes (&Svf::band);
        v.high = lanes (&Svf::high);
        return v;
    }

    /** A left and a right filter in lanes 0 and 1, both with the left one's
        coefficients; lanes 2 and 3 run on zeros. */
    static SvfLanes pair (const Svf& left, const Svf& right) noexcept
    {
        SvfLanes v = of (left, right, Svf {}, Svf {});
        v.setCoefficients (left);
        return v;
    }

    /** Lanes 0 and 1 of `a` in lanes 0 and 1 and lanes 0 and 1 of `b` in lanes 2 and 3:
        two pairs of filters as one set of four. */
    static SvfLanes joined (const SvfLanes& a, const SvfLanes& b) noexcept
    {
        return a.eachLane (b, [] (__m128 x, __m128 y) { return _mm_movelh_ps (x, y); });
    }

    /** Lanes 0 and 1 in lanes 0 and 1 (and again in 2 and 3): the first pair of a set
        of four made with `joined`. */
    SvfLanes lowerPair() const noexcept
    {
        return eachLane (*this, [] (__m128 x, __m128) { return _mm_movelh_ps (x, x); });
    }

    /** Lanes 2 and 3 in lanes 0 and 1 (and again in 2 and 3): the second pair. */
    SvfLanes upperPair() const noexcept
    {
        return eachLane (*this, [] (__m128 x, __m128) { return _mm_movehl_ps (x, x); });
    }

    /** The coefficients of f in every lane; the states are untouched. */
    void setCoefficients (const Svf& f) noexcept
    {
        a1 = _mm_set1_ps (f.a1);
        a2 = _mm_set1_ps (f.a2);
        a3 = _mm_set1_ps (f.a3);
        k = _mm_set1_ps (f.k);
    }

    struct Outputs
    {
        __m128 low, band, high;
    };

    /** One step that moves the states on and gives the outputs back without keeping
        them (`tick` keeps them as the last outputs). */
    inline Outputs step (__m128 x) noexcept
    {
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 d = _mm_sub_ps (x, ic2eq);
        const __m128 bp = _mm_add_ps (_mm_mul_ps (a1, ic1eq), _mm_mul_ps (a2, d));
        const __m128 lp = _mm_add_ps (_mm_add_ps (ic2eq, _mm_mul_ps (a2, ic1eq)), _mm_mul_ps (a3, d));
        ic1eq = _mm_sub_ps (_mm_mul_ps (two, bp), ic1eq);
        ic2eq = _mm_sub_ps (_mm_mul_ps (two, lp), ic2eq);
        return { lp, bp, _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (k, bp)), lp) };
    }

    /** Every vector of this and `other` through f (a, b), member by member. */
    template <typename F>
    SvfLanes eachLane (const SvfLanes& other, F f) const noexcept
    {
        SvfLanes r;
        for (__m128 SvfLanes::*m : { &SvfLanes::ic1eq, &SvfLanes::ic2eq, &SvfLanes::a1, &SvfLanes::a2, &SvfLanes::a3,
                                     &SvfLanes::k, &SvfLanes::low, &SvfLanes::band, &SvfLanes::high })
            r.*m = f (this->*m, other.*m);
        return r;
    }

    inline void tick (__m128 x) noexcept
    {
        const Outputs o = step (x);
        low = o.low;
        band = o.band;
        high = o.high;
    }

    /** Writes the states and the last outputs back, lane by lane (null: that lane is dropped). */
    void store (Svf* f0, Svf* f1, Svf* f2 = nullptr, Svf* f3 = nullptr) const noexcept
    {
        alignas (16) float v[5][4];
        _mm_store_ps (v[0], ic1eq);
        _mm_store_ps (v[1], ic2eq);
        _mm_store_ps (v[2], low);
        _mm_store_ps (v[3], band);
        _mm_store_ps (v[4], high);
        Svf* const filters[4] = { f0, f1, f2, f3 };
        for (int lane = 0; lane < 4; ++lane)
        {
            if (filters[lane] == nullptr)
                continue;
            filters[lane]->ic1eq = v[0][lane];
            filters[lane]->ic2eq = v[1][lane];
            filters[lane]->low = v[2][lane];
            filters[lane]->band = v[3][lane];
            filters[lane]->high = v[4][lane];
        }
    }
};

/** Biquads in transposed direct form II side by side in the lanes of SSE registers:
    each lane does y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y in that order,
    as the scalar form. The caller loads coefficients and states lane by lane. */
struct BiquadLanes
{
    __m128 b0, b1, b2, a1, a2, s1, s2;

    inline __m128 tick (__m128 x) noexcept
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, y)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, y));
        return y;
    }
};

/** Lanes 0 and 1 from two scalars. */
inline __m128 pairOf (float a, float b) noexcept
{
    return _mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b));
}

/** Stores lanes 0 and 1 to two places. */
inline void storePair (__m128 v, float* a, float* b) noexcept
{
    _mm_store_ss (a, v);
    _mm_store_ss (b, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
}

/** Which output of a filter feeds on or comes out. */
enum class SvfOutput
{
    low,
    band,
    high
};

inline float outputOf (const Svf& f, SvfOutput o) noexcept
{
    return o == SvfOutput::low ? f.low : o == SvfOutput::band ? f.band : f.high;
}

inline __m128 outputOf (const SvfLanes& f, SvfOutput o) noexcept
{
    return o == SvfOutput::low ? f.low : o == SvfOutput::band ? f.band : f.high;
}

/** n samples (at least 1) through two filters in series, the second fed by the first's
    `firstTap`: the same outputs as ticking one and then the other at every sample, with
    both in one set of lanes and the second a sample behind. next() gives each input in
    turn; use (i, y) takes the second filter's `secondTap` output of sample i, in order. */
template <SvfOutput firstTap, SvfOutput secondTap, typename Next, typename Use>
inline void tickInSeries (Svf& first, Svf& second, int n, Next&& next, Use&& use) noexcept
{
    first.tick (next());
    SvfLanes lanes = SvfLanes::of (first, second, first, second); // lanes 2 and 3 are spare
    for (int i = 1; i < n; ++i)
    {
        lanes.tick (_mm_unpacklo_ps (_mm_set_ss (next()), outputOf (lanes, firstTap)));
        const __m128 y = outputOf (lanes, secondTap);
        use (i - 1, _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1))));
    }
    lanes.store (&first, &second);
    second.tick (outputOf (first, firstTap));
    use (n - 1, outputOf (second, secondTap));
}

/** Runs step over every sample of four channels side by side, in order: step takes and
    gives one sample of the four channels, a lane each. Four samples at a time are
    loaded, turned so that a vector holds one sample, and turned back; only the first
    `written` channels are stored. */
template <typename Step>
inline void stepFourChannels (float* const (&io)[4], int numSamples, int written, Step&& step) noexcept
{
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 v[4] = { _mm_loadu_ps (io[0] + i), _mm_loadu_ps (io[1] + i), _mm_loadu_ps (io[2] + i),
                        _mm_loadu_ps (io[3] + i) };
        _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
        for (auto& x : v)
            x = step (x);
        _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
        for (int ch = 0; ch < written; ++ch)
            _mm_storeu_ps (io[ch] + i, v[ch]);
    }
    alignas (16) float y[4];
    for (; i < numSamples; ++i)
    {
        _mm_store_ps (y, step (_mm_setr_ps (io[0][i], io[1][i], io[2][i], io[3][i])));
        for (int ch = 0; ch < written; ++ch)
            io[ch][i] = y[ch];
    }
}

/** 10^(dB / 20), with -96 dB or below meaning exactly 0. */
inline float gainFromDb (float db) noexcept
{
    return db <= -96.0f ? 0.0f : std::pow (10.0f, 0.05f * db);
}

/** A parameter value taken to the nearest integer, a tie going to the even one;
    non-finite values give 0 and far-out ones are held inside int first. */
inline int roundIndex (float value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    const double v = value < -1.0e6f ? -1.0e6 : (value > 1.0e6f ? 1.0e6 : (double) value);
    return (int) std::nearbyint (v);
}

/** Per-sample coefficient of a fall of 60 dB in t seconds (0.0001 s floor). */
inline float decayCoef (double seconds, double sampleRate) noexcept
{
    const double t = seconds > 0.0001 ? seconds : 0.0001;
    return (float) std::exp (-6.907755 / (t * sampleRate));
}

/** One-pole smoothing coefficient exp(-1 / (t fs)). */
inline float smoothingCoef (double seconds, double sampleRate) noexcept
{
    return (float) std::exp (-1.0 / (seconds * sampleRate));
}

constexpr uint32_t standardNoiseSeed = 0x12345678u;

/** 32-bit xorshift noise in [-1, 1). */
inline float nextNoise (uint32_t& x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (float) (int32_t) x * 4.656613e-10f;
}

struct Noise
{
    uint32_t state = standardNoiseSeed;
    inline float next() noexcept { return nextNoise (state); }
};

/** Wraps an advanced phase back into [0, 1): subtracts 1 once (as every
    oscillator does), and only for an increment of a whole cycle or more
    drops the remaining integer part too. */
inline float wrapPhase (float p) noexcept
{
    if (p >= 1.0f)
    {
        p -= 1.0f;
        if (p >= 1.0f)
            p -= std::floor (p);
    }
    return p;
}

constexpr float twoPi = 6.2831853f;

inline float polyBlep (float p, float dt) noexcept
{
    if (p < dt)
    {
        const float t = p / dt;
        return 2.0f * t - t * t - 1.0f;
    }
    if (p > 1.0f - dt)
    {
        const float t = (p - 1.0f) / dt;
        return t * t + 2.0f * t + 1.0f;
    }
    return 0.0f;
}

inline float polyBlepSaw (float& phase, float increment) noexcept
{
    float p = phase + increment;
    if (p >= 1.0f)
        p -= 1.0f;
    phase = p;
    return (2.0f * p - 1.0f) - polyBlep (p, increment);
}

inline float polyBlepPulse (float phase, float increment, float width) noexcept
{
    float v = phase < width ? 1.0f : -1.0f;
    v += polyBlep (phase, increment);
    float p2 = phase - width;
    if (p2 < 0.0f)
        p2 += 1.0f;
    v -= polyBlep (p2, increment);
    return v;
}

/** Normalised soft drive: tanh(k x) / tanh(k), so full scale stays full scale. */
inline float softDrive (float x, float k) noexcept
{
    return fastTanh (k * x) / fastTanh (k);
}

/** Frequency of a (fractional) MIDI note. */
inline float noteToHz (float note) noexcept
{
    return 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
}

inline float semitoneRatio (float semitones) noexcept
{
    return std::exp2 (semitones / 12.0f);
}

/** Amplifier envelope of the melodic voices: linear attack to 1, exponential
    decay towards the sustain level, hold, exponential release to idle. */
struct AdsrEnvelope
{
    enum Stage : int
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    int stage = idle;
    float level = 0.0f;
    float attackIncrement = 0.0f, decayCoef = 0.0f, releaseCoef = 0.0f, sustainLevel = 0.0f;

    /** Attack time, 60 dB decay and release times, sustain level. */
    void set (float attackSeconds, float decaySeconds, float sustainValue, float releaseSeconds,
              double sampleRate) noexcept
    {
        const double samples = (double) attackSeconds * sampleRate;
        attackIncrement = (float) (1.0 / (samples > 1.0 ? samples : 1.0));
        decayCoef = bv::dsp::decayCoef (decaySeconds, sampleRate);
        releaseCoef = bv::dsp::decayCoef (releaseSeconds, sampleRate);
        sustainLevel = sustainValue;
    }

    inline float next() noexcept
    {
        switch (stage)
        {
            case attack:
                level += attackIncrement;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = decay;
                }
                break;
            case decay:
                level = (level - sustainLevel) * decayCoef + sustainLevel;
                if (std::fabs (level - sustainLevel) < 0.0001f)
                {
                    level = sustainLevel;
                    stage = sustain;
                }
                break;
            case sustain: level = sustainLevel; break;
            case release:
                level *= releaseCoef;
                if (level < 0.00001f)
                {
                    level = 0.0f;
                    stage = idle;
                }
                break;
            default: level = 0.0f; break;
        }
        return level;
    }
};

/** One-pole glide of a (fractional) note towards its target while sliding. */
inline float glideNote (float current, float target, bool slide, float coef) noexcept
{
    return (slide && coef > 0.0f) ? (current - target) * coef + target : target;
}

/** Glide coefficient exp(-1 / (0.35 t fs)); 0 (no glide) at 0.0005 s or less. */
inline float glideCoef (float glideSeconds, double sampleRate) noexcept
{
    return glideSeconds > 0.0005f ? (float) std::exp (-1.0 / ((double) glideSeconds * 0.35 * sampleRate)) : 0.0f;
}

/** Re-trigger de-click: the last output becomes a decaying offset on a new hit. */
struct DeClick
{
    float offset = 0.0f;
    float coef = 0.0f;

    void trigger (float lastOutput, float coefficient) noexcept
    {
        offset = lastOutput;
        coef = coefficient;
    }

    inline float next() noexcept
    {
        const float o = offset;
        offset *= coef;
        if (std::fabs (offset) < 1.0e-9f)
            offset = 0.0f;
        return o;
    }
};
} // namespace bv::dsp
