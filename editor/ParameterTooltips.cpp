#include "editor/ParameterTooltips.h"

#include "processor/Parameters.h"

namespace bv
{
const std::map<juce::String, juce::String>& getFixedParameterTooltips()
{
    static const std::map<juce::String, juce::String> table {
        { "bpm", "Tempo of the internal sequencer (shows the host tempo while Host Sync is on)" },
        { "swing", "Delays every second 16th note for a shuffled groove" },
        { "masterGain", "Master output volume" },
        { "kickMix", "Balance between Layer A and Layer B" },
        { "kickAccent", "Extra level on accented kick steps" },
        { "kickLevel", "Kick volume" },
        { "sawLevel", "Level of the main oscillator" },
        { "subLevel", "Level of the sub sine, an octave or two below the note" },
        { "cutoff", "Low-pass filter cutoff frequency" },
        { "resonance", "Filter resonance: emphasis around the cutoff" },
        { "envAmount", "How far the filter envelope opens the cutoff on each note" },
        { "envDecay", "How quickly the filter envelope closes again" },
        { "bassDrive", "Saturation / distortion" },
        { "bassAccent", "Extra punch on accented steps (level and filter)" },
        { "attack", "Amp envelope: fade-in time" },
        { "decay", "Amp envelope: time to fall to the sustain level" },
        { "sustain", "Amp envelope: level held while the note is on" },
        { "release", "Amp envelope: fade-out after the note ends" },
        { "glide", "Pitch glide time between slid notes" },
        { "gate", "How much of each note's length it sounds for (short = staccato)" },
        { "duck", "Side-chain ducking: how much the kick pushes the bass down" },
        { "duckTime", "How long the bass takes to come back after a kick" },
        { "bassRoot", "Root note: the sequencer's note 0 plays this pitch" },
        { "bassLevel", "Bass volume" },
        { "snTune", "Pitch of the snare body" },
        { "snBodyDec", "Length of the snare body (tone)" },
        { "snPitch", "Pitch drop at the start of the snare body" },
        { "snNoiseDec", "Length of the snare noise (wires)" },
        { "snTone", "Brightness of the snare noise" },
        { "snSnappy", "Level of the snare noise against the body" },
        { "clapSpread", "Spacing of the clap's hand claps" },
        { "clapTone", "Brightness of the clap" },
        { "clapDecay", "Length of the clap's tail" },
        { "clapBalance", "Balance between snare and clap (Snare + Clap mode)" },
        { "snSmp", "Sample: play the loaded WAV instead of the synth snare" },
        { "chSmp", "Play the loaded WAV instead of the synth closed hi-hat" },
        { "ohSmp", "Play the loaded WAV instead of the synth open hi-hat" },
        { "snDrive", "Saturation / distortion" },
        { "snAccent", "Extra level on accented snare steps" },
        { "snLevel", "Snare / clap volume" },
        { "snNote", "MIDI note that plays the snare (channel 1)" },
        { "chTune", "Pitch of the closed hi-hat" },
        { "chDecay", "Length of the closed hi-hat" },
        { "chTone", "Brightness of the closed hi-hat" },
        { "chMetal", "Metallic ring of the closed hi-hat" },
        { "chLevel", "Closed hi-hat volume" },
        { "ohTune", "Pitch of the open hi-hat" },
        { "ohDecay", "Length of the open hi-hat" },
        { "ohTone", "Brightness of the open hi-hat" },
        { "ohMetal", "Metallic ring of the open hi-hat" },
        { "ohLevel", "Open hi-hat volume" },
        { "hatAccent", "Extra level on accented hi-hat steps" },
        { "chNote", "MIDI note that plays the closed hi-hat (channel 1)" },
        { "ohNote", "MIDI note that plays the open hi-hat (channel 1)" },
        { "fmFine", "Fine-tunes the modulator (cents)" },
        { "fmIndex", "Modulation depth: more = brighter, more metallic" },
        { "fmFeedback", "Modulator feedback: adds grit and noise" },
        { "fmEnvAmt", "Extra modulation at the start of each note" },
        { "fmEnvDecay", "How quickly the extra modulation fades" },
        { "fmAttack", "Amp envelope: fade-in time" },
        { "fmDecay", "Amp envelope: time to fall to the sustain level" },
        { "fmSustain", "Amp envelope: level held while the note is on" },
        { "fmRelease", "Amp envelope: fade-out after the note ends" },
        { "fmGlide", "Pitch glide time between slid notes" },
        { "fmGate", "How much of each note's length it sounds for (short = staccato)" },
        { "fmDrive", "Saturation / distortion" },
        { "fmCutoff", "Low-pass filter cutoff frequency" },
        { "fmAccent", "Extra level on accented steps" },
        { "fmRoot", "Root note: the sequencer's note 0 plays this pitch" },
        { "fmLevel", "FM synth volume" },
        { "smpLevel", "Sample track volume" },
        { "smpTune", "Pitch of the slices (semitones)" },
        { "smpNote", "MIDI note of slice 1 (channel 3); each next slice is one semitone higher" },
        { "compDrive", "Drive into the tube before the compressor" },
        { "compThresh", "Level above which the compressor starts to work" },
        { "compRatio", "How strongly levels above the threshold are reduced" },
        { "compAttack", "How quickly the compressor reacts" },
        { "compRelease", "How quickly the compressor lets go" },
        { "compTube", "Tube saturation after the compressor" },
        { "compMakeup", "Gain after compression" },
        { "compMix", "Blend of compressed and dry signal (parallel compression)" },
        { "limInput", "Drive into the limiter: louder, more limiting" },
        { "limCeiling", "Maximum output level" },
        { "limRelease", "How quickly the limiter lets go" },
        { "rvbSize", "Size of the reverb room" },
        { "rvbDamp", "Damps the high frequencies of the reverb tail" },
        { "rvbWidth", "Stereo width of the reverb" },
        { "rvbPreDelay", "Gap before the reverb starts" },
        { "rvbLowCut", "Removes low frequencies from the reverb" },
        { "rvbReturn", "Reverb level in the mix" },
        { "dlyFeedback", "How many times the echoes repeat" },
        { "dlyTone", "Brightness of the echoes" },
        { "dlyReturn", "Delay level in the mix" },
    };
    return table;
}

juce::String getParameterTooltip (const juce::String& paramId)
{
    for (int layer = 0; layer < 2; ++layer)
    {
        if (paramId == params::kickLayerId (layer, "drive"))
            return "Saturation of this layer";
        if (paramId == params::kickLayerId (layer, "cutoff"))
            return "Low-pass filter cutoff of this layer";
        if (paramId == params::kickLayerId (layer, "reso"))
            return "Filter resonance of this layer";
    }

    static const std::pair<const char*, const char*> mixerTexts[] = {
        { "eqLow", ": low shelf EQ at 100 Hz" },     { "eqMid", ": peak EQ at 1 kHz" },
        { "eqHigh", ": high shelf EQ at 6 kHz" },    { "rvbSend", ": amount sent to the reverb" },
        { "dlySend", ": amount sent to the delay" },
    };
    for (int track = 0; track < numTracks; ++track)
    {
        const auto suffix = juce::String ("_") + bv::trackKey (track);
        if (! paramId.endsWith (suffix))
            continue;
        const auto base = paramId.dropLastCharacters (suffix.length());
        for (const auto& [key, text] : mixerTexts)
            if (base == key)
                return params::trackDisplayName (track) + juce::String (text);
    }

    const auto& table = getFixedParameterTooltips();
    const auto found = table.find (paramId);
    return found != table.end() ? found->second : juce::String();
}
}
