#pragma once

// The content of the settings pop-up: where the main and cue outputs of the standalone
// device go, which MIDI inputs listen, MIDI learn, tool tips and the Link timing offset.
// In the plug-in the device controls have nothing to act on and the texts say so.

#include "panels/settings/DeviceOutputs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class BrumvelAudioProcessor;

namespace bv
{
class SettingsPanel : public juce::Component,
                      private juce::Timer
{
public:
    explicit SettingsPanel (BrumvelAudioProcessor& processor);
    ~SettingsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Routes the main pair and the cue pair (-1: off) and shows the result. */
    void setOutputPairs (int mainPair, int cuePair);

    void refreshAudioOutputs();
    void refreshMidiSection();

    /** The tallest the panel may grow; beyond it the MIDI inputs scroll. 0: no limit. */
    void setMaximumHeight (int height);

    /** The height for n MIDI input rows shown at once. */
    static int heightForInputRows (int rows) { return 24 * juce::jmax (1, rows) + 506; }

    std::function<void (bool)> onShowTooltipsChanged;
    std::function<void()> onMidiLearn;
    std::function<bool()> getTooltipsShown;

    /** Shows an error; replaceable so that tests read what a user would be told. */
    std::function<void (const juce::String& title, const juce::String& message)> showAlert;

    /** "+12 ms", "0 ms", "-7 ms". */
    static juce::String offsetText (double ms);
    /** The number in typed text, keeping only "-+0123456789.". */
    static double offsetFromText (const juce::String& text);

    // What the panel shows, for its owner and for tests.
    const OutputPairList& getOutputPairs() const noexcept { return outputs; }
    const juce::String& getOutputStatus() const noexcept { return outputStatus; }
    const juce::String& getMappingSummary() const noexcept { return mappingSummary; }
    bool isCueActive() const noexcept { return cueActive; }
    int getVisibleInputRows() const noexcept { return visibleRows; }
    /** What the INPUTS row says while there is no input to list. */
    juce::String inputsPlaceholder() const;
    /** The line under the timing slider. */
    juce::String linkHint() const;

    juce::ComboBox mainBox, cueBox;
    juce::TextButton audioSettingsButton { "Audio/MIDI Settings..." };
    juce::TextButton learnButton { "MIDI Learn..." };
    juce::TextButton clearButton { "Clear all" };
    juce::ToggleButton tooltipsToggle { "Show tooltips" };
    juce::Slider timingSlider;
    std::vector<std::unique_ptr<juce::ToggleButton>> inputToggles;
    juce::Viewport inputsView;

private:
    void timerCallback() override;
    void updateSize();
    bool isPlugin() const;

    BrumvelAudioProcessor& processor;
    OutputPairList outputs;
    bool outputsListed = false;
    juce::String outputStatus, mappingSummary;
    bool cueActive = false;
    std::vector<MidiInputInfo> inputs;
    juce::Component inputsHolder;
    int maximumHeight = 0;
    int visibleRows = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
}
