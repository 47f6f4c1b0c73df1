/*
 * Stores a parameter id and mode as properties on the control itself, then finds the tagged
 * controls again by walking the component tree, so no separate registry has to be kept in step.
 */
#include "editor/LearnTarget.h"

#include <algorithm>

namespace bv
{
namespace
{
const juce::Identifier paramProperty ("midiLearnParam");
const juce::Identifier modeProperty ("midiLearnMode");
} // namespace

void setMidiLearnParam (juce::Component& component, const juce::String& paramId, int mode)
{
    auto& properties = component.getProperties();
    properties.set (paramProperty, paramId);
    properties.set (modeProperty, mode);
}

void collectMidiLearnTargets (juce::Component& component, std::vector<LearnTarget>& out,
                              const std::vector<const juce::Component*>& exclusions)
{
    for (auto* child : component.getChildren())
    {
        if (! child->isVisible() || std::find (exclusions.begin(), exclusions.end(), child) != exclusions.end())
            continue;
        const auto& properties = child->getProperties();
        if (properties.contains (paramProperty))
        {
            // A control without a mode counts as 0, continuous. The walk gives each target value 0
            // and isXYPad false, whatever its mode.
            out.push_back ({ child, properties[paramProperty].toString(),
                             (int) properties.getWithDefault (modeProperty, 0), 0.0f, false });
            continue;
        }
        collectMidiLearnTargets (*child, out, exclusions);
    }
}
} // namespace bv
