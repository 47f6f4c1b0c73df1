#include "engine/dsp/HalfBandOversampler.h"

#include "engine/dsp/FastMath.h"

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
    const int numStages = std::min ((int) all.size(), 2 * maxDirect);
    p.delayed = numStages / 2;
    p.direct = numStages - p.delayed;
    for (int n = 0; n < p.direct; ++n)
    {
        const float a = all[(size_t) n];
        const bool both = n < p.delayed;
        const float b = both ? all[(size_t) (p.direct + n)] : 0.0f;
        p.alpha[n] = _mm_setr_ps (a, a, b, b);
        const __m128 ones = _mm_castsi128_ps (_mm_set1_epi32 (-1));
        p.delayedLanes[n] = both ? ones : _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
        p.state[n] = _mm_setzero_ps();
    }
}

void HalfBandOversampler::prepare (int maxBlock)
{
    bufferL.assign ((size_t) (2 * std::max (1, maxBlock)), 0.0f);
    bufferR.assign (bufferL.size(), 0.0f);
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    std::fill (upPath.state, upPath.state + upPath.direct, _mm_setzero_ps());
    std::fill (downPath.state, downPath.state + downPath.direct, _mm_setzero_ps());
    delayL = delayR = 0.0f;
}

inline __m128 HalfBandOversampler::run (Path& p, __m128 x) noexcept
{
    // output = alpha x + s; s = x - alpha output. A stage only the direct branch has
    // leaves the delayed lanes' value and state as they were.
    __m128* s = p.state;
    const __m128* alpha = p.alpha;
    const __m128* keep = p.delayedLanes;
    for (int n = 0; n < p.direct; ++n)
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (alpha[n], x), s[n]);
        const __m128 next = _mm_sub_ps (x, _mm_mul_ps (alpha[n], y));
        s[n] = selectLanes (keep[n], next, s[n]);
        x = selectLanes (keep[n], y, x);
    }
    return x;
}

void HalfBandOversampler::snap (Path& p) noexcept
{
    const __m128 limit = _mm_set1_ps (1.0e-8f);
    const __m128 negLimit = _mm_set1_ps (-1.0e-8f);
    for (int n = 0; n < p.direct; ++n)
    {
        __m128& s = p.state[n];
        // Zero unless s < -1e-8 or s > 1e-8 (so a NaN becomes zero too).
        const __m128 live = _mm_or_ps (_mm_cmplt_ps (s, negLimit), _mm_cmpgt_ps (s, limit));
        s = _mm_and_ps (live, s);
    }
}

template <int Stages, typename In, typename Out>
void HalfBandOversampler::pass (Path& p, int n, In in, Out out) noexcept
{
    // The same operations as run(), with the stage count known: the states stay in registers
    // for the whole block, and only a stage the delayed branch lacks keeps its lanes apart.
    constexpr int direct = Stages - Stages / 2, delayed = Stages / 2;
    __m128 s[(size_t) direct], alpha[(size_t) direct];
    for (int k = 0; k < direct; ++k)
    {
        s[k] = p.state[k];
        alpha[k] = p.alpha[k];
    }
    const __m128 keep = p.delayedLanes[direct - 1];
    for (int i = 0; i < n; ++i)
    {
        __m128 x = in (i);
        for (int k = 0; k < direct; ++k)
        {
            const __m128 y = _mm_add_ps (_mm_mul_ps (alpha[k], x), s[k]);
            const __m128 next = _mm_sub_ps (x, _mm_mul_ps (alpha[k], y));
            if (k < delayed)
            {
                s[k] = next;
                x = y;
            }
            else
            {
                s[k] = selectLanes (keep, next, s[k]);
                x = selectLanes (keep, y, x);
            }
        }
        out (i, x);
    }
    for (int k = 0; k < direct; ++k)
        p.state[k] = s[k];
}

template <typename In, typename Out>
void HalfBandOversampler::process (Path& p, int n, In in, Out out) noexcept
{
    switch (p.direct + p.delayed)
    {
        case 6: pass<6> (p, n, in, out); break;
        case 7: pass<7> (p, n, in, out); break;
        default:
            for (int i = 0; i < n; ++i)
                out (i, run (p, in (i)));
            break;
    }
    snap (p);
}

void HalfBandOversampler::up (const float* left, const float* right, int n) noexcept
{
    float* outL = bufferL.data();
    float* outR = bufferR.data();
    process (
        upPath, n, [=] (int i) { return _mm_setr_ps (left[i], right[i], left[i], right[i]); },
        [=] (int i, __m128 x) {
            alignas (16) float y[4];
            _mm_store_ps (y, x);
            outL[2 * i] = y[0];
            outR[2 * i] = y[1];
            outL[2 * i + 1] = y[2];
            outR[2 * i + 1] = y[3];
        });
}

void HalfBandOversampler::down (float* left, float* right, int n) noexcept
{
    const float* inL = bufferL.data();
    const float* inR = bufferR.data();
    float dl = delayL, dr = delayR;
    process (
        downPath, n, [=] (int i) { return _mm_setr_ps (inL[2 * i], inR[2 * i], inL[2 * i + 1], inR[2 * i + 1]); },
        [&] (int i, __m128 x) {
            alignas (16) float y[4];
            _mm_store_ps (y, x);
            left[i] = (dl + y[0]) * 0.5f;
            right[i] = (dr + y[1]) * 0.5f;
            dl = y[2];
            dr = y[3];
        });
    delayL = dl;
    delayR = dr;
}
} // namespace bv::dsp
