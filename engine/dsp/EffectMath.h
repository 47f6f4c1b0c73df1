#pragma once

// Small helpers shared by the effects: ring sizes, decibel gains and the
// frequency clamp of the biquad designs.

#include "engine/dsp/DspPrimitives.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace bv::dsp
{
/** The smallest power of two greater than value. */
inline int powerOfTwoAbove (double value) noexcept
{
    int n = 1;
    while ((double) n <= value)
        n <<= 1;
    return n;
}

/** 10^(dB / 20), with -96 dB or below meaning exactly 0. */
inline float decibelsToGain (float db) noexcept
{
    return gainFromDb (db);
}

/** A filter frequency held to 10 Hz .. 0.45 fs (the upper bound tested first). */
inline double clampDesignFrequency (double hz, double sampleRate) noexcept
{
    if (hz > 0.45 * sampleRate)
        return 0.45 * sampleRate;
    if (hz < 10.0)
        return 10.0;
    return hz;
}

/** The same bits: a smoother or glide whose step gives back the very value it took has
    settled, and every further step with the same target does the same. */
template <typename T>
inline bool sameBits (T a, T b) noexcept
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

/** True when every sample is zero (of either sign). */
inline bool isSilentBuffer (const float* x, int n) noexcept
{
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t b;
        std::memcpy (&b, x + i, sizeof (b));
        bits |= b;
    }
    return (bits & 0x7fffffffu) == 0;
}
} // namespace bv::dsp
