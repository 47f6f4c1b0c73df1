/*
 * Joins prefixes and keys into parameter ids at run time, and holds the FM ratio table.
 */
#include "engine/ParameterIds.h"

namespace bv::params
{
juce::String kickLayerId (int layer, const juce::String& key)
{
    return (layer == 0 ? "kA_" : "kB_") + key;
}
juce::String trackParamId (const juce::String& key, int track)
{
    return key + "_" + trackKey (track);
}
juce::String muteId (int track)
{
    return juce::String ("mute_") + trackKey (track);
}
juce::String soloId (int track)
{
    return juce::String ("solo_") + trackKey (track);
}
juce::String deckParamId (int deck, const juce::String& key)
{
    return (deck == 0 ? "liveA_" : "liveB_") + key;
}

// Callers share one static table, so the reference stays valid; index 3 gives 2.0. Indices are not
// clamped here.
const std::array<float, 10>& fmRatios() noexcept
{
    static const std::array<float, 10> table { 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
    return table;
}
} // namespace bv::params
