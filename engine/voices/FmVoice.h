#pragma once

// Monophonic two-operator FM synthesiser: a sine modulator with self-feedback
// and a decaying index envelope into a sine carrier with an ADSR, glide,
// drive, a tone low-pass and a 20 Hz high-pass. Mono, added to both channels.

#include "engine/dsp/DspPrimitives.h"
#include "engine/voices/VoiceSettings.h"

namespace bv::dsp
{
class FmVoice
{
public:
    /** Stores the rate and resets. */
    void prepare (double sampleRate) noexcept;

    /** Idle and silent, phases and filters cleared; current and target note 48. */
    void reset() noexcept;

    /** Starts a note; a legato note while the gate is held only sets the glide target. */
    void noteOn (int note, float velocity, bool accent, bool legato) noexcept;

    /** Gate off and release (also what all-notes-off does). */
    void noteOff() noexcept;

    void updateEnvelope (float attack, float decay, float sustain, float release, double sampleRate) noexcept;

    /** Adds numSamples samples to both channels; adds nothing at all while idle. */
    void render (float* left, float* right, int numSamples, const FmSettings& s) noexcept;

    int getStage() const noexcept { return amp.stage; }
    bool isIdle() const noexcept { return amp.stage == AdsrEnvelope::idle; }
    bool isGateOn() const noexcept { return gate; }
    float getAmpLevel() const noexcept { return amp.level; }
    float getIndexEnv() const noexcept { return indexEnv; }
    float getCurrentNote() const noexcept { return currentNote; }
    float getTargetNote() const noexcept { return targetNote; }

private:
    double sampleRate = 44100.0;
    AdsrEnvelope amp;
    float indexEnv = 0.0f;
    float carrierPhase = 0.0f, modPhase = 0.0f;
    float y1 = 0.0f, y2 = 0.0f; // the modulator's last two outputs
    float currentNote = 48.0f, targetNote = 48.0f;
    float velocity = 0.0f;
    bool slide = false, accent = false, gate = false;
    Svf highPass, toneLowPass;
};
} // namespace bv::dsp
