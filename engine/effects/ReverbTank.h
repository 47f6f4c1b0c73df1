#pragma once

// The send reverb's tank: eight damped combs and four all-passes per channel with
// the tunings, gains and parameter smoothing of juce::Reverb, computed sample for
// sample the same way (every output is bit-equal), but a block at a time per
// filter and without a division per filter and sample.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace bv::dsp
{
class ReverbTank
{
public:
    ReverbTank();
    /** At 44.1 kHz, holding zeros, with these parameters and the smoothers at them. */
    explicit ReverbTank (const juce::Reverb::Parameters& initial);

    void setParameters (const juce::Reverb::Parameters& newParams) noexcept;

    /** Sizes the filters for the rate (clearing them) and snaps the smoothers. Message thread. */
    void setSampleRate (double sampleRate);

    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;

    /** True when every filter holds zeros, so a silent input gives a silent output.
        After the tank was fed, looks at the filters at most once per scanInterval
        samples passed to skipSilence or processStereo. */
    bool settle() noexcept;

    /** What the last settle found (or a reset made): every filter holds zeros. */
    bool isSilent() const noexcept { return silent; }

    /** What processStereo does over numSamples of zeros while settled: the smoothers
        and filter positions move on; the output is zero (with dry level and width
        gains applied to zeros, +0). */
    void skipSilence (int numSamples) noexcept;

private:
    static constexpr int numCombs = 8, numAllPasses = 4, chunk = 256;

    struct Delay
    {
        std::vector<float> buffer;
        int index = 0;
        float last = 0.0f; // the combs' damping state

        void setSize (int size);
        void clear() noexcept;
    };

    void processChunk (float* left, float* right, int n) noexcept;

    Delay comb[2][numCombs], allPass[2][numAllPasses];
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
    float gain = 0.015f;
    bool silent = true;
    int sinceScan = 0;
    static constexpr int scanInterval = 4096;
};
} // namespace bv::dsp
