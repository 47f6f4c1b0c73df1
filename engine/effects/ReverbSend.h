#pragma once

// Stereo reverb of the reverb send: pre-delay, a second-order low cut and
// JUCE's reverb, in place and wet only.

#include "engine/dsp/ZeroedLine.h"
#include "engine/effects/EffectSettings.h"
#include "engine/effects/ReverbTank.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace bv::dsp
{
class ReverbSend
{
public:
    ReverbSend();

    /** Sets the reverb's rate, sizes the pre-delay lines (the smallest power of two
        above 0.25 s + 3 samples), redesigns the low cut for the new rate and clears. */
    void prepare (double sampleRate);

    void clear() noexcept;

    /** In place, wet only. */
    void process (float* left, float* right, int numSamples, const ReverbSettings& s) noexcept;

    /** True when a block of silence in can only give silence out: the pre-delay, the low
        cut and the tank hold nothing. */
    bool isSettled() const noexcept;

    /** A block of silence through a settled send, as process would take it (the settings,
        the positions, the tank's smoothers), without buffers: its output is zeros. */
    void passSilence (int numSamples, const ReverbSettings& s) noexcept;

    int getLineLength() const noexcept { return length; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The low cut the high-pass is designed for (-1 before the first design). */
    float getDesignedLowCut() const noexcept { return designedLowCut; }

    struct HighPass
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    const HighPass& getHighPass() const noexcept { return hp; }

private:
    void designHighPass (float cutoffHz) noexcept;
    /** Sizes the lines for the rate (as zeros) and resets the positions and the low cut's state. */
    void makeLines();
    void resetPositions() noexcept;
    void takeSettings (const ReverbSettings& s) noexcept;
    void moveOnSilently (int numSamples) noexcept;
    /** The pre-delay and the low cut hold nothing. */
    bool preStagesHoldNothing() const noexcept;

    double sampleRate = 44100.0;
    ReverbTank reverb;
    ZeroedLine lineL, lineR;
    int length = 0;
    int writeIndex = 0;
    int quietSamples = 0; // zeros written to the pre-delay in a row, up to its length
    HighPass hp;
    float s1[2] = { 0.0f, 0.0f };
    float s2[2] = { 0.0f, 0.0f };
    float designedLowCut = -1.0f;
};
} // namespace bv::dsp
