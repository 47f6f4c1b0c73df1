#pragma once

// Three-band equaliser of a track's channel strip: low shelf 100 Hz, mid peak
// 1 kHz, high shelf 6 kHz, each with a gain in decibels.

#include "engine/dsp/DspPrimitives.h"

namespace bv::dsp
{
/** Cookbook biquad with transposed-direct-form-II states for two channels. */
struct Biquad
{
    enum Type
    {
        lowShelf = 0,
        peak = 1,
        highShelf = 2
    };

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1[2] = { 0.0f, 0.0f };
    float s2[2] = { 0.0f, 0.0f };

    /** Designs a shelf or peak; any other type leaves the coefficients unchanged. */
    void design (int type, float frequency, float q, float gainDb, double sampleRate) noexcept;

    void clear() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0f; }

    inline float processSample (int channel, float x) noexcept
    {
        return biquadTick (x, b0, b1, b2, a1, a2, s1[channel], s2[channel]);
    }
};

class ChannelEq
{
public:
    static constexpr int numBands = 3;

    /** Takes the sample rate, clears the states and forces every band to be
        redesigned on the next block. */
    void prepare (double sampleRate) noexcept;

    /** Redesigns a band only when its gain moved by 0.01 dB or more. */
    void updateCoefficients (int band, float gainDb) noexcept;

    /** Updates the bands, then filters in place. Bands within 0.05 dB of flat are skipped. */
    void process (float* left, float* right, int numSamples, float lowDb, float midDb, float highDb) noexcept;

    /** The first half of process(): updates the bands for the block and returns whether
        any is not flat (else filtering would change nothing). */
    bool beginBlock (float lowDb, float midDb, float highDb) noexcept;

    /** The second half of process(), after a true beginBlock. */
    void filter (float* left, float* right, int numSamples) noexcept;

    /** The second half of process() for two equalisers begun with a true beginBlock,
        side by side, each on its own channels: the same samples as each on its own. */
    static void filterTogether (ChannelEq& a, float* aLeft, float* aRight, ChannelEq& b, float* bLeft, float* bRight,
                                int numSamples) noexcept;

    void clear() noexcept;

    const Biquad& getBand (int band) const noexcept { return bands[band]; }

private:
    double sampleRate = 44100.0;
    Biquad bands[numBands];
    float designedDb[numBands] = { 0.0f, 0.0f, 0.0f };
    int active[numBands] = {}; // the bands that are not flat this block, in order
    int numActive = 0;
};
} // namespace bv::dsp
