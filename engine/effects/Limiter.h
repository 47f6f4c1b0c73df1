#pragma once

// Last stage of the master chain: input gain and a 1.5 ms look-ahead peak limiter
// with a hard ceiling. Switched off it still delays by the look-ahead.

#include "engine/effects/EffectSettings.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace bv::dsp
{
class Limiter
{
public:
    Limiter();

    /** Sets the look-ahead for the rate (1.5 ms to the nearest sample, at least 1)
        and clears the rings. Message thread. */
    void prepare (double sampleRate);

    /** Empties the look-ahead and releases the gain, as prepare leaves it, without allocating. */
    void reset() noexcept;

    /** In place. */
    void process (float* left, float* right, int numSamples, const LimiterSettings& s) noexcept;

    /** The delay of the output in samples, on or off. */
    int getLatencySamples() const noexcept { return lookahead; }

    /** Largest reduction of the last block (0 when off), readable from any thread. */
    std::atomic<float> gainReductionDb { 0.0f };

private:
    void allocate (int newLookahead);

    double sampleRate = 44100.0;
    int lookahead = 64;
    int length = 128;
    std::vector<float> ringL, ringR;
    // Smallest gain of the look-ahead window, kept as a queue of the gains that can
    // still become the minimum (ascending from the front), with the sample count at
    // which each was written.
    std::vector<float> minimaGain;
    std::vector<uint32_t> minimaTime;
    int minimaFront = 0, minimaCount = 0;
    uint32_t sampleTime = 0;
    int writeIndex = 0;
    float envelope = 1.0f;
};
} // namespace bv::dsp
