#pragma once

// The editor window: a fixed 1180 x 912 window with a header (transport and global buttons,
// tempo / swing / master knobs, CPU meter, preset bar, gear button), eight tabs over a
// 372-pixel page area, and the sequencer card (step grid and its toolbar) below.

#include "editor/EditorActions.h"
#include "editor/EditorRandom.h"
#include "editor/HeaderActions.h"
#include "editor/TipWindow.h"
#include "editor/look/BvLookAndFeel.h"
#include "editor/pages/EffectsPage.h"
#include "editor/pages/MasterPage.h"
#include "editor/pages/PageControls.h"
#include "editor/pages/SamplePage.h"
#include "editor/widgets/CpuMeter.h"
#include "editor/widgets/GainReductionMeter.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Section.h"
#include "editor/widgets/ValveView.h"
#include "panels/midilearn/LearnOverlay.h"
#include "panels/presets/PresetBar.h"
#include "panels/sequencer/SequencerComponent.h"
#include "panels/settings/GearButton.h"
#include "panels/settings/SettingsPopup.h"
#include "processor/EditorFeed.h"
#include "editor/look/Theme.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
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
    /** Follows the processor: every shown value is compared with the last one drawn and
        only a change repaints or relabels. Runs every 33 ms. */
    void timerCallback() override;
    /** Escape closes an overlay; 1..8 (main keys or number pad, no modifier) pick the pattern
        slot; in the standalone app space starts / stops and ctrl+Z undoes. Anything else
        (in the plug-in: everything but Escape and 1..8) goes to the host. */
    bool keyPressed (const juce::KeyPress&) override;
    /** After an undo: the sound controls relabel and the grid repaints when its store changed. */
    void refreshAfterUndo();

    /** Opens the settings pop-up under the gear button, or closes it when open. */
    void toggleSettingsPopup();
    bool isSettingsPopupOpen() const noexcept { return settingsPopup != nullptr; }

    // MIDI learn: the overlay over the whole window while learning is open.
    /** Opens or closes MIDI learn; whether the overlay existed before the call. */
    bool setMidiLearnMode (bool on);
    /** Gives the overlay the controls it can map now (nothing while learning is closed). */
    void refreshLearnTargets();
    void layoutLearnOverlay();
    bv::LearnOverlay* getLearnOverlay() const noexcept { return learnOverlay.get(); }
    /** What Escape closes: a pending learn first, then MIDI learn, then the settings pop-up.
        True when it closed something. */
    bool closeOverlays();

    /** Shows or hides the silent-deck badge and tints the Live tab after the processor. */
    void updateFadedOutBadge();

    /** Shows one tab's page with its button lit and hides the others. */
    void showTab (int tab);

    /** Turns the hover tool tips on or off; store writes the choice to the settings file. */
    void setTooltipsEnabled (bool on, bool store);
    bool areTooltipsEnabled() const noexcept { return tooltipsEnabled; }
    using TipWindow = bv::TipWindow;
    TipWindow* getTipWindow() const noexcept { return tipWindow.get(); }

    /** The Link button's text, toggle, colour, "alwaysTip" and tooltip after the group. */
    void updateLinkTooltip();
    /** Randomize All's text, tooltip and enabled state for the current tab and silent deck. */
    void updateRandomizeAllTooltip();

    /** Makes a knob on the page bound to the parameter, owned by the editor, at the bounds. */
    bv::Knob* addKnob (juce::Component& page, const juce::String& paramId, const juce::String& caption,
                       juce::uint32 accent, juce::Rectangle<int> bounds);
    // The Sample page: loading the loop and showing its slices.
    /** Loads the file as the slicer's loop; a file that can't be read shows an alert. */
    void loadSlicerFile (const juce::File& file);
    /** Gives the view the processor's loop and slices and shows the slice count and name. */
    void updateSlicerInfo();
    /** The Sample page's slicer controls, for the tests and the timer. */
    bv::SlicerPageControls& getSlicerControls() noexcept { return slicer; }

    /** A combo box on the page attached to the parameter, items numbered from 1. */
    juce::ComboBox* addComboBox (juce::Component& page, const juce::String& paramId, const juce::StringArray& items,
                                 juce::Rectangle<int> bounds);
    /** A text button on the page running the action when clicked. */
    juce::TextButton* addTextButton (juce::Component& page, const juce::String& text, juce::Rectangle<int> bounds,
                                     std::function<void()> onClick);
    /** The rectangle of one knob: 68 x 80 at (x, y). */
    static juce::Rectangle<int> knobCell (int x, int y) noexcept { return { x, y, 68, 80 }; }

    /** Captions, tooltips and places of the kick-layer knobs after the layers' source types. */
    void updateKickLayerControls();
    /** Captions and visibility of the oscillator knobs and the wobble rate after "bassOsc". */
    void updateBassControls();

    /** Asks for a sample file for the slot (0..4) and loads it; a failure shows an alert. */
    void chooseSampleFile (int slot);
    bool loadSampleFile (int slot, const juce::File& file);

    int getCurrentTab() const noexcept { return currentTab; }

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

    void buildHeader();
    void buildPages();
    void buildSequencerToolbar();
    void layoutSequencerCard();
    void randomiseFirstStandaloneSound();

    // The sound pages (editor/pages).
    void buildKickPage();
    void buildKickLayer (int layer);
    void buildBassPage();
    void buildSnareSection();
    void buildHatsSection();
    void buildHatColumn (const juce::String& caption, int y, const juce::StringArray& knobIds,
                         const juce::String& switchId, bool open);
    void addSampleSlotRow (bv::Section& card, int row, int slot, const juce::String& switchId,
                           juce::Rectangle<int> loadBounds, juce::Rectangle<int> labelBounds);
    void buildFmPage();
    void selectSnareSource (int itemIndex);
    /** An undo snapshot, the randomiser's roll, then the relabelling. */
    void randomizeSound (const std::function<void (juce::AudioProcessorValueTreeState&, juce::Random&)>& roll);
    /** Asks the audio thread to play one hit of the track. */
    void triggerTrack (int track);
    /** The sound pages' share of the timer tick: relabelling, snare and hat modes, sample
        names and the voice displays (the bass display's tempo is the host's when it has one). */
    void refreshSoundPages();
    void refreshSnareMode();
    void refreshHatModes();
    void feedVoiceDisplays (double hostBpm);
    void updateFmDisplay();

    // Timer steps of the header and the sequencer card (EditorRefresh.cpp).
    void updatePatternSlots (int editedSlot, int tintedSlot);
    void updateMuteSolo();
    void updateTempoKnob (double hostBpm);

    // Page builders and their timer refreshes (each page in its own file under pages/).
    void buildMasterPage();
    void buildEffectsPage();
    void buildSlicerPage();
    void chooseSlicerFile();
    void updateSlicerView (const bv::EditorSnapshot&);
    void updateCompressorMeters (float gainReductionDb);
    void updateGainReductionText (float gainReductionDb);
    void closeSettingsPopup();
    /** Runs the editor's own method on the next turn of the message loop, unless the editor
        is gone by then (for closes asked for from inside the component they destroy). */
    void post (void (BrumvelAudioProcessorEditor::*method)());
    void closeLearnFromDone();
    void closeSettingsAndLearn();
    void connectActions();
    void applyTabLook();
    void applyCardLook();
    void selectNoteLength (int steps);

    bv::BvLookAndFeel lookAndFeel;

    // Controls the page builders make, freed last (attachments before the controls they bind).
    std::vector<std::unique_ptr<bv::Knob>> knobs;
    std::vector<std::unique_ptr<juce::TextButton>> textButtons;
    std::vector<std::unique_ptr<juce::ComboBox>> comboBoxes;
    std::vector<std::unique_ptr<ComboBoxAttachment>> attachments;
    std::vector<std::unique_ptr<juce::Label>> labels;

    // Header.
    juce::TextButton playButton { "Play" };
    juce::ToggleButton hostSyncButton { "Host Sync" };
    juce::ToggleButton linkButton { "Link" };
    juce::TextButton randomizeAllButton { "Randomize All" };
    juce::TextButton undoButton { "Undo" };
    std::unique_ptr<ButtonAttachment> playAttachment, hostSyncAttachment;

    std::array<juce::TextButton, numTabs> tabButtons;
    std::array<bv::Knob*, 3> headerKnobs {};
    bv::Knob* tempoKnob = nullptr;
    bv::CpuMeter cpuMeter;
    bv::GearButton gearButton;
    std::unique_ptr<bv::SettingsPopup> settingsPopup;
    std::unique_ptr<bv::LearnOverlay> learnOverlay;

    // Pages and their cards.
    std::array<juce::Component, numTabs> pages;
    bv::Section kickCard { "Kick", bv::getTrackColour (bv::kick) };
    bv::Section bassCard { "Bass", bv::getTrackColour (bv::bass) };
    bv::Section snareCard { "Snare", bv::getTrackColour (bv::snare) };
    bv::Section hatsCard { "Hi-Hats", bv::getTrackColour (bv::closedHat) };
    bv::Section fmCard { "FM Synth", bv::getTrackColour (bv::fm) };
    bv::Section sequencerCard { "Sequencer", bv::theme::accent };
    bv::Section compressorCard { "Tube Compressor", bv::theme::accent };
    bv::Section effectsCard { "Track EQ / Sends", bv::theme::accent };
    bv::Section reverbCard { "Reverb", bv::theme::accent };
    bv::Section delayCard { "Delay", bv::theme::accent };
    bv::Section slicerCard { "Sample Slicer", bv::theme::accent };
    std::unique_ptr<bv::LivePanel> livePanel; // the Live tab's page
    int currentTab = 0;

    // What the sound pages keep of their controls, and the sample file chooser.
    bv::PageControls pageControls;
    std::unique_ptr<juce::FileChooser> sampleChooser;

    // Meters the Master page places.
    bv::ValveView valveView;
    bv::GainReductionMeter gainReductionMeter;

    bv::MasterPageControls master;
    bv::EffectsPageControls effects;
    bv::SlicerPageControls slicer;

    // Sequencer toolbar.
    std::array<juce::TextButton, 8> patternSlotButtons;
    juce::TextButton copyButton { "Copy" }, pasteButton { "Paste" }, clearTrackButton { "Clear Track" },
        clearAllButton { "Clear All" };
    std::array<juce::TextButton, 5> lengthButtons;
    juce::Label lengthLabel;
    std::array<juce::TextButton, 2> deckButtons;
    FadedOutBadge fadedOutBadge;
    juce::ComboBox genreBox;
    juce::ToggleButton genreTempoToggle { "Tempo" };
    juce::TextButton generateButton { "Generate" }, generateAllButton { "Gen x8" };

    juce::Random random = bv::makeEditorRandom();
    bv::EditorSnapshot feed; // the one read of the audio side, taken each timer tick

    // The step grid, what the toolbar and header buttons do, and the preset bar.
    bv::SequencerComponent sequencer;
    bv::EditorActions editing { processor, sequencer, random };
    bv::HeaderActions header { processor, editing, random };
    bv::PresetBar presetBar { processor };
    std::unique_ptr<TipWindow> tipWindow;
    bool tooltipsEnabled = false;
    int shownMuteSolo = -1; // bit t: track t muted, bit 16 + t: soloed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumvelAudioProcessorEditor)
};
