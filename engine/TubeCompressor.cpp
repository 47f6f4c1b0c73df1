/*
 * Compresses a stereo block in place at twice the sample rate, with saturation before and after
 * the gain stage. prepare sizes the oversampler and clears the state; process then cuts each block
 * into chunks, raises their rate, runs processOversampled and brings them back down. Envelopes,
 * filters and smoothed gains carry over between chunks, so audio must arrive in order. Each
 * process call also leaves its input peak, output peak and largest gain reduction in fields.
 */
#include "engine/TubeCompressor.h"

#include "engine/EffectMath.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
// The single half-band stage gives a factor of two. oversampledRate and the side-chain index i / 2
// both depend on that factor.
std::unique_ptr<juce::dsp::Oversampling<float>> makeMasterOversampler()
{
    auto os = std::make_unique<juce::dsp::Oversampling<float>> (2);
    os->clearOversamplingStages();
    os->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                              0.05f, -90.0f, 0.06f, -75.0f);
    return os;
}

namespace
{

float peakOf (const float* l, const float* r, int n) noexcept
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max (p, std::max (std::fabs (l[i]), std::fabs (r[i])));
    return p;
}
} // namespace

void TubeCompressor::prepare (double sampleRate, int blockSize)
{
    chunkSize = std::max (1, blockSize);
    oversampler = makeMasterOversampler();
    oversampler->initProcessing ((size_t) chunkSize);
    oversampler->reset();
    oversampledRate = 2.0 * sampleRate;
    power = 0.0f;
    fastDb = slowDb = 0.0f;
    lowPass[0] = lowPass[1] = 0.0f;
    dcBlock[0] = Svf {};
    dcBlock[1] = Svf {};
    smoothedMix = smoothedMakeup = 1.0f;
    // Makes the next chunk start at its mix and makeup targets instead of gliding there from 1.
    firstBlock = true;
    gainReductionDb = 0.0f;
    outputPeak = 0.0f;
    inputPeak = 0.0f;
}

float TubeCompressor::getLatencyInSamples() const noexcept
{
    // Reads 0 until prepare has created the oversampler.
    return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f;
}

void TubeCompressor::process (float* left, float* right, int numSamples, const CompressorSettings& s,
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
        // The oversampler is sized for chunkSize samples, so longer blocks are split: 1100 samples
        // at a chunk size of 512 run as 512, 512 and 76.
        for (int start = 0; start < numSamples; start += chunkSize)
        {
            const int n = std::min (chunkSize, numSamples - start);
            float* channels[2] = { left + start, right + start };
            juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
            auto up = oversampler->processSamplesUp (block);
            processOversampled (up.getChannelPointer (0), up.getChannelPointer (1), (int) up.getNumSamples(), s,
                                sideChain != nullptr ? sideChain + start : nullptr, blockReduction);
            // The block points into left and right, so this overwrites the input with the result.
            oversampler->processSamplesDown (block);
        }
    }

    gainReductionDb = blockReduction;
    outputPeak = peakOf (left, right, numSamples);
}

void TubeCompressor::processOversampled (float* l, float* r, int numSamples, const CompressorSettings& s,
                                         const float* sideChain, float& blockReduction) noexcept
{
    const double fo = oversampledRate;

    // Drive and shaping constants.
    const float dg = 12.0f * s.drive <= -96.0f ? 0.0f : std::pow (10.0f, 0.6f * s.drive);
    // Gives back half of the drive in decibels: a drive of 1 is 12 dB into the tanh, and quiet
    // signals leave about 6 dB louder.
    const float ng = dg > 0.0f ? 1.0f / std::sqrt (dg) : 0.0f;
    const float preAsym = 0.25f * s.drive + 0.1f;
    const float tubeAsym = 0.3f * s.tube + 0.1f;
    // The share of the overshoot to remove: 0.75 at a ratio of 4, and 0 at 1 or below.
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
        // prepare left these filters with zero coefficients, so they are set before the first
        // tick.
        dcBlock[0].setParameters (10.0f, 0.707f, fo);
        dcBlock[1].setParameters (10.0f, 0.707f, fo);
        firstBlock = false;
    }

    const float tubeAmount = 1.5f * s.tube;
    float* io[2] = { l, r };

    for (int i = 0; i < numSamples; ++i)
    {
        // Copied before io overwrites l and r. Taking the dry signal here gives it the same
        // oversampling delay as the wet one.
        const float x[2] = { l[i], r[i] };
        float p[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const float u = fastTanh (0.5f * dg * x[ch]);
            p[ch] = (u + preAsym * u * u) * 2.0f * ng;
        }

        float d;
        if (sideChain != nullptr)
        {
            // The side chain is at the original rate, so each of its samples serves two
            // oversampled ones. It gets the drive gain but no saturation.
            const float k = dg * sideChain[i / 2] * ng;
            d = k * k;
        }
        else
        {
            d = std::max (p[0] * p[0], p[1] * p[1]);
        }

        power = (power - d) * detectorCoef + d;
        // The 3 dB make a full-scale sine, whose mean square is 0.5, read about 0 dB. The tiny
        // offset keeps silence out of the logarithm.
        const float level = fastPowerToDb (power + 1.0e-12f) + 3.0f;

        const float over = level - s.threshold;
        // A soft knee 12 dB wide. With a slope of 0.75, an overshoot of 0 dB gives 1.125 dB of
        // reduction, and at 6 dB both formulas give 4.5, so the curve has no jump.
        float gr = 0.0f;
        if (over > 6.0f)
            gr = over * slope;
        else if (over > -6.0f)
            gr = (over + 6.0f) * (over + 6.0f) * slope / 24.0f;

        fastDb = gr + (fastDb - gr) * (gr > fastDb ? attackCoef : releaseCoef);
        slowDb = gr + (slowDb - gr) * (gr > slowDb ? slowAttackCoef : slowReleaseCoef);
        // The fast envelope leads on short peaks. After a long loud passage it drops first, and
        // 0.8 of the slow one then holds the gain down for longer.
        const float g = std::max (0.8f * slowDb, fastDb);
        blockReduction = std::max (blockReduction, g);

        const float lin = -g <= -96.0f ? 0.0f : fastDbToGain (-g);
        // More reduction pushes the tube stage harder: tube 1 and 18 dB give M = 4. tubeNorm takes
        // back only part of it, so quiet signals gain sqrt (M), here 2.
        const float M = (g / 18.0f + 1.0f) * tubeAmount + 1.0f;
        const float tubeNorm = 2.0f / std::sqrt (M);

        smoothedMakeup = makeupTarget + (smoothedMakeup - makeupTarget) * smoothCoef;
        smoothedMix = wetTarget + (smoothedMix - wetTarget) * smoothCoef;

        for (int ch = 0; ch < 2; ++ch)
        {
            const float v = fastTanh (lin * p[ch] * M * 0.5f);
            const float t = (v + tubeAsym * v * v) * tubeNorm;
            lowPass[ch] = (lowPass[ch] - t) * lpCoef + t;
            // The squared terms in both saturators add a constant offset, which this 10 Hz
            // high-pass removes.
            dcBlock[ch].tick (lowPass[ch]);
            const float filtered = dcBlock[ch].high;
            io[ch][i] = (smoothedMakeup * filtered - x[ch]) * smoothedMix + x[ch];
        }
    }
}
} // namespace bv::dsp
