/*
 * Builds a toggle's parameter attachment and its MIDI-learn tag together; the caller owns the
 * attachment, and destroying it ends the link between them.
 */
#include "editor/ButtonBinding.h"

#include "editor/LearnTarget.h"

namespace bv
{
std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
makeButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, juce::Button& button)
{
    auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, paramId, button);
    setMidiLearnParam (button, paramId, 1);
    return attachment;
}
} // namespace bv
