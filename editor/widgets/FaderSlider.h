#pragma once

// The Live mixer's fader: a JUCE slider with painting of its own, horizontal for the
// crossfader and vertical for the deck faders.

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
class FaderSlider : public juce::Slider
{
public:
    /** style: juce::Slider::LinearHorizontal or LinearVertical. */
    FaderSlider (SliderStyle style, juce::Colour accent);

    void paint (juce::Graphics&) override;

    /** The cap's rectangle at the current value. */
    juce::Rectangle<float> getCapBounds() const;

private:
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderSlider)
};
} // namespace bv
