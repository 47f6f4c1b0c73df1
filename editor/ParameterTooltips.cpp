/*
 * Turns a parameter id into the help text for its control. Ids that repeat per kick layer or per
 * mixer track are matched by rule against the id arrays in params, and the remaining ids are
 * looked up in a fixed table. The rules run first, so a table entry for an id they cover would
 * never reach a caller of getParameterTooltip. An id found in neither place gives an empty string,
 * not an error, so a new parameter without a text goes unnoticed here.
 */
#include "editor/ParameterTooltips.h"

#include "processor/Parameters.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace bv
{
// Hands out a reference to the one table, valid until the program's static objects are destroyed.
// The map is const, so callers can read and iterate it but not add texts at run time.
const std::map<juce::String, juce::String>& getFixedParameterTooltips()
{
    // A function-local static: C++ runs its initialiser once, even when two threads make the first
    // call together. Give each id one entry; a repeated one compiles, but the map keeps just one
    // of its texts. The texts go through juce::String's plain char constructor, which expects
    // ASCII, so a character such as a degree sign would need CharPointer_UTF8. The map sorts by
    // id, so the order below has no effect on the lookup.
    static const std::map<juce::String, juce::String> table {
        { ids::bpm, "Tempo of the internal sequencer (shows the host tempo while Host Sync is on)" },
        { ids::swing, "Delays every second 16th note for a shuffled groove" },
        { ids::masterGain, "Master output volume" },
        { ids::kickMix, "Balance between Layer A and Layer B" },
        { ids::kickAccent, "Extra level on accented kick steps" },
        { ids::kickLevel, "Kick volume" },
        { ids::sawLevel, "Level of the main oscillator" },
        { ids::subLevel, "Level of the sub sine, an octave or two below the note" },
        { ids::cutoff, "Low-pass filter cutoff frequency" },
        { ids::resonance, "Filter resonance: emphasis around the cutoff" },
        { ids::envAmount, "How far the filter envelope opens the cutoff on each note" },
        { ids::envDecay, "How quickly the filter envelope closes again" },
        { ids::bassDrive, "Saturation / distortion" },
        { ids::bassAccent, "Extra punch on accented steps (level and filter)" },
        { ids::attack, "Amp envelope: fade-in time" },
        { ids::decay, "Amp envelope: time to fall to the sustain level" },
        { ids::sustain, "Amp envelope: level held while the note is on" },
        { ids::release, "Amp envelope: fade-out after the note ends" },
        { ids::glide, "Pitch glide time between slid notes" },
        { ids::gate, "How much of each note's length it sounds for (short = staccato)" },
        { ids::duck, "Side-chain ducking: how much the kick pushes the bass down" },
        { ids::duckTime, "How long the bass takes to come back after a kick" },
        { ids::bassRoot, "Root note: the sequencer's note 0 plays this pitch" },
        { ids::bassLevel, "Bass volume" },
        { ids::snTune, "Pitch of the snare body" },
        { ids::snBodyDec, "Length of the snare body (tone)" },
        { ids::snPitch, "Pitch drop at the start of the snare body" },
        { ids::snNoiseDec, "Length of the snare noise (wires)" },
        { ids::snTone, "Brightness of the snare noise" },
        { ids::snSnappy, "Level of the snare noise against the body" },
        { ids::clapSpread, "Spacing of the clap's hand claps" },
        { ids::clapTone, "Brightness of the clap" },
        { ids::clapDecay, "Length of the clap's tail" },
        { ids::clapBalance, "Balance between snare and clap (Snare + Clap mode)" },
        { ids::snSmp, "Sample: play the loaded WAV instead of the synth snare" },
        { ids::chSmp, "Play the loaded WAV instead of the synth closed hi-hat" },
        { ids::ohSmp, "Play the loaded WAV instead of the synth open hi-hat" },
        { ids::snDrive, "Saturation / distortion" },
        { ids::snAccent, "Extra level on accented snare steps" },
        { ids::snLevel, "Snare / clap volume" },
        { ids::snNote, "MIDI note that plays the snare (channel 1)" },
        { ids::chTune, "Pitch of the closed hi-hat" },
        { ids::chDecay, "Length of the closed hi-hat" },
        { ids::chTone, "Brightness of the closed hi-hat" },
        { ids::chMetal, "Metallic ring of the closed hi-hat" },
        { ids::chLevel, "Closed hi-hat volume" },
        { ids::ohTune, "Pitch of the open hi-hat" },
        { ids::ohDecay, "Length of the open hi-hat" },
        { ids::ohTone, "Brightness of the open hi-hat" },
        { ids::ohMetal, "Metallic ring of the open hi-hat" },
        { ids::ohLevel, "Open hi-hat volume" },
        { ids::hatAccent, "Extra level on accented hi-hat steps" },
        { ids::chNote, "MIDI note that plays the closed hi-hat (channel 1)" },
        { ids::ohNote, "MIDI note that plays the open hi-hat (channel 1)" },
        { ids::fmFine, "Fine-tunes the modulator (cents)" },
        { ids::fmIndex, "Modulation depth: more = brighter, more metallic" },
        { ids::fmFeedback, "Modulator feedback: adds grit and noise" },
        { ids::fmEnvAmt, "Extra modulation at the start of each note" },
        { ids::fmEnvDecay, "How quickly the extra modulation fades" },
        { ids::fmAttack, "Amp envelope: fade-in time" },
        { ids::fmDecay, "Amp envelope: time to fall to the sustain level" },
        { ids::fmSustain, "Amp envelope: level held while the note is on" },
        { ids::fmRelease, "Amp envelope: fade-out after the note ends" },
        { ids::fmGlide, "Pitch glide time between slid notes" },
        { ids::fmGate, "How much of each note's length it sounds for (short = staccato)" },
        { ids::fmDrive, "Saturation / distortion" },
        { ids::fmCutoff, "Low-pass filter cutoff frequency" },
        { ids::fmAccent, "Extra level on accented steps" },
        { ids::fmRoot, "Root note: the sequencer's note 0 plays this pitch" },
        { ids::fmLevel, "FM synth volume" },
        { ids::smpLevel, "Sample track volume" },
        { ids::smpTune, "Pitch of the slices (semitones)" },
        { ids::smpNote, "MIDI note of slice 1 (channel 3); each next slice is one semitone higher" },
        { ids::compDrive, "Drive into the tube before the compressor" },
        { ids::compThresh, "Level above which the compressor starts to work" },
        { ids::compRatio, "How strongly levels above the threshold are reduced" },
        { ids::compAttack, "How quickly the compressor reacts" },
        { ids::compRelease, "How quickly the compressor lets go" },
        { ids::compTube, "Tube saturation after the compressor" },
        { ids::compMakeup, "Gain after compression" },
        { ids::compMix, "Blend of compressed and dry signal (parallel compression)" },
        { ids::limInput, "Drive into the limiter: louder, more limiting" },
        { ids::limCeiling, "Maximum output level" },
        { ids::limRelease, "How quickly the limiter lets go" },
        { ids::rvbSize, "Size of the reverb room" },
        { ids::rvbDamp, "Damps the high frequencies of the reverb tail" },
        { ids::rvbWidth, "Stereo width of the reverb" },
        { ids::rvbPreDelay, "Gap before the reverb starts" },
        { ids::rvbLowCut, "Removes low frequencies from the reverb" },
        { ids::rvbReturn, "Reverb level in the mix" },
        { ids::dlyFeedback, "How many times the echoes repeat" },
        { ids::dlyTone, "Brightness of the echoes" },
        { ids::dlyReturn, "Delay level in the mix" },
    };
    return table;
}

// Tries the kick layers, then the mixer tracks, then the table, and returns at the first match. A
// deck B learn target's id, with "B:" in front, is a different string from the plain id, so the
// prefix must be removed before the call to get that id's text.
juce::String getParameterTooltip (const juce::String& paramId)
{
    // The same position in each layer's id array holds the same kind of parameter, so one test
    // with a params::kickLayer index serves each layer. Layer ids other than the three tested here
    // fall through to the lookups below.
    for (const auto& layer : params::kickLayerIds)
    {
        if (paramId == layer[params::kickLayer::drive])
            return "Saturation of this layer";
        if (paramId == layer[params::kickLayer::cutoff])
            return "Low-pass filter cutoff of this layer";
        if (paramId == layer[params::kickLayer::reso])
            return "Filter resonance of this layer";
    }

    // By the per-track key, in the order of params::TrackParam.
    static constexpr const char* mixerTexts[] = { ": low shelf EQ at 100 Hz", ": peak EQ at 1 kHz",
                                                  ": high shelf EQ at 6 kHz", ": amount sent to the reverb",
                                                  ": amount sent to the delay" };
    // trackParamIds is indexed by key first and track second. The number of texts bounds the inner
    // loop, so a further key in params is not matched until it gets a text here, and a text
    // inserted in the middle would shift the later ones onto the wrong parameters. For key 3 the
    // result is the track's display name followed by ": amount sent to the reverb".
    for (int track = 0; track < numTracks; ++track)
        for (int key = 0; key < (int) std::size (mixerTexts); ++key)
            if (paramId == params::trackParamIds[key][track])
                return bv::trackDisplayName (track) + juce::String (mixerTexts[key]);

    const auto& table = getFixedParameterTooltips();
    // Uses find because operator[] would insert an entry for an unknown id and doesn't compile on
    // a const map. The text is returned by value, so the caller's copy doesn't depend on the
    // table.
    const auto found = table.find (paramId);
    return found != table.end() ? found->second : juce::String();
}
}
