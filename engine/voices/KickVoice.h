#pragma once

// Two-layer kick drum: each layer is a sample one-shot, a saturated sine body
// with click, a pure sine sweep (rumble) or swept low-passed noise, with its
// own drive and low-pass, blended by one A/B mix into a mono signal.

#include "engine/dsp/DspPrimitives.h"
#include "engine/voices/VoiceSettings.h"

#include <cstdint>
#include <vector>

namespace bv::dsp
{
/** A read-only view of a mono sample for the Sample layer type. The caller
    keeps the samples alive for the duration of the render call. */
struct KickSampleView
{
    const float* data = nullptr;
    int length = 0;
    double sampleRate = 44100.0;

    bool isEmpty() const noexcept { return data == nullptr || length <= 0 || ! (sampleRate > 0.0); }
};

struct KickLayer
{
    double sampleRate = 44100.0;
    bool active = false;
    int type = kickLayerOscillator;
    float velocityGain = 1.0f, sweepGain = 1.0f;
    float ampEnv = 0.0f, pitchEnv = 0.0f, clickEnv = 0.0f;
    float clickPhase = 0.0f, phase = 0.0f;
    int sampleCount = 0;
    double position = 0.0;
    float declick = 0.0f, lastOut = 0.0f;
    uint32_t noiseState = standardNoiseSeed;
    Svf toneFilter, noiseFilter, clickFilter;

    /** Adds n samples of this layer into work. */
    void render (float* work, int n, const KickLayerSettings& p, KickSampleView sample) noexcept;

private:
    struct Common
    {
        float ampCoef, pitchCoef, declickCoef, rampLen;
    };

    void renderSample (float* work, int n, const KickLayerSettings& p, KickSampleView sample, const Common& c) noexcept;
    void renderOscillator (float* work, int n, const KickLayerSettings& p, const Common& c) noexcept;
    void renderRumble (float* work, int n, const KickLayerSettings& p, const Common& c) noexcept;
    void renderNoise (float* work, int n, const KickLayerSettings& p, const Common& c) noexcept;

    /** Samples worked out ahead, in runs, for the sweep's sines. */
    static constexpr int runLength = 64;

    /** Up to n samples of the sweep while the layer sounds: the sine of each into
        angle and the envelope gain into gain (both runLength long). Returns how many
        samples sounded; the layer is silent from there on. */
    int sweepRun (float* angle, float* gain, int n, float base, float sweep, float hold, const Common& c) noexcept;

    /** The common ending of every type: gain, de-click, accumulate. A render works on a
        copy of the layer's output state (takeOutput, keepOutput), which then stays in
        registers instead of going through the layer at every sample. */
    struct Output
    {
        float velocityGain, declick, lastOut;

        inline void emit (float* __restrict work, int i, float signal, float level, float declickCoef) noexcept
        {
            const float y = signal * velocityGain * level + declick;
            declick *= declickCoef;
            work[i] += y;
            lastOut = y;
        }
    };

    Output takeOutput() const noexcept { return { velocityGain, declick, lastOut }; }
    void keepOutput (const Output& o) noexcept
    {
        declick = o.declick;
        lastOut = o.lastOut;
    }
};

/** Drive and low-pass of one enabled layer, in place. */
struct KickLayerShaper
{
    static void process (Svf& filter, float* work, int n, const KickLayerSettings& p, float driveBoost,
                         double sampleRate) noexcept;
};

class KickVoice
{
public:
    KickVoice();

    /** Sets the rate, silences both layers and sizes the work buffer (message thread). */
    void prepare (double sampleRate, int blockSize);

    /** Starts a hit on both layers; velocity 0..1. */
    void trigger (float velocity, bool accent, const KickSettings& s) noexcept;

    /** Writes (does not add) numSamples mono samples. Any numSamples is safe:
        blocks longer than the prepared size are rendered in pieces. */
    void render (float* out, int numSamples, const KickSettings& s, KickSampleView sampleA = {},
                 KickSampleView sampleB = {}) noexcept;

    /** Back to silence without tails, as before a fresh offline preview. */
    void silence() noexcept;

    bool isSounding() const noexcept;

    const KickLayer& layer (int index) const noexcept { return layers[index & 1]; }
    int getWorkSize() const noexcept { return (int) work.size(); }

private:
    void renderPiece (float* out, int n, const KickSettings& s, KickSampleView a, KickSampleView b) noexcept;

    KickLayer layers[2];
    Svf shaperFilters[2];
    std::vector<float> work;
    double sampleRate = 44100.0;
    float driveBoost = 0.0f;
};
} // namespace bv::dsp
