/*
 * Ties a rotary slider to one parameter through an attachment, and can swap that link for a
 * read-only outside value. Whether the attachment exists is the mode flag: showExternalValue drops
 * it to take over the display and creates it again to return. The parameter therefore keeps its
 * own value while an outside one is shown.
 */
#include "editor/widgets/Knob.h"

#include "editor/ParameterTooltips.h"
#include "editor/look/Theme.h"
#include "editor/LearnTarget.h"

namespace bv
{
Knob::Knob (juce::AudioProcessorValueTreeState& s, const juce::String& id, const juce::String& captionText,
            juce::uint32 accentArgb)
    : state (s), paramId (id), caption (captionText)
{
    const juce::Colour accent (accentArgb);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 15);
    slider.setColour (juce::Slider::rotarySliderFillColourId, accent);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    // Keeps the accent's hue but cuts saturation to a quarter and brightens it, so the value text
    // stays readable yet related to the knob.
    slider.setColour (juce::Slider::textBoxTextColourId,
                      juce::Colour (accent.getHue(), 0.25f, accent.getBrightness(), accent.getAlpha()).brighter (0.4f));
    addAndMakeVisible (slider);

    captionLabel.setJustificationType (juce::Justification::centred);
    // The caption is centred over the knob and may take the cell's whole width ("SLICE 1 NOTE").
    captionLabel.setBorderSize ({ 1, 0, 1, 0 });
    captionLabel.setFont (makeUiFont (10.5f, juce::Font::bold));
    captionLabel.setColour (juce::Label::textColourId, theme::textDim.brighter (0.4f));
    captionLabel.setInterceptsMouseClicks (false, false);
    captionLabel.setText (caption.toUpperCase(), juce::dontSendNotification);
    addAndMakeVisible (captionLabel);

    // The attachment gives the slider the parameter's range, text conversion and current value.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramId, slider);

    setTooltip (getParameterTooltip (paramId));
    setMidiLearnParam (*this, paramId, 0);
}

Knob::~Knob()
{
    // The attachment refers to the slider and the state, so it goes first, whatever the order of
    // the members.
    attachment.reset();
}

void Knob::resized()
{
    if (compact)
    {
        slider.setBounds (getLocalBounds());
        return;
    }
    const int c = juce::jmin (getHeight(), 15);
    captionLabel.setBounds (0, 0, getWidth(), c);
    slider.setBounds (0, c, getWidth(), getHeight() - c);
}

void Knob::useCompactLayout()
{
    compact = true;
    captionLabel.setVisible (false);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 16);
    // The component's size has not changed, so JUCE would not call this by itself.
    resized();
}

void Knob::setCaptionText (const juce::String& text)
{
    captionLabel.setText (text.toUpperCase(), juce::dontSendNotification);
}

void Knob::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    slider.setTooltip (text);
    // The value box is a child label that receives the mouse itself, so the slider's tip would not
    // show over it.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (text);
}

void Knob::showExternalValue (std::optional<double> value, const juce::String& externalCaption)
{
    if (value.has_value())
    {
        // Runs only on the first outside value. Detaching must come before setValue, or the
        // outside value could be tied to the parameter. A different caption passed on later calls
        // is not applied.
        if (attachment != nullptr)
        {
            attachment.reset();
            slider.setEnabled (false);
            setCaptionText (externalCaption);
        }
        if (externalValue == value)
            return;

        externalValue = value;
        const double shown = *value;
        // The text ignores the slider's position and prints the real value. With a range ending at
        // 200, an outside 250 would put the knob at its maximum but still read "250.0".
        slider.textFromValueFunction = [shown] (double) { return juce::String (shown, 1); };
        slider.setValue (juce::jlimit (slider.getMinimum(), slider.getMaximum(), shown), juce::dontSendNotification);
        // Needed when the clamped position stays the same, as setValue then leaves the old text in
        // place.
        slider.updateText();
        return;
    }

    if (attachment != nullptr)
        return;
    // Forgetting the value makes the next takeover show it even if it is the same number;
    // otherwise the equality check above would skip it.
    externalValue.reset();
    slider.textFromValueFunction = nullptr;
    slider.setEnabled (true);
    setCaptionText (caption);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramId, slider);
}
} // namespace bv
