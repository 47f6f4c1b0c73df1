#include "engine/effects/TubeCompressor.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/EffectMath.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>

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

/** The largest magnitude of either channel. A NaN counts for nothing, nor does the
    right sample beside a NaN on the left (as std::max takes them); four lanes at a time,
    each taking the same maxima, whose largest is the same whatever their order. */
float peakOf (const float* l, const float* r, int n) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 lanes = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 a = _mm_and_ps (_mm_loadu_ps (l + i), magnitude), b = _mm_and_ps (_mm_loadu_ps (r + i), magnitude);
        lanes = _mm_max_ps (_mm_max_ps (b, a), lanes); // max (p, max (|l|, |r|)) in each lane
    }
    alignas (16) float part[4];
    _mm_store_ps (part, lanes);
    float p = std::max (std::max (part[0], part[1]), std::max (part[2], part[3]));
    for (; i < n; ++i)
        p = std::max (p, std::max (std::fabs (l[i]), std::fabs (r[i])));
    return p;
}
} // namespace

void TubeCompressor::prepare (double sampleRate, int blockSize)
{
    chunkSize = std::max (1, blockSize);
    oversampler = makeMasterOversampler();
    oversampler->prepare (chunkSize);
    oversampledRate = 2.0 * sampleRate;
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

BV_EACH_CPU void TubeCompressor::processOversampled (float* l, float* r, int numSamples, const CompressorSettings& s,
                                                     const float* sideChain, float& blockReduction) noexcept
{
    const double fo = oversampledRate;

    // Drive and shaping constants.
    const float dg = 12.0f * s.drive <= -96.0f ? 0.0f : std::pow (10.0f, 0.6f * s.drive);
    const float ng = dg > 0.0f ? 1.0f / std::sqrt (dg) : 0.0f;
    const float preAsym = 0.25f * s.drive + 0.1f;
    const float tubeAsym = 0.3f * s.tube + 0.1f;
    const float slope = 1.0f - 1.0f / std::max (s.ratio, 1.0f);

    // Coefficients.
    const float detectorCoef = smoothingCoef (0.004, fo);
    const double attackMs = std::max ((double) s.attack, 0.05);
    const double releaseMs = std::max ((double) s.release, 5.0);
    const float attackCoef = smoothingCoef (attackMs * 0.001, fo);
    const float releaseCoef = smoothingCoef (releaseMs * 0.001, fo);
    const float slowAttackCoef = smoothingCoef (8.0 * attackMs * 0.001, fo);
    const float slowReleaseCoef = smoothingCoef (5.0 * releaseMs * 0.001, fo);
    const float smoothCoef = smoothingCoef (0.02, fo);
    const float lpCoef = (float) std::exp (-2.0 * 3.14159265358979323846 * 17000.0 / fo);

    // Targets.
    const float wetTarget = s.on ? s.mix : 0.0f;
    const float makeupTarget = decibelsToGain (s.makeup);
    if (firstBlock)
    {
        smoothedMix = wetTarget;
        smoothedMakeup = makeupTarget;
        dcBlock[0].setParameters (10.0f, 0.707f, fo);
        dcBlock[1].setParameters (10.0f, 0.707f, fo);
        firstBlock = false;
    }

    const float tubeAmount = 1.5f * s.tube;

    // Worked in runs: the pre-stage, the level in dB, the gain, the tube stage and the
    // dry/wet mix are vector passes; only the recursions (detector, followers, filters,
    // smoothing) run sample by sample. Each lane does the scalar operations in the
    // scalar order, so the result is the same as one sample at a time. The three
    // recursions are pipelined over the runs: one loop steps the detector of a run,
    // the followers of the run before and the filters of the one before that, so
    // their chains of dependent operations overlap instead of following each other.
    constexpr int run = 64;
    alignas (16) float pre[3][2][run], level[3][run], gain[3][run], lin[run], norm[run], detectorIn[run];
    float* io[2] = { l, r };
    const __m128 halfDrive = _mm_set1_ps (0.5f * dg), preA = _mm_set1_ps (preAsym), two = _mm_set1_ps (2.0f),
                 preNorm = _mm_set1_ps (ng), tubeA = _mm_set1_ps (tubeAsym);
    const int runs = (numSamples + run - 1) / run;
    auto lengthOf = [&] (int k) { return k >= 0 && k < runs ? std::min (run, numSamples - k * run) : 0; };

    // Each stage's vector form works an array of vectors side by side (each operation
    // for all of them before the next, so their chains overlap): four for the groups of
    // a run, one for what is left. Vector j stands at sample at (j) of channel ch (j).
    // Each lane does the scalar form's operations in its order.
    const auto bothChannels = [] (int i) {
        return std::make_pair ([] (size_t j) { return (int) j / 2; }, [i] (size_t j) { return i + 4 * ((int) j % 2); });
    };
    const auto oneChannel = [] (int channel, int i) {
        return std::make_pair ([channel] (size_t) { return channel; }, [i] (size_t) { return i; });
    };
    const auto inARow = [] (int i) {
        return std::make_pair ([] (size_t) { return 0; }, [i] (size_t j) { return i + 4 * (int) j; });
    };

    // Pre-stage per channel: u = tanh(0.5 dg x); p = (u + preAsym u^2) x 2 x ng.
    auto preStage = [&] (int k) {
        const int n = lengthOf (k), wide = n & ~3;
        auto shape = [&] (auto& v, auto place) {
            const auto [ch, at] = place;
            for (size_t j = 0; j < std::size (v); ++j)
                v[j] = _mm_mul_ps (halfDrive, _mm_loadu_ps (io[ch (j)] + k * run + at (j)));
            fastTanh (v);
            for (size_t j = 0; j < std::size (v); ++j)
            {
                const __m128 shaped = _mm_add_ps (v[j], _mm_mul_ps (_mm_mul_ps (preA, v[j]), v[j]));
                _mm_store_ps (pre[k % 3][ch (j)] + at (j), _mm_mul_ps (_mm_mul_ps (shaped, two), preNorm));
            }
        };
        const int paired = 0;
        for (int i = 0; i < paired; i += 8)
        {
            __m128 v[4];
            shape (v, bothChannels (i));
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            int i = paired;
            for (; i < wide; i += 4)
            {
                __m128 v[1];
                shape (v, oneChannel (ch, i));
            }
            const float* x = io[ch] + k * run;
            float* out = pre[k % 3][ch];
            for (; i < n; ++i)
            {
                const float u = fastTanh (0.5f * dg * x[i]);
                out[i] = (u + preAsym * u * u) * 2.0f * ng;
            }
        }
        // The detector's input: the key's power, or the larger of the channels' (as
        // std::max takes it: a NaN on the right gives the left).
        const float* p0 = pre[k % 3][0];
        const float* p1 = pre[k % 3][1];
        const float* key = sideChain != nullptr ? sideChain + k * run / 2 : nullptr;
        int i = 0;
        if (key == nullptr)
            for (; i < wide; i += 4)
            {
                const __m128 a = _mm_load_ps (p0 + i), b = _mm_load_ps (p1 + i);
                _mm_store_ps (detectorIn + i, _mm_max_ps (_mm_mul_ps (b, b), _mm_mul_ps (a, a)));
            }
        for (; i < n; ++i)
        {
            if (key != nullptr)
            {
                const float kk = dg * key[i / 2] * ng;
                detectorIn[i] = kk * kk;
            }
            else
            {
                detectorIn[i] = std::max (p0[i] * p0[i], p1[i] * p1[i]);
            }
        }
    };

    auto reduction = [&] (float levelDb) {
        const float over = levelDb - s.threshold;
        float gr = 0.0f;
        if (over > 6.0f)
            gr = over * slope;
        else if (over > -6.0f)
            gr = (over + 6.0f) * (over + 6.0f) * slope / 24.0f;
        return gr;
    };

    // The detector's level in dB, then the gain computer's reduction for it, kept in
    // place of the level: for a level o dB over the threshold, o x slope above the knee
    // (o > 6), (o + 6)^2 x slope / 24 within it (o > -6), nothing below.
    auto levelStage = [&] (int k) {
        const int n = lengthOf (k), wide = n & ~3, grouped = 0;
        float* lv = level[k % 3];
        const __m128 threshold = _mm_set1_ps (s.threshold), slopeV = _mm_set1_ps (slope), six = _mm_set1_ps (6.0f);
        auto reduce = [&] (auto& v, auto place) {
            const auto at = place.second;
            constexpr size_t count = std::extent_v<std::remove_reference_t<decltype (v)>>;
            for (size_t j = 0; j < count; ++j)
                v[j] = _mm_load_ps (lv + at (j));
            fastLog2 (v);
            __m128 over[count], t[count];
            for (size_t j = 0; j < count; ++j)
            {
                over[j] = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (3.01029996f), v[j]), _mm_set1_ps (3.0f)),
                                      threshold);
                t[j] = _mm_add_ps (over[j], six);
            }
            for (size_t j = 0; j < count; ++j)
                t[j] = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (t[j], t[j]), slopeV), _mm_set1_ps (24.0f));
            for (size_t j = 0; j < count; ++j)
            {
                const __m128 above = _mm_cmpgt_ps (over[j], six);
                const __m128 knee = _mm_andnot_ps (above, _mm_cmpgt_ps (over[j], _mm_set1_ps (-6.0f)));
                _mm_store_ps (lv + at (j),
                              _mm_or_ps (_mm_and_ps (above, _mm_mul_ps (over[j], slopeV)), _mm_and_ps (knee, t[j])));
            }
        };
        int i = 0;
        for (; i < grouped; i += 16)
        {
            __m128 v[4];
            reduce (v, inARow (i));
        }
        for (; i < wide; i += 4)
        {
            __m128 v[1];
            reduce (v, inARow (i));
        }
        for (; i < n; ++i)
            lv[i] = reduction (fastPowerToDb (lv[i]) + 3.0f);
    };

    // lin = 10^(-g / 20) (0 at -96 dB and below); M (kept in gain) and 2 / sqrt(M); then the
    // tube per channel: v = tanh(lin x p x M x 0.5); t = (v + tubeAsym v^2) x 2 / sqrt(M).
    auto tubeStage = [&] (int k) {
        const int n = lengthOf (k), wide = n & ~3, grouped = 0, paired = 0;
        float* g3 = gain[k % 3];
        auto gains = [&] (auto& e, auto place) {
            const auto at = place.second;
            constexpr size_t count = std::extent_v<std::remove_reference_t<decltype (e)>>;
            __m128 g[count];
            for (size_t j = 0; j < count; ++j)
            {
                g[j] = _mm_load_ps (g3 + at (j));
                e[j] = _mm_mul_ps (_mm_set1_ps (0.166096404f), _mm_xor_ps (g[j], _mm_set1_ps (-0.0f)));
            }
            fastExp2 (e);
            for (size_t j = 0; j < count; ++j)
            {
                const __m128 silenced = _mm_cmple_ps (_mm_xor_ps (g[j], _mm_set1_ps (-0.0f)), _mm_set1_ps (-96.0f));
                _mm_store_ps (lin + at (j), _mm_andnot_ps (silenced, e[j]));
            }
            for (size_t j = 0; j < count; ++j)
            {
                const __m128 m =
                    _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_div_ps (g[j], _mm_set1_ps (18.0f)), _mm_set1_ps (1.0f)),
                                            _mm_set1_ps (tubeAmount)),
                                _mm_set1_ps (1.0f));
                _mm_store_ps (g3 + at (j), m);
                _mm_store_ps (norm + at (j), _mm_div_ps (two, _mm_sqrt_ps (m)));
            }
        };
        auto tube = [&] (auto& v, auto place) {
            const auto [ch, at] = place;
            for (size_t j = 0; j < std::size (v); ++j)
                v[j] = _mm_mul_ps (
                    _mm_mul_ps (_mm_mul_ps (_mm_load_ps (lin + at (j)), _mm_load_ps (pre[k % 3][ch (j)] + at (j))),
                                _mm_load_ps (g3 + at (j))),
                    _mm_set1_ps (0.5f));
            fastTanh (v);
            for (size_t j = 0; j < std::size (v); ++j)
            {
                const __m128 shaped = _mm_add_ps (v[j], _mm_mul_ps (_mm_mul_ps (tubeA, v[j]), v[j]));
                _mm_store_ps (pre[k % 3][ch (j)] + at (j), _mm_mul_ps (shaped, _mm_load_ps (norm + at (j))));
            }
        };

        int i = 0;
        for (; i < grouped; i += 16)
        {
            __m128 v[4];
            gains (v, inARow (i));
        }
        for (; i < wide; i += 4)
        {
            __m128 v[1];
            gains (v, inARow (i));
        }
        for (; i < n; ++i)
        {
            const float g = g3[i];
            lin[i] = -g <= -96.0f ? 0.0f : fastDbToGain (-g);
            const float M = (g / 18.0f + 1.0f) * tubeAmount + 1.0f;
            g3[i] = M;
            norm[i] = 2.0f / std::sqrt (M);
        }

        for (i = 0; i < paired; i += 8)
        {
            __m128 v[4];
            tube (v, bothChannels (i));
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            float* p = pre[k % 3][ch];
            for (i = paired; i < wide; i += 4)
            {
                __m128 v[1];
                tube (v, oneChannel (ch, i));
            }
            for (; i < n; ++i)
            {
                const float v = fastTanh (lin[i] * p[i] * g3[i] * 0.5f);
                p[i] = (v + tubeAsym * v * v) * norm[i];
            }
        }
    };

    // out = (makeup x filtered - x) x wet + x per channel, x the dry input, from the
    // filters' records of (left, right, make-up, wet).
    alignas (16) float filtered[run][4];
    auto mixStage = [&] (float* out0, float* out1, int n) {
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            __m128 h0 = _mm_load_ps (filtered[i]), h1 = _mm_load_ps (filtered[i + 1]),
                   makeup = _mm_load_ps (filtered[i + 2]), mix = _mm_load_ps (filtered[i + 3]);
            _MM_TRANSPOSE4_PS (h0, h1, makeup, mix);
            const __m128 x0 = _mm_loadu_ps (out0 + i), x1 = _mm_loadu_ps (out1 + i);
            _mm_storeu_ps (out0 + i, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (makeup, h0), x0), mix), x0));
            _mm_storeu_ps (out1 + i, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (makeup, h1), x1), mix), x1));
        }
        for (; i < n; ++i)
        {
            const float* f = filtered[i];
            out0[i] = (f[2] * f[0] - out0[i]) * f[3] + out0[i];
            out1[i] = (f[2] * f[1] - out1[i]) * f[3] + out1[i];
        }
    };

    // The recursions' state in locals while the outputs are written.
    float detected = power;
    // The fast and the slow follower in lanes 0 and 1, each with its own coefficients.
    __m128 followers = _mm_setr_ps (fastDb, slowDb, 0.0f, 0.0f), most = _mm_set_ss (blockReduction);
    const __m128 attackCoefs = _mm_setr_ps (attackCoef, slowAttackCoef, 0.0f, 0.0f),
                 releaseCoefs = _mm_setr_ps (releaseCoef, slowReleaseCoef, 0.0f, 0.0f);
    // Both channels' low-pass in lanes 0 and 1 and the make-up and mix smoothers in
    // lanes 2 and 3: all four are one-poles of the form y = (y - target) c + target.
    // The DC blocker runs both channels in lanes 0 and 1 (its lanes 2 and 3 filter
    // the smoothers' values and are dropped).
    __m128 lp = _mm_setr_ps (lowPass[0], lowPass[1], smoothedMakeup, smoothedMix);
    SvfLanes dc = svfPairOf (dcBlock[0], dcBlock[1]);
    const __m128 lpCoefV = _mm_setr_ps (lpCoef, lpCoef, smoothCoef, smoothCoef);
    const __m128 smootherTargets = _mm_setr_ps (makeupTarget, wetTarget, makeupTarget, wetTarget);

    for (int k = 0; k < runs + 2; ++k)
    {
        if (k < runs)
            preStage (k);

        // Run k's detector, run k - 1's gain computer and followers, and run k - 2's
        // low-pass, DC blocker, make-up and dry/wet mix.
        const int nDetect = lengthOf (k), nFollow = lengthOf (k - 1), nFilter = lengthOf (k - 2);
        float* lv = level[k % 3];
        const float* followReduction = level[(k + 2) % 3]; // the level stage has made them reductions
        float* followGain = gain[(k + 2) % 3];
        const float* t0 = pre[(k + 1) % 3][0];
        const float* t1 = pre[(k + 1) % 3][1];
        float* out0 = nFilter > 0 ? io[0] + (k - 2) * run : nullptr;
        float* out1 = nFilter > 0 ? io[1] + (k - 2) * run : nullptr;
        auto detect = [&] (int i) {
            const float d = detectorIn[i];
            detected = (detected - d) * detectorCoef + d;
            lv[i] = detected + 1.0e-12f;
        };
        auto follow = [&] (int i) {
            const __m128 gr = _mm_load1_ps (followReduction + i);
            const __m128 rising = _mm_cmpgt_ps (gr, followers);
            const __m128 coef = _mm_or_ps (_mm_and_ps (rising, attackCoefs), _mm_andnot_ps (rising, releaseCoefs));
            followers = _mm_add_ps (gr, _mm_mul_ps (_mm_sub_ps (followers, gr), coef));
            // g = max (0.8 slow, fast) and the block's largest g, as std::max takes them.
            const __m128 slow08 =
                _mm_mul_ss (_mm_set_ss (0.8f), _mm_shuffle_ps (followers, followers, _MM_SHUFFLE (1, 1, 1, 1)));
            const __m128 g = _mm_max_ss (followers, slow08);
            most = _mm_max_ss (g, most);
            _mm_store_ss (followGain + i, g);
        };
        // The filters keep both channels' DC blocker outputs with the make-up and the mix
        // of the sample; the dry/wet mix follows, four samples at a time.
        auto filter = [&] (int i) {
            const __m128 t = _mm_movelh_ps (pairOf (t0[i], t1[i]).v[0], smootherTargets);
            lp = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (lp, t), lpCoefV), t);
            dc.tick (lp);
            _mm_store_ps (filtered[i], _mm_shuffle_ps (dc.high.v[0], lp, _MM_SHUFFLE (3, 2, 1, 0)));
        };
        if (nDetect == run && nFollow == run && nFilter == run)
        {
            for (int i = 0; i < run; ++i)
            {
                detect (i);
                follow (i);
                filter (i);
            }
        }
        else
        {
            const int longest = std::max (nDetect, std::max (nFollow, nFilter));
            for (int i = 0; i < longest; ++i)
            {
                if (i < nDetect)
                    detect (i);
                if (i < nFollow)
                    follow (i);
                if (i < nFilter)
                    filter (i);
            }
        }
        if (nFilter > 0)
            mixStage (out0, out1, nFilter);

        if (k < runs)
            levelStage (k);
        if (k >= 1 && k <= runs)
            tubeStage (k - 1);
    }

    power = detected;
    alignas (16) float followed[4];
    _mm_store_ps (followed, followers);
    fastDb = followed[0];
    slowDb = followed[1];
    blockReduction = _mm_cvtss_f32 (most);
    alignas (16) float smoothed[4];
    _mm_store_ps (smoothed, lp);
    lowPass[0] = smoothed[0];
    lowPass[1] = smoothed[1];
    smoothedMakeup = smoothed[2];
    smoothedMix = smoothed[3];
    storeLanes (dc, &dcBlock[0], &dcBlock[1]);
}
} // namespace bv::dsp
