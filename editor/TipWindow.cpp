/*
 * Filters JUCE's tool tips: getTipFor asks tipQualifies first and answers with an empty text,
 * which shows no tip, when the component fails the test.
 */
#include "editor/TipWindow.h"

namespace bv
{
bool tipQualifies (const juce::Component& component, bool tooltipsOn, const juce::Component* alwaysShown) noexcept
{
    // Compared by address, so a null alwaysShown matches no component.
    return tooltipsOn || &component == alwaysShown
           || (bool) component.getProperties().getWithDefault (alwaysTipProperty, false);
}

TipWindow::TipWindow (juce::Component& parent, juce::Component* alwaysShownComponent)
    : juce::TooltipWindow (&parent, delayMs), alwaysShown (alwaysShownComponent)
{}

void TipWindow::setEnabled (bool on)
{
    enabled = on;
    if (! on)
        hideTip();
}

juce::String TipWindow::getTipFor (juce::Component& component)
{
    if (! tipQualifies (component, enabled, alwaysShown))
        return {};
    return juce::TooltipWindow::getTipFor (component);
}
} // namespace bv
