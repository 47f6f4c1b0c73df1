#pragma once

#include "engine/dsp/DspPrimitives.h"
#include "engine/dsp/ParamReader.h"
#include "engine/ParameterIds.h"

// Sound settings of the snare/clap, the two hi-hats and the three sample-hit
// voices, and the builders that fill them from parameter values once per block.
// The builders read parameters through a small lookup so that the processor,
// the editor's displays and the tests can all call them.

#include <array>
#include <type_traits>

namespace bv::dsp
{
/** Snare/clap sound (track 2). */
struct SnareSettings
{
    int source = 0; // 0 snare, 1 clap, 2 snare + clap
    float clapSpread = 0.4f; // 0..1, spacing of the four clap bursts
    float clapTone = 0.45f; // 0..1, clap filter frequency
    float clapDecay = 0.25f; // seconds, clap tail to -60 dB
    float clapBalance = 0.5f; // 0..1, snare against clap in mode 2
    float tune = 0.0f; // semitones
    float bodyDecay = 0.18f; // seconds
    float noiseDecay = 0.25f; // seconds
    float tone = 0.5f; // 0..1, noise band
    float snappy = 0.6f; // 0..1, noise against body
    float pitch = 7.0f; // semitones of the body's pitch drop
    float drive = 0.2f; // 0..1
    float accent = 0.5f; // accent amount
    float gain = 1.0f; // linear output gain

    bool operator== (const SnareSettings&) const noexcept;
    bool operator!= (const SnareSettings& o) const noexcept { return ! (*this == o); }
};

/** One hi-hat's sound (closed or open). */
struct HatSettings
{
    float tune = 0.0f; // semitones
    float decay = 0.06f; // seconds to -60 dB
    float tone = 0.5f; // 0..1
    float metal = 0.6f; // 0..1, square oscillators against noise
    float accent = 0.5f; // shared hat accent
    float gain = 1.0f; // linear output gain

    bool operator== (const HatSettings&) const noexcept;
    bool operator!= (const HatSettings& o) const noexcept { return ! (*this == o); }
};

/** Sound of a one-shot sample hit, derived from the snare's or a hat's settings. */
struct SampleHitSettings
{
    float tune = 0.0f; // semitones
    float decay = 0.3f; // seconds to -60 dB
    bool fullLength = false; // play to the end without a decay envelope
    float drive = 0.0f; // 0..1
    float accent = 0.5f;
    float gain = 1.0f; // linear

    static SampleHitSettings fromSnare (const SnareSettings& snare) noexcept;
    static SampleHitSettings fromHat (const HatSettings& hat, bool open) noexcept;

    bool operator== (const SampleHitSettings&) const noexcept;
    bool operator!= (const SampleHitSettings& o) const noexcept { return ! (*this == o); }
};

/** Settings of the drum tracks 2..4 for one block. */
struct DrumVoiceSettings
{
    enum Slot
    {
        snareSlot = 0,
        closedHatSlot = 1,
        openHatSlot = 2
    };

    SnareSettings snare;
    std::array<HatSettings, 2> hats {}; // closed, open
    std::array<SampleHitSettings, 3> sampleHits {}; // snare, closed hat, open hat
    std::array<bool, 3> useSample { false, false, false }; // "snSmp", "chSmp", "ohSmp"
};

SnareSettings makeSnareSettings (ParamReader read);
HatSettings makeHatSettings (ParamReader read, bool open);

/** "snSmp" for track 2, "chSmp" for track 3, "ohSmp" for any other track. */
bool trackUsesSample (ParamReader read, int track);

/** Rewrites the whole record: snare, both hats, the three sample hits built from
    them, and the three sample-use flags. */
void updateDrumVoiceSettings (DrumVoiceSettings& target, ParamReader read);
} // namespace bv::dsp
