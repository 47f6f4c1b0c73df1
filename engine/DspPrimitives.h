#pragma once

// Small building blocks shared by every voice and effect: the state-variable
// filter, the 60 dB envelope coefficient, xorshift noise, polyBLEP oscillators,
// the normalised soft drive, note-to-frequency and the re-trigger de-click.

#include <cmath>
#include <cstdint>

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
    return std::tanh (k * x) / std::tanh (k);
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
