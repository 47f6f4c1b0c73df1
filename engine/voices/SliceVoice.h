#pragma once

// Plays one slice of the slicer's loop: linear interpolation at a tuned rate,
// a 1 ms fade-in and a 5 ms fade-out, and a 4 ms tail of the previous output on
// every retrigger so a cut never clicks.

#include "engine/samples/SampleData.h"

#include <cmath>

namespace bv::dsp
{
class SliceVoice
{
public:
    void setSampleRate (double newRate) noexcept { sampleRate = newRate > 0.0 ? newRate : 44100.0; }

    /** Starts the slice [start, end) in file samples; it plays only when start + 4 < end. */
    void trigger (int start, int end, float gain, float semitones) noexcept;

    /** Adds n samples into the pair. sample is the loop the block holds (may be null). */
    void render (float* left, float* right, int n, const SliceSample* sample) noexcept;

    bool isActive() const noexcept { return active; }
    /** True when a render call now adds nothing: not playing, and the tail has faded. */
    bool isSilent() const noexcept { return ! active && std::fabs (tailLeft) + std::fabs (tailRight) < 1.0e-5f; }

    /** Silence at once, without a tail (used when the engine is prepared anew). */
    void stop() noexcept
    {
        active = false;
        tailLeft = tailRight = lastLeft = lastRight = 0.0f;
    }

    /** Playing position in file samples, -1 when silent. */
    double getPosition() const noexcept { return active ? position : -1.0; }

private:
    double sampleRate = 44100.0;
    double position = 0.0;
    int start = 0, end = 0;
    float gain = 0.0f;
    float rate = 1.0f;
    bool active = false;
    float tailLeft = 0.0f, tailRight = 0.0f;
    float lastLeft = 0.0f, lastRight = 0.0f;
};
} // namespace bv::dsp
