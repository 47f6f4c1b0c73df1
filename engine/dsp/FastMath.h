#pragma once

// Cheap forms of the transcendental functions on the hot paths, each within
// 1e-6 relative of the exact function over its whole input range (the tests walk
// every float of it). Every function has a scalar form and a four-lane SSE2 form
// that runs the same operations in the same order, so a block worked four samples
// at a time gives the same bits as one worked sample by sample. No fused
// multiply-add: the engine is built with contraction off.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <emmintrin.h>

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

/** Each lane from a where the mask is set, from b where it is clear. */
inline __m128 selectLanes (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

/** tanh for every float: odd, a NaN stays NaN, +-infinity gives +-1 (to within 3e-8). */
inline float fastTanh (float x) noexcept
{
    using namespace fastmath;
    // Written as min(c, x) and max(-c, x) so a NaN passes, as the SSE form does.
    x = tanhClamp < x ? tanhClamp : x;
    x = -tanhClamp > x ? -tanhClamp : x;
    const float s = x * x;
    const float p = (((tanhP4 * s + tanhP3) * s + tanhP2) * s + tanhP1) * s + 1.0f;
    const float q = (((tanhQ4 * s + tanhQ3) * s + tanhQ2) * s + tanhQ1) * s + 1.0f;
    return x * p / q;
}

/** fastTanh of N vectors in place, each operation done for all of them before the next:
    their chains of dependent operations then sit side by side in the processor's queues
    and overlap. Every lane does the scalar form's operations in its order. */
template <size_t N>
inline void fastTanh (__m128 (&x)[N]) noexcept
{
    using namespace fastmath;
    __m128 s[N], p[N], q[N];
    for (size_t j = 0; j < N; ++j)
        x[j] = _mm_max_ps (_mm_set1_ps (-tanhClamp), _mm_min_ps (_mm_set1_ps (tanhClamp), x[j]));
    for (size_t j = 0; j < N; ++j)
        s[j] = _mm_mul_ps (x[j], x[j]);
    for (size_t j = 0; j < N; ++j)
    {
        p[j] = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (tanhP4), s[j]), _mm_set1_ps (tanhP3));
        q[j] = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (tanhQ4), s[j]), _mm_set1_ps (tanhQ3));
    }
    const float remaining[3][2] = { { tanhP2, tanhQ2 }, { tanhP1, tanhQ1 }, { 1.0f, 1.0f } };
    for (const auto& c : remaining)
        for (size_t j = 0; j < N; ++j)
        {
            p[j] = _mm_add_ps (_mm_mul_ps (p[j], s[j]), _mm_set1_ps (c[0]));
            q[j] = _mm_add_ps (_mm_mul_ps (q[j], s[j]), _mm_set1_ps (c[1]));
        }
    for (size_t j = 0; j < N; ++j)
        x[j] = _mm_div_ps (_mm_mul_ps (x[j], p[j]), q[j]);
}

inline __m128 fastTanh (__m128 x) noexcept
{
    __m128 v[1] = { x };
    fastTanh (v);
    return v[0];
}

/** log2 of a positive normal float (the detector's power plus its 1e-12 floor);
    zero, negative and subnormal inputs are outside its range. */
inline float fastLog2 (float x) noexcept
{
    using namespace fastmath;
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const int biased = (int) (bits >> 23) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof (m));
    const bool upper = m > 1.41421354f;
    m = upper ? 0.5f * m : m;
    const float e = (float) (upper ? biased + 1 : biased);
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float c = ((log2C3 * t2 + log2C2) * t2 + log2C1) * t2 + log2C0;
    return e + t * c;
}

/** fastLog2 of N vectors in place, side by side (as the N-vector fastTanh). */
template <size_t N>
inline void fastLog2 (__m128 (&x)[N]) noexcept
{
    using namespace fastmath;
    __m128 e[N], t[N], t2[N], c[N];
    const __m128 one = _mm_set1_ps (1.0f);
    for (size_t j = 0; j < N; ++j)
    {
        const __m128i bits = _mm_castps_si128 (x[j]);
        const __m128i biased = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127));
        __m128 m = _mm_castsi128_ps (
            _mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000)));
        const __m128 upper = _mm_cmpgt_ps (m, _mm_set1_ps (1.41421354f));
        m = selectLanes (upper, _mm_mul_ps (_mm_set1_ps (0.5f), m), m);
        e[j] = _mm_cvtepi32_ps (_mm_sub_epi32 (biased, _mm_castps_si128 (upper))); // true is -1
        t[j] = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    }
    for (size_t j = 0; j < N; ++j)
        t2[j] = _mm_mul_ps (t[j], t[j]);
    for (size_t j = 0; j < N; ++j)
        c[j] = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (log2C3), t2[j]), _mm_set1_ps (log2C2));
    for (size_t j = 0; j < N; ++j)
        c[j] = _mm_add_ps (_mm_mul_ps (c[j], t2[j]), _mm_set1_ps (log2C1));
    for (size_t j = 0; j < N; ++j)
        c[j] = _mm_add_ps (_mm_mul_ps (c[j], t2[j]), _mm_set1_ps (log2C0));
    for (size_t j = 0; j < N; ++j)
        x[j] = _mm_add_ps (e[j], _mm_mul_ps (t[j], c[j]));
}

inline __m128 fastLog2 (__m128 x) noexcept
{
    __m128 v[1] = { x };
    fastLog2 (v);
    return v[0];
}

/** 2^x for x in [-126, 126] (a normal result). */
inline float fastExp2 (float x) noexcept
{
    using namespace fastmath;
    const float r = (x + roundingShift) - roundingShift;
    const float f = x - r;
    const float p = (((((exp2C6 * f + exp2C5) * f + exp2C4) * f + exp2C3) * f + exp2C2) * f + exp2C1) * f + 1.0f;
    const uint32_t bits = (uint32_t) ((int) r + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

/** fastExp2 of N vectors in place, side by side (as the N-vector fastTanh). */
template <size_t N>
inline void fastExp2 (__m128 (&x)[N]) noexcept
{
    using namespace fastmath;
    const __m128 shift = _mm_set1_ps (roundingShift);
    __m128 r[N], f[N], p[N];
    for (size_t j = 0; j < N; ++j)
    {
        r[j] = _mm_sub_ps (_mm_add_ps (x[j], shift), shift);
        f[j] = _mm_sub_ps (x[j], r[j]);
        p[j] = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (exp2C6), f[j]), _mm_set1_ps (exp2C5));
    }
    for (const float c : { exp2C4, exp2C3, exp2C2, exp2C1, 1.0f })
        for (size_t j = 0; j < N; ++j)
            p[j] = _mm_add_ps (_mm_mul_ps (p[j], f[j]), _mm_set1_ps (c));
    for (size_t j = 0; j < N; ++j)
    {
        const __m128i scale = _mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (r[j]), _mm_set1_epi32 (127)), 23);
        x[j] = _mm_mul_ps (p[j], _mm_castsi128_ps (scale));
    }
}

inline __m128 fastExp2 (__m128 x) noexcept
{
    __m128 v[1] = { x };
    fastExp2 (v);
    return v[0];
}

/** sin(x) for |x| <= 32 (every oscillator's 2 pi phase, plus a fold or a phase offset):
    the argument is reduced by the nearest multiple of pi/2, so the error stays
    relative next to each zero crossing too. */
inline float fastSin (float x) noexcept
{
    using namespace fastmath;
    const float k = (x * twoOverPi + roundingShift) - roundingShift;
    const float r = (((x - k * halfPi1) - k * halfPi2) - k * halfPi3) - k * halfPi4;
    const float z = r * r;
    const float sinR = ((sinS3 * z + sinS2) * z + sinS1) * z * r + r;
    const float cosR = ((cosC3 * z + cosC2) * z + cosC1) * z * z - 0.5f * z + 1.0f;
    const int quadrant = (int) k & 3;
    const float v = (quadrant & 1) != 0 ? cosR : sinR;
    return (quadrant & 2) != 0 ? -v : v;
}

/** Zeros each array from count up to the next multiple of four, so that a pass four
    lanes wide over the first count entries reads only values that were set. */
template <typename... Arrays>
inline void zeroLaneTail (int count, Arrays*... arrays) noexcept
{
    for (int i = count; i < ((count + 3) & ~3); ++i)
        ((arrays[i] = 0.0f), ...);
}

/** Works count floats of x (16-byte aligned, count a multiple of four) in place with
    step, which takes an array of vectors and is called with four or with one: sixteen
    floats at a time side by side, then four at a time. */
template <typename Step>
inline void inLaneGroups (float* x, int count, Step&& step) noexcept
{
    int c = 0;
    for (; c + 16 <= count; c += 16)
    {
        __m128 v[4];
        for (size_t j = 0; j < 4; ++j)
            v[j] = _mm_load_ps (x + c + 4 * (int) j);
        step (v);
        for (size_t j = 0; j < 4; ++j)
            _mm_store_ps (x + c + 4 * (int) j, v[j]);
    }
    for (; c < count; c += 4)
    {
        __m128 v[1] = { _mm_load_ps (x + c) };
        step (v);
        _mm_store_ps (x + c, v[0]);
    }
}

/** fastSin of N vectors in place, side by side (as the N-vector fastTanh). */
template <size_t N>
inline void fastSin (__m128 (&x)[N]) noexcept
{
    using namespace fastmath;
    const __m128 shift = _mm_set1_ps (roundingShift);
    __m128 k[N], r[N], z[N], sinR[N], cosR[N];
    for (size_t j = 0; j < N; ++j)
        k[j] = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (x[j], _mm_set1_ps (twoOverPi)), shift), shift);
    for (size_t j = 0; j < N; ++j)
        r[j] = _mm_sub_ps (x[j], _mm_mul_ps (k[j], _mm_set1_ps (halfPi1)));
    for (const float part : { halfPi2, halfPi3, halfPi4 })
        for (size_t j = 0; j < N; ++j)
            r[j] = _mm_sub_ps (r[j], _mm_mul_ps (k[j], _mm_set1_ps (part)));
    for (size_t j = 0; j < N; ++j)
    {
        z[j] = _mm_mul_ps (r[j], r[j]);
        sinR[j] = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (sinS3), z[j]), _mm_set1_ps (sinS2));
        cosR[j] = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (cosC3), z[j]), _mm_set1_ps (cosC2));
    }
    for (size_t j = 0; j < N; ++j)
    {
        sinR[j] = _mm_add_ps (_mm_mul_ps (sinR[j], z[j]), _mm_set1_ps (sinS1));
        cosR[j] = _mm_add_ps (_mm_mul_ps (cosR[j], z[j]), _mm_set1_ps (cosC1));
    }
    for (size_t j = 0; j < N; ++j)
    {
        sinR[j] = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (sinR[j], z[j]), r[j]), r[j]);
        cosR[j] = _mm_add_ps (
            _mm_sub_ps (_mm_mul_ps (_mm_mul_ps (cosR[j], z[j]), z[j]), _mm_mul_ps (_mm_set1_ps (0.5f), z[j])),
            _mm_set1_ps (1.0f));
    }
    for (size_t j = 0; j < N; ++j)
    {
        const __m128i quadrant = _mm_cvttps_epi32 (k[j]);
        const __m128 odd =
            _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (quadrant, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
        const __m128 v = selectLanes (odd, cosR[j], sinR[j]);
        // Quadrants 2 and 3 negate: bit 1 of the quadrant moved to the sign bit.
        const __m128 sign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (quadrant, _mm_set1_epi32 (2)), 30));
        x[j] = _mm_xor_ps (v, sign);
    }
}

inline __m128 fastSin (__m128 x) noexcept
{
    __m128 v[1] = { x };
    fastSin (v);
    return v[0];
}

/** 2^x in double precision for |x| <= 1000 (two lanes): x = n + r with n the nearest
    integer, 2^r as e^(r ln 2) by its Taylor series to the 11th power (|r ln 2| <= 0.35:
    relative error near 1e-15), times 2^n built in the exponent field. */
inline __m128d exp2Double (__m128d x) noexcept
{
    const __m128d shift = _mm_set1_pd (6755399441055744.0); // 1.5 x 2^52
    const __m128d t = _mm_add_pd (x, shift);
    const __m128d u = _mm_mul_pd (_mm_sub_pd (x, _mm_sub_pd (t, shift)), _mm_set1_pd (0.69314718055994530942));
    // In pairs of terms and powers of u (Estrin's scheme), so the chain of dependent
    // operations is four long instead of eleven.
    auto pair = [u] (double c0, double c1) { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (_mm_set1_pd (c1), u)); };
    const __m128d u2 = _mm_mul_pd (u, u), u4 = _mm_mul_pd (u2, u2), u8 = _mm_mul_pd (u4, u4);
    auto join = [] (__m128d lo, __m128d power, __m128d hi) { return _mm_add_pd (lo, _mm_mul_pd (power, hi)); };
    const __m128d low = join (join (pair (1.0, 1.0), u2, pair (0.5, 1.0 / 6.0)), u4,
                              join (pair (1.0 / 24.0, 1.0 / 120.0), u2, pair (1.0 / 720.0, 1.0 / 5040.0)));
    const __m128d high = join (pair (1.0 / 40320.0, 1.0 / 362880.0), u2, pair (1.0 / 3628800.0, 1.0 / 39916800.0));
    const __m128d p = join (low, u8, high);
    // The low bits of t hold n: n + 1023 moved into the exponent field.
    const __m128i scale = _mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (t), _mm_set_epi32 (0, 1023, 0, 1023)), 52);
    return _mm_mul_pd (p, _mm_castsi128_pd (scale));
}

/** Below this magnitude 2^x rounded to the nearest float is 1 exactly (exp2Nearest
    gives 1 there, as a correctly rounded exp2f does). */
constexpr float exp2IsOneBelow = 0x1p-26f;

/** 2^x rounded to the nearest float, for x in [-126, 127] (four lanes): equal to a
    correctly rounded exp2f but for results within about 1e-15 of a rounding tie. */
inline __m128 exp2Nearest (__m128 x) noexcept
{
    const __m128 lower = _mm_cvtpd_ps (exp2Double (_mm_cvtps_pd (x)));
    const __m128 upper = _mm_cvtpd_ps (exp2Double (_mm_cvtps_pd (_mm_movehl_ps (x, x))));
    return _mm_movelh_ps (lower, upper);
}

/** std::floor of each lane (SSE2 has no rounding instruction): the nearest whole
    number by adding and taking away 2^52 with the lane's sign, one less where that
    rounded up, the sign kept for -0; from 2^52 up every double is whole already. */
inline __m128d floorLanes (__m128d x) noexcept
{
    const __m128d big = _mm_set1_pd (4503599627370496.0), signBit = _mm_set1_pd (-0.0);
    const __m128d sign = _mm_and_pd (x, signBit);
    const __m128d shift = _mm_or_pd (big, sign);
    __m128d r = _mm_sub_pd (_mm_add_pd (x, shift), shift);
    r = _mm_or_pd (_mm_sub_pd (r, _mm_and_pd (_mm_cmpgt_pd (r, x), _mm_set1_pd (1.0))), sign);
    const __m128d whole = _mm_cmpge_pd (_mm_andnot_pd (signBit, x), big);
    return _mm_or_pd (_mm_and_pd (whole, x), _mm_andnot_pd (whole, r));
}

/** std::floor of each lane for |x| < 2^31 other than -0. */
inline __m128 floorLanes (__m128 x) noexcept
{
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
    return _mm_sub_ps (t, _mm_and_ps (_mm_cmpgt_ps (t, x), _mm_set1_ps (1.0f)));
}

/** A fade-in's gain for four steps from `first`: the step over the fade's length, at
    most 1 (for a length of at least 1, as the scalar min of the quotient and 1). */
inline __m128 fadeInLanes (int first, __m128 length) noexcept
{
    // From the length on every quotient is at least 1: the gain is 1 without dividing.
    if ((float) first >= _mm_cvtss_f32 (length))
        return _mm_set1_ps (1.0f);
    const __m128 steps = _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (first), _mm_setr_epi32 (0, 1, 2, 3)));
    return _mm_min_ps (_mm_div_ps (steps, length), _mm_set1_ps (1.0f));
}

/** 10 log10(power) for a positive normal power (the detector's level in dB). */
inline float fastPowerToDb (float power) noexcept
{
    return 3.01029996f * fastLog2 (power);
}

/** 10^(db / 20) for db in [-96, 96]. */
inline float fastDbToGain (float db) noexcept
{
    return fastExp2 (0.166096404f * db);
}
} // namespace bv::dsp
