// The master compressor against its plain form: every stage worked sample by sample, in
// the order the sound takes, with the same cheap functions. The compressor works a run
// of samples at a time and several samples at once, each with the same operations in the
// same order, so the two give the same bits.
#include "EffectsTestUtil.h"

#include "engine/dsp/HalfBandOversampler.h"
#include "engine/dsp/EffectMath.h"
#include "engine/effects/TubeCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace fxtest;

namespace
{
/** The compressor sample by sample, on the same 2x oversampling pair. */
struct CompressorModel
{
    // Null until prepare, which has to come before process.
    std::unique_ptr<bv::dsp::HalfBandOversampler> oversampler;
    int chunk = 1;
    double fo = 88200.0;
    // The detector's smoothed power, the two followers' reduction in dB (positive means quieter)
    // and one low-pass state per channel. They carry over from call to call.
    float power = 0.0f, fastDb = 0.0f, slowDb = 0.0f, lowPass[2] = { 0.0f, 0.0f };
    bv::dsp::Svf dcBlock[2];
    float smoothedMix = 1.0f, smoothedMakeup = 1.0f;
    bool firstBlock = true;
    float reduction = 0.0f, inputPeak = 0.0f, outputPeak = 0.0f;

    // Sets sizes and rate only. The filters and followers keep their state, so each test case
    // starts with a new model.
    void prepare (double fs, int block)
    {
        chunk = std::max (1, block);
        oversampler = bv::dsp::makeMasterOversampler();
        oversampler->prepare (chunk);
        fo = 2.0 * fs;
    }

    static float peakOf (const float* l, const float* r, int n)
    {
        float p = 0.0f;
        for (int i = 0; i < n; ++i)
            p = std::max (p, std::max (std::fabs (l[i]), std::fabs (r[i])));
        return p;
    }

    // Works in place, so the input peak is taken before the samples are overwritten. The meters
    // cover the whole call, not one chunk.
    void process (float* left, float* right, int n, const bv::dsp::CompressorSettings& s, const float* key)
    {
        inputPeak = peakOf (left, right, n);
        reduction = 0.0f;
        for (int start = 0; start < n; start += chunk)
        {
            // With a chunk of 24, a block of 100 is worked as 24, 24, 24, 24 and 4.
            const int m = std::min (chunk, n - start);
            oversampler->up (left + start, right + start, m);
            oversampled (oversampler->upLeft(), oversampler->upRight(), 2 * m, s,
                         key != nullptr ? key + start : nullptr);
            oversampler->down (left + start, right + start, m);
        }
        outputPeak = peakOf (left, right, n);
    }

    // Here n counts samples at the doubled rate, while key stays at the original rate.
    void oversampled (float* l, float* r, int n, const bv::dsp::CompressorSettings& s, const float* key)
    {
        using namespace bv::dsp;
        // Drive is worth 12 dB per unit: 0.9 gives 10.8 dB, a gain of about 3.47. The next line
        // takes half of those decibels back, and its test keeps a gain of zero from dividing.
        const float dg = 12.0f * s.drive <= -96.0f ? 0.0f : std::pow (10.0f, 0.6f * s.drive);
        const float ng = dg > 0.0f ? 1.0f / std::sqrt (dg) : 0.0f;
        const float preAsym = 0.25f * s.drive + 0.1f;
        const float tubeAsym = 0.3f * s.tube + 0.1f;
        // The share of the overshoot that is removed: 0.875 at ratio 8. Ratios below 1 are held at
        // 1 and give 0, so the compressor never expands.
        const float slope = 1.0f - 1.0f / std::max (s.ratio, 1.0f);
        const float detectorCoef = smoothingCoef (0.004, fo);
        // Both times are in milliseconds and have floors: an attack of 0.02 works as 0.05, a
        // release of 2 as 5. The slow follower's times are multiples of the floored ones, here 0.4
        // and 25.
        const double attackMs = std::max ((double) s.attack, 0.05);
        const double releaseMs = std::max ((double) s.release, 5.0);
        const float attackCoef = smoothingCoef (attackMs * 0.001, fo);
        const float releaseCoef = smoothingCoef (releaseMs * 0.001, fo);
        const float slowAttackCoef = smoothingCoef (8.0 * attackMs * 0.001, fo);
        const float slowReleaseCoef = smoothingCoef (5.0 * releaseMs * 0.001, fo);
        const float smoothCoef = smoothingCoef (0.02, fo);
        // A one-pole low-pass at 17 kHz; at a rate of 88200 the coefficient is about 0.30.
        const float lpCoef = (float) std::exp (-2.0 * 3.14159265358979323846 * 17000.0 / fo);
        // Switched off, only the mix goes to zero: the detector and the reduction meter keep
        // working.
        const float wetTarget = s.on ? s.mix : 0.0f;
        const float makeupTarget = decibelsToGain (s.makeup);
        // The first block starts at its targets, without a glide from the initial 1.0. Later
        // changes are smoothed per sample.
        if (firstBlock)
        {
            smoothedMix = wetTarget;
            smoothedMakeup = makeupTarget;
            dcBlock[0].setParameters (10.0f, 0.707f, fo);
            dcBlock[1].setParameters (10.0f, 0.707f, fo);
            firstBlock = false;
        }
        const float tubeAmount = 1.5f * s.tube;
        float* io[2] = { l, r };

        for (int i = 0; i < n; ++i)
        {
            // A copy, because the output overwrites l and r while the mix still needs the dry
            // input.
            const float x[2] = { l[i], r[i] };
            float p[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                // The 0.5 here and the 2 below cancel where fastTanh stays close to its argument,
                // which leaves a gain of dg times ng. The squared term bends the two halves of the
                // wave differently.
                const float u = fastTanh (0.5f * dg * x[ch]);
                p[ch] = (u + preAsym * u * u) * 2.0f * ng;
            }

            float d;
            if (key != nullptr)
            {
                // One key sample serves two oversampled ones: i = 6 and 7 both read key[3]. It
                // gets the drive's gain but not its curve.
                const float k = dg * key[i / 2] * ng;
                d = k * k;
            }
            else
            {
                // The louder channel decides, and both channels get the same reduction, so the
                // stereo image does not shift.
                d = std::max (p[0] * p[0], p[1] * p[1]);
            }
            power = (power - d) * detectorCoef + d;
            // The tiny addition keeps silence at a finite level. The 3 dB make a full-scale sine,
            // whose mean power is one half, read about 0.
            const float level = fastPowerToDb (power + 1.0e-12f) + 3.0f;

            // A soft knee from 6 dB below the threshold to 6 dB above. At +6 the curve gives 144 *
            // slope / 24 = 6 * slope and meets the straight line; at the threshold it gives 1.5 *
            // slope.
            const float over = level - s.threshold;
            float gr = 0.0f;
            if (over > 6.0f)
                gr = over * slope;
            else if (over > -6.0f)
                gr = (over + 6.0f) * (over + 6.0f) * slope / 24.0f;

            // The attack coefficient applies while the reduction has to grow, the release one
            // otherwise.
            fastDb = gr + (fastDb - gr) * (gr > fastDb ? attackCoef : releaseCoef);
            slowDb = gr + (slowDb - gr) * (gr > slowDb ? slowAttackCoef : slowReleaseCoef);
            // After a short peak the fast follower lets go quickly. After long compression the
            // slow one holds on: at 10 dB it keeps the reduction at 8 dB or more.
            const float g = std::max (0.8f * slowDb, fastDb);
            reduction = std::max (reduction, g);

            const float lin = -g <= -96.0f ? 0.0f : fastDbToGain (-g);
            // More reduction pushes the tube harder. With tube at 1 and g at 18, M is 2 * 1.5 + 1
            // = 4 and tubeNorm is 1; with tube at 0, M stays 1.
            const float M = (g / 18.0f + 1.0f) * tubeAmount + 1.0f;
            const float tubeNorm = 2.0f / std::sqrt (M);

            smoothedMakeup = makeupTarget + (smoothedMakeup - makeupTarget) * smoothCoef;
            smoothedMix = wetTarget + (smoothedMix - wetTarget) * smoothCoef;

            for (int ch = 0; ch < 2; ++ch)
            {
                const float v = fastTanh (lin * p[ch] * M * 0.5f);
                const float t = (v + tubeAsym * v * v) * tubeNorm;
                lowPass[ch] = (lowPass[ch] - t) * lpCoef + t;
                dcBlock[ch].tick (lowPass[ch]);
                // A mix of 0 gives exactly x. The order of operations matters in these lines,
                // since another grouping could round differently and break the comparison of bits.
                io[ch][i] = (smoothedMakeup * dcBlock[ch].high - x[ch]) * smoothedMix + x[ch];
            }
        }
    }
};

/** A programme that crosses the threshold: noise under a stepped and swelling level, so
    the detector, the knee, both followers and the tube all move. */
std::vector<float> programme (int n, uint32_t seed, float scale)
{
    auto x = noise (n, 1.0f, seed);
    for (int i = 0; i < n; ++i)
    {
        // One swell lasts 9000 samples, and the first 3000 of each 9000 are cut to a twentieth:
        // samples 0 to 2999 are quiet, 3000 to 8999 are not.
        const float swell = 0.5f + 0.5f * (float) std::sin (2.0 * pi * i / 9000.0);
        x[(size_t) i] *= scale * ((i / 3000) % 3 == 0 ? 0.05f : 1.0f) * swell;
    }
    return x;
}
} // namespace

TEST (TubeCompressor, SameBitsAsItsPlainPerSampleForm)
{
    struct Case
    {
        const char* name;
        double fs;
        // The size given to prepare; blocks holds the sizes then processed, used in turn.
        int prepared;
        std::vector<int> blocks;
        bool keyed;
        bv::dsp::CompressorSettings settings;
    };
    bv::dsp::CompressorSettings driven;
    driven.drive = 0.9f;
    driven.tube = 1.0f;
    driven.threshold = -24.0f;
    driven.ratio = 8.0f;
    driven.attack = 0.02f; // below its floor
    driven.release = 2.0f; // below its floor
    driven.makeup = 6.0f;
    driven.mix = 0.7f;
    bv::dsp::CompressorSettings gentle;
    gentle.drive = 0.0f;
    gentle.tube = 0.0f;
    gentle.ratio = 0.5f; // held at 1: no reduction
    bv::dsp::CompressorSettings off;
    off.on = false;
    off.threshold = -30.0f;
    const Case cases[] = {
        { "default", 44100.0, 64, { 64 }, false, {} },
        { "driven", 48000.0, 512, { 512, 1, 37, 100 }, false, driven },
        { "keyed", 96000.0, 96, { 96, 13 }, true, driven },
        { "held ratio", 44100.0, 32, { 32, 7 }, false, gentle },
        { "off", 48000.0, 256, { 256 }, true, off },
        // Blocks longer than the prepared size are worked in chunks.
        { "chunked", 48000.0, 24, { 100, 24 }, false, {} },
    };
    for (const auto& c : cases)
    {
        bv::dsp::TubeCompressor fast;
        CompressorModel model;
        fast.prepare (c.fs, c.prepared);
        model.prepare (c.fs, c.prepared);
        const int n = 24000;
        // Different seeds and levels for the two sides, so that swapped or merged channels would
        // show.
        auto l = programme (n, 3, 1.2f), r = programme (n, 4, 0.8f), key = programme (n, 5, 1.0f);
        auto ml = l, mr = r;
        int mismatchedMeters = 0;
        float most = 0.0f;
        for (int start = 0, b = 0; start < n; ++b)
        {
            // The last block is cut to fit: after 36 rounds of 650 samples the "driven" case has
            // 600 left, worked as 512, 1, 37 and 50.
            const int m = std::min (c.blocks[(size_t) b % c.blocks.size()], n - start);
            const float* k = c.keyed ? key.data() + start : nullptr;
            fast.process (l.data() + start, r.data() + start, m, c.settings, k);
            model.process (ml.data() + start, mr.data() + start, m, c.settings, k);
            // Compared exactly after each block, and a block adds at most one however many of its
            // meters differ.
            mismatchedMeters += fast.gainReductionDb.load() != model.reduction
                                || fast.inputPeak.load() != model.inputPeak
                                || fast.outputPeak.load() != model.outputPeak;
            most = std::max (most, model.reduction);
            start += m;
        }
        // The vector's size as the result stands for no difference found.
        EXPECT_EQ (bvtest::firstDifference (l, ml), l.size()) << c.name;
        EXPECT_EQ (bvtest::firstDifference (r, mr), r.size()) << c.name;
        EXPECT_EQ (mismatchedMeters, 0) << c.name;
        // The programme reaches into the gain computer (or, at ratio 1, is left alone).
        if (c.settings.ratio > 1.0f)
            EXPECT_GT (most, 1.0f) << c.name;
        else
            EXPECT_EQ (most, 0.0f) << c.name;
    }
}
