#pragma once

// Tool-tip texts of the parameters, shown on the knobs bound to them.

#include <juce_core/juce_core.h>

#include <map>

namespace bv
{
/** The tool-tip of a parameter id (exact, case-sensitive); empty when the id has none. */
juce::String getParameterTooltip (const juce::String& paramId);

/** The tips of single ids (built once, on first use); the kick-layer and per-track ids
    are covered by rules instead. */
const std::map<juce::String, juce::String>& getFixedParameterTooltips();
}
