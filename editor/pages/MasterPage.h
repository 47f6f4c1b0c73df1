#pragma once

// The Master page's own controls: the compressor's and the limiter's on toggles with the
// side-chain toggle, their bindings, and the gain-reduction text with its shown value. The
// knobs live in the editor's knob list; the valve view and the meter are editor members.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace bv
{
struct MasterPageControls
{
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    juce::ToggleButton compOn { "On" }, sideChainKick { "SC: Kick" }, limOn { "On" };
    std::unique_ptr<ButtonAttachment> compOnAttachment, sideChainAttachment, limOnAttachment;
    juce::Label gainReductionLabel;
    /** The reduction the label last showed, in dB; below 0 before the first tick. */
    float shownGainReduction = -1.0f;
};
} // namespace bv
