#pragma once

// Monophonic bass synthesiser: seven oscillator models, a sub sine, a stereo
// low-pass with its own envelope and a tempo-synced wobble, an ADSR, glide
// between legato notes, drive, a 25 Hz DC blocker and ducking by the kick.

#include "engine/dsp/DspPrimitives.h"
#include "engine/voices/VoiceSettings.h"

#include <array>
#include <cstdint>

namespace bv::dsp
{
class BassVoice
{
public:
    static constexpr int pluckSize = 8192;

    BassVoice();

    /** Stores the rate, sets the oscillators' start phases and resets. */
    void prepare (double sampleRate) noexcept;

    /** Idle and silent: envelopes, duck, filters and string cleared. */
    void reset() noexcept;

    /** Starts a note; with legato while sounding the pitch glides instead. */
    void noteOn (int note, float velocity, bool accent, bool legato) noexcept;

    /** Gate off and release (also what all-notes-off does). */
    void noteOff() noexcept;

    /** A kick hit: the duck level rises to the hit's strength (capped at 1). */
    void duckFromKick (float kickVelocity, bool kickAccent) noexcept;

    /** Adds numSamples samples to both channels; any length. */
    void render (float* left, float* right, int numSamples, const BassSettings& s) noexcept;

    /** AdsrEnvelope::Stage: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release. */
    int getStage() const noexcept { return amp.stage; }
    bool isIdle() const noexcept { return amp.stage == AdsrEnvelope::idle; }
    bool isGateOn() const noexcept { return gate; }
    float getAmpLevel() const noexcept { return amp.level; }
    float getCurrentNote() const noexcept { return currentNote; }
    float getTargetNote() const noexcept { return targetNote; }
    float getFilterEnv() const noexcept { return filterEnv; }

private:
    struct Run;
    struct Constants;
    struct Saws;

    /** The note whose frequency was last worked out, that frequency and the sub's step at it. */
    struct Pitch
    {
        float note, hz, subStep;
    };

    /** The block's loop for one oscillator model. */
    template <int model>
    void renderRun (float* __restrict left, float* __restrict right, int numSamples, const BassSettings& s) noexcept;
    template <int model>
    void envelopeRun (Run& run, int start, int end, const Constants& c, const BassSettings& s, Pitch& pitch,
                      Saws& saws) noexcept;
    template <int model>
    void oscillate (Run& run, int from, int to, float f, const BassSettings& s, Saws& saws) noexcept;
    template <int model>
    void oscillator (float f, const BassSettings& s, float& oscL, float& oscR) noexcept;
    void filterRun (Run& run, const Constants& c, SvfLanes& filters) noexcept;
    /** The DC blockers of a run and the output. */
    static void blockDc (const Run& run, SvfLanes& dcBlocks, float* left, float* right, float outGain) noexcept;
    float pluck (float f, const BassSettings& s) noexcept;
    void retunePluck (float f, const BassSettings& s) noexcept;

    double sampleRate = 44100.0;

    float wobblePhase = 0.0f, pwmPhase = 0.0f, reesePhase = 0.0f, wobbleIncrement = 0.0f;

    std::array<float, pluckSize> pluckLine {};
    int pluckWrite = 0, pluckBurst = 0;
    float pluckDamp = 0.0f, pluckExcite = 0.0f;
    // The string's period and loop gain, worked out again when its pitch or "shape 2" moves.
    float pluckForHz = -1.0f, pluckForMix = -1.0f, pluckPeriod = 2.0f, pluckLoopGain = 0.0f;
    uint32_t noiseState = standardNoiseSeed;

    alignas (32) std::array<float, 8> oscPhases {}; // the eighth is a silent lane of the seven saws
    float subPhase = 0.0f;

    float currentNote = 36.0f, targetNote = 36.0f, velocity = 0.0f;
    bool accent = false, slide = false, gate = false;

    float filterEnv = 0.0f, duckLevel = 0.0f;
    AdsrEnvelope amp;

    // Per render call: the saw unison's gains and detune spread.
    alignas (32) std::array<float, 8> sawGainL {}, sawGainR {}; // the eighth stays 0
    float spread = 0.0f;
    float hzNote = -1.0f, hz = 0.0f; // the frequency of the note last asked for

    // The right filter and DC blocker keep their states; both pairs run on the left one's coefficients.
    Svf filterL, filterR, dcBlockL, dcBlockR;
};
} // namespace bv::dsp
