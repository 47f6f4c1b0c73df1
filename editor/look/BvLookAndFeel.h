#pragma once

// The editor's look-and-feel: buttons, toggles, combo boxes, pop-up menus and rotary
// knobs drawn in the theme's colours. The editor owns one and sets it on itself, so
// every child inherits it; the alerts it makes take it too (see editor/look/Popups.h).

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
class BvLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BvLookAndFeel();
    /** Hands every window that still draws with it back to JUCE's default look. */
    ~BvLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float pos, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    /** JUCE's linear slider; disabled, dimmed in the theme's colours without the bright thumb. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** JUCE's alert window in this look, centred on the editor that holds the associated
        component rather than on the component itself. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    /** The component property holding a toggle's preferred LED diameter. */
    static const juce::Identifier ledSizeProperty;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BvLookAndFeel)
};
} // namespace bv
