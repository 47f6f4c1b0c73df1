#pragma once

// Stereo delay whose time is a musical length in beats at the current tempo.
// Time changes glide over 50 ms; the feedback passes a one-pole low-pass; the
// ping-pong mode feeds a mono sum into the left line and cross-feeds the lines.

#include "engine/dsp/ZeroedLine.h"
#include "engine/effects/EffectSettings.h"

namespace bv::dsp
{
class TempoDelay
{
public:
    /** Sizes both lines (the smallest power of two above 4 s + 3 samples) and clears. */
    void prepare (double sampleRate);

    void clear() noexcept;

    /** In place; the output is the wet signal only. */
    void process (float* left, float* right, int numSamples, const DelaySettings& s) noexcept;

    /** True when a block of silence in can only give silence out: the lines and the tone
        filters hold nothing. */
    bool isSettled() const noexcept { return length >= 8 && quietWrites >= length && toneA == 0.0f && toneB == 0.0f; }

    /** A block of silence through a settled delay, as process would take it (the time's
        glide, the positions), without buffers: its output is zeros. */
    void passSilence (int numSamples, const DelaySettings& s) noexcept;

    int getLength() const noexcept { return length; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    /** The echo loop; true when it wrote anything but zeros. sinceClear: some
        positions are not written since the last clear and read as zero. settled: the
        delay time's glide has reached a value it keeps. */
    template <bool sinceClear, bool settled>
    bool echo (float* left, float* right, int numSamples, const DelaySettings& s, double target, float toneMove,
               float fb) noexcept;

    /** The delay time the settings ask for, in samples; the glide starts there on the first block. */
    double beginBlock (const DelaySettings& s) noexcept;
    /** Where a step of the glide gives back the very time it took, it has settled: every
        step would, and it stays where it is. */
    bool glideSettled (double target) const noexcept;
    /** The quiet block: the glide and the positions move on, and the lines get their
        zeros where they are not whole yet. */
    void moveOnSilently (int numSamples, double target) noexcept;

    double sampleRate = 44100.0;
    int length = 0;
    ZeroedLine lineA, lineB;
    int writeIndex = 0;
    int quietWrites = 0; // zeros written to both lines in a row, up to their length
    int freshWrites = 0; // positions written since the last clear, up to the length
    bool linesUntouched = false; // nothing written to the lines since they were made
    float toneA = 0.0f, toneB = 0.0f;
    double smoothedDelay = -1.0;
    double glideCoef = 0.0; // the delay time's 50 ms glide, per sample at this rate
};
} // namespace bv::dsp
