#include "engine/dsp/HalfBandOversampler.h"

#include "engine/dsp/EachCpu.h"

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
        p.alpha[n] = lanesOf (a, a, b, b);
        const float delayedLane = both ? 1.0f : 0.0f;
        p.bothBranches[n] = lanesOf (1.0f, 1.0f, delayedLane, delayedLane) == 1.0f;
        p.state[n] = 0.0f;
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
    std::fill (upPath.state, upPath.state + upPath.direct, Float4 (0.0f));
    std::fill (downPath.state, downPath.state + downPath.direct, Float4 (0.0f));
    delayL = delayR = 0.0f;
}

namespace
{
/** One first-order all-pass section: y = alpha x + s; s = x - alpha y. */
inline Float4 allPass (Float4 x, Float4 alpha, Float4& s) noexcept
{
    const Float4 y = alpha * x + s;
    s = x - alpha * y;
    return y;
}
} // namespace

inline Float4 HalfBandOversampler::run (Path& p, Float4 x) noexcept
{
    // A stage only the direct branch has leaves the delayed lanes' value and state as they were.
    for (int n = 0; n < p.direct; ++n)
    {
        Float4 s = p.state[n];
        const Float4 y = allPass (x, p.alpha[n], s);
        p.state[n] = select (p.bothBranches[n], s, p.state[n]);
        x = select (p.bothBranches[n], y, x);
    }
    return x;
}

void HalfBandOversampler::snap (Path& p) noexcept
{
    for (int n = 0; n < p.direct; ++n)
    {
        // Zero unless s < -1e-8 or s > 1e-8 (so a NaN becomes zero too).
        Float4& s = p.state[n];
        s = onlyWhere ((s < -1.0e-8f) | (s > 1.0e-8f), s);
    }
}

template <int Stages, typename In, typename Out>
void HalfBandOversampler::pass (Path& p, int n, In in, Out&& out) noexcept
{
    // run() with the stage count known: the states stay in registers for the whole block,
    // and only a stage the delayed branch lacks keeps its lanes apart.
    constexpr int direct = Stages - Stages / 2, delayed = Stages / 2;
    Float4 s[(size_t) direct], alpha[(size_t) direct];
    for (int k = 0; k < direct; ++k)
    {
        s[k] = p.state[k];
        alpha[k] = p.alpha[k];
    }
    const Float4 both = p.bothBranches[direct - 1];
    // The samples come out in pairs, so the caller can write them two at a time.
    Float4 first = 0.0f;
    for (int m = 0; m < n; ++m)
    {
        Float4 x = in (m);
        for (int k = 0; k < direct; ++k)
        {
            if (k < delayed)
            {
                x = allPass (x, alpha[k], s[k]);
                continue;
            }
            Float4 next = s[k];
            const Float4 y = allPass (x, alpha[k], next);
            s[k] = select (both, next, s[k]);
            x = select (both, y, x);
        }
        if ((m & 1) == 0)
            first = x;
        else
            out.pair (m - 1, first, x);
    }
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

    void single (int i, Float4 x) const noexcept
    {
        alignas (16) float y[4];
        x.store (y);
        outL[2 * i] = y[0];
        outR[2 * i] = y[1];
        outL[2 * i + 1] = y[2];
        outR[2 * i + 1] = y[3];
    }

    void pair (int i, Float4 x0, Float4 x1) const noexcept
    {
        evenLanes (x0, x1).store (outL + 2 * i);
        oddLanes (x0, x1).store (outR + 2 * i);
    }
};

/** The down path's output: each sample is the mean of the direct branch's output and
    the delayed branch's output of the sample before (carried in lanes 0 and 1). */
struct DownWriter
{
    float* left;
    float* right;
    Float4 carry;

    void single (int i, Float4 x) noexcept
    {
        left[i] = (laneOf<0> (carry) + laneOf<0> (x)) * 0.5f;
        right[i] = (laneOf<1> (carry) + laneOf<1> (x)) * 0.5f;
        carry = highHalves (x, x);
    }

    void pair (int i, Float4 x0, Float4 x1) noexcept
    {
        // Lanes: left i, right i, left i + 1, right i + 1.
        const Float4 mean = (lowThenHigh (carry, x0) + lowHalves (x0, x1)) * 0.5f;
        storeTwo (left + i, evenLanes (mean, mean));
        storeTwo (right + i, oddLanes (mean, mean));
        carry = highHalves (x1, x1);
    }
};
} // namespace

BV_EACH_CPU void HalfBandOversampler::up (const float* left, const float* right, int n) noexcept
{
    process (
        upPath, n, [=] (int i) { return lanesOf (left[i], right[i], left[i], right[i]); },
        UpWriter { bufferL.data(), bufferR.data() });
}

BV_EACH_CPU void HalfBandOversampler::down (float* left, float* right, int n) noexcept
{
    const float* inL = bufferL.data();
    const float* inR = bufferR.data();
    DownWriter writer { left, right, pairOf (delayL, delayR) };
    process (
        downPath, n, [=] (int i) { return interleaveLow (loadTwo (inL + 2 * i), loadTwo (inR + 2 * i)); }, writer);
    storePair (writer.carry, &delayL, &delayR);
}
} // namespace bv::dsp
