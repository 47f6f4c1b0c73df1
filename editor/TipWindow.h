#pragma once

// The editor's tool-tip window. Tips show after 600 ms, but only while tooltips are switched
// on, except for the gear button and any component whose "alwaysTip" property is true: those
// show their tip even while tooltips are off.

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
/** The property that lets a component's tip show while tooltips are off. */
inline const juce::Identifier alwaysTipProperty { "alwaysTip" };

/** Whether the component may show a tip: tooltips on, it is the always-shown component, or
    its "alwaysTip" property is true (missing counts as false). */
bool tipQualifies (const juce::Component& component, bool tooltipsOn, const juce::Component* alwaysShown) noexcept;

class TipWindow : public juce::TooltipWindow
{
public:
    static constexpr int delayMs = 600;

    TipWindow (juce::Component& parent, juce::Component* alwaysShownComponent);

    /** Switching off hides a tip that shows now. */
    void setEnabled (bool on);
    bool isEnabled() const noexcept { return enabled; }

    /** Empty for a component that doesn't qualify; else JUCE's usual tip. */
    juce::String getTipFor (juce::Component&) override;

private:
    juce::Component* alwaysShown;
    bool enabled = false;
};
} // namespace bv
