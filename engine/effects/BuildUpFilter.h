#pragma once

// Sound of the Live build-up: a rising resonant high-pass sweep and a rising band
// of noise on the master pair, fading in and out over about 3 ms.

#include "engine/dsp/DspPrimitives.h"

#include <cstdint>

namespace bv::dsp
{
class BuildUpFilter
{
public:
    /** Takes the rate, sets the 3 ms wet smoothing, mix 0 and clears the filters. */
    void prepare (double sampleRate) noexcept;

    /** Zeroes the states of all six filters. */
    void reset() noexcept;

    /** In place; progress 0..1 is given for the first and the last sample of the block. */
    void process (float* left, float* right, int numSamples, bool running, float startProgress,
                  float endProgress) noexcept;

    /** High-pass corner and damping for a progress value (before the sample-rate clamp). */
    static float highPassCutoff (float progress) noexcept;
    static float highPassDamping (float progress) noexcept;
    static float noiseCentre (float progress) noexcept;

    float getMix() const noexcept { return mix; }

private:
    double sampleRate = 44100.0;
    Svf highPass[2][2]; // [channel][section]
    Svf noiseBand[2];
    uint32_t noise[2] = { standardNoiseSeed, 0x9e3779b9u };
    float mix = 0.0f;
    float mixCoef = (float) 0.99247; // 3 ms at 44.1 kHz, until prepared
};
} // namespace bv::dsp
