#include "engine/effects/TempoDelay.h"

#include "engine/dsp/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
void TempoDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    length = powerOfTwoAbove (4.0 * sampleRate + 3.0);
    lineA.allocate ((size_t) length);
    lineB.allocate ((size_t) length);
    clear();
}

void TempoDelay::clear() noexcept
{
    // The lines (4 s each) are not wiped here, on the audio thread, in one go: a
    // position not written since the clear reads as zero, and the quiet path below
    // writes its zeros while the lines are not yet whole.
    freshWrites = 0;
    writeIndex = 0;
    toneA = toneB = 0.0f;
    quietWrites = length;
    smoothedDelay = -1.0;
}

template <bool sinceClear, bool settled>
bool TempoDelay::echo (float* left, float* right, int numSamples, const DelaySettings& s, double target, double glide,
                       float toneMove, float fb) noexcept
{
    const int mask = length - 1;
    bool loud = false;
    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (! settled)
            smoothedDelay = (smoothedDelay - target) * glide + target;

        double r = (double) writeIndex - smoothedDelay;
        if (r < 0.0)
            r += (double) length;
        const int i0 = (int) r & mask;
        const int i1 = (i0 + 1) & mask;
        const float frac = (float) (r - std::floor (r));
        float a0 = lineA[(size_t) i0], a1 = lineA[(size_t) i1], b0 = lineB[(size_t) i0], b1 = lineB[(size_t) i1];
        if constexpr (sinceClear)
        {
            // A position's age counts back from the last one written (age 0); the
            // writes since the clear cover ages 0 .. freshWrites - 1.
            if (((writeIndex - 1 - i0) & mask) >= freshWrites)
                a0 = b0 = 0.0f;
            if (((writeIndex - 1 - i1) & mask) >= freshWrites)
                a1 = b1 = 0.0f;
        }
        const float ya = a0 + frac * (a1 - a0);
        const float yb = b0 + frac * (b1 - b0);

        toneA += (ya - toneA) * toneMove;
        toneB += (yb - toneB) * toneMove;

        const float wa = s.pingPong ? (left[i] + right[i]) * 0.5f + toneB * fb : toneA * fb + left[i];
        const float wb = s.pingPong ? toneA * fb : toneB * fb + right[i];
        lineA[(size_t) writeIndex] = wa;
        lineB[(size_t) writeIndex] = wb;
        loud |= (wa != 0.0f) | (wb != 0.0f);

        writeIndex = (writeIndex + 1) & mask;
        if constexpr (sinceClear)
            freshWrites = std::min (freshWrites + 1, length);
        left[i] = ya * s.returnGain;
        right[i] = yb * s.returnGain;
    }
    return loud;
}

void TempoDelay::process (float* left, float* right, int numSamples, const DelaySettings& s) noexcept
{
    if (length < 8 || numSamples <= 0)
    {
        // Not prepared: no wet signal.
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = 0.0f;
        return;
    }

    const double fs = sampleRate;
    const double target =
        std::clamp ((double) s.timeBeats * 60.0 / std::max ((double) s.bpm, 20.0) * fs, 1.0, (double) (length - 4));
    if (smoothedDelay < 0.0)
        smoothedDelay = target;

    const double glide = std::exp (-1.0 / (0.05 * fs));
    const float toneCoef = (float) std::exp (-2.0 * 3.14159265358979323846 * (double) s.tone / fs);
    const float toneMove = 1.0f - toneCoef;
    const float fb = std::clamp (s.feedback, 0.0f, 0.95f);
    const int mask = length - 1;

    // With silence in and only zeros in the lines and the tone filters, the output
    // is silence: the delay time still glides and the write position moves on.
    const bool quietInput = isSilentBuffer (left, numSamples) && isSilentBuffer (right, numSamples);
    if (quietInput && quietWrites >= length && toneA == 0.0f && toneB == 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
            smoothedDelay = (smoothedDelay - target) * glide + target;
        if (freshWrites < length)
        {
            for (int i = 0; i < numSamples; ++i)
                lineA[(size_t) ((writeIndex + i) & mask)] = lineB[(size_t) ((writeIndex + i) & mask)] = 0.0f;
            freshWrites = std::min (freshWrites + numSamples, length);
        }
        writeIndex = (writeIndex + numSamples) & mask;
        const float zero = 0.0f * s.returnGain;
        std::fill (left, left + numSamples, zero);
        std::fill (right, right + numSamples, zero);
        return;
    }

    // Where a step of the delay time's glide gives back the very time it took, it has
    // settled: every step in this block would, and the loop leaves it as it is.
    const double next = (smoothedDelay - target) * glide + target;
    const bool settled = sameBits (next, smoothedDelay);
    bool loud;
    if (freshWrites >= length)
        loud = settled ? echo<false, true> (left, right, numSamples, s, target, glide, toneMove, fb)
                       : echo<false, false> (left, right, numSamples, s, target, glide, toneMove, fb);
    else
        loud = settled ? echo<true, true> (left, right, numSamples, s, target, glide, toneMove, fb)
                       : echo<true, false> (left, right, numSamples, s, target, glide, toneMove, fb);
    quietWrites = loud ? 0 : std::min (quietWrites + numSamples, length);
}
} // namespace bv::dsp
