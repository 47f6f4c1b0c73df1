#pragma once

// One-shot sample voice for the snare and hi-hat tracks: plays a mono sample
// once with tuning, a decay envelope (or to the end), drive and a fast choke.

#include "engine/voices/DrumSettings.h"
#include "engine/dsp/DspPrimitives.h"
#include "engine/voices/HitTail.h"

#include <cstddef>

namespace bv::dsp
{
/** Borrowed view of a mono sample: the caller keeps the data alive for the call. */
struct SampleView
{
    const float* data = nullptr;
    std::size_t length = 0;
    double sampleRate = 44100.0;
};

class SampleHitVoice
{
public:
    SampleHitVoice() = default;

    /** Sets the sample rate and silences the voice. */
    void prepare (double sampleRate) noexcept;

    /** Silences the voice at the current rate. */
    void reset() noexcept;

    /** Starts the sample from its beginning; velocity 0..1. */
    void trigger (float velocity, bool accent, const SampleHitSettings& s) noexcept;

    /** Makes the playing hit fall 60 dB in 12 ms; cleared by the next trigger. */
    void choke() noexcept { choked = true; }

    /** Adds numSamples mono samples into out. sample may be null (or shorter than two
        values): a playing hit then stops, its last output fading over 3 ms. */
    void render (float* out, int numSamples, const SampleHitSettings& s, const SampleView* sample) noexcept;

    /** The same for any sample type with `samples` (contiguous floats) and `sampleRate`,
        e.g. a bv::dsp::SampleData; null plays as no sample. */
    template <typename Sample>
    void render (float* out, int numSamples, const SampleHitSettings& s, const Sample* sample) noexcept
    {
        if (sample == nullptr)
        {
            render (out, numSamples, s, static_cast<const SampleView*> (nullptr));
            return;
        }
        const SampleView view { sample->samples.data(), (std::size_t) sample->samples.size(),
                                (double) sample->sampleRate };
        render (out, numSamples, s, &view);
    }

    bool isActive() const noexcept { return active; }
    bool isChoked() const noexcept { return choked; }
    bool isSilent() const noexcept;
    float lastOutput() const noexcept { return tail.lastOut; }

private:
    double sampleRate = 44100.0;
    double position = 0.0;
    float ampEnv = 0.0f;
    float velocityGain = 1.0f;
    HitTail tail;
    bool active = false;
    bool choked = false;
};
} // namespace bv::dsp
