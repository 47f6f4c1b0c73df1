#pragma once

// Synthesised hi-hat: six square oscillators at inharmonic ratios mixed with
// noise, band-pass then high-pass filtered. A choke makes a ringing hat fall
// 60 dB in 12 ms (a closed-hat hit chokes the open hat).

#include "engine/voices/DrumSettings.h"
#include "engine/dsp/DspPrimitives.h"
#include "engine/voices/HitTail.h"

#include <array>

namespace bv::dsp
{
class HatVoice
{
public:
    HatVoice() = default;

    /** Sets the sample rate and silences the voice. */
    void prepare (double sampleRate) noexcept;

    /** Silences the voice at the current rate; oscillators and noise run on. */
    void reset() noexcept;

    /** Starts a hit; velocity 0..1. Oscillator phases and the noise run on. */
    void trigger (float velocity, bool accent, const HatSettings& s) noexcept;

    /** Shortens the ringing hit to a 12 ms fall; cleared by the next trigger. */
    void choke() noexcept { choked = true; }

    /** Adds numSamples mono samples into out. Any block length is fine. */
    void render (float* out, int numSamples, const HatSettings& s) noexcept;

    /** Amplitude envelope (0 before the first hit): the dispatch chokes the open hat when above 0. */
    float envelope() const noexcept { return ampEnv; }
    bool isChoked() const noexcept { return choked; }
    bool isSilent() const noexcept;
    float lastOutput() const noexcept { return tail.lastOut; }

private:
    double sampleRate = 44100.0;
    // Six oscillators in two groups of four lanes; the last two lanes stay at 0.
    alignas (16) std::array<float, 8> phases {};
    float ampEnv = 0.0f;
    float velocityGain = 1.0f;
    HitTail tail;
    bool choked = false;
    int sampleCount = 0;
    Noise noise;
    Svf bandPass, highPass;
};
} // namespace bv::dsp
