#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace bv
{
/** Track numbering shared by the engine, the processor and the editor. */
enum Track : int
{
    kick = 0,
    bass = 1,
    snare = 2,
    closedHat = 3,
    openHat = 4,
    fm = 5,
    slicer = 6,
    numTracks = 7
};

namespace params
{
    /** The complete, ordered parameter list (217 parameters). */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const char* trackKey (int track);
    const char* trackDisplayName (int track);

    juce::String kickLayerId (int layer, const juce::String& key);
    juce::String trackParamId (const juce::String& key, int track);
    juce::String muteId (int track);
    juce::String soloId (int track);
    juce::String deckParamId (int deck, const juce::String& key);

    juce::StringArray kickLayerTypeChoices();
    juce::StringArray bassOscChoices();
    juce::StringArray wobbleRateChoices();
    juce::StringArray fmRatioChoices();
    juce::StringArray delayTimeChoices();
    juce::StringArray crossfaderCurveChoices();
    juce::StringArray liveFxTypeChoices();
    juce::StringArray fxTargetChoices();
    juce::StringArray autoMixBarChoices();
    juce::StringArray buildUpBarChoices();

    const std::array<float, 10>& fmRatios();
    int buildUpBars (int index);
    int autoMixBars (int index);

    juce::String dbText (float v);
    juce::String killDbText (float v);
    juce::String filterText (float v);
    juce::String crossfaderText (float v);
    juce::String cueMixText (float v);
    juce::String noteName (int note);
} // namespace params
} // namespace bv
