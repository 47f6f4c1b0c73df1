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
/** Topology-preserving state-variable filter: one filter (T = float), or one in each
    lane of a FloatLanes, every lane ticked with the float form's operations in order. */
template <typename T>
struct StateVariableFilter
{
    T ic1eq = 0.0f, ic2eq = 0.0f;
    T a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    T k = 1.0f;
    T low = 0.0f, band = 0.0f, high = 0.0f;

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

    struct Outputs
    {
        T low, band, high;
    };

    /** One sample: moves the states on and gives the outputs back without keeping them
        (`tick` keeps them as the last outputs). */
    inline Outputs step (T x) noexcept
    {
        const T d = x - ic2eq;
        const T bp = a1 * ic1eq + a2 * d;
        const T lp = ic2eq + a2 * ic1eq + a3 * d;
        ic1eq = 2.0f * bp - ic1eq;
        ic2eq = 2.0f * lp - ic2eq;
        return { lp, bp, x - k * bp - lp };
    }

    inline void tick (T x) noexcept
    {
        const Outputs o = step (x);
        low = o.low;
        band = o.band;
        high = o.high;
    }

    void clear() noexcept { ic1eq = ic2eq = 0.0f; }
};

using Svf = StateVariableFilter<float>;

/** Up to four filters side by side, a lane each. */
using SvfLanes = StateVariableFilter<Float4>;

/** f (filters.m...) for the states and last outputs m of the filters, member by member
    (named, not looped, so that filters in lanes stay in registers). */
template <typename F, typename... Filters>
inline void forEachState (F&& f, Filters&... filters) noexcept
{
    f (filters.ic1eq...);
    f (filters.ic2eq...);
    f (filters.low...);
    f (filters.band...);
    f (filters.high...);
}

/** The same for every member, the coefficients too. */
template <typename F, typename... Filters>
inline void forEachMember (F&& f, Filters&... filters) noexcept
{
    forEachState (f, filters...);
    f (filters.a1...);
    f (filters.a2...);
    f (filters.a3...);
    f (filters.k...);
}

/** Four filters in lanes 0 to 3, each with its own coefficients. */
inline SvfLanes svfLanesOf (const Svf& f0, const Svf& f1, const Svf& f2, const Svf& f3) noexcept
{
    SvfLanes v;
    forEachMember ([] (Float4& lanes, float a, float b, float c, float d) { lanes = lanesOf (a, b, c, d); }, v, f0, f1,
                   f2, f3);
    return v;
}

/** The coefficients of f in every lane; the states are untouched. */
inline void takeCoefficients (SvfLanes& lanes, const Svf& f) noexcept
{
    lanes.a1 = f.a1;
    lanes.a2 = f.a2;
    lanes.a3 = f.a3;
    lanes.k = f.k;
}

/** A left and a right filter in lanes 0 and 1, both with the left one's coefficients;
    lanes 2 and 3 run on zeros. */
inline SvfLanes svfPairOf (const Svf& left, const Svf& right) noexcept
{
    SvfLanes v = svfLanesOf (left, right, Svf {}, Svf {});
    takeCoefficients (v, left);
    return v;
}

/** Writes the states and the last outputs back, lane by lane (null: that lane is dropped). */
inline void storeLanes (const SvfLanes& lanes, Svf* f0, Svf* f1, Svf* f2 = nullptr, Svf* f3 = nullptr) noexcept
{
    Svf spare[2];
    Svf& third = f2 != nullptr ? *f2 : spare[0];
    Svf& fourth = f3 != nullptr ? *f3 : spare[1];
    forEachState (
        [] (const Float4& v, float& a, float& b, float& c, float& d) {
            alignas (16) float lane[4];
            v.store (lane);
            a = lane[0];
            b = lane[1];
            c = lane[2];
            d = lane[3];
        },
        lanes, *f0, *f1, third, fourth);
}

/** One sample through a biquad in transposed direct form II (a float, or a lane each):
    y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y. */
template <typename T>
inline T biquadTick (T x, T b0, T b1, T b2, T a1, T a2, T& s1, T& s2) noexcept
{
    const T y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
}

/** Biquads side by side, a lane each; the caller loads coefficients and states. */
struct BiquadLanes
{
    Float4 b0, b1, b2, a1, a2, s1, s2;

    inline Float4 tick (Float4 x) noexcept { return biquadTick (x, b0, b1, b2, a1, a2, s1, s2); }
};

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
        Float4 v[4] = { Float4::load (io[0] + i), Float4::load (io[1] + i), Float4::load (io[2] + i),
                        Float4::load (io[3] + i) };
        transpose (v[0], v[1], v[2], v[3]);
        for (auto& x : v)
            x = step (x);
        transpose (v[0], v[1], v[2], v[3]);
        for (int ch = 0; ch < written; ++ch)
            v[ch].store (io[ch] + i);
    }
    alignas (16) float y[4];
    for (; i < numSamples; ++i)
    {
        step (lanesOf (io[0][i], io[1][i], io[2][i], io[3][i])).store (y);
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

/** The polyBLEP correction next to a wrap: for a phase p and step dt, 2t - t^2 - 1 with
    t = p / dt just after it, t^2 + 2t + 1 with t = (p - 1) / dt just before it, 0 elsewhere. */
template <typename T>
inline T polyBlep (T p, T dt) noexcept
{
    const auto after = p<dt, before = p> 1.0f - dt;
    if (! anyLane (after | before)) // far from the wrap, as nearly always
        return T (0.0f);
    const T t1 = p / dt, t2 = (p - 1.0f) / dt;
    return select (after, 2.0f * t1 - t1 * t1 - 1.0f, onlyWhere (before, t2 * t2 + 2.0f * t2 + 1.0f));
}

/** A band-limited saw: the phase moves on by the step (taking 1 away once it reaches a
    whole cycle), and the naive saw 2p - 1 has the correction taken away. */
template <typename T>
inline T polyBlepSaw (T& phase, T increment) noexcept
{
    T p = phase + increment;
    p = p - onlyWhere (p >= 1.0f, 1.0f);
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

/** Normalised soft drive: tanh(k x) / tanh(k), so a full-scale input stays full scale. */
template <typename T>
inline T softDrive (T x, float k) noexcept
{
    return fastTanh (k * x) / fastTanh (k);
}

/** The soft drive of a block whose drive k holds still: 1 / tanh(k), times any make-up
    gain the caller folds in, worked out once and multiplied in place of the division. */
struct SoftDrive
{
    float k = 1.0f, gain = 1.0f;

    static SoftDrive of (float k, float makeup = 1.0f) noexcept { return { k, makeup / fastTanh (k) }; }

    template <typename T>
    inline T operator() (T x) const noexcept
    {
        return fastTanh (k * x) * gain;
    }
};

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
