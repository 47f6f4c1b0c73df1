#include "engine/effects/TubeCompressor.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/EffectMath.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
std::unique_ptr<HalfBandOversampler> makeMasterOversampler()
{
    // The sections of that design (direct branch, then delayed) and the pair's latency;
    // the tests hold them to the framework's design of the same widths and stop bands.
    return std::make_unique<HalfBandOversampler> (
        std::vector<float> { 4.572814703e-02f, 3.325011134e-01f, 6.632020473e-01f, 9.338558316e-01f, 1.680875421e-01f,
                             5.044857264e-01f, 8.037808537e-01f },
        std::vector<float> { 5.421752483e-02f, 3.830873370e-01f, 7.487209439e-01f, 1.967979670e-01f, 5.731363893e-01f,
                             9.142937064e-01f },
        3.137320995e+00f);
}

namespace
{
/** The larger magnitude of x and of p (as std::max takes them: a NaN counts for nothing). */
template <typename T>
inline T largerMagnitude (T p, T l, T r) noexcept
{
    return max (max (abs (r), abs (l)), p);
}

/** The largest magnitude of either channel, four lanes at a time: each lane keeps the
    largest of its samples, and the largest of those is the same in any order. */
float peakOf (const float* l, const float* r, int n) noexcept
{
    Float4 lanes = 0.0f;
    int i = 0;
    for (; i + 4 <= n; i += 4)
        lanes = largerMagnitude (lanes, Float4::load (l + i), Float4::load (r + i));
    float p =
        std::max (std::max (laneOf<0> (lanes), laneOf<1> (lanes)), std::max (laneOf<2> (lanes), laneOf<3> (lanes)));
    for (; i < n; ++i)
        p = largerMagnitude (p, l[i], r[i]);
    return p;
}
} // namespace

void TubeCompressor::prepare (double sampleRate, int blockSize)
{
    chunkSize = std::max (1, blockSize);
    oversampler = makeMasterOversampler();
    oversampler->prepare (chunkSize);
    oversampledRate = 2.0 * sampleRate;
    reset();
}

void TubeCompressor::reset() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();
    power = 0.0f;
    fastDb = slowDb = 0.0f;
    lowPass[0] = lowPass[1] = 0.0f;
    dcBlock[0] = Svf {};
    dcBlock[1] = Svf {};
    smoothedMix = smoothedMakeup = 1.0f;
    firstBlock = true;
    gainReductionDb = 0.0f;
    outputPeak = 0.0f;
    inputPeak = 0.0f;
}

float TubeCompressor::getLatencyInSamples() const noexcept
{
    return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f;
}

BV_EACH_CPU void TubeCompressor::process (float* left, float* right, int numSamples, const CompressorSettings& s,
                                          const float* sideChain) noexcept
{
    if (numSamples <= 0)
    {
        gainReductionDb = 0.0f;
        outputPeak = 0.0f;
        inputPeak = 0.0f;
        return;
    }

    inputPeak = peakOf (left, right, numSamples);
    float blockReduction = 0.0f;

    if (oversampler != nullptr)
    {
        for (int start = 0; start < numSamples; start += chunkSize)
        {
            const int n = std::min (chunkSize, numSamples - start);
            oversampler->up (left + start, right + start, n);
            processOversampled (oversampler->upLeft(), oversampler->upRight(), 2 * n, s,
                                sideChain != nullptr ? sideChain + start : nullptr, blockReduction);
            oversampler->down (left + start, right + start, n);
        }
    }

    gainReductionDb = blockReduction;
    outputPeak = peakOf (left, right, numSamples);
}

namespace
{
/** Samples are worked in runs of this many, each stage over the whole run. */
constexpr int runLength = 64;

/** One call's settings as gains and coefficients at the oversampled rate fo. */
struct Constants
{
    float dg, ng, halfDrive, preAsym, tubeAsym, tubeAmount, slope, threshold;
    float detectorCoef, attackCoef, releaseCoef, slowAttackCoef, slowReleaseCoef, smoothCoef, lpCoef;
    float wetTarget, makeupTarget;

    Constants (const CompressorSettings& s, double fo) noexcept
    {
        // The drive, up to 12 dB, and the gain that brings it back (1 / sqrt(dg)).
        dg = 12.0f * s.drive <= -96.0f ? 0.0f : std::pow (10.0f, 0.6f * s.drive);
        ng = dg > 0.0f ? 1.0f / std::sqrt (dg) : 0.0f;
        halfDrive = 0.5f * dg;
        preAsym = 0.25f * s.drive + 0.1f;
        tubeAsym = 0.3f * s.tube + 0.1f;
        tubeAmount = 1.5f * s.tube;
        slope = 1.0f - 1.0f / std::max (s.ratio, 1.0f);
        threshold = s.threshold;

        detectorCoef = smoothingCoef (0.004, fo);
        const double attackMs = std::max ((double) s.attack, 0.05);
        const double releaseMs = std::max ((double) s.release, 5.0);
        attackCoef = smoothingCoef (attackMs * 0.001, fo);
        releaseCoef = smoothingCoef (releaseMs * 0.001, fo);
        slowAttackCoef = smoothingCoef (8.0 * attackMs * 0.001, fo);
        slowReleaseCoef = smoothingCoef (5.0 * releaseMs * 0.001, fo);
        smoothCoef = smoothingCoef (0.02, fo);
        lpCoef = (float) std::exp (-2.0 * 3.14159265358979323846 * 17000.0 / fo);

        wetTarget = s.on ? s.mix : 0.0f;
        makeupTarget = decibelsToGain (s.makeup);
    }
};

/** The pre-stage, per channel: a soft drive with a little even harmonic,
    u = tanh(0.5 dg x); p = (u + preAsym u^2) x 2 x ng. */
template <typename T>
inline T preStage (T x, const Constants& c) noexcept
{
    const T u = fastTanh (c.halfDrive * x);
    return (u + c.preAsym * u * u) * 2.0f * c.ng;
}

/** The gain computer: the reduction in dB for the detector's power, o dB over the
    threshold giving o x slope above a soft knee 12 dB wide, (o + 6)^2 x slope / 24
    within it and nothing below. */
template <typename T>
inline T gainReduction (T power, const Constants& c) noexcept
{
    const T over = fastPowerToDb (power) + 3.0f - c.threshold;
    const T knee = (over + 6.0f) * (over + 6.0f) * c.slope / 24.0f;
    return select (over > 6.0f, over * c.slope, onlyWhere (over > -6.0f, knee));
}

/** The tube's gains for a gain reduction of g dB: the reduction as a gain, lin =
    10^(-g / 20) (0 at -96 dB and below); its drive M, which rises as the compressor
    works harder; and the gain 2 / sqrt(M) that brings the drive back. */
template <typename T>
inline void tubeGains (T g, const Constants& c, T& lin, T& drive, T& norm) noexcept
{
    lin = select (-g <= -96.0f, T (0.0f), fastDbToGain (-g));
    drive = (g / 18.0f + 1.0f) * c.tubeAmount + 1.0f;
    norm = 2.0f / sqrt (drive);
}

/** The tube, per channel: the reduced pre-stage output driven by M,
    v = tanh(lin x p x M x 0.5); t = (v + tubeAsym v^2) x 2 / sqrt(M). */
template <typename T>
inline T tubeStage (T p, T lin, T drive, T norm, const Constants& c) noexcept
{
    const T v = fastTanh (lin * p * drive * 0.5f);
    return (v + c.tubeAsym * v * v) * norm;
}

/** The dry/wet mix of the filtered tube output. */
template <typename T>
inline T dryWet (T dry, T filtered, T makeup, T wet) noexcept
{
    return (makeup * filtered - dry) * wet + dry;
}

/** One run of samples on its way through the stages, and the stages that work a whole
    run at once. */
struct Run
{
    alignas (16) float pre[2][runLength]; // the pre-stage per channel, then the tube
    alignas (16) float level[runLength]; // the detector's power, then the gain reduction
    alignas (16) float gain[runLength]; // the followers' gain reduction, then the tube's drive

    /** The pre-stage of n samples per channel, and the detector's input: the key's power,
        or the larger of the channels' (as std::max takes them: a NaN on the right gives
        the left). */
    void shape (const float* const (&in)[2], const float* key, int n, const Constants& c, float* detectorIn) noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
            inLaneGroups (n, [&] (int i, auto lanes) {
                using V = decltype (lanes);
                store (pre[ch] + i, preStage (load<V> (in[ch] + i), c));
            });
        if (key != nullptr)
        {
            for (int i = 0; i < n; ++i)
            {
                const float keyed = c.dg * key[i / 2] * c.ng;
                detectorIn[i] = keyed * keyed;
            }
            return;
        }
        inLaneGroups (n, [&] (int i, auto lanes) {
            using V = decltype (lanes);
            const V a = load<V> (pre[0] + i), b = load<V> (pre[1] + i);
            store (detectorIn + i, max (b * b, a * a));
        });
    }

    /** The gain computer, in place of the detector's power. */
    void reduce (int n, const Constants& c) noexcept
    {
        inLaneGroups (n, [&] (int i, auto lanes) {
            using V = decltype (lanes);
            store (level + i, gainReduction (load<V> (level + i), c));
        });
    }

    /** The tube, in place of the pre-stage, for the followers' gain reduction. */
    void tube (int n, const Constants& c) noexcept
    {
        alignas (16) float lin[runLength], norm[runLength];
        inLaneGroups (n, [&] (int i, auto lanes) {
            using V = decltype (lanes);
            V gains[3];
            tubeGains (load<V> (gain + i), c, gains[0], gains[1], gains[2]);
            store (lin + i, gains[0]);
            store (gain + i, gains[1]);
            store (norm + i, gains[2]);
        });
        for (int ch = 0; ch < 2; ++ch)
            inLaneGroups (n, [&] (int i, auto lanes) {
                using V = decltype (lanes);
                store (pre[ch] + i,
                       tubeStage (load<V> (pre[ch] + i), load<V> (lin + i), load<V> (gain + i), load<V> (norm + i), c));
            });
    }
};

/** The recursions, each a chain of operations that waits on its own last sample: the
    detector; the fast and the slow follower of the gain reduction; the one-pole low-pass
    of both channels and the smoothing of the make-up and the mix (four one-poles of one
    form, a lane each), then both channels' DC blocker. */
struct Recursions
{
    float detected, fast, slow, most;
    Float4 smoothed, smoothing, targets;
    SvfLanes dc;

    inline void detect (float d, float& level, const Constants& c) noexcept
    {
        detected = (detected - d) * c.detectorCoef + d;
        level = detected + 1.0e-12f;
    }

    /** The followers for a gain reduction gr; g = max(0.8 slow, fast), the block's largest g kept. */
    inline void follow (float gr, float& g, const Constants& c) noexcept
    {
        fast = gr + (fast - gr) * (gr > fast ? c.attackCoef : c.releaseCoef);
        slow = gr + (slow - gr) * (gr > slow ? c.slowAttackCoef : c.slowReleaseCoef);
        g = max (fast, 0.8f * slow);
        most = max (g, most);
    }

    /** Both channels' tube output filtered, with the make-up and the mix of the sample. */
    inline void filter (float left, float right, float (&filtered)[4]) noexcept
    {
        const Float4 target = lowHalves (pairOf (left, right), targets);
        smoothed = (smoothed - target) * smoothing + target;
        dc.tick (smoothed);
        lowThenHigh (dc.high, smoothed).store (filtered);
    }
};

/** The dry/wet mix of n filtered samples into out, four at a time turned from the
    records of a sample to a channel each. */
void mixRun (float* const (&out)[2], const float (*filtered)[4], int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Float4 f[4] = { Float4::load (filtered[i]), Float4::load (filtered[i + 1]), Float4::load (filtered[i + 2]),
                        Float4::load (filtered[i + 3]) };
        transpose (f[0], f[1], f[2], f[3]);
        for (int ch = 0; ch < 2; ++ch)
            dryWet (Float4::load (out[ch] + i), f[ch], f[2], f[3]).store (out[ch] + i);
    }
    for (; i < n; ++i)
        for (int ch = 0; ch < 2; ++ch)
            out[ch][i] = dryWet (out[ch][i], filtered[i][ch], filtered[i][2], filtered[i][3]);
}
} // namespace

BV_EACH_CPU void TubeCompressor::processOversampled (float* l, float* r, int numSamples, const CompressorSettings& s,
                                                     const float* sideChain, float& blockReduction) noexcept
{
    const Constants c (s, oversampledRate);
    if (firstBlock)
    {
        smoothedMix = c.wetTarget;
        smoothedMakeup = c.makeupTarget;
        dcBlock[0].setParameters (10.0f, 0.707f, oversampledRate);
        dcBlock[1].setParameters (10.0f, 0.707f, oversampledRate);
        firstBlock = false;
    }
    Recursions state { power,
                       fastDb,
                       slowDb,
                       blockReduction,
                       lanesOf (lowPass[0], lowPass[1], smoothedMakeup, smoothedMix),
                       lanesOf (c.lpCoef, c.lpCoef, c.smoothCoef, c.smoothCoef),
                       pairOf (c.makeupTarget, c.wetTarget),
                       svfPairOf (dcBlock[0], dcBlock[1]) };

    // The recursions step in one loop over three runs in flight: the detector of a run,
    // the followers of the run before and the filters of the one before that, so that
    // their chains overlap (a deck renders about 7 % faster than with each recursion
    // over a whole run in turn). The run stages come between, as each run is ready.
    const int runs = (numSamples + runLength - 1) / runLength;
    auto lengthOf = [&] (int k) { return k >= 0 && k < runs ? std::min (runLength, numSamples - k * runLength) : 0; };
    Run inFlight[3];
    auto runOf = [&] (int k) -> Run& { return inFlight[(k + 3) % 3]; };
    alignas (16) float detectorIn[runLength], filtered[runLength][4];
    for (int k = 0; k < runs + 2; ++k)
    {
        if (k < runs)
            runOf (k).shape ({ l + k * runLength, r + k * runLength },
                             sideChain != nullptr ? sideChain + k * runLength / 2 : nullptr, lengthOf (k), c,
                             detectorIn);

        const int nDetect = lengthOf (k), nFollow = lengthOf (k - 1), nFilter = lengthOf (k - 2);
        Run &detecting = runOf (k), &following = runOf (k - 1), &filtering = runOf (k - 2);
        auto step = [&] (int i, bool all) {
            if (all || i < nDetect)
                state.detect (detectorIn[i], detecting.level[i], c);
            if (all || i < nFollow)
                state.follow (following.level[i], following.gain[i], c);
            if (all || i < nFilter)
                state.filter (filtering.pre[0][i], filtering.pre[1][i], filtered[i]);
        };
        if (nDetect == runLength && nFollow == runLength && nFilter == runLength)
            for (int i = 0; i < runLength; ++i)
                step (i, true);
        else
            for (int i = 0; i < std::max (nDetect, std::max (nFollow, nFilter)); ++i)
                step (i, false);

        if (nFilter > 0)
            mixRun ({ l + (k - 2) * runLength, r + (k - 2) * runLength }, filtered, nFilter);
        if (k < runs)
            detecting.reduce (nDetect, c);
        if (k >= 1 && k <= runs)
            following.tube (nFollow, c);
    }

    power = state.detected;
    fastDb = state.fast;
    slowDb = state.slow;
    blockReduction = state.most;
    alignas (16) float held[4];
    state.smoothed.store (held);
    lowPass[0] = held[0];
    lowPass[1] = held[1];
    smoothedMakeup = held[2];
    smoothedMix = held[3];
    storeLanes (state.dc, &dcBlock[0], &dcBlock[1]);
}
} // namespace bv::dsp
