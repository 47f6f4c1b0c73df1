#pragma once

// Signal helpers for the effect tests: test signals, level measurement and an
// allocation counter for the audio-thread calls.

#include "support/AllocationCounter.h"
#include "support/Signal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fxtest
{
using bvtest::peak;
using bvtest::rms;

constexpr double pi = 3.14159265358979323846;

inline std::vector<float> sine (double freq, double fs, int n, float amplitude = 0.5f, double phase = 0.0)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * freq * i / fs + phase);
    return v;
}

inline std::vector<float> noise (int n, float amplitude = 0.5f, uint32_t seed = 0xabcdef01u)
{
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        x = amplitude * (float) ((int32_t) seed * 4.656613e-10);
    }
    return v;
}

inline int argPeak (const std::vector<float>& x)
{
    int best = 0;
    for (int i = 1; i < (int) x.size(); ++i)
        if (std::fabs (x[(size_t) i]) > std::fabs (x[(size_t) best]))
            best = i;
    return best;
}

inline double db (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

/** First sample that is not a normal finite number (or a non-zero subnormal), -1 if none. */
inline int firstBadSample (const float* x, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const int c = std::fpclassify (x[i]);
        if (c == FP_NAN || c == FP_INFINITE || c == FP_SUBNORMAL)
            return i;
    }
    return -1;
}

/** Parameter values by id, with a reader in the form the settings builders take. */
struct ParamMap
{
    std::map<std::string, float> values;
    float operator() (const char* id) const
    {
        auto it = values.find (id);
        return it != values.end() ? it->second : 0.0f;
    }
};

using bvtest::AllocationCounter;

/** Runs f in blocks of blockSize over a stereo pair. */
template <typename F>
void inBlocks (std::vector<float>& l, std::vector<float>& r, int blockSize, F&& f)
{
    const int n = (int) l.size();
    for (int start = 0; start < n; start += blockSize)
        f (l.data() + start, r.data() + start, std::min (blockSize, n - start), start);
}
} // namespace fxtest
