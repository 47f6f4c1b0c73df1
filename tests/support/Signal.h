#pragma once

// Measurements of rendered signals for every test program. One convention:
// a range is [begin, end) in samples (or list entries), clamped to the signal;
// an end below 0 means the end of the signal.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bvtest
{
namespace detail
{
template <typename B, typename E>
void clampRange (std::size_t size, B begin, E end, std::size_t& b, std::size_t& e)
{
    const long long n = (long long) size;
    long long lo = std::clamp ((long long) begin, 0LL, n);
    long long hi = (long long) end < 0 ? n : std::clamp ((long long) end, 0LL, n);
    b = (std::size_t) lo;
    e = (std::size_t) std::max (lo, hi);
}
} // namespace detail

/** Root mean square over [begin, end); 0 for an empty range. */
template <typename B = int, typename E = int>
double rms (const float* x, std::size_t size, B begin = 0, E end = -1)
{
    std::size_t b = 0, e = 0;
    detail::clampRange (size, begin, end, b, e);
    double sum = 0.0;
    for (std::size_t i = b; i < e; ++i)
        sum += (double) x[i] * x[i];
    return e > b ? std::sqrt (sum / (double) (e - b)) : 0.0;
}

template <typename B = int, typename E = int>
double rms (const std::vector<float>& x, B begin = 0, E end = -1)
{
    return rms (x.data(), x.size(), begin, end);
}

/** Largest magnitude over [begin, end); 0 for an empty range. */
template <typename B = int, typename E = int>
float peak (const std::vector<float>& x, B begin = 0, E end = -1)
{
    std::size_t b = 0, e = 0;
    detail::clampRange (x.size(), begin, end, b, e);
    float p = 0.0f;
    for (std::size_t i = b; i < e; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

/** Index of the first sample where a and b differ; the shorter size when none does. */
inline std::size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    const std::size_t n = std::min (a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return n;
}

/** Where an envelope (one level per block or per sample) jumps up: entries above
    `floor` and more than `rise` times the entry before, at least `minGap`
    entries after the last onset found. Searched from `begin` (at least 1). */
inline std::vector<std::size_t> onsets (const std::vector<float>& envelope, float floor, float rise, std::size_t minGap,
                                        std::size_t begin = 1)
{
    std::vector<std::size_t> found;
    for (std::size_t i = std::max<std::size_t> (begin, 1); i < envelope.size(); ++i)
        if (envelope[i] > floor && envelope[i] > rise * envelope[i - 1]
            && (found.empty() || i - found.back() >= minGap))
            found.push_back (i);
    return found;
}
} // namespace bvtest
