#pragma once

// Binding a toggle to an on/off parameter: the attachment and the toggle-mode MIDI-learn tag,
// the same way for every toggle of the pages.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace bv
{
/** Attaches the button to the parameter, then marks it learnable in toggle mode (1). */
std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
makeButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, juce::Button& button);
} // namespace bv
