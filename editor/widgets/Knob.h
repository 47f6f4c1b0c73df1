#pragma once

// The captioned parameter knob of the pages and deck panels: a rotary slider bound to one
// parameter, an upper-case caption above it and its value text below. It can also show a
// value that does not come from its parameter (the host tempo), read-only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace bv
{
class Knob : public juce::Component,
             public juce::SettableTooltipClient
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, const juce::String& caption,
          juce::uint32 accent);
    ~Knob() override;

    void resized() override;

    /** Caption hidden, value text to the right of the knob. */
    void useCompactLayout();

    /** Shows the text in upper case; the caption given at construction is kept. */
    void setCaptionText (const juce::String& text);

    /** Passes the tip on to the slider and its text box too. */
    void setTooltip (const juce::String& text) override;

    /** With a value: detaches from the parameter, disables the slider and shows the value
        with one decimal under the external caption. Without: attaches again and restores
        the caption. */
    void showExternalValue (std::optional<double> value, const juce::String& externalCaption);

    const juce::String& getParamId() const noexcept { return paramId; }
    bool isAttached() const noexcept { return attachment != nullptr; }
    juce::String getCaptionText() const { return captionLabel.getText(); }

    juce::Slider slider;

private:
    juce::AudioProcessorValueTreeState& state;
    const juce::String paramId, caption;
    juce::Label captionLabel;
    bool compact = false;
    std::optional<double> externalValue;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace bv
