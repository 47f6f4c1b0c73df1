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
    lineA.assign ((size_t) length, 0.0f);
    lineB.assign ((size_t) length, 0.0f);
    clear();
}

void TempoDelay::clear() noexcept
{
    std::fill (lineA.begin(), lineA.end(), 0.0f);
    std::fill (lineB.begin(), lineB.end(), 0.0f);
    writeIndex = 0;
    toneA = toneB = 0.0f;
    quietWrites = length;
    smoothedDelay = -1.0;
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
        writeIndex = (writeIndex + numSamples) & mask;
        const float zero = 0.0f * s.returnGain;
        std::fill (left, left + numSamples, zero);
        std::fill (right, right + numSamples, zero);
        return;
    }

    bool loud = false;
    for (int i = 0; i < numSamples; ++i)
    {
        smoothedDelay = (smoothedDelay - target) * glide + target;

        double r = (double) writeIndex - smoothedDelay;
        if (r < 0.0)
            r += (double) length;
        const int i0 = (int) r & mask;
        const int i1 = (i0 + 1) & mask;
        const float frac = (float) (r - std::floor (r));
        const float ya = lineA[(size_t) i0] + frac * (lineA[(size_t) i1] - lineA[(size_t) i0]);
        const float yb = lineB[(size_t) i0] + frac * (lineB[(size_t) i1] - lineB[(size_t) i0]);

        toneA += (ya - toneA) * toneMove;
        toneB += (yb - toneB) * toneMove;

        const float wa = s.pingPong ? (left[i] + right[i]) * 0.5f + toneB * fb : toneA * fb + left[i];
        const float wb = s.pingPong ? toneA * fb : toneB * fb + right[i];
        lineA[(size_t) writeIndex] = wa;
        lineB[(size_t) writeIndex] = wb;
        loud |= (wa != 0.0f) | (wb != 0.0f);

        writeIndex = (writeIndex + 1) & mask;
        left[i] = ya * s.returnGain;
        right[i] = yb * s.returnGain;
    }
    quietWrites = loud ? 0 : std::min (quietWrites + numSamples, length);
}
} // namespace bv::dsp
