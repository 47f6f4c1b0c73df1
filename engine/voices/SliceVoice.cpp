/*
 * Plays a stretch of a sample by stepping a fractional read position and adding the faded result
 * to the caller's buffers. A trigger resets that position and turns the last output into a
 * decaying tail, which render mixes under the new slice. The voice stops itself when the position
 * nears the end, while the tail keeps fading over later calls.
 */
#include "engine/voices/SliceVoice.h"

#include "engine/dsp/DspPrimitives.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
void SliceVoice::trigger (int newStart, int newEnd, float newGain, float semitones) noexcept
{
    // Taken before anything restarts: the new slice begins at zero gain, so this held level alone
    // carries the output on without a jump.
    tailLeft = lastLeft;
    tailRight = lastRight;
    start = newStart;
    end = newEnd;
    gain = newGain;
    position = start;
    rate = semitoneRatio (semitones);
    active = start + 4 < end;
}

void SliceVoice::render (float* left, float* right, int n, const SliceSample* sample) noexcept
{
    const float tailDecay = decayCoef (0.004, sampleRate);

    const bool playable = active && sample != nullptr && sample->getNumFrames() > 1
                          && (int) sample->right.size() == sample->getNumFrames();
    if (! playable && std::abs (tailLeft) + std::abs (tailRight) < 1.0e-5f)
    {
        // Clears the remembered output, or the next trigger would start a tail from a stale level.
        lastLeft = lastRight = 0.0f;
        return;
    }

    double step = 0.0, fadeIn = 1.0, fadeOut = 1.0;
    int last = 0;
    const float* srcLeft = nullptr;
    const float* srcRight = nullptr;
    if (playable)
    {
        const double fileRate = sample->sampleRate;
        last = std::min (sample->getNumFrames() - 1, end);
        // File frames per output sample: a 22050 Hz file at rate 2 in a 44100 Hz engine steps by
        // 1.0.
        step = (double) rate * fileRate / sampleRate;
        fadeIn = std::max (1.0, 0.001 * fileRate);
        fadeOut = std::max (1.0, 0.005 * fileRate);
        srcLeft = sample->left.data();
        srcRight = sample->right.data();
    }

    for (int i = 0; i < n; ++i)
    {
        float outLeft = 0.0f, outRight = 0.0f;
        const int index = (int) std::floor (position);
        if (playable && active && index >= 0 && index + 1 < last)
        {
            const float frac = (float) (position - index);
            const float l = srcLeft[index] + frac * (srcLeft[index + 1] - srcLeft[index]);
            const float r = srcRight[index] + frac * (srcRight[index + 1] - srcRight[index]);
            // The smallest ramp wins, so a short slice may never reach full gain. With a 44100 Hz
            // file, fadeIn is 44.1 frames, and 22.05 frames after the start the window is 0.5.
            const double window = std::min ({ 1.0, (position - start) / fadeIn, (last - position) / fadeOut });
            outLeft = gain * (float) window * l;
            outRight = gain * (float) window * r;
            position += step;
        }
        else
        {
            active = false;
        }

        lastLeft = tailLeft + outLeft;
        lastRight = tailRight + outRight;
        left[i] += lastLeft;
        right[i] += lastRight;
        tailLeft *= tailDecay;
        tailRight *= tailDecay;
    }
}
} // namespace bv::dsp
