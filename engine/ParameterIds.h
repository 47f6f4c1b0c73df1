#pragma once

// The parameter vocabulary: every parameter id and every rule that builds one.
// The layout, the per-block settings builders, the randomiser, MIDI learn, the
// tests and the editor all name parameters through this header.

#include "engine/Track.h"

#include <juce_core/juce_core.h>

#include <array>

namespace bv::params
{
/** The plain ids, each one array so that its address is the same everywhere. */
namespace ids
{
inline constexpr char run[] = "run";
inline constexpr char hostSync[] = "hostSync";
inline constexpr char bpm[] = "bpm";
inline constexpr char swing[] = "swing";
inline constexpr char pattern[] = "pattern";
inline constexpr char masterGain[] = "masterGain";
inline constexpr char kickLevel[] = "kickLevel";
inline constexpr char kickAccent[] = "kickAccent";
inline constexpr char kickMix[] = "kickMix";
inline constexpr char kickNote[] = "kickNote";
inline constexpr char bassOsc[] = "bassOsc";
inline constexpr char wobbleRate[] = "wobbleRate";
inline constexpr char sawLevel[] = "sawLevel";
inline constexpr char sawDetune[] = "sawDetune";
inline constexpr char sawMix[] = "sawMix";
inline constexpr char sawWidth[] = "sawWidth";
inline constexpr char subLevel[] = "subLevel";
inline constexpr char subOctave[] = "subOctave";
inline constexpr char cutoff[] = "cutoff";
inline constexpr char resonance[] = "resonance";
inline constexpr char envAmount[] = "envAmount";
inline constexpr char envDecay[] = "envDecay";
inline constexpr char attack[] = "attack";
inline constexpr char decay[] = "decay";
inline constexpr char sustain[] = "sustain";
inline constexpr char release[] = "release";
inline constexpr char glide[] = "glide";
inline constexpr char gate[] = "gate";
inline constexpr char bassDrive[] = "bassDrive";
inline constexpr char bassAccent[] = "bassAccent";
inline constexpr char duck[] = "duck";
inline constexpr char duckTime[] = "duckTime";
inline constexpr char bassRoot[] = "bassRoot";
inline constexpr char bassLevel[] = "bassLevel";
inline constexpr char snTune[] = "snTune";
inline constexpr char snBodyDec[] = "snBodyDec";
inline constexpr char snNoiseDec[] = "snNoiseDec";
inline constexpr char snTone[] = "snTone";
inline constexpr char snSnappy[] = "snSnappy";
inline constexpr char snPitch[] = "snPitch";
inline constexpr char snDrive[] = "snDrive";
inline constexpr char snAccent[] = "snAccent";
inline constexpr char snLevel[] = "snLevel";
inline constexpr char snNote[] = "snNote";
inline constexpr char snSource[] = "snSource";
inline constexpr char clapSpread[] = "clapSpread";
inline constexpr char clapTone[] = "clapTone";
inline constexpr char clapDecay[] = "clapDecay";
inline constexpr char clapBalance[] = "clapBalance";
inline constexpr char snSmp[] = "snSmp";
inline constexpr char chSmp[] = "chSmp";
inline constexpr char ohSmp[] = "ohSmp";
inline constexpr char chTune[] = "chTune";
inline constexpr char chDecay[] = "chDecay";
inline constexpr char chTone[] = "chTone";
inline constexpr char chMetal[] = "chMetal";
inline constexpr char chLevel[] = "chLevel";
inline constexpr char chNote[] = "chNote";
inline constexpr char ohTune[] = "ohTune";
inline constexpr char ohDecay[] = "ohDecay";
inline constexpr char ohTone[] = "ohTone";
inline constexpr char ohMetal[] = "ohMetal";
inline constexpr char ohLevel[] = "ohLevel";
inline constexpr char ohNote[] = "ohNote";
inline constexpr char hatAccent[] = "hatAccent";
inline constexpr char fmRatio[] = "fmRatio";
inline constexpr char fmFine[] = "fmFine";
inline constexpr char fmIndex[] = "fmIndex";
inline constexpr char fmEnvAmt[] = "fmEnvAmt";
inline constexpr char fmEnvDecay[] = "fmEnvDecay";
inline constexpr char fmFeedback[] = "fmFeedback";
inline constexpr char fmAttack[] = "fmAttack";
inline constexpr char fmDecay[] = "fmDecay";
inline constexpr char fmSustain[] = "fmSustain";
inline constexpr char fmRelease[] = "fmRelease";
inline constexpr char fmGlide[] = "fmGlide";
inline constexpr char fmGate[] = "fmGate";
inline constexpr char fmDrive[] = "fmDrive";
inline constexpr char fmCutoff[] = "fmCutoff";
inline constexpr char fmAccent[] = "fmAccent";
inline constexpr char fmRoot[] = "fmRoot";
inline constexpr char fmLevel[] = "fmLevel";
inline constexpr char compOn[] = "compOn";
inline constexpr char compDrive[] = "compDrive";
inline constexpr char compThresh[] = "compThresh";
inline constexpr char compRatio[] = "compRatio";
inline constexpr char compAttack[] = "compAttack";
inline constexpr char compRelease[] = "compRelease";
inline constexpr char compMakeup[] = "compMakeup";
inline constexpr char compTube[] = "compTube";
inline constexpr char compMix[] = "compMix";
inline constexpr char compScKick[] = "compScKick";
inline constexpr char limOn[] = "limOn";
inline constexpr char limInput[] = "limInput";
inline constexpr char limCeiling[] = "limCeiling";
inline constexpr char limRelease[] = "limRelease";
inline constexpr char smpLevel[] = "smpLevel";
inline constexpr char smpTune[] = "smpTune";
inline constexpr char smpNote[] = "smpNote";
inline constexpr char rvbSize[] = "rvbSize";
inline constexpr char rvbDamp[] = "rvbDamp";
inline constexpr char rvbWidth[] = "rvbWidth";
inline constexpr char rvbPreDelay[] = "rvbPreDelay";
inline constexpr char rvbLowCut[] = "rvbLowCut";
inline constexpr char rvbReturn[] = "rvbReturn";
inline constexpr char dlyTime[] = "dlyTime";
inline constexpr char dlyFeedback[] = "dlyFeedback";
inline constexpr char dlyTone[] = "dlyTone";
inline constexpr char dlyPingPong[] = "dlyPingPong";
inline constexpr char dlyReturn[] = "dlyReturn";
inline constexpr char liveOn[] = "liveOn";
inline constexpr char liveXfade[] = "liveXfade";
inline constexpr char liveXfCurve[] = "liveXfCurve";
inline constexpr char liveFxType[] = "liveFxType";
inline constexpr char liveFxTarget[] = "liveFxTarget";
inline constexpr char liveFxOn[] = "liveFxOn";
inline constexpr char liveFxX[] = "liveFxX";
inline constexpr char liveFxY[] = "liveFxY";
inline constexpr char liveAutoBars[] = "liveAutoBars";
inline constexpr char liveBuildBars[] = "liveBuildBars";
inline constexpr char liveCueMix[] = "liveCueMix";
inline constexpr char liveCueLevel[] = "liveCueLevel";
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

/** Keys of the per-track parameters: key + "_" + track key. */
inline constexpr const char* trackParamKeys[5] = { "eqLow", "eqMid", "eqHigh", "rvbSend", "dlySend" };

/** Keys of a Live deck's strip, then its cue switch: "liveA_" / "liveB_" + key. */
inline constexpr const char* deckStripKeys[8] = { "fader", "filter",  "low",     "mid",
                                                  "high",  "killLow", "killMid", "killHigh" };
inline constexpr char deckCueKey[] = "cue";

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
    for (const char* id : { ids::run,        ids::hostSync,    ids::bpm,         ids::swing,        ids::pattern,
                            ids::masterGain, ids::kickLevel,   ids::kickAccent,  ids::kickMix,      ids::kickNote,
                            ids::bassOsc,    ids::wobbleRate,  ids::sawLevel,    ids::sawDetune,    ids::sawMix,
                            ids::sawWidth,   ids::subLevel,    ids::subOctave,   ids::cutoff,       ids::resonance,
                            ids::envAmount,  ids::envDecay,    ids::attack,      ids::decay,        ids::sustain,
                            ids::release,    ids::glide,       ids::gate,        ids::bassDrive,    ids::bassAccent,
                            ids::duck,       ids::duckTime,    ids::bassRoot,    ids::bassLevel,    ids::snTune,
                            ids::snBodyDec,  ids::snNoiseDec,  ids::snTone,      ids::snSnappy,     ids::snPitch,
                            ids::snDrive,    ids::snAccent,    ids::snLevel,     ids::snNote,       ids::snSource,
                            ids::clapSpread, ids::clapTone,    ids::clapDecay,   ids::clapBalance,  ids::snSmp,
                            ids::chSmp,      ids::ohSmp,       ids::chTune,      ids::chDecay,      ids::chTone,
                            ids::chMetal,    ids::chLevel,     ids::chNote,      ids::ohTune,       ids::ohDecay,
                            ids::ohTone,     ids::ohMetal,     ids::ohLevel,     ids::ohNote,       ids::hatAccent,
                            ids::fmRatio,    ids::fmFine,      ids::fmIndex,     ids::fmEnvAmt,     ids::fmEnvDecay,
                            ids::fmFeedback, ids::fmAttack,    ids::fmDecay,     ids::fmSustain,    ids::fmRelease,
                            ids::fmGlide,    ids::fmGate,      ids::fmDrive,     ids::fmCutoff,     ids::fmAccent,
                            ids::fmRoot,     ids::fmLevel,     ids::compOn,      ids::compDrive,    ids::compThresh,
                            ids::compRatio,  ids::compAttack,  ids::compRelease, ids::compMakeup,   ids::compTube,
                            ids::compMix,    ids::compScKick,  ids::limOn,       ids::limInput,     ids::limCeiling,
                            ids::limRelease, ids::smpLevel,    ids::smpTune,     ids::smpNote,      ids::rvbSize,
                            ids::rvbDamp,    ids::rvbWidth,    ids::rvbPreDelay, ids::rvbLowCut,    ids::rvbReturn,
                            ids::dlyTime,    ids::dlyFeedback, ids::dlyTone,     ids::dlyPingPong,  ids::dlyReturn,
                            ids::liveOn,     ids::liveXfade,   ids::liveXfCurve, ids::liveFxType,   ids::liveFxTarget,
                            ids::liveFxOn,   ids::liveFxX,     ids::liveFxY,     ids::liveAutoBars, ids::liveBuildBars,
                            ids::liveCueMix, ids::liveCueLevel })
        fn (id);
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
