#pragma once

// Cheap forms of the transcendental functions on the hot paths, each within
// 1e-6 relative of the exact function over its whole input range (the tests walk
// every float of it). Each is written once, for a float and for the lanes of a
// FloatLanes, so a block worked four or sixteen samples at a time gives the same
// bits as one worked sample by sample.

#include "engine/dsp/FloatLanes.h"

#include <cstddef>

namespace bv::dsp
{
namespace fastmath
{
// tanh(x) ~ x P(x^2) / Q(x^2) on |x| <= 9, a minimax fit of relative error; past 9
// tanh is 1 to within 3e-8 and the input is held there.
constexpr float tanhClamp = 9.0f;
constexpr float tanhP1 = 0.133421779f, tanhP2 = 0.00345020206f, tanhP3 = 1.98969465e-05f, tanhP4 = 1.24394512e-08f;
constexpr float tanhQ1 = 0.466754735f, tanhQ2 = 0.0257023014f, tanhQ3 = 0.000321286032f, tanhQ4 = 7.38656297e-07f;

// log2 of a mantissa m in [sqrt(1/2), sqrt(2)) as t C(t^2) with t = (m - 1) / (m + 1).
constexpr float log2C0 = 2.88539004f, log2C1 = 0.961796999f, log2C2 = 0.576878905f, log2C3 = 0.428286314f;

// 2^f for f in [-1/2, 1/2], a minimax polynomial of relative error.
constexpr float exp2C1 = 0.693147182f, exp2C2 = 0.240226507f, exp2C3 = 0.0555037595f, exp2C4 = 0.00961786043f,
                exp2C5 = 0.00133832265f, exp2C6 = 0.000155939299f;

// sin and cos on |r| <= pi/4: odd and even polynomials in r^2, minimax in relative error.
constexpr float sinS1 = -1.6666654611e-1f, sinS2 = 8.3321608736e-3f, sinS3 = -1.9515295891e-4f;
constexpr float cosC1 = 4.166664568298827e-2f, cosC2 = -1.388731625493765e-3f, cosC3 = 2.443315711809948e-5f;
// pi/2 in four parts, the first three short enough that k times them is exact for |k| < 2^11.
constexpr float halfPi1 = 1.5703125f, halfPi2 = 4.837512969970703125e-4f, halfPi3 = 7.549533620476723e-08f,
                halfPi4 = 2.5633440682570896e-12f;
constexpr float twoOverPi = 0.636619772f;
constexpr float sinRange = 32.0f;

// Adding and taking away 1.5 x 2^23 rounds a float of magnitude below 2^22 to the
// nearest integer (ties to even) in float arithmetic alone.
constexpr float roundingShift = 12582912.0f;
} // namespace fastmath

/** tanh for every float: odd, a NaN stays NaN, +-infinity gives +-1 (to within 3e-8). */
template <typename T>
inline T fastTanh (T x) noexcept
{
    using namespace fastmath;
    // Held as min (9, x) and max (-9, x), which let a NaN pass.
    x = max (-tanhClamp, min (tanhClamp, x));
    const T s = x * x;
    const T p = (((tanhP4 * s + tanhP3) * s + tanhP2) * s + tanhP1) * s + 1.0f;
    const T q = (((tanhQ4 * s + tanhQ3) * s + tanhQ2) * s + tanhQ1) * s + 1.0f;
    return x * p / q;
}

/** log2 of a positive normal float (the detector's power plus its 1e-12 floor);
    zero, negative and subnormal inputs are outside its range. */
template <typename T>
inline T fastLog2 (T x) noexcept
{
    using namespace fastmath;
    // x = m 2^e with the mantissa m in [sqrt(1/2), sqrt(2)).
    const IntFor<T> bits = bitsOf (x);
    const IntFor<T> biased = shiftRight (bits, 23) - 127;
    T m = floatFromBits ((bits & 0x007fffff) | 0x3f800000);
    const auto upper = m > 1.41421354f;
    m = select (upper, 0.5f * m, m);
    const T e = toFloat (biased - maskBits (upper)); // one more where m was halved
    const T t = (m - 1.0f) / (m + 1.0f);
    const T t2 = t * t;
    const T c = ((log2C3 * t2 + log2C2) * t2 + log2C1) * t2 + log2C0;
    return e + t * c;
}

/** 2^x for x in [-126, 126] (a normal result). */
template <typename T>
inline T fastExp2 (T x) noexcept
{
    using namespace fastmath;
    // x = r + f with r whole and |f| <= 1/2; 2^r is built in the exponent field.
    const T r = (x + roundingShift) - roundingShift;
    const T f = x - r;
    const T p = (((((exp2C6 * f + exp2C5) * f + exp2C4) * f + exp2C3) * f + exp2C2) * f + exp2C1) * f + 1.0f;
    return p * floatFromBits (shiftLeft (truncateToInt (r) + 127, 23));
}

/** sin(x) for |x| <= 32 (every oscillator's 2 pi phase, plus a fold or a phase offset):
    the argument is reduced by the nearest multiple of pi/2, so the error stays
    relative next to each zero crossing too. */
template <typename T>
inline T fastSin (T x) noexcept
{
    using namespace fastmath;
    const T k = (x * twoOverPi + roundingShift) - roundingShift;
    const T r = (((x - k * halfPi1) - k * halfPi2) - k * halfPi3) - k * halfPi4;
    const T z = r * r;
    const T sinR = ((sinS3 * z + sinS2) * z + sinS1) * z * r + r;
    const T cosR = ((cosC3 * z + cosC2) * z + cosC1) * z * z - 0.5f * z + 1.0f;
    // Odd quadrants take the cosine, quadrants 2 and 3 the negative.
    const IntFor<T> quadrant = truncateToInt (k);
    const T v = select ((quadrant & 1) == 1, cosR, sinR);
    return flipSign (v, shiftLeft (quadrant & 2, 30));
}

/** 2^x in double precision for |x| <= 1000: x = n + r with n the nearest integer, 2^r as
    e^(r ln 2) by its Taylor series to the 11th power (|r ln 2| <= 0.35: relative error
    near 1e-15), times 2^n. */
inline Double4 exp2Double (Double4 x) noexcept
{
    const Double4 shift = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to a whole number
    const Double4 t = x + shift;
    const Double4 u = (x - (t - shift)) * 0.69314718055994530942;
    // In pairs of terms and powers of u (Estrin's scheme), so the chain of dependent
    // operations is four long instead of eleven.
    auto pair = [u] (double c0, double c1) { return Double4 (c0) + Double4 (c1) * u; };
    const Double4 u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
    auto join = [] (Double4 lo, Double4 power, Double4 hi) { return lo + power * hi; };
    const Double4 low = join (join (pair (1.0, 1.0), u2, pair (0.5, 1.0 / 6.0)), u4,
                              join (pair (1.0 / 24.0, 1.0 / 120.0), u2, pair (1.0 / 720.0, 1.0 / 5040.0)));
    const Double4 high = join (pair (1.0 / 40320.0, 1.0 / 362880.0), u2, pair (1.0 / 3628800.0, 1.0 / 39916800.0));
    return join (low, u8, high) * powerOfTwoFromShifted (t);
}

/** Below this magnitude 2^x rounded to the nearest float is 1 exactly (exp2Nearest
    gives 1 there, as a correctly rounded exp2f does). */
constexpr float exp2IsOneBelow = 0x1p-26f;

/** 2^x rounded to the nearest float, for x in [-126, 127]: equal to a correctly rounded
    exp2f but for results within about 1e-15 of a rounding tie. */
inline Float4 exp2Nearest (Float4 x) noexcept
{
    return toFloat (exp2Double (Double4 (x)));
}

/** A fade-in's gain at the steps from `first` on (a lane each): the step over the fade's
    length, at most 1 (for a length of at least 1). */
template <typename T>
inline T fadeInGain (int first, float length) noexcept
{
    // From the length on every quotient is at least 1: the gain is 1 without dividing.
    if ((float) first >= length)
        return T (1.0f);
    return min (countFrom<T> (first) / length, 1.0f);
}

/** 10 log10(power) for a positive normal power (the detector's level in dB). */
template <typename T>
inline T fastPowerToDb (T power) noexcept
{
    return 3.01029996f * fastLog2 (power);
}

/** 10^(db / 20) for db in [-96, 96]. */
template <typename T>
inline T fastDbToGain (T db) noexcept
{
    return fastExp2 (0.166096404f * db);
}
} // namespace bv::dsp
