#pragma once

// The header's settings button: a tapered gear whose toggle state says the pop-up is open.

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
class GearButton : public juce::Button
{
public:
    GearButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** The gear's outline for a button of this size (empty when too small to show). */
    static juce::Path makeGearPath (float width, float height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GearButton)
};
}
