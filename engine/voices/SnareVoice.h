#pragma once

// Synthesised snare and hand clap of track 2: a two-mode body with a pitch drop,
// band-limited snare noise, and a clap of four noise bursts and a tail.

#include "engine/voices/DrumSettings.h"
#include "engine/dsp/DspPrimitives.h"
#include "engine/voices/HitTail.h"

#include <cstdint>

namespace bv::dsp
{
class SnareVoice
{
public:
    SnareVoice() = default;

    /** Sets the sample rate and silences the voice (clears every running state). */
    void prepare (double sampleRate) noexcept;

    /** Silences the voice at the current rate; the noise sequence runs on. */
    void reset() noexcept;

    /** Starts a hit; velocity 0..1. */
    void trigger (float velocity, bool accent, const SnareSettings& s) noexcept;

    /** Adds numSamples mono samples into out. Any block length is fine. */
    void render (float* out, int numSamples, const SnareSettings& s) noexcept;

    bool isSilent() const noexcept;
    float lastOutput() const noexcept { return tail.lastOut; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    struct ClapShape;

    bool idle() const noexcept;
    /** Restarts the snare part's body and noise when it sounds again after the clap played
        alone. */
    void followSource (bool snareSounds) noexcept;
    /** One sample of the clap: its bursts and tail under their envelopes. */
    float clapSample (const ClapShape& shape) noexcept;

    double sampleRate = 44100.0;
    float bodyEnv = 0.0f, noiseEnv = 0.0f, pitchEnv = 0.0f;
    float velocityGain = 1.0f, accentGain = 1.0f;
    float phase1 = 0.0f, phase2 = 0.0f;
    HitTail tail;
    int sampleCount = 0;
    Noise noise;
    Svf noiseHighPass, noiseLowPass;
    bool snarePartStood = false; // the snare part stood still (the clap alone) since the hit began

    bool clapActive = false;
    int clapCount = 0, clapIndex = 0;
    float burstEnv = 0.0f, tailEnv = 0.0f;
    Svf clapBandPass, clapHighPass;
};
} // namespace bv::dsp
