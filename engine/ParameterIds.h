#pragma once

// The parameter vocabulary: every parameter id and every rule that builds one.
// The layout, the per-block settings builders, the randomiser, MIDI learn, the
// tests and the editor all name parameters through this header.

#include "engine/Track.h"

#include <juce_core/juce_core.h>

#include <array>

namespace bv::params
{
// Every plain id; each one's text is its name.
// clang-format off
#define VELMORA_PLAIN_PARAMETER_IDS(X) \
    X (run) X (hostSync) X (bpm) X (swing) X (pattern) X (masterGain) \
    X (kickLevel) X (kickAccent) X (kickMix) X (kickNote) X (bassOsc) X (wobbleRate) \
    X (sawLevel) X (sawDetune) X (sawMix) X (sawWidth) X (subLevel) X (subOctave) \
    X (cutoff) X (resonance) X (envAmount) X (envDecay) X (attack) X (decay) \
    X (sustain) X (release) X (glide) X (gate) X (bassDrive) X (bassAccent) \
    X (duck) X (duckTime) X (bassRoot) X (bassLevel) X (snTune) X (snBodyDec) \
    X (snNoiseDec) X (snTone) X (snSnappy) X (snPitch) X (snDrive) X (snAccent) \
    X (snLevel) X (snNote) X (snSource) X (clapSpread) X (clapTone) X (clapDecay) \
    X (clapBalance) X (snSmp) X (chSmp) X (ohSmp) X (chTune) X (chDecay) \
    X (chTone) X (chMetal) X (chLevel) X (chNote) X (ohTune) X (ohDecay) \
    X (ohTone) X (ohMetal) X (ohLevel) X (ohNote) X (hatAccent) X (fmRatio) \
    X (fmFine) X (fmIndex) X (fmEnvAmt) X (fmEnvDecay) X (fmFeedback) X (fmAttack) \
    X (fmDecay) X (fmSustain) X (fmRelease) X (fmGlide) X (fmGate) X (fmDrive) \
    X (fmCutoff) X (fmAccent) X (fmRoot) X (fmLevel) X (compOn) X (compDrive) \
    X (compThresh) X (compRatio) X (compAttack) X (compRelease) X (compMakeup) X (compTube) \
    X (compMix) X (compScKick) X (limOn) X (limInput) X (limCeiling) X (limRelease) \
    X (smpLevel) X (smpTune) X (smpNote) X (rvbSize) X (rvbDamp) X (rvbWidth) \
    X (rvbPreDelay) X (rvbLowCut) X (rvbReturn) X (dlyTime) X (dlyFeedback) X (dlyTone) \
    X (dlyPingPong) X (dlyReturn) X (liveOn) X (liveXfade) X (liveXfCurve) X (liveFxType) \
    X (liveFxTarget) X (liveFxOn) X (liveFxX) X (liveFxY) X (liveAutoBars) X (liveBuildBars) \
    X (liveCueMix) X (liveCueLevel)
// clang-format on

/** The plain ids, each one array so that its address is the same everywhere. */
namespace ids
{
#define VELMORA_DECLARE_ID(name) inline constexpr char name[] = #name;
VELMORA_PLAIN_PARAMETER_IDS (VELMORA_DECLARE_ID)
#undef VELMORA_DECLARE_ID
} // namespace ids

/** Keys of the two kick layers, in the order of `kickLayerIds`. */
inline constexpr const char* kickLayerKeys[14] = { "type", "on",   "level", "tune",  "decay", "pitch",  "pdecay",
                                                   "tone", "char", "click", "ctone", "drive", "cutoff", "reso" };

/** "kA_" + key and "kB_" + key for each kick layer key. */
inline constexpr const char* kickLayerIds[2][14] = {
    { "kA_type", "kA_on", "kA_level", "kA_tune", "kA_decay", "kA_pitch", "kA_pdecay", "kA_tone", "kA_char", "kA_click",
      "kA_ctone", "kA_drive", "kA_cutoff", "kA_reso" },
    { "kB_type", "kB_on", "kB_level", "kB_tune", "kB_decay", "kB_pitch", "kB_pdecay", "kB_tone", "kB_char", "kB_click",
      "kB_ctone", "kB_drive", "kB_cutoff", "kB_reso" }
};

/** Indices into `kickLayerKeys` and each layer's row of `kickLayerIds`. */
namespace kickLayer
{
enum Key : int
{
    type = 0,
    on,
    level,
    tune,
    decay,
    pitch,
    pdecay,
    tone,
    character,
    click,
    ctone,
    drive,
    cutoff,
    reso
};
}

/** Keys of the per-track parameters: key + "_" + track key. */
inline constexpr const char* trackParamKeys[5] = { "eqLow", "eqMid", "eqHigh", "rvbSend", "dlySend" };

/** Keys of a Live deck's strip, then its cue switch: "liveA_" / "liveB_" + key. */
inline constexpr const char* deckStripKeys[8] = { "fader", "filter",  "low",     "mid",
                                                  "high",  "killLow", "killMid", "killHigh" };
inline constexpr char deckCueKey[] = "cue";
/** Indices into `deckStripKeys` and each deck's row of `deckStripIds`. */
namespace deckStrip
{
enum Key : int
{
    fader = 0,
    filter,
    low,
    mid,
    high,
    killLow,
    killMid,
    killHigh
};
}

/** "liveA_" / "liveB_" + each strip key. */
inline constexpr const char* deckStripIds[2][8] = {
    { "liveA_fader", "liveA_filter", "liveA_low", "liveA_mid", "liveA_high", "liveA_killLow", "liveA_killMid",
      "liveA_killHigh" },
    { "liveB_fader", "liveB_filter", "liveB_low", "liveB_mid", "liveB_high", "liveB_killLow", "liveB_killMid",
      "liveB_killHigh" }
};

/** "mute_" / "solo_" + track key, by track. */
inline constexpr const char* muteIds[numTracks] = { "mute_kick", "mute_bass", "mute_snare", "mute_chh",
                                                    "mute_ohh",  "mute_fm",   "mute_smp" };
inline constexpr const char* soloIds[numTracks] = { "solo_kick", "solo_bass", "solo_snare", "solo_chh",
                                                    "solo_ohh",  "solo_fm",   "solo_smp" };

/** Each of `trackParamKeys` + "_" + track key: [key][track]. */
inline constexpr const char* trackParamIds[5][numTracks] = {
    { "eqLow_kick", "eqLow_bass", "eqLow_snare", "eqLow_chh", "eqLow_ohh", "eqLow_fm", "eqLow_smp" },
    { "eqMid_kick", "eqMid_bass", "eqMid_snare", "eqMid_chh", "eqMid_ohh", "eqMid_fm", "eqMid_smp" },
    { "eqHigh_kick", "eqHigh_bass", "eqHigh_snare", "eqHigh_chh", "eqHigh_ohh", "eqHigh_fm", "eqHigh_smp" },
    { "rvbSend_kick", "rvbSend_bass", "rvbSend_snare", "rvbSend_chh", "rvbSend_ohh", "rvbSend_fm", "rvbSend_smp" },
    { "dlySend_kick", "dlySend_bass", "dlySend_snare", "dlySend_chh", "dlySend_ohh", "dlySend_fm", "dlySend_smp" }
};
/** Indices into `trackParamIds`. */
enum TrackParam : int
{
    eqLow = 0,
    eqMid,
    eqHigh,
    rvbSend,
    dlySend
};

/** "liveA_cue", "liveB_cue". */
inline constexpr const char* deckCueIds[2] = { "liveA_cue", "liveB_cue" };

/** Every id of the vocabulary by its one address: the plain ids, then the tables. */
template <typename Fn>
void forEachId (Fn&& fn)
{
#define VELMORA_VISIT_ID(name) fn (ids::name);
    VELMORA_PLAIN_PARAMETER_IDS (VELMORA_VISIT_ID)
#undef VELMORA_VISIT_ID
    for (const auto& layer : kickLayerIds)
        for (const char* id : layer)
            fn (id);
    for (const auto& deck : deckStripIds)
        for (const char* id : deck)
            fn (id);
    for (const auto& key : trackParamIds)
        for (const char* id : key)
            fn (id);
    for (const char* id : muteIds)
        fn (id);
    for (const char* id : soloIds)
        fn (id);
    for (const char* id : deckCueIds)
        fn (id);
}

//==============================================================================
// Id builders. Track indices are clamped to 0..6.

/** "kA_" + key for layer 0, "kB_" + key for any other layer. */
juce::String kickLayerId (int layer, const juce::String& key);
/** key + "_" + track key. */
juce::String trackParamId (const juce::String& key, int track);
juce::String muteId (int track);
juce::String soloId (int track);
/** "liveA_" + key for deck 0, "liveB_" + key for any other deck. */
juce::String deckParamId (int deck, const juce::String& key);

/** The FM ratios indexed by the "fmRatio" choice. */
const std::array<float, 10>& fmRatios() noexcept;
} // namespace bv::params
