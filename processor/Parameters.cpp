#include "Parameters.h"

namespace bv::params
{
namespace
{
    constexpr const char* trackKeys[] = { "kick", "bass", "snare", "chh", "ohh", "fm", "smp" };
    constexpr const char* trackNames[] = { "KICK", "BASS", "SNARE", "CL HAT", "OP HAT", "FM", "SAMPLE" };
    int clampTrack (int t) { return juce::jlimit (0, 6, t); }
} // namespace

const char* trackKey (int track) { return trackKeys[clampTrack (track)]; }
const char* trackDisplayName (int track) { return trackNames[clampTrack (track)]; }

juce::String kickLayerId (int layer, const juce::String& key) { return (layer == 0 ? "kA_" : "kB_") + key; }
juce::String trackParamId (const juce::String& key, int track) { return key + "_" + trackKey (track); }
juce::String muteId (int track) { return juce::String ("mute_") + trackKey (track); }
juce::String soloId (int track) { return juce::String ("solo_") + trackKey (track); }
juce::String deckParamId (int deck, const juce::String& key) { return (deck == 0 ? "liveA_" : "liveB_") + key; }

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "run", 1 }, "Run", false));
    return layout;
}
} // namespace bv::params
