#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
/** Marks a control as one the MIDI-learn overlay can map: the component properties
    "midiLearnParam" (the parameter id) and "midiLearnMode" (0 continuous, 1 toggle). */
void setMidiLearnParam (juce::Component& component, const juce::String& paramId, int mode);
} // namespace bv
