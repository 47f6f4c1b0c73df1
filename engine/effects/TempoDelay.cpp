#include "engine/effects/TempoDelay.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/EffectMath.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace bv::dsp
{
void TempoDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    length = powerOfTwoAbove (4.0 * sampleRate + 3.0);
    glideCoef = std::exp (-1.0 / (0.05 * sampleRate));
    lineA.allocate ((size_t) length);
    lineB.allocate ((size_t) length);
    linesUntouched = true;
    clear();
}

void TempoDelay::clear() noexcept
{
    // The lines (4 s each) are not wiped here, on the audio thread, in one go: a
    // position not written since the clear reads as zero, and the quiet path below
    // writes its zeros while the lines are not yet whole. Lines not written since they
    // were made are zeros already, so every position reads as if written and silence
    // leaves their pages untouched.
    freshWrites = linesUntouched ? length : 0;
    writeIndex = 0;
    toneA = toneB = 0.0f;
    quietWrites = length;
    smoothedDelay = -1.0;
}

template <bool sinceClear, bool settled>
bool TempoDelay::echo (float* left, float* right, int numSamples, const DelaySettings& s, double target, float toneMove,
                       float fb) noexcept
{
    const int mask = length - 1;
    bool loud = false;
    // In runs: first every read of the run (the delay time's glide, the positions and
    // the interpolation), then the tone filters, the writes and the outputs sample by
    // sample. That is the order of one loop as long as no read of the run lands on a
    // position the run writes before it: with the delay at least the run's length and
    // two samples, every read lies behind the run's first write. Shorter delays go a
    // sample at a time.
    constexpr int longRun = 64;
    const int run = std::min (smoothedDelay, target) >= (double) (longRun + 2) ? longRun : 1;
    alignas (16) float readA[longRun], readB[longRun];
    for (int start = 0; start < numSamples; start += run)
    {
        const int n = std::min (run, numSamples - start);
        double delay = smoothedDelay;
        int at = writeIndex, fresh = freshWrites;
        for (int k = 0; k < n; ++k)
        {
            if constexpr (! settled)
                delay = (delay - target) * glideCoef + target;

            double r = (double) at - delay;
            if (r < 0.0)
                r += (double) length;
            const int i0 = (int) r & mask;
            const int i1 = (i0 + 1) & mask;
            const float frac = (float) (r - std::floor (r));
            float a0 = lineA[(size_t) i0], a1 = lineA[(size_t) i1], b0 = lineB[(size_t) i0], b1 = lineB[(size_t) i1];
            if constexpr (sinceClear)
            {
                // A position's age counts back from the last one written (age 0); the
                // writes since the clear cover ages 0 .. fresh - 1.
                if (((at - 1 - i0) & mask) >= fresh)
                    a0 = b0 = 0.0f;
                if (((at - 1 - i1) & mask) >= fresh)
                    a1 = b1 = 0.0f;
                fresh = std::min (fresh + 1, length);
            }
            readA[k] = a0 + frac * (a1 - a0);
            readB[k] = b0 + frac * (b1 - b0);
            at = (at + 1) & mask;
        }
        smoothedDelay = delay;

        float* const l = left + start;
        float* const r = right + start;
        for (int k = 0; k < n; ++k)
        {
            const float ya = readA[k], yb = readB[k];
            toneA += (ya - toneA) * toneMove;
            toneB += (yb - toneB) * toneMove;

            const float wa = s.pingPong ? (l[k] + r[k]) * 0.5f + toneB * fb : toneA * fb + l[k];
            const float wb = s.pingPong ? toneA * fb : toneB * fb + r[k];
            lineA[(size_t) writeIndex] = wa;
            lineB[(size_t) writeIndex] = wb;
            loud |= (wa != 0.0f) | (wb != 0.0f);

            writeIndex = (writeIndex + 1) & mask;
            l[k] = ya * s.returnGain;
            r[k] = yb * s.returnGain;
        }
        if constexpr (sinceClear)
            freshWrites = fresh;
    }
    return loud;
}

double TempoDelay::beginBlock (const DelaySettings& s) noexcept
{
    const double target = std::clamp ((double) s.timeBeats * 60.0 / std::max ((double) s.bpm, 20.0) * sampleRate, 1.0,
                                      (double) (length - 4));
    if (smoothedDelay < 0.0)
        smoothedDelay = target;
    return target;
}

bool TempoDelay::glideSettled (double target) const noexcept
{
    return sameBits ((smoothedDelay - target) * glideCoef + target, smoothedDelay);
}

void TempoDelay::moveOnSilently (int numSamples, double target) noexcept
{
    const int mask = length - 1;
    if (! glideSettled (target))
        for (int i = 0; i < numSamples; ++i)
            smoothedDelay = (smoothedDelay - target) * glideCoef + target;
    if (freshWrites < length)
    {
        for (int i = 0; i < numSamples; ++i)
            lineA[(size_t) ((writeIndex + i) & mask)] = lineB[(size_t) ((writeIndex + i) & mask)] = 0.0f;
        freshWrites = std::min (freshWrites + numSamples, length);
    }
    writeIndex = (writeIndex + numSamples) & mask;
}

void TempoDelay::passSilence (int numSamples, const DelaySettings& s) noexcept
{
    assert (isSettled());
    if (numSamples <= 0)
        return;
    moveOnSilently (numSamples, beginBlock (s));
}

BV_EACH_CPU void TempoDelay::process (float* left, float* right, int numSamples, const DelaySettings& s) noexcept
{
    if (length < 8 || numSamples <= 0)
    {
        // Not prepared: no wet signal.
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = 0.0f;
        return;
    }

    const double fs = sampleRate;
    const double target = beginBlock (s);
    const float toneCoef = (float) std::exp (-2.0 * 3.14159265358979323846 * (double) s.tone / fs);
    const float toneMove = 1.0f - toneCoef;
    const float fb = std::clamp (s.feedback, 0.0f, 0.95f);

    // With silence in and only zeros in the lines and the tone filters, the output
    // is silence: the delay time still glides and the write position moves on.
    const bool quietInput = isSilentBuffer (left, numSamples) && isSilentBuffer (right, numSamples);
    if (quietInput && isSettled())
    {
        moveOnSilently (numSamples, target);
        const float zero = 0.0f * s.returnGain;
        std::fill (left, left + numSamples, zero);
        std::fill (right, right + numSamples, zero);
        return;
    }

    const bool settled = glideSettled (target);
    bool loud;
    linesUntouched = false;
    if (freshWrites >= length)
        loud = settled ? echo<false, true> (left, right, numSamples, s, target, toneMove, fb)
                       : echo<false, false> (left, right, numSamples, s, target, toneMove, fb);
    else
        loud = settled ? echo<true, true> (left, right, numSamples, s, target, toneMove, fb)
                       : echo<true, false> (left, right, numSamples, s, target, toneMove, fb);
    quietWrites = loud ? 0 : std::min (quietWrites + numSamples, length);
}
} // namespace bv::dsp
