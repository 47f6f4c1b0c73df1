#include "engine/dsp/HalfBandOversampler.h"

#include "engine/dsp/DspPrimitives.h"
#include "engine/dsp/EachCpu.h"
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
void HalfBandOversampler::pass (Path& p, int n, In in, Out&& out) noexcept
{
    // The same operations as run(), with the stage count known: the states stay in registers
    // for the whole block, and only a stage the delayed branch lacks keeps its lanes apart.
    //
    // The stages work on a diagonal: at step j stage k takes sample j - k, which stage
    // k - 1 gave at step j - 1. Every stage still takes the samples in order, so each
    // gives what it gives in series, but the stages of one step do not wait on each
    // other and their chains of dependent operations overlap. The samples come out in
    // pairs, so the caller can write them two at a time.
    constexpr int direct = Stages - Stages / 2, delayed = Stages / 2;
    __m128 s[(size_t) direct], alpha[(size_t) direct];
    for (int k = 0; k < direct; ++k)
    {
        s[k] = p.state[k];
        alpha[k] = p.alpha[k];
    }
    const __m128 keep = p.delayedLanes[direct - 1];
    auto stage = [&] (int k, __m128 x) {
        const __m128 y = _mm_add_ps (_mm_mul_ps (alpha[k], x), s[k]);
        const __m128 next = _mm_sub_ps (x, _mm_mul_ps (alpha[k], y));
        if (k < delayed)
        {
            s[k] = next;
            return y;
        }
        s[k] = selectLanes (keep, next, s[k]);
        return selectLanes (keep, y, x);
    };

    // waiting[k]: stage k - 1's last output, stage k's next input.
    __m128 waiting[(size_t) direct];
    __m128 first = _mm_setzero_ps();
    auto emit = [&] (int m, __m128 y) {
        if ((m & 1) == 0)
            first = y;
        else
            out.pair (m - 1, first, y);
    };
    // One step of the diagonal, the last stage first so each takes the value of the step before.
    auto step = [&] (int j, bool whole) {
        for (int k = direct - 1; k >= 0; --k)
        {
            const int m = j - k;
            if (! whole && (m < 0 || m >= n))
                continue;
            const __m128 y = stage (k, k == 0 ? in (m) : waiting[k]);
            if (k == direct - 1)
                emit (m, y);
            else
                waiting[k + 1] = y;
        }
    };
    const int steps = n + direct - 1;
    int j = 0;
    for (; j < std::min (direct - 1, steps); ++j)
        step (j, false);
    for (; j < n; ++j)
        step (j, true);
    for (; j < steps; ++j)
        step (j, false);
    if ((n & 1) != 0)
        out.single (n - 1, first);
    for (int k = 0; k < direct; ++k)
        p.state[k] = s[k];
}

template <typename In, typename Out>
void HalfBandOversampler::process (Path& p, int n, In in, Out&& out) noexcept
{
    switch (p.direct + p.delayed)
    {
        case 6: pass<6> (p, n, in, out); break;
        case 7: pass<7> (p, n, in, out); break;
        default:
            for (int i = 0; i < n; ++i)
                out.single (i, run (p, in (i)));
            break;
    }
    snap (p);
}

namespace
{
/** The up path's output: lanes left and right of the first, then the second new sample. */
struct UpWriter
{
    float* outL;
    float* outR;

    void single (int i, __m128 x) const noexcept
    {
        alignas (16) float y[4];
        _mm_store_ps (y, x);
        outL[2 * i] = y[0];
        outR[2 * i] = y[1];
        outL[2 * i + 1] = y[2];
        outR[2 * i + 1] = y[3];
    }

    void pair (int i, __m128 x0, __m128 x1) const noexcept
    {
        _mm_storeu_ps (outL + 2 * i, _mm_shuffle_ps (x0, x1, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (outR + 2 * i, _mm_shuffle_ps (x0, x1, _MM_SHUFFLE (3, 1, 3, 1)));
    }
};

/** The down path's output: each sample is the mean of the direct branch's output and
    the delayed branch's output of the sample before (carried in lanes 0 and 1). */
struct DownWriter
{
    float* left;
    float* right;
    __m128 carry;

    void single (int i, __m128 x) noexcept
    {
        alignas (16) float y[4], c[4];
        _mm_store_ps (y, x);
        _mm_store_ps (c, carry);
        left[i] = (c[0] + y[0]) * 0.5f;
        right[i] = (c[1] + y[1]) * 0.5f;
        carry = _mm_movehl_ps (x, x);
    }

    void pair (int i, __m128 x0, __m128 x1) noexcept
    {
        const __m128 delayed = _mm_shuffle_ps (carry, x0, _MM_SHUFFLE (3, 2, 1, 0));
        const __m128 direct = _mm_shuffle_ps (x0, x1, _MM_SHUFFLE (1, 0, 1, 0));
        const __m128 mean = _mm_mul_ps (_mm_add_ps (delayed, direct), _mm_set1_ps (0.5f));
        // (left i, right i, left i + 1, right i + 1) to (left i, left i + 1, right i, right i + 1).
        const __m128 split = _mm_shuffle_ps (mean, mean, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (left + i), split);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right + i), split);
        carry = _mm_movehl_ps (x1, x1);
    }
};
} // namespace

BV_EACH_CPU void HalfBandOversampler::up (const float* left, const float* right, int n) noexcept
{
    process (
        upPath, n, [=] (int i) { return _mm_setr_ps (left[i], right[i], left[i], right[i]); },
        UpWriter { bufferL.data(), bufferR.data() });
}

BV_EACH_CPU void HalfBandOversampler::down (float* left, float* right, int n) noexcept
{
    const float* inL = bufferL.data();
    const float* inR = bufferR.data();
    DownWriter writer { left, right, _mm_setr_ps (delayL, delayR, 0.0f, 0.0f) };
    process (
        downPath, n,
        [=] (int i) {
            const __m128 l = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (inL + 2 * i));
            const __m128 r = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (inR + 2 * i));
            return _mm_unpacklo_ps (l, r);
        },
        writer);
    storePair (writer.carry, &delayL, &delayR);
}
} // namespace bv::dsp
