#include "engine/dsp/HalfBandOversampler.h"

#include <algorithm>

namespace bv::dsp
{
HalfBandOversampler::HalfBandOversampler (std::vector<float> upCoefficients, std::vector<float> downCoefficients,
                                          float latencySamples)
    : latency (latencySamples)
{
    design (upPath, upCoefficients);
    design (downPath, downCoefficients);
}

void HalfBandOversampler::design (Path& p, const std::vector<float>& all)
{
    // The direct branch takes the odd section.
    const int numStages = (int) all.size();
    p.delayed = numStages / 2;
    p.direct = numStages - p.delayed;
    p.alpha.clear();
    p.delayedLanes.clear();
    for (int n = 0; n < p.direct; ++n)
    {
        const float a = all[(size_t) n];
        const bool both = n < p.delayed;
        const float b = both ? all[(size_t) (p.direct + n)] : 0.0f;
        p.alpha.push_back (_mm_setr_ps (a, a, b, b));
        const __m128 ones = _mm_castsi128_ps (_mm_set1_epi32 (-1));
        p.delayedLanes.push_back (both ? ones : _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0)));
    }
    p.state.assign ((size_t) p.direct, _mm_setzero_ps());
}

void HalfBandOversampler::prepare (int maxBlock)
{
    bufferL.assign ((size_t) (2 * std::max (1, maxBlock)), 0.0f);
    bufferR.assign (bufferL.size(), 0.0f);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    std::fill (upPath.state.begin(), upPath.state.end(), _mm_setzero_ps());
    std::fill (downPath.state.begin(), downPath.state.end(), _mm_setzero_ps());
    delayL = delayR = 0.0f;
}

inline __m128 HalfBandOversampler::run (Path& p, __m128 x) noexcept
{
    // output = alpha x + s; s = x - alpha output. A stage only the direct branch has
    // leaves the delayed lanes' value and state as they were.
    __m128* s = p.state.data();
    const __m128* alpha = p.alpha.data();
    const __m128* keep = p.delayedLanes.data();
    for (int n = 0; n < p.direct; ++n)
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (alpha[n], x), s[n]);
        const __m128 next = _mm_sub_ps (x, _mm_mul_ps (alpha[n], y));
        s[n] = _mm_or_ps (_mm_and_ps (keep[n], next), _mm_andnot_ps (keep[n], s[n]));
        x = _mm_or_ps (_mm_and_ps (keep[n], y), _mm_andnot_ps (keep[n], x));
    }
    return x;
}

void HalfBandOversampler::snap (Path& p) noexcept
{
    const __m128 limit = _mm_set1_ps (1.0e-8f);
    const __m128 negLimit = _mm_set1_ps (-1.0e-8f);
    for (auto& s : p.state)
    {
        // Zero unless s < -1e-8 or s > 1e-8 (so a NaN becomes zero too).
        const __m128 live = _mm_or_ps (_mm_cmplt_ps (s, negLimit), _mm_cmpgt_ps (s, limit));
        s = _mm_and_ps (live, s);
    }
}

void HalfBandOversampler::up (const float* left, const float* right, int n) noexcept
{
    float* outL = bufferL.data();
    float* outR = bufferR.data();
    alignas (16) float y[4];
    for (int i = 0; i < n; ++i)
    {
        _mm_store_ps (y, run (upPath, _mm_setr_ps (left[i], right[i], left[i], right[i])));
        outL[2 * i] = y[0];
        outR[2 * i] = y[1];
        outL[2 * i + 1] = y[2];
        outR[2 * i + 1] = y[3];
    }
    snap (upPath);
}

void HalfBandOversampler::down (float* left, float* right, int n) noexcept
{
    const float* inL = bufferL.data();
    const float* inR = bufferR.data();
    alignas (16) float y[4];
    float dl = delayL, dr = delayR;
    for (int i = 0; i < n; ++i)
    {
        _mm_store_ps (y, run (downPath, _mm_setr_ps (inL[2 * i], inR[2 * i], inL[2 * i + 1], inR[2 * i + 1])));
        left[i] = (dl + y[0]) * 0.5f;
        right[i] = (dr + y[1]) * 0.5f;
        dl = y[2];
        dr = y[3];
    }
    delayL = dl;
    delayR = dr;
    snap (downPath);
}
} // namespace bv::dsp
