#include "engine/voices/HatVoice.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
namespace
{
    constexpr std::array<float, 6> oscillatorHz { 205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f };
} // namespace

void HatVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void HatVoice::reset() noexcept
{
    phases.fill (0.0f);
    ampEnv = 0.0f;
    velocityGain = 1.0f;
    tail.clear();
    choked = false;
    sampleCount = 0;
    bandPass.clear();
    highPass.clear();
}

bool HatVoice::isSilent() const noexcept
{
    return ampEnv < HitTail::silence && tail.faded();
}

void HatVoice::trigger (float velocity, bool accent, const HatSettings& s) noexcept
{
    tail.retrigger (sampleRate);
    velocityGain = accent ? velocity * (1.0f + 0.5f * s.accent) : velocity;
    ampEnv = 1.0f;
    choked = false;
    sampleCount = 0;
}

void HatVoice::render (float* out, int numSamples, const HatSettings& s) noexcept
{
    if (! tail.begin (numSamples, ampEnv < HitTail::silence))
        return;

    const double fs = sampleRate;
    const float fsf = (float) fs;
    const float t = 1.6f * semitoneRatio (s.tune);

    std::array<float, 6> increments {};
    for (size_t k = 0; k < increments.size(); ++k)
        increments[k] = std::min (t * oscillatorHz[k] / fsf, 0.45f);

    const float decay = decayCoef (s.decay, fs);
    const float chokeCoef = decayCoef (0.012, fs);

    const float fh = 5500.0f * std::exp2 (1.2f * s.tone);
    bandPass.setParameters (fh, 1.1f, fs);
    highPass.setParameters (0.65f * fh, 0.7f, fs);

    const float ramp = std::max (1.0f, 0.0003f * fsf);
    const float outGain = velocityGain * 2.2f * s.gain;

    for (int i = 0; i < numSamples; ++i)
    {
        float squares = 0.0f;
        for (size_t k = 0; k < phases.size(); ++k)
        {
            phases[k] += increments[k];
            if (phases[k] >= 1.0f)
                phases[k] -= 1.0f;
            squares += phases[k] < 0.5f ? 1.0f : -1.0f;
        }

        const float x = noise.next() * (1.0f - s.metal) + squares / 6.0f * s.metal;
        bandPass.tick (x);
        highPass.tick (bandPass.band);

        // Past the fade-in the quotient is at least 1: the fade is 1 without dividing.
        const float count = (float) sampleCount;
        const float fade = count >= ramp ? 1.0f : std::min (count / ramp, 1.0f);
        tail.write (out[i], fade * highPass.high * ampEnv * outGain);
        ++sampleCount;
        ampEnv *= choked ? chokeCoef : decay;
    }
}
} // namespace bv::dsp
