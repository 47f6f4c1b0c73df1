#pragma once

#include <juce_core/juce_core.h>

namespace bv
{
/** The tooltip shown on the control bound to a parameter id; empty when the id has none. */
juce::String getParameterTooltip (const juce::String& paramId);
} // namespace bv
