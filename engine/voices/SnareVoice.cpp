#include "engine/voices/SnareVoice.h"

#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
namespace
{
constexpr float silence = HitTail::silence;
constexpr float burstLevels[4] { 0.75f, 0.9f, 0.8f, 1.0f };

inline void wrap (float& phase) noexcept
{
    if (phase >= 1.0f)
        phase -= 1.0f;
}
} // namespace

void SnareVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SnareVoice::reset() noexcept
{
    bodyEnv = noiseEnv = pitchEnv = 0.0f;
    velocityGain = accentGain = 1.0f;
    phase1 = phase2 = 0.0f;
    tail.clear();
    sampleCount = 0;
    noiseHighPass.clear();
    noiseLowPass.clear();
    clapActive = false;
    clapCount = clapIndex = 0;
    burstEnv = tailEnv = 0.0f;
    clapBandPass.clear();
    clapHighPass.clear();
}

bool SnareVoice::idle() const noexcept
{
    return bodyEnv < silence && noiseEnv < silence && ! clapActive;
}

bool SnareVoice::isSilent() const noexcept
{
    return idle() && tail.faded();
}

void SnareVoice::trigger (float velocity, bool accent, const SnareSettings& s) noexcept
{
    tail.retrigger (sampleRate);
    velocityGain = accent ? velocity * (1.0f + 0.5f * s.accent) : velocity;
    accentGain = accent ? 1.0f + 0.6f * s.accent : 1.0f;
    phase1 = phase2 = 0.0f;
    sampleCount = clapCount = clapIndex = 0;
    burstEnv = tailEnv = 0.0f;
    bodyEnv = noiseEnv = pitchEnv = 1.0f;
    clapActive = true;
}

void SnareVoice::render (float* out, int numSamples, const SnareSettings& s) noexcept
{
    if (! tail.begin (numSamples, idle()))
        return;

    const double fs = sampleRate;
    const float fsf = (float) fs;

    float snareGain = 1.0f, clapGain = 0.0f;
    if (s.source == 1)
    {
        snareGain = 0.0f;
        clapGain = 1.0f;
    }
    else if (s.source == 2)
    {
        snareGain = std::min (1.0f, 2.0f * (1.0f - s.clapBalance));
        clapGain = std::min (1.0f, 2.0f * s.clapBalance);
    }

    const int spacing = std::max (8, (int) ((s.clapSpread * 0.012 + 0.006) * fs));
    const float burstCoef = decayCoef (0.9 * spacing / fs, fs);
    const float lastBurstCoef = decayCoef (0.03, fs);
    const float tailCoef = decayCoef (s.clapDecay, fs);

    const float clapFreq = 700.0f * std::exp2 (2.1f * s.clapTone);
    clapBandPass.setParameters (clapFreq, 1.6f, fs);
    clapHighPass.setParameters (0.45f * clapFreq, 0.7f, fs);

    const float fa = 180.0f * semitoneRatio (s.tune);
    const float fb = 1.78f * fa;
    const float bodyCoef = decayCoef (s.bodyDecay, fs);
    const float noiseCoef = decayCoef (s.noiseDecay, fs);
    const float pitchCoef = decayCoef (0.025, fs);

    const float noiseFreq = 1800.0f * std::exp2 (2.8f * s.tone);
    noiseHighPass.setParameters (0.22f * noiseFreq, 0.7f, fs);
    noiseLowPass.setParameters (noiseFreq, 0.8f, fs);

    const float kd = 5.0f * s.drive + 1.0f;
    const float norm = 1.0f / fastTanh (kd);
    const float noiseLevel = (1.1f * s.snappy + 0.25f) * accentGain;
    const float bodyLevel = 1.0f - 0.55f * s.snappy;
    const float ramp = std::max (1.0f, 0.0004f * fsf);
    const float outGain = norm * s.gain * 0.8f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float r = fastExp2 (pitchEnv * s.pitch / 12.0f);
        phase1 += r * fa / fsf;
        wrap (phase1);
        phase2 += r * fb / fsf;
        wrap (phase2);

        noiseHighPass.tick (noise.next());
        noiseLowPass.tick (noiseHighPass.high);
        const float nz = noiseLowPass.low;

        const float body = 0.35f * fastSin (twoPi * phase2) + 0.65f * fastSin (twoPi * phase1);
        float signal = (body * bodyEnv * bodyLevel + noiseEnv * nz * noiseLevel)
                       * std::min ((float) sampleCount / ramp, 1.0f) * snareGain;

        if (clapActive)
        {
            // Reached or passed: a spread that shrinks during the clap must not
            // leave the remaining bursts (and the voice) waiting forever.
            if (clapIndex < 4 && clapCount >= clapIndex * spacing)
            {
                burstEnv = burstLevels[clapIndex];
                if (clapIndex == 3)
                    tailEnv = 1.0f;
                ++clapIndex;
            }
            clapBandPass.tick (noise.next());
            clapHighPass.tick (clapBandPass.band);
            ++clapCount;
            signal += (0.55f * tailEnv + burstEnv) * clapHighPass.high * 2.6f * clapGain;
            tailEnv *= tailCoef;
            burstEnv *= clapIndex < 4 ? burstCoef : lastBurstCoef;
            if (clapIndex >= 4 && burstEnv < silence && tailEnv < silence)
                clapActive = false;
        }

        ++sampleCount;
        pitchEnv *= pitchCoef;
        bodyEnv *= bodyCoef;
        noiseEnv *= noiseCoef;

        tail.write (out[i], fastTanh (signal * velocityGain * kd) * outGain);
    }
}
} // namespace bv::dsp
