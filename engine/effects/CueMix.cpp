/*
 * Turns the collected cue taps into a headphone signal that lines up with the processed main mix.
 * In each block beginBlock clears the buffer, the taps are added, and render filters them, delays
 * them, blends them with the main signal and clips the sum. The filters, delay ring and two
 * smoothed gains carry over between blocks, and reset restarts them together.
 */
#include "engine/effects/CueMix.h"

#include "engine/dsp/EffectMath.h"
#include "engine/dsp/FastMath.h"
#include "engine/effects/TubeCompressor.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
// The tanh part starts with slope 1, so the curve has no corner at 0.9. An input of 1.0 gives
// about 0.976, and -1.0 the same with its sign turned.
float softClip (float x) noexcept
{
    const float a = std::fabs (x);
    if (a <= 0.9f)
        return x;
    // In single precision tanh reaches 1 near 2.0; keep the result just below full scale.
    const float y = std::min (0.9f + 0.1f * fastTanh ((a - 0.9f) / 0.1f), 0.99999994f);
    return x < 0.0f ? -y : y;
}

void CueMix::prepare (double sampleRate, int blockSize, int newDelayLength, float cueMix, float cueLevelDb)
{
    maxBlockSize = std::max (1, blockSize);
    cueBuffer.setSize (2, maxBlockSize, false, true, false);

    oversampler = makeMasterOversampler();
    oversampler->prepare (maxBlockSize);

    delayLength = std::max (0, newDelayLength);
    // At least one element even for a zero delay; render then bypasses the ring, whose modulo
    // would divide by zero.
    delayL.resize ((size_t) std::max (1, delayLength));
    delayR.resize ((size_t) std::max (1, delayLength));

    smoothingCoef = (float) std::exp (-1.0 / (0.02 * sampleRate));
    // Comes last, since it clears the buffers and filters set up above.
    reset (cueMix, cueLevelDb);
}

void CueMix::reset (float cueMix, float cueLevelDb) noexcept
{
    cueBuffer.clear();
    if (oversampler != nullptr)
        oversampler->reset();
    std::fill (delayL.begin(), delayL.end(), 0.0f);
    std::fill (delayR.begin(), delayR.end(), 0.0f);
    writePosition = 0;
    smoothedMix = cueMix;
    smoothedLevel = decibelsToGain (cueLevelDb);
}

float CueMix::getOversamplingLatency() const noexcept
{
    return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f;
}

void CueMix::beginBlock (int numSamples) noexcept
{
    const int n = std::min (numSamples, cueBuffer.getNumSamples());
    if (n > 0)
        cueBuffer.clear (0, n);
}

// Samples beyond the cue buffer's size are not written; canRender tells beforehand whether a block
// fits.
void CueMix::render (const float* mainLeft, const float* mainRight, float* outLeft, float* outRight, int numSamples,
                     float cueMix, float cueLevelDb) noexcept
{
    const int n = std::min (numSamples, cueBuffer.getNumSamples());
    const float mixTarget = cueMix;
    const float levelTarget = decibelsToGain (cueLevelDb);
    float* cueL = cueBuffer.getWritePointer (0);
    float* cueR = cueBuffer.getWritePointer (1);

    // The taps pass the same up/down filter pair as the main signal does in the compressor.
    if (oversampler != nullptr && n > 0)
    {
        for (int start = 0; start < n; start += maxBlockSize)
        {
            const int len = std::min (n - start, maxBlockSize);
            oversampler->up (cueL + start, cueR + start, len);
            oversampler->down (cueL + start, cueR + start, len);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        float cl = cueL[i], cr = cueR[i];
        if (delayLength > 0)
        {
            // Reading the slot before overwriting it gives a delay of exactly delayLength: with 3,
            // the tap written at sample 0 comes out at sample 3.
            const float dl = delayL[(size_t) writePosition];
            const float dr = delayR[(size_t) writePosition];
            delayL[(size_t) writePosition] = cl;
            delayR[(size_t) writePosition] = cr;
            cl = dl;
            cr = dr;
            writePosition = (writePosition + 1) % delayLength;
        }

        smoothedMix = mixTarget + (smoothedMix - mixTarget) * smoothingCoef;
        smoothedLevel = levelTarget + (smoothedLevel - levelTarget) * smoothingCoef;

        // With main 0.8, cue 0.4 and mix 0.25 the blend is 0.5 before the level. outLeft is
        // written before mainRight is read, so the two must not share memory.
        outLeft[i] = softClip (((mainLeft[i] - cl) * smoothedMix + cl) * smoothedLevel);
        outRight[i] = softClip (((mainRight[i] - cr) * smoothedMix + cr) * smoothedLevel);
    }
}
} // namespace bv::dsp
