/*
 * Sweeps a resonant high-pass upward over a stereo pair and adds a rising noise band, blending
 * both with the dry signal through one smoothed mix. Progress alone sets cutoff, damping and noise
 * pitch, so the caller drives the sweep block by block. After running turns false, process keeps
 * filtering until the mix has decayed, so it must still be called during the fade-out.
 */
#include "engine/effects/BuildUpFilter.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
void BuildUpFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    mixCoef = (float) std::exp (-1.0 / (0.003 * sampleRate));
    mix = 0.0f;
    reset();
}

void BuildUpFilter::reset() noexcept
{
    for (auto& channel : highPass)
        for (auto& section : channel)
            section.clear();
    for (auto& band : noiseBand)
        band.clear();
}

float BuildUpFilter::highPassCutoff (float p) noexcept
{
    // Progress 0 gives 20 Hz, 0.5 about 91 Hz and 1 gives 2000 Hz.
    return 20.0f * std::pow (100.0f, std::pow (p, 1.6f));
}

float BuildUpFilter::highPassDamping (float p) noexcept
{
    return 1.0f / std::max (0.05f, 0.7f + 1.3f * p);
}

float BuildUpFilter::noiseCentre (float p) noexcept
{
    return 400.0f * std::pow (22.5f, p);
}

void BuildUpFilter::process (float* left, float* right, int numSamples, bool running, float startProgress,
                             float endProgress) noexcept
{
    if (! running && mix < 0.0001f)
    {
        // Clears the filters once, when the fade ends, so the next start does not ring with old
        // audio.
        if (mix != 0.0f)
        {
            mix = 0.0f;
            reset();
        }
        return;
    }

    const float target = running ? 1.0f : 0.0f;
    const float span = (endProgress - startProgress) / (float) std::max (numSamples, 1);
    float* io[2] = { left, right };

    for (int offset = 0; offset < numSamples; offset += 16)
    {
        const int len = std::min (16, numSamples - offset);
        // Progress at the middle of the piece, since its coefficients hold for up to 16 samples.
        const float p = std::clamp (startProgress + ((float) offset + (float) len / 2.0f) * span, 0.0f, 1.0f);

        const float cutoff = highPassCutoff (p);
        const float k = highPassDamping (p);
        for (auto& channel : highPass)
            for (auto& section : channel)
                section.setCoefficients (cutoff, k, sampleRate);
        for (auto& band : noiseBand)
            band.setCoefficients (noiseCentre (p), 0.6666667f, sampleRate);

        const float noiseLevel = 0.5f * p * p;

        for (int i = offset; i < offset + len; ++i)
        {
            // Stepped once per frame, outside the channel loop, so both sides fade alike.
            mix = (mix - target) * mixCoef + target;
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = io[ch][i];
                highPass[ch][0].tick (x);
                highPass[ch][1].tick (highPass[ch][0].high);
                const float h = highPass[ch][1].high;
                noiseBand[ch].tick (nextNoise (noise[ch]));
                const float b = noiseBand[ch].band;
                io[ch][i] = x + (h + noiseLevel * b - x) * mix;
            }
        }
    }
}
} // namespace bv::dsp
