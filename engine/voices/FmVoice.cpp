/*
 * Plays one note at a time with two sines, a modulator with feedback bending the phase of a
 * carrier, and adds the result equally to both channels. Note calls set the target pitch, gate and
 * envelope stage; render then advances glide, envelopes, phases and filters sample by sample until
 * the voice is idle. The sample rate must be set through prepare before rendering.
 */
#include "engine/voices/FmVoice.h"

#include "engine/dsp/FastMath.h"

#include <algorithm>

namespace bv::dsp
{
void FmVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void FmVoice::reset() noexcept
{
    amp.stage = AdsrEnvelope::idle;
    amp.level = 0.0f;
    indexEnv = 0.0f;
    carrierPhase = modPhase = 0.0f;
    y1 = y2 = 0.0f;
    currentNote = targetNote = 48.0f;
    slide = accent = gate = false;
    highPass.clear();
    toneLowPass.clear();
}

void FmVoice::noteOn (int note, float newVelocity, bool newAccent, bool legato) noexcept
{
    targetNote = (float) note;
    // Three cases: a held legato note only glides, a legato note during release glides but
    // restarts both envelopes, and any other note jumps to its pitch.
    if (legato && ! isIdle())
    {
        velocity = newVelocity;
        slide = true;
        accent = newAccent;
        if (gate)
            return; // held legato: glide only
    }
    else
    {
        currentNote = (float) note;
        velocity = newVelocity;
        slide = false;
        accent = newAccent;
    }

    // Phases restart only from silence; resetting them on a sounding voice would make the waveform
    // jump.
    if (isIdle())
        carrierPhase = modPhase = 0.0f;
    amp.stage = AdsrEnvelope::attack;
    indexEnv = 1.0f;
    gate = true;
}

void FmVoice::noteOff() noexcept
{
    gate = false;
    // An idle voice must stay idle, or a stray note-off would set it rendering again.
    if (! isIdle())
        amp.stage = AdsrEnvelope::release;
}

void FmVoice::updateEnvelope (float attack, float decay, float sustain, float release, double fs) noexcept
{
    amp.set (attack, decay, sustain, release, fs);
}

void FmVoice::render (float* left, float* right, int numSamples, const FmSettings& s) noexcept
{
    if (isIdle())
        return;

    const double fs = sampleRate;
    const float fsf = (float) fs;
    const float h = accent ? s.accent : 0.0f;
    updateEnvelope (s.attack, s.decay, s.sustain, s.release, fs);
    const float indexCoef = decayCoef (s.envDecay, fs);
    const float glide = glideCoef (s.glide, fs);
    // Fine tuning is in cents: 1200 doubles the ratio.
    const float modRatio = s.ratio * std::exp2 (s.fine / 1200.0f);
    const SoftDrive drive = SoftDrive::of (5.0f * s.drive + 1.0f);
    const float fb = 0.6f * s.feedback;
    // Velocity 0 still gives 0.35 and velocity 1 gives 1; a full accent raises that to 1.35.
    const float ampGain = (1.0f + 0.35f * h) * (0.65f * velocity + 0.35f);
    const float indexDepth = (1.0f + 0.7f * h) * s.envAmount;
    const float velIndex = 0.5f * velocity + 0.5f;
    const float out = 0.7f * s.gain;
    highPass.setParameters (20.0f, 0.707f, fs);
    toneLowPass.setParameters (s.cutoff, 0.707f, fs);

    for (int i = 0; i < numSamples; ++i)
    {
        currentNote = glideNote (currentNote, targetNote, slide, glide);
        const float f = noteToHz (currentNote);
        amp.next();

        // The step is capped at 0.45 cycles per sample, below the Nyquist limit of 0.5; at 48 kHz
        // that is 21600 Hz.
        modPhase = wrapPhase (modPhase + std::min (f * modRatio / fsf, 0.45f));
        // Feedback uses the sum of the last two outputs, which cancels values that alternate in
        // sign from sample to sample.
        const float m = std::sin (twoPi * modPhase + 3.1415927f * fb * (y1 + y2));
        y2 = y1;
        y1 = m;

        carrierPhase = wrapPhase (carrierPhase + f / fsf);
        const float c = std::sin (twoPi * carrierPhase + (indexEnv * indexDepth + s.index) * velIndex * m);
        indexEnv *= indexCoef;

        float x = c * amp.level * ampGain;
        if (s.drive > 0.001f)
            x = drive (x);

        // The low-pass must tick first, since the high-pass takes its fresh output.
        toneLowPass.tick (x);
        highPass.tick (toneLowPass.low);
        const float y = out * highPass.high;
        left[i] += y;
        right[i] += y;
    }
}
} // namespace bv::dsp
