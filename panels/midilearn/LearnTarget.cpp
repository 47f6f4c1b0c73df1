/*
 * Stores a control's parameter id and learn mode as component properties, replacing earlier
 * values.
 */
#include "panels/midilearn/LearnTarget.h"

namespace bv
{
void setMidiLearnParam (juce::Component& component, const juce::String& paramId, int mode)
{
    auto& properties = component.getProperties();
    properties.set ("midiLearnParam", paramId);
    properties.set ("midiLearnMode", mode);
}
} // namespace bv
