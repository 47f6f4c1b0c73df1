#pragma once

// The engine's one vector type. FloatLanes<N> holds 4 N floats; its operators work every
// lane at once, so a formula written as a template reads the same for one float, for four
// samples (Float4) and for sixteen (Float16). Each operator is the one IEEE operation the
// float form does, lane by lane, so every lane gives the bits of the same formula worked
// on a float, whichever width ran it (the tests hold every vector stage to its plain
// per-sample form). No fused multiply-add: the engine is built with contraction off.
//
// Alongside it: IntLanes<N> (its lanes' integer bits, for the exponent tricks of the cheap
// transcendentals), Double4 (four doubles) and the float, int32_t and double forms of every
// lane function, so one template serves the plain and the vector form. The engine's SSE2
// intrinsics live here and nowhere else.
//
// Sixteen lanes are four registers worked side by side, each operation for all four before
// the next: the chains of dependent operations of a long formula (a tanh, a sine) then
// overlap in the processor instead of following each other (the compressor's and the
// kick's stages, sixteen at a time, render a deck about 2 % faster than four at a time).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include <emmintrin.h>

// An intrinsic as a function object (intrinsics have no address to pass).
#define BV_LANES_1(op) [] (auto x) noexcept { return op (x); }
#define BV_LANES_2(op) [] (auto x, auto y) noexcept { return op (x, y); }

namespace bv::dsp
{
namespace detail
{
template <typename F, size_t... j>
inline void unrolled (F&& f, std::index_sequence<j...>) noexcept
{
    (f (std::integral_constant<size_t, j> {}), ...);
}
} // namespace detail

/** f (j) for j = 0 .. count - 1, written out rather than looped, so that arrays of
    registers indexed by j stay in registers. */
template <int count, typename F>
inline void forEachRegister (F&& f) noexcept
{
    detail::unrolled (f, std::make_index_sequence<(size_t) count> {});
}

template <int N>
struct IntLanes;

template <int N>
struct FloatLanes
{
    static constexpr int size = 4 * N;
    __m128 v[(size_t) N];

    FloatLanes() noexcept = default;

    /** The lanes of one register (four lanes only). */
    explicit FloatLanes (__m128 r) noexcept : v { r } { static_assert (N == 1); }

    /** The same value in every lane (a float only: a double or an int would be a
        different formula in the plain form). */
    template <typename T, typename = std::enable_if_t<std::is_same_v<T, float>>>
    FloatLanes (T x) noexcept
    {
        forEachRegister<N> ([&] (auto j) { v[j] = _mm_set1_ps (x); });
    }

    static FloatLanes load (const float* p) noexcept
    {
        FloatLanes a;
        forEachRegister<N> ([&] (auto j) { a.v[j] = _mm_loadu_ps (p + 4 * j); });
        return a;
    }

    void store (float* p) const noexcept
    {
        forEachRegister<N> ([&] (auto j) { _mm_storeu_ps (p + 4 * j, v[j]); });
    }

    /** f applied register by register (written out, not looped, so the registers stay
        registers). */
    template <typename F>
    static FloatLanes each (F f, const FloatLanes& a) noexcept
    {
        FloatLanes r;
        forEachRegister<N> ([&] (auto j) { r.v[j] = f (a.v[j]); });
        return r;
    }

    template <typename F>
    static FloatLanes each (F f, const FloatLanes& a, const FloatLanes& b) noexcept
    {
        FloatLanes r;
        forEachRegister<N> ([&] (auto j) { r.v[j] = f (a.v[j], b.v[j]); });
        return r;
    }

    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_add_ps), a, b); }
    friend FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_sub_ps), a, b); }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_mul_ps), a, b); }
    friend FloatLanes operator/ (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_div_ps), a, b); }
    friend FloatLanes operator- (FloatLanes a) noexcept
    {
        return each ([] (__m128 x) { return _mm_xor_ps (x, _mm_set1_ps (-0.0f)); }, a);
    }
    FloatLanes& operator+= (FloatLanes b) noexcept { return *this = *this + b; }
    FloatLanes& operator-= (FloatLanes b) noexcept { return *this = *this - b; }
    FloatLanes& operator*= (FloatLanes b) noexcept { return *this = *this * b; }

    // Comparisons give masks: every bit of a lane set where it holds, clear where not.
    friend FloatLanes operator<(FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_cmplt_ps), a, b); }
    friend FloatLanes operator<= (FloatLanes a, FloatLanes b) noexcept
    {
        return each (BV_LANES_2 (_mm_cmple_ps), a, b);
    }
    friend FloatLanes operator> (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_cmpgt_ps), a, b); }
    friend FloatLanes operator>= (FloatLanes a, FloatLanes b) noexcept
    {
        return each (BV_LANES_2 (_mm_cmpge_ps), a, b);
    }
    friend FloatLanes operator== (FloatLanes a, FloatLanes b) noexcept
    {
        return each (BV_LANES_2 (_mm_cmpeq_ps), a, b);
    }
    friend FloatLanes operator!= (FloatLanes a, FloatLanes b) noexcept
    {
        return each (BV_LANES_2 (_mm_cmpneq_ps), a, b);
    }
    friend FloatLanes operator& (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_and_ps), a, b); }
    friend FloatLanes operator| (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_or_ps), a, b); }

    /** Lanes of a where the mask is set, of b where it is clear. */
    friend FloatLanes select (FloatLanes mask, FloatLanes a, FloatLanes b) noexcept
    {
        return (mask & a) | andNot (mask, b);
    }

    /** b where the mask is clear, +0 where it is set. */
    friend FloatLanes andNot (FloatLanes mask, FloatLanes b) noexcept
    {
        return each (BV_LANES_2 (_mm_andnot_ps), mask, b);
    }

    /** value where the mask is set, +0 where it is clear. */
    friend FloatLanes onlyWhere (FloatLanes mask, FloatLanes value) noexcept { return mask & value; }

    /** a < b ? a : b and a > b ? a : b in every lane (so b where either is a NaN). */
    friend FloatLanes min (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_min_ps), a, b); }
    friend FloatLanes max (FloatLanes a, FloatLanes b) noexcept { return each (BV_LANES_2 (_mm_max_ps), a, b); }
    friend FloatLanes sqrt (FloatLanes a) noexcept { return each (BV_LANES_1 (_mm_sqrt_ps), a); }
    friend FloatLanes abs (FloatLanes a) noexcept
    {
        return each ([] (__m128 x) { return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))); }, a);
    }

    /** The sign bits of the lanes, lane 0 in bit 0. */
    friend int signBits (FloatLanes a) noexcept
    {
        int bits = 0;
        forEachRegister<N> ([&] (auto j) { bits |= _mm_movemask_ps (a.v[j]) << (4 * j); });
        return bits;
    }
    friend bool anyLane (FloatLanes mask) noexcept { return signBits (mask) != 0; }
    friend bool allLanes (FloatLanes mask) noexcept { return signBits (mask) == (1 << size) - 1; }
};

using Float4 = FloatLanes<1>;
using Float16 = FloatLanes<4>;

/** The integer bits of 4 N lanes. Shifts are logical. */
template <int N>
struct IntLanes
{
    __m128i v[(size_t) N];

    IntLanes() noexcept = default;

    explicit IntLanes (__m128i r) noexcept : v { r } { static_assert (N == 1); }

    template <typename T, typename = std::enable_if_t<std::is_same_v<T, int>>>
    IntLanes (T x) noexcept
    {
        forEachRegister<N> ([&] (auto j) { v[j] = _mm_set1_epi32 (x); });
    }

    template <typename F>
    static IntLanes each (F f, const IntLanes& a, const IntLanes& b) noexcept
    {
        IntLanes r;
        forEachRegister<N> ([&] (auto j) { r.v[j] = f (a.v[j], b.v[j]); });
        return r;
    }

    friend IntLanes operator+ (IntLanes a, IntLanes b) noexcept { return each (BV_LANES_2 (_mm_add_epi32), a, b); }
    friend IntLanes operator- (IntLanes a, IntLanes b) noexcept { return each (BV_LANES_2 (_mm_sub_epi32), a, b); }
    friend IntLanes operator& (IntLanes a, IntLanes b) noexcept { return each (BV_LANES_2 (_mm_and_si128), a, b); }
    friend IntLanes operator| (IntLanes a, IntLanes b) noexcept { return each (BV_LANES_2 (_mm_or_si128), a, b); }
    friend IntLanes operator== (IntLanes a, IntLanes b) noexcept { return each (BV_LANES_2 (_mm_cmpeq_epi32), a, b); }

    friend IntLanes shiftLeft (IntLanes a, int bits) noexcept
    {
        return each ([bits] (__m128i x, __m128i) { return _mm_slli_epi32 (x, bits); }, a, a);
    }
    friend IntLanes shiftRight (IntLanes a, int bits) noexcept
    {
        return each ([bits] (__m128i x, __m128i) { return _mm_srli_epi32 (x, bits); }, a, a);
    }
};

using Int4 = IntLanes<1>;

/** f applied register by register, from lanes of one kind to lanes of another. */
template <typename To, int N, typename From, typename F>
inline To convertEach (F f, const From& a) noexcept
{
    To r;
    forEachRegister<N> ([&] (auto j) { r.v[j] = f (a.v[j]); });
    return r;
}

template <int N>
inline IntLanes<N> bitsOf (FloatLanes<N> a) noexcept
{
    return convertEach<IntLanes<N>, N> (BV_LANES_1 (_mm_castps_si128), a);
}

template <int N>
inline FloatLanes<N> floatFromBits (IntLanes<N> a) noexcept
{
    return convertEach<FloatLanes<N>, N> (BV_LANES_1 (_mm_castsi128_ps), a);
}

/** Each lane to the integer toward zero (|x| < 2^31). */
template <int N>
inline IntLanes<N> truncateToInt (FloatLanes<N> a) noexcept
{
    return convertEach<IntLanes<N>, N> (BV_LANES_1 (_mm_cvttps_epi32), a);
}

template <int N>
inline FloatLanes<N> toFloat (IntLanes<N> a) noexcept
{
    return convertEach<FloatLanes<N>, N> (BV_LANES_1 (_mm_cvtepi32_ps), a);
}

/** A mask's lanes as integers: -1 where it is set, 0 where it is clear. */
template <int N>
inline IntLanes<N> maskBits (FloatLanes<N> mask) noexcept
{
    return bitsOf (mask);
}

/** An integer comparison's mask over float lanes. */
template <int N>
inline FloatLanes<N> select (IntLanes<N> mask, FloatLanes<N> a, FloatLanes<N> b) noexcept
{
    return select (floatFromBits (mask), a, b);
}

/** v with its sign flipped where signBits has the sign bit set (the other bits clear). */
template <int N>
inline FloatLanes<N> flipSign (FloatLanes<N> v, IntLanes<N> signBits) noexcept
{
    return FloatLanes<N>::each (BV_LANES_2 (_mm_xor_ps), v, floatFromBits (signBits));
}

/** std::floor of each lane for |x| < 2^31 other than -0. */
template <int N>
inline FloatLanes<N> floor (FloatLanes<N> x) noexcept
{
    const FloatLanes<N> t = toFloat (truncateToInt (x));
    return t - onlyWhere (t > x, 1.0f);
}

//==============================================================================
// The plain forms of the lane functions, for a template instantiated on float: each the
// operation the vector form does in a lane.

template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
inline T select (bool mask, T a, T b) noexcept
{
    return mask ? a : b;
}

template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
inline T onlyWhere (bool mask, T value) noexcept
{
    return mask ? value : T (0);
}

/** a < b ? a : b, as the vector form takes it (b where either is a NaN). */
template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
inline T min (T a, T b) noexcept
{
    return a < b ? a : b;
}

template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
inline T max (T a, T b) noexcept
{
    return a > b ? a : b;
}

template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
inline T sqrt (T x) noexcept
{
    return std::sqrt (x);
}

template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
inline T abs (T x) noexcept
{
    return std::fabs (x);
}

template <typename T, typename = std::enable_if_t<std::is_floating_point_v<T>>>
inline T floor (T x) noexcept
{
    return std::floor (x);
}

inline bool anyLane (bool mask) noexcept
{
    return mask;
}

inline bool allLanes (bool mask) noexcept
{
    return mask;
}

inline int32_t bitsOf (float x) noexcept
{
    int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

inline float floatFromBits (int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

inline int32_t maskBits (bool mask) noexcept
{
    return mask ? -1 : 0;
}

inline int32_t truncateToInt (float x) noexcept
{
    return (int32_t) x;
}

inline float toFloat (int32_t x) noexcept
{
    return (float) x;
}

inline int32_t shiftLeft (int32_t x, int bits) noexcept
{
    return (int32_t) ((uint32_t) x << bits);
}

inline int32_t shiftRight (int32_t x, int bits) noexcept
{
    return (int32_t) ((uint32_t) x >> bits);
}

inline float toFloat (double x) noexcept
{
    return (float) x;
}

inline float gather (const float* table, int32_t index) noexcept
{
    return table[index];
}

/** x to ring[first & mask] (and the lanes of a vector to the places after it, wrapped). */
inline void storeWrapped (float* ring, int first, int mask, float x) noexcept
{
    ring[first & mask] = x;
}

inline float flipSign (float v, int32_t signBits) noexcept
{
    return floatFromBits (bitsOf (v) ^ signBits);
}

/** The integer lanes that go with a float type (int32_t for float). */
template <typename T>
struct IntLanesFor
{
    using type = int32_t;
};

template <int N>
struct IntLanesFor<FloatLanes<N>>
{
    using type = IntLanes<N>;
};

template <typename T>
using IntFor = typename IntLanesFor<T>::type;

/** How many lanes T has (1 for float). */
template <typename T>
constexpr int laneCount = 1;

template <int N>
constexpr int laneCount<FloatLanes<N>> = 4 * N;

struct Double4;

/** The double lanes that go with a float type (double for float). */
template <typename T>
struct DoubleLanesFor
{
    using type = double;
};

template <>
struct DoubleLanesFor<FloatLanes<1>>
{
    using type = Double4;
};

template <typename T>
using DoubleFor = typename DoubleLanesFor<T>::type;

/** T (float or FloatLanes) from p; its lanes are p[0], p[1] ... */
template <typename T>
inline T load (const float* p) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return *p;
    else
        return T::load (p);
}

inline void store (float* p, float x) noexcept
{
    *p = x;
}

template <int N>
inline void store (float* p, FloatLanes<N> x) noexcept
{
    x.store (p);
}

/** The steps first, first + 1 ... as the lanes of T (float, int32_t or double, or their
    four-lane forms). */
template <typename T>
inline T countFrom (int first) noexcept;

/** Zeros each array from count up to the next multiple of four, so that four lanes at a
    time over the first count entries read only values that were set. */
template <typename... Arrays>
inline void zeroLaneTail (int count, Arrays*... arrays) noexcept
{
    for (int i = count; i < ((count + 3) & ~3); ++i)
        ((arrays[i] = 0.0f), ...);
}

/** Calls step (i, lanes) over i = 0 .. n - 1: sixteen samples at a time, then four, then
    one, with `lanes` a value of the type that many lanes take (Float16, Float4, float). */
template <typename Step>
inline void inLaneGroups (int n, Step&& step) noexcept
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        step (i, Float16 {});
    for (; i + 4 <= n; i += 4)
        step (i, Float4 {});
    for (; i < n; ++i)
        step (i, 0.0f);
}

//==============================================================================
// Four lanes of one register: building, taking apart and moving lanes.

inline Float4 lanesOf (float a, float b, float c, float d) noexcept
{
    return Float4 (_mm_setr_ps (a, b, c, d));
}

/** a and b in lanes 0 and 1, zeros in 2 and 3. */
inline Float4 pairOf (float a, float b) noexcept
{
    return Float4 (_mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)));
}

template <int lane>
inline float laneOf (Float4 x) noexcept
{
    static_assert (lane >= 0 && lane < 4);
    if constexpr (lane == 0)
        return _mm_cvtss_f32 (x.v[0]);
    else
        return _mm_cvtss_f32 (_mm_shuffle_ps (x.v[0], x.v[0], _MM_SHUFFLE (lane, lane, lane, lane)));
}

/** p[0] and p[1] in lanes 0 and 1, zeros in 2 and 3. */
inline Float4 loadTwo (const float* p) noexcept
{
    return Float4 (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)));
}

/** Lanes 0 and 1 to p[0] and p[1]. */
inline void storeTwo (float* p, Float4 x) noexcept
{
    _mm_storel_pi (reinterpret_cast<__m64*> (p), x.v[0]);
}

/** Lanes 0 and 1 to two places. */
inline void storePair (Float4 x, float* a, float* b) noexcept
{
    _mm_store_ss (a, x.v[0]);
    _mm_store_ss (b, _mm_shuffle_ps (x.v[0], x.v[0], _MM_SHUFFLE (1, 1, 1, 1)));
}

/** Lanes 0 of a and b, then lanes 1 of a and b. */
inline Float4 interleaveLow (Float4 a, Float4 b) noexcept
{
    return Float4 (_mm_unpacklo_ps (a.v[0], b.v[0]));
}

/** Lanes 0 and 1 of a, then lanes 0 and 1 of b. */
inline Float4 lowHalves (Float4 a, Float4 b) noexcept
{
    return Float4 (_mm_movelh_ps (a.v[0], b.v[0]));
}

/** Lanes 2 and 3 of a, then lanes 2 and 3 of b. */
inline Float4 highHalves (Float4 a, Float4 b) noexcept
{
    return Float4 (_mm_movehl_ps (b.v[0], a.v[0]));
}

/** Lanes 0 and 1 of a, then lanes 2 and 3 of b. */
inline Float4 lowThenHigh (Float4 a, Float4 b) noexcept
{
    return Float4 (_mm_shuffle_ps (a.v[0], b.v[0], _MM_SHUFFLE (3, 2, 1, 0)));
}

/** Lanes 0 and 2 of a, then lanes 0 and 2 of b. */
inline Float4 evenLanes (Float4 a, Float4 b) noexcept
{
    return Float4 (_mm_shuffle_ps (a.v[0], b.v[0], _MM_SHUFFLE (2, 0, 2, 0)));
}

/** Lanes 1 and 3 of a, then lanes 1 and 3 of b. */
inline Float4 oddLanes (Float4 a, Float4 b) noexcept
{
    return Float4 (_mm_shuffle_ps (a.v[0], b.v[0], _MM_SHUFFLE (3, 1, 3, 1)));
}

/** Four registers turned so that lane k of register j goes to lane j of register k. */
inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    _MM_TRANSPOSE4_PS (a.v[0], b.v[0], c.v[0], d.v[0]);
}

/** Four lanes of table at four indices. */
inline Float4 gather (const float* table, Int4 index) noexcept
{
    alignas (16) int32_t at[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (at), index.v[0]);
    return lanesOf (table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
}

inline Int4 intLanesOf (int a, int b, int c, int d) noexcept
{
    return Int4 (_mm_setr_epi32 (a, b, c, d));
}

//==============================================================================
/** Four doubles in two registers: lanes 0 and 1, then 2 and 3. */
struct Double4
{
    __m128d v[2];

    Double4() noexcept = default;

    template <typename T, typename = std::enable_if_t<std::is_same_v<T, double>>>
    Double4 (T x) noexcept
    {
        v[0] = v[1] = _mm_set1_pd (x);
    }

    /** The four floats, each exactly. */
    explicit Double4 (Float4 x) noexcept
    {
        v[0] = _mm_cvtps_pd (x.v[0]);
        v[1] = _mm_cvtps_pd (_mm_movehl_ps (x.v[0], x.v[0]));
    }

    template <typename F>
    static Double4 each (F f, const Double4& a, const Double4& b) noexcept
    {
        Double4 r;
        forEachRegister<2> ([&] (auto j) { r.v[j] = f (a.v[j], b.v[j]); });
        return r;
    }

    friend Double4 operator+ (Double4 a, Double4 b) noexcept { return each (BV_LANES_2 (_mm_add_pd), a, b); }
    friend Double4 operator- (Double4 a, Double4 b) noexcept { return each (BV_LANES_2 (_mm_sub_pd), a, b); }
    friend Double4 operator* (Double4 a, Double4 b) noexcept { return each (BV_LANES_2 (_mm_mul_pd), a, b); }
    friend Double4 operator/ (Double4 a, Double4 b) noexcept { return each (BV_LANES_2 (_mm_div_pd), a, b); }
};

/** Each lane rounded to the nearest float. */
inline Float4 toFloat (Double4 x) noexcept
{
    return Float4 (_mm_movelh_ps (_mm_cvtpd_ps (x.v[0]), _mm_cvtpd_ps (x.v[1])));
}

/** std::floor of each lane (SSE2 has no rounding instruction): the nearest whole number
    by adding and taking away 2^52 with the lane's sign, one less where that rounded up,
    the sign kept for -0; from 2^52 up every double is whole already. */
inline Double4 floor (Double4 x) noexcept
{
    return Double4::each (
        [] (__m128d a, __m128d) {
            const __m128d big = _mm_set1_pd (4503599627370496.0), signBit = _mm_set1_pd (-0.0);
            const __m128d sign = _mm_and_pd (a, signBit);
            const __m128d shift = _mm_or_pd (big, sign);
            __m128d r = _mm_sub_pd (_mm_add_pd (a, shift), shift);
            r = _mm_or_pd (_mm_sub_pd (r, _mm_and_pd (_mm_cmpgt_pd (r, a), _mm_set1_pd (1.0))), sign);
            const __m128d whole = _mm_cmpge_pd (_mm_andnot_pd (signBit, a), big);
            return _mm_or_pd (_mm_and_pd (whole, a), _mm_andnot_pd (whole, r));
        },
        x, x);
}

/** 2^n for each lane of t = n + 1.5 x 2^52 (|n| <= 1022): n, held in the low bits of t,
    plus the exponent bias moved into the exponent field. */
inline Double4 powerOfTwoFromShifted (Double4 t) noexcept
{
    Double4 r;
    forEachRegister<2> ([&] (auto j) {
        r.v[j] = _mm_castsi128_pd (
            _mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (t.v[j]), _mm_set_epi32 (0, 1023, 0, 1023)), 52));
    });
    return r;
}

template <>
inline float countFrom<float> (int first) noexcept
{
    return (float) first;
}

template <>
inline int32_t countFrom<int32_t> (int first) noexcept
{
    return first;
}

template <>
inline double countFrom<double> (int first) noexcept
{
    return (double) first;
}

template <>
inline Int4 countFrom<Int4> (int first) noexcept
{
    return Int4 (first) + intLanesOf (0, 1, 2, 3);
}

template <>
inline Float4 countFrom<Float4> (int first) noexcept
{
    return toFloat (countFrom<Int4> (first));
}

template <>
inline Double4 countFrom<Double4> (int first) noexcept
{
    Double4 r;
    r.v[0] = _mm_cvtepi32_pd (_mm_setr_epi32 (first, first + 1, 0, 0));
    r.v[1] = _mm_cvtepi32_pd (_mm_setr_epi32 (first + 2, first + 3, 0, 0));
    return r;
}

inline void storeWrapped (float* ring, int first, int mask, Float4 x) noexcept
{
    alignas (16) float lanes[4];
    x.store (lanes);
    for (int k = 0; k < 4; ++k)
        ring[(first + k) & mask] = lanes[k];
}
} // namespace bv::dsp

#undef BV_LANES_1
#undef BV_LANES_2
