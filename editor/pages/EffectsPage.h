#pragma once

// The Effects page's own controls: the delay's Ping-Pong toggle and its binding. The knobs,
// row labels and the delay-time combo box live in the editor's control lists.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace bv
{
struct EffectsPageControls
{
    juce::ToggleButton pingPong { "Ping-Pong" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> pingPongAttachment;
};
} // namespace bv
