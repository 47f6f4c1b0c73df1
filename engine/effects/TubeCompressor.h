#pragma once

// Master bus compressor with a valve-style drive stage, run at twice the sample
// rate. The detector can be keyed by an external mono side-chain.

#include "engine/dsp/DspPrimitives.h"
#include "engine/dsp/HalfBandOversampler.h"
#include "engine/effects/EffectSettings.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

namespace bv::dsp
{
/** The 2x up/down filter pair of the master chain, for two channels: one polyphase
    IIR stage (transition widths 0.05 up and 0.06 down, stop bands -90 dB and -75 dB).
    The cue path uses the same design so it lines up with the main signal. */
std::unique_ptr<HalfBandOversampler> makeMasterOversampler();

class TubeCompressor
{
public:
    TubeCompressor() = default;

    /** Creates and initialises the oversampler for blocks of up to blockSize samples
        (longer blocks are worked in chunks) and clears all state. Message thread. */
    void prepare (double sampleRate, int blockSize);

    /** Clears all state as prepare does, without allocating; the next block starts at its settings. */
    void reset() noexcept;

    /** In place. sideChain is null or a mono buffer of numSamples at the base rate. */
    void process (float* left, float* right, int numSamples, const CompressorSettings& s,
                  const float* sideChain) noexcept;

    /** Latency of the oversampling filters in samples at the base rate (fractional;
        the processor reports it to the nearest integer). 0 before prepare. */
    float getLatencyInSamples() const noexcept;

    /** Meters of the last block, readable from any thread. */
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> inputPeak { 0.0f };

private:
    void processOversampled (float* l, float* r, int numSamples, const CompressorSettings& s, const float* sideChain,
                             float& blockReduction) noexcept;

    std::unique_ptr<HalfBandOversampler> oversampler;
    int chunkSize = 512;
    double oversampledRate = 88200.0;
    float power = 0.0f;
    float fastDb = 0.0f, slowDb = 0.0f;
    float lowPass[2] = { 0.0f, 0.0f };
    Svf dcBlock[2];
    float smoothedMix = 1.0f, smoothedMakeup = 1.0f;
    bool firstBlock = true;
};
} // namespace bv::dsp
