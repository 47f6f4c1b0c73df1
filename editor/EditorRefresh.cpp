// The editor's timer tick: one read of what the audio side published, then every shown value
// follows it, each drawn again only when it changed.
#include "editor/PluginEditor.h"

#include "editor/WindowEvents.h"
#include "editor/look/Theme.h"
#include "engine/ParameterIds.h"
#include "panels/live/LivePanel.h"
#include "processor/PluginProcessor.h"

namespace
{
// A slot that plays while another one is edited.
const juce::Colour playingSlotTint = bv::theme::accent.withAlpha (0.3f);
} // namespace

void BrumvelAudioProcessorEditor::timerCallback()
{
    // The one read of the audio side per tick; everything below draws from `feed`.
    bv::readEditorSnapshot (processor, feed);

    // The standalone window takes the keys whenever nothing else has them.
    if (processor.isStandalone() && isShowing() && juce::Process::isForegroundProcess()
        && juce::Component::getCurrentlyFocusedComponent() == nullptr)
        grabKeyboardFocus();

    editing.updateDeckEditing();
    updateRandomizeAllTooltip();
    updateLinkTooltip();
    if (learnOverlay != nullptr)
        learnOverlay->refresh();

    const bool deckB = editing.isEditingDeckB();
    const auto& edited = feed.decks[deckB ? 1 : 0];
    const auto& deckA = feed.decks[0];
    // Deck B's play position shows only while Live mixes it in.
    const bool playing = edited.sequencerRunning && (! deckB || feed.liveRunning);
    const int slot = editing.getPatternSlot();

    updatePatternSlots (slot, playing ? edited.playingPattern : -1);
    updateMuteSolo();
    undoButton.setEnabled (editing.getEditedDeck().getUndoDepth() > 0);

    sequencer.setEditedPattern (slot);
    sequencer.setPlayPosition (playing ? edited.currentStep : -1, edited.playingPattern);
    sequencer.refreshIfStoreChanged();

    refreshSoundPages();
    updateCompressorMeters (deckA.gainReductionDb);
    cpuMeter.follow (feed.load);
    updateFadedOutBadge();
    updateSlicerView (feed);
    updateGainReductionText (deckA.gainReductionDb);
    feedVoiceDisplays (deckA.hostBpm);
    updateTempoKnob (deckA.hostBpm);
    updateFmDisplay();
    if (livePanel->isShowing())
        livePanel->refresh (feed);

    // Last, as the steps above may have left window events waiting in the display's queue.
    bv::deliverQueuedWindowEvents (*this);
}

void BrumvelAudioProcessorEditor::updatePatternSlots (int editedSlot, int tintedSlot)
{
    for (int i = 0; i < (int) patternSlotButtons.size(); ++i)
    {
        auto& button = patternSlotButtons[(size_t) i];
        button.setToggleState (i == editedSlot, juce::dontSendNotification);
        const auto colour = i == tintedSlot && i != editedSlot ? playingSlotTint : bv::theme::controlBackground;
        if (button.findColour (juce::TextButton::buttonColourId) != colour)
            button.setColour (juce::TextButton::buttonColourId, colour);
    }
}

void BrumvelAudioProcessorEditor::updateMuteSolo()
{
    const auto& deck = editing.getEditedDeck();
    int bits = 0;
    for (int t = 0; t < (int) std::size (bv::params::muteIds); ++t)
    {
        if (deck.paramValue (bv::params::muteIds[t]) > 0.5f)
            bits |= 1 << t;
        if (deck.paramValue (bv::params::soloIds[t]) > 0.5f)
            bits |= 1 << (16 + t);
    }
    if (bits != shownMuteSolo)
    {
        shownMuteSolo = bits;
        sequencer.repaint();
    }
}

void BrumvelAudioProcessorEditor::updateTempoKnob (double hostBpm)
{
    // The standalone app has no host tempo: its knob always sets "bpm".
    if (tempoKnob == nullptr || processor.isStandalone())
        return;
    if (hostBpm > 0.0)
        tempoKnob->showExternalValue (hostBpm, "DAW Tempo");
    else if (! tempoKnob->isAttached())
        tempoKnob->showExternalValue (std::nullopt, {});
}
