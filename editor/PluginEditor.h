#pragma once

// The editor window: a fixed 1180 x 912 window with a header (transport and global buttons,
// tempo / swing / master knobs, CPU meter, preset bar, gear button), eight tabs over a
// 372-pixel page area, and the sequencer card (step grid and its toolbar) below.

#include "editor/EditorRandom.h"
#include "editor/look/BvLookAndFeel.h"
#include "editor/widgets/CpuMeter.h"
#include "editor/widgets/GainReductionMeter.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Section.h"
#include "editor/widgets/ValveView.h"
#include "panels/settings/GearButton.h"
#include "panels/settings/SettingsPopup.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <memory>
#include <vector>

class BrumvelAudioProcessor;

namespace bv
{
class LivePanel;
}

class BrumvelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public juce::DragAndDropContainer
{
public:
    static constexpr int editorWidth = 1180, editorHeight = 912;
    static constexpr int numTabs = 8;

    explicit BrumvelAudioProcessorEditor (BrumvelAudioProcessor&);
    ~BrumvelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** Opens the settings pop-up under the gear button, or closes it when open. */
    void toggleSettingsPopup();
    bool isSettingsPopupOpen() const noexcept { return settingsPopup != nullptr; }

    /** Shows one tab's page with its button lit and hides the others. */
    void showTab (int tab);

    /** Turns the hover tool tips on or off; store writes the choice to the settings file. */
    void setTooltipsEnabled (bool on, bool store);
    bool areTooltipsEnabled() const noexcept { return tooltipWindow != nullptr; }

    /** Makes a knob on the page bound to the parameter, owned by the editor, at the bounds. */
    bv::Knob* addKnob (juce::Component& page, const juce::String& paramId, const juce::String& caption,
                       juce::uint32 accent, juce::Rectangle<int> bounds);

    int getCurrentTab() const noexcept { return currentTab; }
    juce::Random& getRandom() noexcept { return random; }

    /** The silent-deck badge below the header: a clickable text on a rounded plate. */
    class FadedOutBadge : public juce::Component,
                          public juce::SettableTooltipClient
    {
    public:
        FadedOutBadge();

        juce::String text;
        std::function<void()> onClick;

        void paint (juce::Graphics&) override;
        void mouseUp (const juce::MouseEvent&) override;
    };

    BrumvelAudioProcessor& processor;

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    /** What the audio thread published, read once per timer tick. */
    struct AudioFeed
    {
        float cpuLoad = 0.0f;
        float gainReductionDb = 0.0f;
        double hostBpm = 0.0;
        bool deckASilent = false;
    };

    /** The one place the editor reads the processor's audio-thread state. */
    AudioFeed readAudioFeed() const;

    void buildHeader();
    void buildPages();
    void buildSequencerToolbar();
    void layoutSequencerCard();
    void randomiseFirstStandaloneSound();
    void closeSettingsPopup();

    bv::BvLookAndFeel lookAndFeel;

    // Controls the page builders make, freed last (attachments before the controls they bind).
    std::vector<std::unique_ptr<bv::Knob>> knobs;
    std::vector<std::unique_ptr<juce::TextButton>> textButtons;
    std::vector<std::unique_ptr<juce::ComboBox>> comboBoxes;
    std::vector<std::unique_ptr<ComboBoxAttachment>> attachments;

    // Header.
    juce::TextButton playButton { "Play" };
    juce::ToggleButton hostSyncButton { "Host Sync" };
    juce::ToggleButton linkButton { "Link" };
    juce::TextButton randomizeAllButton { "Randomize All" };
    juce::TextButton undoButton { "Undo" };
    std::unique_ptr<ButtonAttachment> playAttachment, hostSyncAttachment;

    std::array<juce::TextButton, numTabs> tabButtons;
    std::array<bv::Knob*, 3> headerKnobs {};
    // The preset bar goes here: (cx - 364, 16, 150, 30) with cx the CPU meter's x.
    juce::Component presetBarSlot;
    bv::Knob* tempoKnob = nullptr;
    bv::CpuMeter cpuMeter;
    bv::GearButton gearButton;
    std::unique_ptr<bv::SettingsPopup> settingsPopup;

    // Pages and their cards.
    std::array<juce::Component, numTabs> pages;
    bv::Section kickCard { "Kick", juce::Colour (0xffff1f2e) };
    bv::Section bassCard { "Bass", juce::Colour (0xffff5a2e) };
    bv::Section snareCard { "Snare", juce::Colour (0xffff3d6e) };
    bv::Section hatsCard { "Hi-Hats", juce::Colour (0xffff6b6b) };
    bv::Section fmCard { "FM Synth", juce::Colour (0xffff7a45) };
    bv::Section sequencerCard { "Sequencer", juce::Colour (0xffff2e3a) };
    bv::Section compressorCard { "Tube Compressor", juce::Colour (0xffff2e3a) };
    bv::Section effectsCard { "Track EQ / Sends", juce::Colour (0xffff2e3a) };
    bv::Section reverbCard { "Reverb", juce::Colour (0xffff2e3a) };
    bv::Section delayCard { "Delay", juce::Colour (0xffff2e3a) };
    bv::Section slicerCard { "Sample Slicer", juce::Colour (0xffff2e3a) };
    std::unique_ptr<bv::LivePanel> livePanel; // the Live tab's page
    int currentTab = 0;

    // Meters the Master page places.
    bv::ValveView valveView;
    bv::GainReductionMeter gainReductionMeter;

    // Sequencer toolbar.
    std::array<juce::TextButton, 8> patternSlotButtons;
    juce::TextButton copyButton { "Copy" }, pasteButton { "Paste" }, clearTrackButton { "Clear Track" },
        clearAllButton { "Clear All" };
    // The step grid goes here: (14, 44, sw - 28, 334) inside the sequencer card.
    juce::Component sequencerSlot;
    std::array<juce::TextButton, 5> lengthButtons;
    juce::Label lengthLabel;
    std::array<juce::TextButton, 2> deckButtons;
    FadedOutBadge fadedOutBadge;
    juce::ComboBox genreBox;
    juce::ToggleButton genreTempoToggle { "Tempo" };
    juce::TextButton generateButton { "Generate" }, generateAllButton { "Gen x8" };

    juce::Random random = bv::makeEditorRandom();
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumvelAudioProcessorEditor)
};
