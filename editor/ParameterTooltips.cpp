#include "editor/ParameterTooltips.h"

namespace bv
{
juce::String getParameterTooltip (const juce::String&)
{
    // The table of tips per parameter id is not written yet: every id has none.
    return {};
}
} // namespace bv
