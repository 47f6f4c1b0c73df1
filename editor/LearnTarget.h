#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bv
{
/** One control the MIDI-learn overlay can map. */
struct LearnTarget
{
    juce::Component* component = nullptr; ///< not owned; its bounds give the overlay's frame
    juce::String paramId; ///< a parameter id, "B:" + id for deck B, or "action:..."
    int mode = 0; ///< a MidiMapping::Mode: continuous, toggle, set value, momentary or action
    float value = 0.0f; ///< the value of a set-value target, else 0
    bool isXYPad = false; ///< the Live effect pad: stands for its X, Y and On mappings
};

/** Marks a control as one the MIDI-learn overlay can map: the component properties
    "midiLearnParam" (the parameter id) and "midiLearnMode" (0 continuous, 1 toggle). */
void setMidiLearnParam (juce::Component& component, const juce::String& paramId, int mode);

/** Appends a target for every visible tagged control below the component, in child order.
    Hidden and excluded children are skipped with all they hold; a tagged child is not
    searched further. */
void collectMidiLearnTargets (juce::Component& component, std::vector<LearnTarget>& out,
                              const std::vector<const juce::Component*>& exclusions);
} // namespace bv
