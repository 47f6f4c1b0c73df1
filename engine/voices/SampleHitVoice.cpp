/*
 * Reads a borrowed sample at a fractional position, interpolating between neighbours, and shapes
 * it by envelope, drive and gain. A trigger rewinds the position and opens the envelope; render
 * advances both until the envelope or the data runs out. The tail outlives the hit, so rendering
 * continues until its offset has faded.
 */
#include "engine/voices/SampleHitVoice.h"

#include "engine/dsp/FastMath.h"

#include <cmath>

namespace bv::dsp
{
void SampleHitVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SampleHitVoice::reset() noexcept
{
    position = 0.0;
    ampEnv = 0.0f;
    velocityGain = 1.0f;
    tail.clear();
    active = false;
    choked = false;
}

bool SampleHitVoice::isSilent() const noexcept
{
    return ! active && tail.faded();
}

void SampleHitVoice::trigger (float velocity, bool accent, const SampleHitSettings& s) noexcept
{
    // The jump back to position 0 would click, so the old output carries on as a fading offset.
    tail.retrigger (sampleRate);
    position = 0.0;
    ampEnv = 1.0f;
    active = true;
    choked = false;
    velocityGain = accent ? velocity * (1.0f + 0.5f * s.accent) : velocity;
}

void SampleHitVoice::render (float* out, int numSamples, const SampleHitSettings& s, const SampleView* sample) noexcept
{
    if (! tail.begin (numSamples, ! active))
        return;

    const double fs = sampleRate;
    const bool usable = sample != nullptr && sample->data != nullptr && sample->length >= 2 && sample->sampleRate > 0.0;

    if (! usable && active)
    {
        // The sample went away mid-hit: stop now and let the last output fade out.
        active = false;
        tail.retrigger (fs);
    }

    // Source samples per output sample: 22050 Hz data at a 44100 Hz rate advances 0.5 before
    // tuning.
    const double step = usable ? sample->sampleRate / fs * (double) semitoneRatio (s.tune) : 0.0;
    const float decay = s.fullLength ? 1.0f : decayCoef (s.decay, fs);
    const float chokeCoef = decayCoef (0.012, fs);
    const SoftDrive drive = SoftDrive::of (5.0f * s.drive + 1.0f);
    const bool driven = s.drive > 0.001f;

    for (int i = 0; i < numSamples; ++i)
    {
        float x = 0.0f;
        if (active)
        {
            const std::size_t index = (std::size_t) position;
            // Interpolation needs a right-hand neighbour: with length 4, index 2 is the last one
            // played. An active voice implies a usable sample here.
            if (index + 1 < sample->length)
            {
                const float env = ampEnv;
                const float frac = (float) (position - (double) index);
                const float a = sample->data[index];
                const float b = sample->data[index + 1];
                position += step;
                ampEnv = env * (choked ? chokeCoef : decay);
                if (ampEnv < 0.0001f)
                    active = false;
                x = (a + (b - a) * frac) * env * velocityGain;
            }
            else
            {
                active = false;
            }
        }

        // Driving after the envelope makes saturation ease as the hit decays.
        if (driven)
            x = drive (x);

        tail.write (out[i], x * s.gain);
    }
}
} // namespace bv::dsp
