/*
 * Builds the main window: the header, eight tab pages and the sequencer card below them, all
 * placed at fixed pixel positions. Clicks are passed to the editing and header objects, which do
 * the work and report back through callbacks; those callbacks then update the tabs, the card and
 * the MIDI-learn targets. Buttons and knobs for parameters are bound to the processor's parameter
 * state instead. Controls must be built before the first setSize and callbacks connected before
 * the first showTab. A timer drives the periodic refresh.
 */
#include "PluginEditor.h"

#include "editor/Alerts.h"
#include "editor/look/Theme.h"
#include "processor/SoundRandomizer.h"
#include "netsync/NetworkSync.h"
#include "panels/live/LivePanel.h"
#include "editor/LearnTarget.h"
#include "panels/settings/SettingsPanel.h"
#include "processor/PluginProcessor.h"
#include "processor/Settings.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace
{
// addKnob takes its accent as a packed ARGB number, not as a juce::Colour.
const juce::uint32 headerAccent = bv::theme::accent.getARGB();

struct TabInfo
{
    const char* text;
    const char* tooltip;
};

// The position here is the tab number used throughout: it selects the page in pages, the card
// assignment in buildPages and the Live page as 7. Moving an entry means changing those numbers
// too. With fewer entries than numTabs the rest would have null texts; with more the array doesn't
// compile.
constexpr TabInfo tabInfo[BrumvelAudioProcessorEditor::numTabs] = {
    { "Kick", "Kick drum: two layers (synth or sample)" },
    { "Bass", "Bass synth" },
    { "Snare / Hats", "Snare / clap and closed / open hi-hats" },
    { "FM", "FM synth" },
    { "Sample", "Sample slicer: load a file and play its slices" },
    { "Effects", "Per-track EQ, reverb and delay" },
    { "Master", "Tube compressor and output limiter" },
    { "Live", "Live: mix a second deck (another preset) in with a crossfader, DJ style" },
};

// The title's glow: the title colour at alpha 0x8c, made once.
const juce::Colour titleShadowColour = bv::theme::accentLight.withAlpha ((juce::uint8) 0x8c);
} // namespace

// The processor's editor is made here, so the processor does not include the editor.
juce::AudioProcessorEditor* BrumvelAudioProcessor::createEditor()
{
    // Ownership passes to the caller, which deletes the editor when it is closed.
    return new BrumvelAudioProcessorEditor (*this);
}

// The order matters. setSize runs resized(), which dereferences livePanel, so the pages are built
// before it. showTab changes the look through editing.onTabShown, so connectActions has to come
// before it, or no page would be made visible.
BrumvelAudioProcessorEditor::BrumvelAudioProcessorEditor (BrumvelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), sequencer (p.getPatterns())
{
    setLookAndFeel (&lookAndFeel);
    buildHeader();
    buildPages();
    buildSequencerToolbar();
    connectActions();

    setWantsKeyboardFocus (true);
    setSize (editorWidth, editorHeight);
    showTab (0);

    // Comes before the control updates below, so that they see the rolled values rather than the
    // earlier ones.
    randomiseFirstStandaloneSound();
    updateKickLayerControls();
    updateBassControls();
    // One tick by hand fills in the timer-driven displays before the window is first painted;
    // after that a tick comes about 30 times a second.
    timerCallback();
    startTimer (33);
}

// The timer stops first, so no tick meets half-destroyed members. An overlay that is still open
// means a MIDI learn may be waiting, and the processor outlives the editor, so it is cancelled
// there. The look-and-feel is detached last because it is a member: a component must not still
// point to it when it is destroyed.
BrumvelAudioProcessorEditor::~BrumvelAudioProcessorEditor()
{
    stopTimer();
    if (learnOverlay != nullptr)
        processor.cancelMidiLearn();
    learnOverlay.reset();
    settingsPopup.reset();
    setLookAndFeel (nullptr);
}

void BrumvelAudioProcessorEditor::buildHeader()
{
    // The attachment writes the button's toggle state to the parameter, so a click has to flip
    // that state by itself.
    playButton.setClickingTogglesState (true);
    playButton.setTooltip ("Start / stop the internal sequencer");
    addAndMakeVisible (playButton);
    playAttachment = std::make_unique<ButtonAttachment> (processor.getParameterState(), ids::run, playButton);
    bv::setMidiLearnParam (playButton, ids::run, 1);

    hostSyncButton.setTooltip ("Follow the host's transport and tempo instead of the internal clock");
    addAndMakeVisible (hostSyncButton);
    hostSyncAttachment =
        std::make_unique<ButtonAttachment> (processor.getParameterState(), ids::hostSync, hostSyncButton);
    bv::setMidiLearnParam (hostSyncButton, ids::hostSync, 1);

    // The standalone app follows the network tempo instead of a host.
    if (auto* sync = processor.getNetworkSync())
    {
        // Host Sync and Link share the same bounds in resized(), so one of them has to stay
        // hidden. Being invisible also keeps Host Sync out of collectMidiLearnTargets, although it
        // is tagged above. Without a network sync the Link button is never added to the window.
        hostSyncButton.setVisible (false);
        linkButton.getProperties().set (bv::BvLookAndFeel::ledSizeProperty, 10.0);
        // Set without notification, so showing the stored state doesn't count as a click and join
        // or leave the group.
        linkButton.setToggleState (sync->enabled.load(), juce::dontSendNotification);
        addAndMakeVisible (linkButton);
    }

    randomizeAllButton.setTooltip ("Randomize every instrument (undoable)");
    addAndMakeVisible (randomizeAllButton);
    undoButton.setTooltip ("Undo the last Randomize / Generate / Clear / Paste");
    addAndMakeVisible (undoButton);

    gearButton.onClick = [this] { toggleSettingsPopup(); };
    addAndMakeVisible (gearButton);

    setTooltipsEnabled (bv::settings::getBool ("showTooltips", false), false);

    fadedOutBadge.onClick = [this] { showTab (7); };
    fadedOutBadge.setTooltip ("Live is on and deck A (the sound of these tabs, Trigger included) is silent. "
                              "Click to open the LIVE tab: move the crossfader towards A, raise the fader, "
                              "or switch Live off.");
    addChildComponent (fadedOutBadge);

    presetBar.onPresetLoaded = [this] { editing.refreshAfterSoundChange(); };
    addAndMakeVisible (presetBar);

    // The knobs get empty bounds because resized() places them, from left to right in the order of
    // headerKnobs.
    tempoKnob = addKnob (*this, ids::bpm, "Tempo", headerAccent, {});
    headerKnobs = { tempoKnob, addKnob (*this, ids::swing, "Swing", headerAccent, {}),
                    addKnob (*this, ids::masterGain, "Master", headerAccent, {}) };

    cpuMeter.setTooltip ("CPU load of Velmora's audio processing (share of the time available for each audio block)");
    addAndMakeVisible (cpuMeter);

    for (int i = 0; i < numTabs; ++i)
    {
        auto& tab = tabButtons[(size_t) i];
        tab.setButtonText (tabInfo[i].text);
        tab.setTooltip (tabInfo[i].tooltip);
        tab.onClick = [this, i] { showTab (i); };
        addAndMakeVisible (tab);
    }
}

void BrumvelAudioProcessorEditor::buildPages()
{
    for (auto& page : pages)
        addChildComponent (page);

    // Pairs each card with the tab number of its page; a page may hold several cards. The Live
    // page gets its panel separately below.
    const std::pair<bv::Section*, int> cards[] = {
        { &kickCard, 0 },   { &bassCard, 1 },    { &snareCard, 2 },  { &hatsCard, 2 },  { &fmCard, 3 },
        { &slicerCard, 4 }, { &effectsCard, 5 }, { &reverbCard, 5 }, { &delayCard, 5 }, { &compressorCard, 6 },
    };
    for (auto [card, page] : cards)
        pages[(size_t) page].addAndMakeVisible (*card);

    buildKickPage();
    buildBassPage();
    buildSnareSection();
    buildHatsSection();
    buildFmPage();
    buildMasterPage();
    buildEffectsPage();
    buildSlicerPage();

    // Must exist before the editor gets its size, as resized() uses it without a null check.
    livePanel = std::make_unique<bv::LivePanel> (processor);
    pages[7].addAndMakeVisible (*livePanel);
    livePanel->onDeckPresetLoaded = [this] { editing.refreshAfterSoundChange(); };
    livePanel->onDeckPatternChanged = [this] (int deck) {
        editing.deckPatternChanged (deck);
        refreshLearnTargets();
    };
}

void BrumvelAudioProcessorEditor::buildSequencerToolbar()
{
    addAndMakeVisible (sequencerCard);

    for (int i = 0; i < (int) patternSlotButtons.size(); ++i)
    {
        auto& slot = patternSlotButtons[(size_t) i];
        slot.setButtonText (juce::String (i + 1));
        slot.setTooltip ("Edit and play pattern " + juce::String (i + 1) + " (key " + juce::String (i + 1) + ")");
        sequencerCard.addAndMakeVisible (slot);
    }
    copyButton.setTooltip ("Copy the current pattern (all tracks)");
    pasteButton.setTooltip ("Paste the copied pattern over the current one (undoable)");
    clearTrackButton.setTooltip ("Clear the selected track in the current pattern (undoable)");
    clearAllButton.setTooltip ("Clear every track in the current pattern (undoable)");
    for (auto* b : { &copyButton, &pasteButton, &clearTrackButton, &clearAllButton })
        sequencerCard.addAndMakeVisible (*b);

    lengthLabel.setText ("LEN", juce::dontSendNotification);
    lengthLabel.setFont (bv::makeUiFont (10.5f, juce::Font::bold));
    lengthLabel.setColour (juce::Label::textColourId, bv::theme::textDim);
    lengthLabel.setJustificationType (juce::Justification::centredRight);
    sequencerCard.addAndMakeVisible (lengthLabel);
    for (size_t i = 0; i < lengthButtons.size(); ++i)
    {
        auto& b = lengthButtons[i];
        b.setButtonText (bv::stepLengthText (bv::EditorActions::noteLengths[i]));
        b.setTooltip ("Length of new notes: " + b.getButtonText()
                      + ". Painting places notes this far apart; Bass / FM notes sound for this long.");
        b.setToggleState (i == 0, juce::dontSendNotification);
        sequencerCard.addAndMakeVisible (b);
    }

    // A ComboBox keeps id 0 for "nothing selected", so ids start at 1. The rest of the code uses
    // the item index, one less: Techno has id 1 and index 0, Breakbeat id 6 and index 5.
    // Reordering the names would change which genre an index stands for.
    int id = 1;
    for (const char* genre : { "Techno", "House", "Jungle", "EDM", "Trap", "Breakbeat" })
        genreBox.addItem (genre, id++);
    genreBox.setSelectedId (1, juce::dontSendNotification);
    genreBox.setTooltip ("Genre for the pattern generator");
    genreTempoToggle.setTooltip ("Also set the genre's typical tempo and swing");
    generateButton.setTooltip ("Generate a new pattern for the edited pattern slot (undoable)");
    generateAllButton.setTooltip ("Generate 8 related patterns: intro, build, main and fills (undoable)");
    sequencerCard.addAndMakeVisible (genreBox);
    sequencerCard.addAndMakeVisible (genreTempoToggle);
    sequencerCard.addAndMakeVisible (generateButton);
    sequencerCard.addAndMakeVisible (generateAllButton);

    sequencerCard.addAndMakeVisible (sequencer);

    const struct
    {
        const char *text, *tooltip;
        juce::uint32 onColour;
    } decks[] = {
        { "A", "Edit deck A's patterns (the sound of the other tabs)", bv::EditorActions::deckAAccent },
        { "B", "Edit deck B's patterns (the preset loaded on deck B)", bv::EditorActions::deckBAccent },
    };
    // Added hidden: applyCardLook shows the two buttons when the current card look asks for them.
    for (size_t d = 0; d < deckButtons.size(); ++d)
    {
        auto& b = deckButtons[d];
        b.setButtonText (decks[d].text);
        b.setTooltip (decks[d].tooltip);
        b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (decks[d].onColour));
        sequencerCard.addChildComponent (b);
    }
}

// An editor can be closed and created again while its processor lives on, so the processor decides
// whether the roll happens. The single snapshot is taken before the first change, so one undo step
// covers all seven rolls. The sample track isn't rolled.
void BrumvelAudioProcessorEditor::randomiseFirstStandaloneSound()
{
    if (! processor.claimFirstSoundRoll())
        return;

    processor.pushUndoSnapshot();
    auto& state = processor.getParameterState();
    bv::SoundRandomizer::randomizeKickLayer (state, 0, random);
    bv::SoundRandomizer::randomizeKickLayer (state, 1, random);
    bv::SoundRandomizer::randomizeKickMix (state, random);
    bv::SoundRandomizer::randomizeBass (state, random);
    bv::SoundRandomizer::randomizeSnare (state, random);
    bv::SoundRandomizer::randomizeHats (state, random);
    bv::SoundRandomizer::randomizeFm (state, random);
}

// The knobs vector owns the knob; the page merely displays it, as a JUCE parent doesn't delete its
// children. The returned pointer stays valid when the vector grows, because that moves the
// unique_ptrs and not the knobs, but it must not be used after the entry is removed.
bv::Knob* BrumvelAudioProcessorEditor::addKnob (juce::Component& page, const juce::String& paramId,
                                                const juce::String& caption, juce::uint32 accent,
                                                juce::Rectangle<int> bounds)
{
    auto knob = std::make_unique<bv::Knob> (processor.getParameterState(), paramId, caption, accent);
    knob->setBounds (bounds);
    page.addAndMakeVisible (*knob);
    knobs.push_back (std::move (knob));
    return knobs.back().get();
}

// Changes nothing here directly: editing stores the tab and calls onTabShown, which leads to
// applyTabLook.
void BrumvelAudioProcessorEditor::showTab (int tab)
{
    editing.showTab (tab);
}

void BrumvelAudioProcessorEditor::connectActions()
{
    // The pages are switched before the learn targets are refreshed, because the target search
    // skips invisible components and would otherwise collect those of the previous tab.
    editing.onTabShown = [this] {
        applyTabLook();
        updateFadedOutBadge();
        refreshLearnTargets();
    };
    editing.onDeckEditingChanged = [this] { applyCardLook(); };
    editing.onSoundControlsChanged = [this] {
        updateKickLayerControls();
        updateBassControls();
    };
    header.onLinkChanged = [this] { updateLinkTooltip(); };
    header.showAlert = [this] (const juce::String& title, const juce::String& message) {
        bv::showMessageBox (&linkButton, juce::MessageBoxIconType::NoIcon, title, message);
    };

    randomizeAllButton.onClick = [this] { header.randomizeAll (genreBox.getSelectedItemIndex()); };
    undoButton.onClick = [this] { editing.undo(); };
    linkButton.onClick = [this] { header.linkClicked (linkButton); };

    for (int i = 0; i < (int) patternSlotButtons.size(); ++i)
        patternSlotButtons[(size_t) i].onClick = [this, i] { editing.selectPatternSlot (i); };
    copyButton.onClick = [this] { editing.copyPattern(); };
    pasteButton.onClick = [this] { editing.pastePattern(); };
    clearTrackButton.onClick = [this] { editing.clearTrack(); };
    clearAllButton.onClick = [this] { editing.clearAll(); };
    for (size_t i = 0; i < lengthButtons.size(); ++i)
        lengthButtons[i].onClick = [this, i] { selectNoteLength (bv::EditorActions::noteLengths[i]); };
    selectNoteLength (1);

    // The click handlers capture this lambda by copy. It is a local, so a reference to it would
    // dangle once connectActions returns.
    const auto generate = [this] (bool allEight) {
        editing.generateForEditedPattern (genreBox.getSelectedItemIndex(), genreTempoToggle.getToggleState(), allEight);
    };
    generateButton.onClick = [generate] { generate (false); };
    generateAllButton.onClick = [generate] { generate (true); };

    for (int d = 0; d < 2; ++d)
        deckButtons[(size_t) d].onClick = [this, d] {
            editing.setEditedDeck (d);
            refreshLearnTargets();
        };
}

// Lights the button for the length that editing returns, which need not be the one asked for. If
// the result matches no entry of noteLengths, none is lit.
void BrumvelAudioProcessorEditor::selectNoteLength (int steps)
{
    const int chosen = editing.setNewNoteLength (steps);
    for (size_t i = 0; i < lengthButtons.size(); ++i)
        lengthButtons[i].setToggleState (bv::EditorActions::noteLengths[i] == chosen, juce::dontSendNotification);
}

void BrumvelAudioProcessorEditor::applyTabLook()
{
    currentTab = editing.getCurrentTab();
    for (int i = 0; i < numTabs; ++i)
    {
        pages[(size_t) i].setVisible (i == currentTab);
        tabButtons[(size_t) i].setToggleState (i == currentTab, juce::dontSendNotification);
    }
    updateRandomizeAllTooltip();
    applyCardLook();
}

// Runs on tab changes as well as deck changes, since the card's title, colour and deck buttons are
// derived from both. The title and the slot colours are set just when they differ.
void BrumvelAudioProcessorEditor::applyCardLook()
{
    const auto look = editing.getCardLook();
    if (sequencerCard.getTitle() != look.title || sequencerCard.getAccent() != look.accent)
        sequencerCard.setTitleAndAccent (look.title, look.accent);
    for (int d = 0; d < 2; ++d)
    {
        auto& b = deckButtons[(size_t) d];
        b.setVisible (look.deckButtonsVisible);
        // With deckBOn true this gives false for deck 0 and true for deck 1; with false, the
        // reverse. Exactly one button is lit.
        b.setToggleState (look.deckBOn == (d == 1), juce::dontSendNotification);
    }
    for (auto& slot : patternSlotButtons)
        if (slot.findColour (juce::TextButton::buttonOnColourId) != look.accent)
            slot.setColour (juce::TextButton::buttonOnColourId, look.accent);
}

// Fits the title before drawing it, so the shadow and the fill use the same outline. The width is
// scaled about the left edge and the height is kept: an outline from x 21 to 212 is 191 wide, is
// scaled by 171 / 191 and ends at 192, 6 px before the Play button. An empty path has no width and
// is not scaled, which avoids a division by zero.
void BrumvelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (bv::theme::windowBackground);

    // The baseline sits at y 18; a face whose capitals rise higher than that would be cut
    // off at the window's top, so the title is lowered until its top is 4 px inside.
    auto title = bv::makeTextPath ("VELMORA", 37.0f, 21.0f, 18.0f);
    // A top at 1.5 moves the title down by 2.5; one at 4 or more leaves it in place.
    if (const float top = title.getBounds().getY(); top < 4.0f)
        title.applyTransform (juce::AffineTransform::translation (0.0f, 4.0f - top));
    // A wider face than the header's own is narrowed to end clear of the Play button.
    if (const auto b = title.getBounds(); b.getRight() > 192.0f && b.getWidth() > 0.0f)
        title.applyTransform (juce::AffineTransform::scale ((192.0f - b.getX()) / b.getWidth(), 1.0f, b.getX(), 0.0f));
    juce::DropShadow (titleShadowColour, 8, {}).drawForPath (g, title);
    g.setColour (bv::theme::accentLight);
    g.fillPath (title);

    g.setColour (bv::theme::textDim);
    g.setFont (bv::makeUiFont (10.0f, juce::Font::plain));
    g.drawText ("TARVIX  v1.1.6", juce::Rectangle<int> (20, 42, 200, 14), juce::Justification::centredLeft, true);
}

// Places the right-hand header items from the right edge inwards, each from the one before, so
// gear, CPU meter, knobs and preset bar must keep this order. Cards are children of a page, so
// their coordinates start at the page's corner and not at the window's.
void BrumvelAudioProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();

    playButton.setBounds (198, 16, 54, 30);
    hostSyncButton.setBounds (258, 16, 98, 30);
    linkButton.setBounds (258, 16, 98, 30);
    randomizeAllButton.setBounds (362, 16, 120, 30);
    undoButton.setBounds (488, 16, 54, 30);

    gearButton.setBounds (w - 32, 20, 22, 22);
    // The popup exists just while it is open, hence the null check.
    if (settingsPopup != nullptr)
        settingsPopup->setBounds (getLocalBounds());
    layoutLearnOverlay();
    cpuMeter.setBounds (gearButton.getX() - 62, 6, 54, 52);
    const int cx = cpuMeter.getX();
    // A pitch of 66 for 64 px knobs leaves 2 px between them. With three knobs they start at cx -
    // 204, cx - 138 and cx - 72, and the last ends 8 px before the meter.
    for (int i = 0; i < (int) headerKnobs.size(); ++i)
        if (auto* knob = headerKnobs[(size_t) i])
            knob->setBounds (cx + 66 * i - 204, 0, 64, 64);
    presetBar.setBounds (cx - 364, 16, 150, 30);
    fadedOutBadge.setBounds (200, 49, 420, 16);

    for (int i = 0; i < numTabs; ++i)
        tabButtons[(size_t) i].setBounds (10 + 145 * i, 70, 139, 28);
    for (auto& page : pages)
        page.setBounds (10, 104, w - 20, 372);

    const juce::Rectangle<int> fullPage (0, 0, w - 20, 372);
    for (auto* card : { &kickCard, &bassCard, &fmCard, &slicerCard, &compressorCard })
        card->setBounds (fullPage);
    snareCard.setBounds (0, 0, 640, 372);
    effectsCard.setBounds (0, 0, 640, 372);
    // The page is w - 20 wide, so a card starting at 650 and w - 670 wide ends at its right edge,
    // 10 px from the 640 px card beside it.
    hatsCard.setBounds (650, 0, w - 670, 372);
    // Two cards of 181 and a gap of 10 fill the page height of 372.
    reverbCard.setBounds (650, 0, w - 670, 181);
    delayCard.setBounds (650, 191, w - 670, 181);
    livePanel->setBounds (fullPage);

    sequencerCard.setBounds (10, 486, w - 20, h - 496);
    // The card's contents are positioned from its size, so this has to follow the line above.
    layoutSequencerCard();
}

void BrumvelAudioProcessorEditor::layoutSequencerCard()
{
    const int sw = sequencerCard.getWidth(), sh = sequencerCard.getHeight();

    deckButtons[0].setBounds (72, 6, 34, 26);
    deckButtons[1].setBounds (108, 6, 34, 26);
    for (int i = 0; i < (int) patternSlotButtons.size(); ++i)
        patternSlotButtons[(size_t) i].setBounds (150 + 42 * i, 6, 38, 26);

    int x = 502;
    for (auto* b : { &copyButton, &pasteButton, &clearTrackButton, &clearAllButton })
    {
        // Captions of up to 6 characters get the narrow width. A narrow first button at 502 puts
        // the second at 574; changing a caption can therefore move the buttons after it.
        const int width = b->getButtonText().length() < 7 ? 66 : 104;
        b->setBounds (x, 6, width, 26);
        x += width + 6;
    }

    lengthLabel.setBounds (sw - 286, 6, 36, 26);
    for (int i = 0; i < (int) lengthButtons.size(); ++i)
        lengthButtons[(size_t) i].setBounds (sw - 246 + 47 * i, 6, 44, 26);

    sequencer.setBounds (14, 44, sw - 28, 334);

    // Built from right to left with gaps of 6: the toggle is placed from generateButton and the
    // genre box from the toggle, so each needs its right-hand neighbour's bounds set first. With
    // sw = 1000 they start at 910, 808, 718 and 596.
    generateAllButton.setBounds (sw - 90, sh - 28, 76, 24);
    generateButton.setBounds (sw - 192, sh - 28, 96, 24);
    genreTempoToggle.setBounds (generateButton.getX() - 90, sh - 28, 84, 24);
    genreBox.setBounds (genreTempoToggle.getX() - 122, sh - 28, 116, 24);
}
