#pragma once

// Headphone (cue) output of Live mode. The deck strips add their cue taps into the
// cue buffer during the block; after the master chain `render` passes the taps
// through the master chain's oversampling filters and look-ahead delay, blends them
// with the main mix, scales them by the cue level and soft-clips the result.

#include <juce_audio_basics/juce_audio_basics.h>
#include "engine/dsp/HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace bv::dsp
{
/** Identity up to 0.9, then 0.9 + 0.1 tanh((|x| - 0.9) / 0.1) with the sign of x. */
float softClip (float x) noexcept;

class CueMix
{
public:
    /** Message thread. delayLength is the limiter's look-ahead in samples; the cue
        mix ("liveCueMix", 0..1) and level ("liveCueLevel", dB) are the start values. */
    void prepare (double sampleRate, int blockSize, int delayLength, float cueMix, float cueLevelDb);

    /** Clears the taps, filters and delay and starts the smoothing at the given values,
        as prepare does, without allocating. */
    void reset (float cueMix, float cueLevelDb) noexcept;

    /** True when the cue buffer can hold a block of n samples. */
    bool canRender (int numSamples) const noexcept { return numSamples <= cueBuffer.getNumSamples(); }

    /** Clears the first n samples of the cue buffer; call at the start of a block
        in which the cue bus is rendered. */
    void beginBlock (int numSamples) noexcept;

    /** The cue taps the deck strips add into (valid up to the prepared block size). */
    float* getCueLeft() noexcept { return cueBuffer.getWritePointer (0); }
    float* getCueRight() noexcept { return cueBuffer.getWritePointer (1); }

    /** Writes n samples of the cue output. mainRight is mainLeft for a mono main bus.
        cueMix 0 is cue only, 1 main only; cueLevelDb at or below -96 is silence. */
    void render (const float* mainLeft, const float* mainRight, float* outLeft, float* outRight, int numSamples,
                 float cueMix, float cueLevelDb) noexcept;

    /** Look-ahead delay of the cue taps in samples (0 until prepared). */
    int getDelayLength() const noexcept { return delayLength; }

    /** Latency of the oversampling filters at the base rate (0 until prepared). */
    float getOversamplingLatency() const noexcept;

private:
    juce::AudioBuffer<float> cueBuffer;
    std::vector<float> delayL, delayR;
    int delayLength = 0;
    int writePosition = 0;
    int maxBlockSize = 1;
    std::unique_ptr<HalfBandOversampler> oversampler;
    float smoothedMix = 0.0f, smoothedLevel = 1.0f;
    float smoothingCoef = 0.0f;
};
} // namespace bv::dsp
