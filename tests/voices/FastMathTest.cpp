// The cheap tanh, log2, exp2 and sine against the exact functions over every float of
// their ranges, and their lane forms against the float ones bit for bit.
#include "engine/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// Patterns of one sign rise with magnitude, so counting from 0 to toBits (126.0f) meets every
// float from 0 to 126 in order. The walks rest on this.
float fromBits (uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

uint32_t toBits (float f)
{
    uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits;
}

struct Walk
{
    double worstRelative = 0.0;
    float worstInput = 0.0f;
    uint64_t laneMismatches = 0;
};

// Visits every float whose bit pattern lies in [first, last] (one sign), four at a
// time, on several threads. check returns the relative error of one scalar result.
template <typename Scalar, typename Vector, typename Check>
Walk walkFloats (uint32_t first, uint32_t last, Scalar scalar, Vector vector, Check check)
{
    const unsigned threads = std::max (1u, std::min (4u, std::thread::hardware_concurrency()));
    // Sized before any thread starts and not resized afterwards, so each thread's reference to its
    // own element stays valid and no lock is needed.
    std::vector<Walk> parts (threads);
    std::vector<std::thread> pool;
    const uint64_t count = (uint64_t) last - first + 1;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back ([&, t] {
            Walk& w = parts[t];
            // Multiplying before dividing makes one share's end the next one's start and the last
            // end equal to last + 1, so the shares neither overlap nor leave a gap.
            const uint64_t begin = first + count * t / threads, end = first + count * (t + 1) / threads;
            alignas (16) float in[4], out[4];
            for (uint64_t b = begin; b < end; b += 4)
            {
                // A share whose length is no multiple of four fills its spare lanes with its own
                // last float. From 0 to 126 on four threads the last share holds 0x10bf0001
                // patterns, so its final group is 126.0f four times.
                for (int k = 0; k < 4; ++k)
                    in[k] = fromBits ((uint32_t) std::min<uint64_t> (b + (uint64_t) k, end - 1));
                vector (bv::dsp::Float4::load (in)).store (out);
                for (int k = 0; k < 4; ++k)
                {
                    const float y = scalar (in[k]);
                    // Comparing bits instead of values counts a zero of the wrong sign as a
                    // mismatch, and lets two NaNs with the same bits agree.
                    if (toBits (y) != toBits (out[k]))
                        ++w.laneMismatches;
                    const double e = check (in[k], y);
                    // Written negated so that a NaN error, which fails every comparison, enters
                    // the branch. It is stored as infinity, which no finite error replaces later
                    // and which breaks the caller's bound.
                    if (! (e <= w.worstRelative))
                    {
                        w.worstRelative = std::isnan (e) ? std::numeric_limits<double>::infinity() : e;
                        w.worstInput = in[k];
                    }
                }
            }
        });
    for (auto& t : pool)
        t.join();
    Walk all;
    for (const auto& w : parts)
    {
        all.laneMismatches += w.laneMismatches;
        if (w.worstRelative > all.worstRelative)
        {
            all.worstRelative = w.worstRelative;
            all.worstInput = w.worstInput;
        }
    }
    return all;
}

// Equal values return first, since an exact 0 would otherwise give 0/0. Against an exact 0 any
// other finite value gives infinity, so zeros must be hit exactly. A NaN value comes out as NaN.
double relative (double value, double exact)
{
    return exact == value ? 0.0 : std::fabs (value - exact) / std::fabs (exact);
}

const auto scalarTanh = [] (float x) { return bv::dsp::fastTanh (x); };
const auto vectorTanh = [] (bv::dsp::Float4 x) { return bv::dsp::fastTanh (x); };

// Reference: tanhf itself where it is not plainly 1 or x. Below 2^-12 tanh(x) is
// x - x^3/3 + 2x^5/15 to double precision (tanhf rounds it to x); from 9.1 up tanhf
// is exactly 1, as the walk confirms at the edge.
double tanhError (float x, float y)
{
    // Counted by bit pattern, about 45 percent of the finite floats lie below 2^-12 and 49 percent
    // from 9.1 up, which leaves the tanh call about 6 percent of the walk.
    const double ax = std::fabs ((double) x);
    double exact;
    if (ax < 0x1p-12)
        exact = (double) x * (1.0 - ax * ax / 3.0 + 2.0 * ax * ax * ax * ax / 15.0);
    else if (ax >= 9.1)
        exact = x > 0.0f ? 1.0 : -1.0;
    else
        exact = std::tanh (x);
    return x == 0.0f ? (y == 0.0f ? 0.0 : 1.0) : relative (y, exact);
}
} // namespace

TEST (FastMath, TanhWithinOneMillionthOfTanhfOverEveryFloat)
{
    // tanhError takes the exact value as 1 from 9.1 up; if tanhf were still short of 1 here, that
    // reference would be wrong.
    EXPECT_EQ (std::tanh (9.1f), 1.0f);
    EXPECT_EQ (std::tanh (-9.1f), -1.0f);

    const uint32_t lastFinite = 0x7f7fffffu;
    for (const uint32_t sign : { 0u, 0x80000000u })
    {
        const auto w = walkFloats (sign, sign | lastFinite, scalarTanh, vectorTanh, tanhError);
        EXPECT_LE (w.worstRelative, 1.0e-6) << "at " << w.worstInput;
        EXPECT_EQ (w.laneMismatches, 0u);
    }

    // The curve must have levelled off by 9: an infinite input gives the very value that 9 gives,
    // and that value may not pass 1.
    EXPECT_EQ (bv::dsp::fastTanh (std::numeric_limits<float>::infinity()), bv::dsp::fastTanh (9.0f));
    EXPECT_EQ (bv::dsp::fastTanh (-std::numeric_limits<float>::infinity()), -bv::dsp::fastTanh (9.0f));
    EXPECT_LE (bv::dsp::fastTanh (9.0f), 1.0f);
    EXPECT_TRUE (std::isnan (bv::dsp::fastTanh (std::numeric_limits<float>::quiet_NaN())));
    alignas (16) float out[4];
    bv::dsp::fastTanh (bv::dsp::Float4 (std::numeric_limits<float>::quiet_NaN())).store (out);
    EXPECT_TRUE (std::isnan (out[0]));
    for (const float x : { 0.3f, 1.7f, 5.0f, 1.0e-30f })
        EXPECT_EQ (bv::dsp::fastTanh (-x), -bv::dsp::fastTanh (x));
}

// log2(m 2^e) = e + log2(m): the walk takes each mantissa once and runs it through
// every exponent, so the exact value costs one double log2 per mantissa.
TEST (FastMath, Log2WithinOneMillionthOverEveryPositiveNormalFloat)
{
    const unsigned threads = std::max (1u, std::min (4u, std::thread::hardware_concurrency()));
    std::vector<Walk> parts (threads);
    std::vector<std::thread> pool;
    constexpr uint32_t mantissas = 1u << 23;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back ([&, t] {
            Walk& w = parts[t];
            alignas (16) float in[4], out[4];
            for (uint32_t m = mantissas * t / threads; m < mantissas * (t + 1) / threads; ++m)
            {
                const double log2Mantissa = std::log2 ((double) fromBits (0x3f800000u | m));
                // Biased exponents 1 to 254 are the normal floats; 0 holds zero and the
                // subnormals, 255 infinity and NaN. The last group starts at 253 and repeats 254
                // in its spare lanes.
                for (uint32_t e = 1; e < 255; e += 4)
                {
                    for (uint32_t k = 0; k < 4; ++k)
                        in[k] = fromBits ((std::min (e + k, 254u) << 23) | m);
                    bv::dsp::fastLog2 (bv::dsp::Float4::load (in)).store (out);
                    for (uint32_t k = 0; k < 4; ++k)
                    {
                        const float y = bv::dsp::fastLog2 (in[k]);
                        if (toBits (y) != toBits (out[k]))
                            ++w.laneMismatches;
                        // 0.25 has biased exponent 125 and mantissa 0, giving -2 + 0. Just below 1
                        // the parts nearly cancel to about -8.6e-8, yet the double rounding error
                        // is still only about 1e-9 of that, far inside the bound.
                        const double exact = (double) (int) (std::min (e + k, 254u) - 127) + log2Mantissa;
                        const double err = relative (y, exact);
                        if (! (err <= w.worstRelative))
                        {
                            w.worstRelative = err;
                            w.worstInput = in[k];
                        }
                    }
                }
            }
        });
    for (auto& t : pool)
        t.join();
    for (const auto& w : parts)
    {
        EXPECT_LE (w.worstRelative, 1.0e-6) << "at " << w.worstInput;
        EXPECT_EQ (w.laneMismatches, 0u);
    }
    EXPECT_EQ (bv::dsp::fastLog2 (1.0f), 0.0f);
    EXPECT_EQ (bv::dsp::fastLog2 (0.25f), -2.0f);
}

TEST (FastMath, Exp2WithinOneMillionthOverEveryFloatFromMinus126To126)
{
    const auto scalar = [] (float x) { return bv::dsp::fastExp2 (x); };
    const auto vector = [] (bv::dsp::Float4 x) { return bv::dsp::fastExp2 (x); };
    // Below 2^-10 the exact value is its cubic series to double precision.
    const auto check = [] (float x, float y) {
        // With u = x ln 2, 2^x is e^u, here 1 + u + u^2/2 + u^3/6 in nested form. At 2^-10 the
        // first term left out, u^4/24, is about 9e-15.
        const double u = (double) x * 0.69314718055994531;
        return relative (y, std::fabs (x) < 0x1p-10f ? 1.0 + u * (1.0 + u * (0.5 + u / 6.0)) : std::exp2 ((double) x));
    };
    // The sign bit alone is the pattern of a zero, so both walks run outward from it: 0 to 126,
    // then 0x80000000 to 0xc2fc0000, which is -0 to -126.
    for (const uint32_t last : { toBits (126.0f), toBits (-126.0f) })
    {
        const auto w = walkFloats (last & 0x80000000u, last, scalar, vector, check);
        EXPECT_LE (w.worstRelative, 1.0e-6) << "at " << w.worstInput;
        EXPECT_EQ (w.laneMismatches, 0u);
    }
    EXPECT_EQ (bv::dsp::fastExp2 (0.0f), 1.0f);
    EXPECT_EQ (bv::dsp::fastExp2 (-3.0f), 0.125f);
}

TEST (FastMath, Exp2NearestRoundsToTheNearestFloatOverEveryFloatFromMinus126To127)
{
    // The kick's sweep steps, in place of exp2f: every result within half a unit in
    // the last place of the exact value (2^-24 relative), lanes alike.
    const auto vector = [] (bv::dsp::Float4 x) { return bv::dsp::exp2Nearest (x); };
    // One value is spread over four lanes and lane 0 read back, so the mismatch count here tells
    // whether a lane's result depends on its position or its neighbours.
    const auto scalar = [] (float x) { return bv::dsp::laneOf<0> (bv::dsp::exp2Nearest (bv::dsp::Float4 (x))); };
    const auto check = [] (float x, float y) { return relative (y, std::exp2 ((double) x)); };
    for (const uint32_t last : { toBits (127.0f), toBits (-126.0f) })
    {
        const auto w = walkFloats (last & 0x80000000u, last, scalar, vector, check);
        EXPECT_LE (w.worstRelative, 0x1p-24) << "at " << w.worstInput;
        EXPECT_EQ (w.laneMismatches, 0u);
    }
    alignas (16) float out[4];
    bv::dsp::exp2Nearest (bv::dsp::lanesOf (0.0f, -3.0f, 10.0f, -126.0f)).store (out);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[1], 0.125f);
    EXPECT_EQ (out[2], 1024.0f);
    EXPECT_EQ (out[3], 0x1p-126f);
}

TEST (FastMath, Exp2NearestIsOneBelowItsSettledBound)
{
    // The kick's sweep takes 2^x as 1 below this bound without working it out.
    const auto nearest = [] (float x) { return bv::dsp::laneOf<0> (bv::dsp::exp2Nearest (bv::dsp::Float4 (x))); };
    uint32_t notOne = 0;
    // Steps of 251 patterns sample the magnitudes from 0 to the bound, each with both signs; the
    // floats right next to the bound are tried separately below.
    for (uint32_t bits = 0; bits < toBits (bv::dsp::exp2IsOneBelow); bits += 251)
        for (const uint32_t sign : { 0u, 0x80000000u })
            if (nearest (fromBits (bits | sign)) != 1.0f)
                ++notOne;
    EXPECT_EQ (notOne, 0u);
    // The negative side is the tighter one: floats just below 1 are 2^-24 apart, half the spacing
    // just above it, so 2^x stops rounding to 1 sooner there.
    const float below = std::nextafter (bv::dsp::exp2IsOneBelow, 0.0f);
    EXPECT_EQ (nearest (below), 1.0f);
    EXPECT_EQ (nearest (-below), 1.0f);
    // Well above it, 2^x is no longer 1.
    EXPECT_NE (nearest (0x1p-22f), 1.0f);
    EXPECT_NE (nearest (-0x1p-23f), 1.0f);
}

TEST (FastMath, FloorInLanesIsStdFloorBitForBit)
{
    // These cover signed zeros, fractions next to 0 and 1, the last doubles with a fraction just
    // under 2^52, and larger values, which are whole already and must come back unchanged.
    const double doubles[] = {
        0.0,    -0.0,    0.5,          -0.5,          2.5,    -2.5,    0.99999999999999989, -0.99999999999999989,
        1e-300, -1e-300, 0x1p52 - 0.5, -0x1p52 + 0.5, 0x1p52, -0x1p52, 0x1p52 + 1.0,        0x1p53 + 2.0,
        -1e300, 1e300,   123456789.75, -123456789.25
    };
    for (const double x : doubles)
    {
        const bv::dsp::Double4 y = bv::dsp::floor (bv::dsp::Double4 (x));
        double out;
        std::memcpy (&out, &y.v[0], sizeof (out));
        const double exact = std::floor (x);
        // memcmp tells -0.0 from 0.0, which == does not: the floor of -0.0 is -0.0, while -1e-300
        // must go down to -1.
        EXPECT_EQ (std::memcmp (&out, &exact, sizeof (double)), 0) << x;
    }
    const float floats[] = { 0.0f,        0.5f,         -0.5f,        2.5f,          -2.5f,
                             0.99999994f, -0.99999994f, 1e-30f,       -1e-30f,       8388607.5f,
                             -8388607.5f, 16777216.0f,  -16777218.0f, 2147483520.0f, -2147483520.0f };
    for (const float x : floats)
    {
        const float y = bv::dsp::laneOf<0> (bv::dsp::floor (bv::dsp::Float4 (x)));
        EXPECT_EQ (toBits (y), toBits (std::floor (x))) << x;
    }
}

TEST (FastMath, SinWithinOneMillionthOverEveryFloatUpTo32)
{
    const auto scalar = [] (float x) { return bv::dsp::fastSin (x); };
    const auto lanes = [] (bv::dsp::Float4 x) { return bv::dsp::fastSin (x); };
    // Relative error is strictest near multiples of pi: the float nearest pi has a sine of about
    // -8.7e-8, so the result there may be off by no more than about 9e-14.
    const auto check = [] (float x, float y) { return relative (y, std::sin ((double) x)); };
    for (const uint32_t last : { toBits (32.0f), toBits (-32.0f) })
    {
        const auto w = walkFloats (last & 0x80000000u, last, scalar, lanes, check);
        EXPECT_LE (w.worstRelative, 1.0e-6) << "at " << w.worstInput;
        EXPECT_EQ (w.laneMismatches, 0u);
    }
    EXPECT_EQ (bv::dsp::fastSin (0.0f), 0.0f);
    EXPECT_EQ (bv::dsp::fastSin (-0.5f), -bv::dsp::fastSin (0.5f));
}

// The compressor's detector level and gain, each over every float it can be given:
// the power from its 1e-12 floor to well past the largest driven level, the gain
// reduction over the whole range that is not silenced.
TEST (FastMath, DecibelFormsWithinOneMillionthOverTheirRanges)
{
    const auto toDb = [] (float x) { return bv::dsp::fastPowerToDb (x); };
    const auto toDbLanes = [] (bv::dsp::Float4 x) { return bv::dsp::fastPowerToDb (x); };
    const auto dbCheck = [] (float x, float y) { return relative (y, 10.0 * std::log10 ((double) x)); };
    // Both ends are positive, so one walk in pattern order covers the range. At a power of 1 the
    // exact level is 0 dB, and relative then accepts nothing but a zero.
    auto w = walkFloats (toBits (1.0e-12f), toBits (1.0e6f), toDb, toDbLanes, dbCheck);
    EXPECT_LE (w.worstRelative, 1.0e-6) << "at " << w.worstInput;
    EXPECT_EQ (w.laneMismatches, 0u);

    const auto toGain = [] (float db) { return bv::dsp::fastDbToGain (db); };
    const auto toGainLanes = [] (bv::dsp::Float4 db) { return bv::dsp::fastDbToGain (db); };
    const auto gainCheck = [] (float db, float y) { return relative (y, std::pow (10.0, (double) db / 20.0)); };
    for (const uint32_t last : { toBits (96.0f), toBits (-96.0f) })
    {
        w = walkFloats (last & 0x80000000u, last, toGain, toGainLanes, gainCheck);
        EXPECT_LE (w.worstRelative, 1.0e-6) << "at " << w.worstInput;
        EXPECT_EQ (w.laneMismatches, 0u);
    }
}

// The fade-in's gains are the step over the length, at most 1, lane by lane: before,
// across and well past the end of the fade, for whole and fractional lengths.
TEST (FastMath, FadeInGainIsTheStepOverTheLengthAtMostOne)
{
    for (const float length : { 1.0f, 4.0f, 26.46f, 28.8f, 57.6f })
        for (const int first : { 0, 1, 21, 24, 25, 26, 27, 28, 29, 30, 54, 56, 57, 58, 1000, (1 << 24) + 3 })
        {
            alignas (16) float lanes[4];
            // Lane k holds step first + k. For length 26.46 and first 24 the lanes are about
            // 0.907, 0.945 and 0.983, then 27 / 26.46 held to 1, so the limit has to act within
            // one group.
            bv::dsp::fadeInGain<bv::dsp::Float4> (first, length).store (lanes);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (toBits (lanes[k]), toBits (std::min ((float) (first + k) / length, 1.0f)))
                    << "length " << length << ", step " << first + k;
        }
}

// Sixteen lanes side by side give each lane the bits the four-lane form gives it
// (whose lanes the walks above hold to the scalar form): random inputs over each range
// and the special values.
TEST (FastMath, SideBySideFormsAreTheSingleFormsBitForBit)
{
    uint32_t state = 12345u;
    // A xorshift generator with a fixed seed, so each run draws the same inputs. The state must
    // not start at 0, because it would stay there.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const float specials[] = { 0.0f,
                               -0.0f,
                               1.0f,
                               -1.0f,
                               9.0f,
                               -9.0f,
                               126.0f,
                               -126.0f,
                               1.0e-30f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN() };
    auto check = [&] (auto single, auto sideBySide, auto input, const char* name) {
        for (int round = 0; round < 50000; ++round)
        {
            alignas (16) float in[16];
            // Round 0 takes the twelve special values, with the first four again in lanes 12 to
            // 15; the later rounds draw random inputs.
            for (int k = 0; k < 16; ++k)
                in[k] = round == 0 ? specials[(size_t) (k % 12)] : input (next());
            alignas (16) float all[16];
            sideBySide (bv::dsp::Float16::load (in)).store (all);
            for (size_t j = 0; j < 4; ++j)
            {
                alignas (16) float want[4];
                const float* got = all + 4 * j;
                single (bv::dsp::Float4::load (in + 4 * j)).store (want);
                // A failed ASSERT returns from this lambda alone: it ends the rounds for one
                // function, and the checks of the next ones still run.
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ (toBits (got[k]), toBits (want[k])) << name << " of " << in[4 * j + (size_t) k];
            }
        }
    };
    auto anyFloat = [] (uint32_t bits) { return fromBits (bits); };
    auto positive = [] (uint32_t bits) { return fromBits (bits & 0x7fffffffu); };
    // The remainder less 25000 runs from -25000 to 25000, which scales to -126 to 126.
    auto exponent = [] (uint32_t bits) { return (float) ((int) (bits % 50001u) - 25000) * 0.00504f; };
    check ([] (auto x) { return bv::dsp::fastTanh (x); }, [] (auto x) { return bv::dsp::fastTanh (x); }, anyFloat,
           "tanh");
    check ([] (auto x) { return bv::dsp::fastLog2 (x); }, [] (auto x) { return bv::dsp::fastLog2 (x); }, positive,
           "log2");
    check ([] (auto x) { return bv::dsp::fastExp2 (x); }, [] (auto x) { return bv::dsp::fastExp2 (x); }, exponent,
           "exp2");
    auto angle = [] (uint32_t bits) { return (float) ((int) (bits % 64001u) - 32000) * 0.001f; };
    check ([] (auto x) { return bv::dsp::fastSin (x); }, [] (auto x) { return bv::dsp::fastSin (x); }, angle, "sin");
}
