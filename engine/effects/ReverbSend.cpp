#include "engine/effects/ReverbSend.h"

#include "engine/dsp/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
namespace
{
juce::Reverb::Parameters toReverbParameters (const ReverbSettings& s) noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = s.size;
    p.damping = s.damping;
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = s.width;
    p.freezeMode = 0.0f;
    return p;
}
} // namespace

// The tank is made at 44.1 kHz with the wet-only levels, as prepare (44100) leaves it,
// and holds zeros: only the lines are left to make.
ReverbSend::ReverbSend() : reverb (toReverbParameters (ReverbSettings {}))
{
    makeLines();
}

void ReverbSend::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Setting the rate snaps the reverb's gain smoothers to their targets; give it the
    // wet-only levels first, so no dry signal leaks out while they would ramp.
    reverb.setParameters (toReverbParameters (ReverbSettings {}));
    reverb.setSampleRate (sampleRate); // clears the tank

    // Coefficients depend on the rate: a low cut designed before must be designed again.
    if (designedLowCut >= 0.0f)
        designHighPass (designedLowCut);

    makeLines();
}

void ReverbSend::makeLines()
{
    length = powerOfTwoAbove (0.25 * sampleRate + 3.0);
    lineL.allocate ((size_t) length);
    lineR.allocate ((size_t) length);
    resetPositions(); // the new lines are zeros already
}

void ReverbSend::clear() noexcept
{
    std::fill (lineL.data(), lineL.data() + lineL.size(), 0.0f);
    std::fill (lineR.data(), lineR.data() + lineR.size(), 0.0f);
    reverb.reset();
    resetPositions();
}

void ReverbSend::resetPositions() noexcept
{
    writeIndex = 0;
    quietSamples = length;
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
}

void ReverbSend::designHighPass (float cutoffHz) noexcept
{
    const double fs = sampleRate;
    const double f = clampDesignFrequency (cutoffHz, fs);

    const double w0 = 2.0 * 3.14159265358979323846 * f / fs;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / 1.414;
    const double a0 = 1.0 + alpha;
    hp.b0 = (float) ((1.0 + cw) / 2.0 / a0);
    hp.b1 = (float) (-(1.0 + cw) / a0);
    hp.b2 = hp.b0;
    hp.a1 = (float) (-2.0 * cw / a0);
    hp.a2 = (float) ((1.0 - alpha) / a0);
    designedLowCut = cutoffHz;
}

void ReverbSend::takeSettings (const ReverbSettings& s) noexcept
{
    reverb.setParameters (toReverbParameters (s));

    if (std::fabs (s.lowCutHz - designedLowCut) > 0.5f)
        designHighPass (s.lowCutHz);
}

void ReverbSend::moveOnSilently (int numSamples) noexcept
{
    writeIndex = (writeIndex + numSamples) & (length - 1);
    reverb.skipSilence (numSamples);
}

bool ReverbSend::preStagesHoldNothing() const noexcept
{
    return quietSamples >= length && s1[0] == 0.0f && s1[1] == 0.0f && s2[0] == 0.0f && s2[1] == 0.0f;
}

bool ReverbSend::isSettled() const noexcept
{
    return preStagesHoldNothing() && reverb.isSilent();
}

void ReverbSend::passSilence (int numSamples, const ReverbSettings& s) noexcept
{
    jassert (isSettled());
    if (numSamples <= 0)
        return;
    takeSettings (s);
    moveOnSilently (numSamples);
}

void ReverbSend::process (float* left, float* right, int numSamples, const ReverbSettings& s) noexcept
{
    if (numSamples <= 0)
        return;

    takeSettings (s);

    const int mask = length - 1;

    // Silence in, with nothing left in the pre-delay, the low cut or the tank, is
    // silence out: only the positions and the tank's smoothers move on.
    const bool quietInput = isSilentBuffer (left, numSamples) && isSilentBuffer (right, numSamples);
    const bool settled = quietInput && preStagesHoldNothing() && reverb.settle();
    quietSamples = quietInput ? std::min (quietSamples + numSamples, length) : 0;
    if (settled)
    {
        moveOnSilently (numSamples);
        const float zero = 0.0f * s.returnGain;
        std::fill (left, left + numSamples, zero);
        std::fill (right, right + numSamples, zero);
        return;
    }

    const int d = std::clamp ((int) (s.preDelayMs * 0.001 * sampleRate), 0, length - 1);
    // The pre-delay, then the low cut with both channels side by side; its states in
    // locals meanwhile.
    float* const lineLeft = lineL.data();
    float* const lineRight = lineR.data();
    BiquadLanes lowCut { hp.b0, hp.b1, hp.b2, hp.a1, hp.a2, pairOf (s1[0], s1[1]), pairOf (s2[0], s2[1]) };
    for (int i = 0; i < numSamples; ++i)
    {
        const int readIndex = (writeIndex - d) & mask;
        lineLeft[writeIndex] = left[i];
        lineRight[writeIndex] = right[i];
        storePair (lowCut.tick (pairOf (lineLeft[readIndex], lineRight[readIndex])), left + i, right + i);
        writeIndex = (writeIndex + 1) & mask;
    }
    storePair (lowCut.s1, &s1[0], &s1[1]);
    storePair (lowCut.s2, &s2[0], &s2[1]);

    reverb.processStereo (left, right, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= s.returnGain;
        right[i] *= s.returnGain;
    }
}
} // namespace bv::dsp
