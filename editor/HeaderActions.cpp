/*
 * Carries out the header's Link and randomise clicks and works out how the randomise button looks.
 * Off the Live tab a click redraws every voice of deck A; on it, only a deck that can't be heard
 * is changed. getSilentDeck makes that choice for both the click and the button's label, so the
 * two agree. Each randomise takes its undo snapshot before the first change, then lets the grid
 * and knobs follow through EditorActions.
 */
#include "editor/HeaderActions.h"

#include "editor/Alerts.h"
#include "editor/EditorActions.h"
#include "processor/SoundRandomizer.h"
#include "netsync/NetworkSync.h"
#include "panels/sequencer/SequencerComponent.h"
#include "processor/PluginProcessor.h"
#include "processor/Settings.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace bv
{
HeaderActions::HeaderActions (BrumvelAudioProcessor& p, EditorActions& e, juce::Random& r)
    : processor (p), editing (e), random (r)
{
    showAlert = [] (const juce::String& title, const juce::String& message) {
        showMessageBox (nullptr, juce::MessageBoxIconType::NoIcon, title, message);
    };
}

void HeaderActions::linkClicked (juce::Button& link)
{
    auto* sync = processor.getNetworkSync();
    if (sync == nullptr)
        return;

    // The button's state is read as the wanted one, so this has to run after the click has flipped
    // it.
    const bool wanted = link.getToggleState();
    // Stores "kovEnabled" as (wanted and joined): a failed join leaves it off.
    const bool ok = processor.setKovEnabled (wanted);

    if (! ok)
    {
        // Puts the button back to the real state, without a notification that could set off
        // another click. The alert is only for a failed join, not a failed leave.
        link.setToggleState (sync->enabled.load(), juce::dontSendNotification);
        if (wanted && showAlert)
            showAlert ("Link", "Could not join the network: " + sync->getStatusText());
    }
    if (onLinkChanged)
        onLinkChanged();
}

void HeaderActions::randomizeAll (int genre)
{
    if (editing.getCurrentTab() == EditorActions::liveTab)
    {
        if (const int deck = getSilentDeck(); deck >= 0)
            randomizeDeck (deck, genre);
        return;
    }

    processor.pushUndoSnapshot();
    SoundRandomizer::randomizeVoice (processor.getParameterState(), SoundRandomizer::voiceAll, random);
    if (editing.onSoundControlsChanged)
        editing.onSoundControlsChanged();
}

// With both decks silent the deck buttons' choice decides; with one silent it is that one; -1
// means both can be heard.
int HeaderActions::getSilentDeck() const
{
    const bool aSilent = processor.isDeckSilent (0);
    const bool bSilent = processor.isDeckSilent (1);
    if (aSilent && bSilent)
        return editing.getEditedDeckChoice();
    if (aSilent != bSilent)
        return aSilent ? 0 : 1;
    return -1;
}

void HeaderActions::randomizeDeck (int deck, int genre)
{
    auto* target = deck == 1 ? processor.getDeckB() : &processor;
    if (target == nullptr)
        return;

    // The parameter counts from 1: a value of 3 gives slot 2.
    const int slot = juce::jlimit (0, 7, juce::roundToInt (target->paramValue (ids::pattern)) - 1);
    // One snapshot covers sound and pattern, since generatePatterns takes none itself, so a single
    // undo brings back both.
    target->pushUndoSnapshot();
    SoundRandomizer::randomizeVoice (target->getParameterState(), SoundRandomizer::voiceAll, random);
    EditorActions::generatePatterns (*target, slot, genre, false, random);

    // The deck is chosen before the slot, so that the grid gets the slot of the deck it now edits.
    editing.setEditedDeck (deck);
    auto& grid = editing.getGrid();
    grid.setEditedPattern (slot);
    grid.refreshIfStoreChanged();
    if (deck == 0 && editing.onSoundControlsChanged)
        editing.onSoundControlsChanged();
}

HeaderActions::RandomizeAllLook HeaderActions::getRandomizeAllLook() const
{
    if (editing.getCurrentTab() != EditorActions::liveTab)
        return { "Randomize All", "Randomize every instrument (undoable)", true };

    const int deck = getSilentDeck();
    // The button is disabled in the same case in which randomizeAll does nothing.
    if (deck < 0)
        return {
            "Randomize",
            "Both decks can be heard. Move the crossfader (or a fader) over to one deck, then Randomize builds a new "
            "track on the other, silent deck.",
            false
        };

    const juce::String x = deck == 1 ? "B" : "A";
    return { "Randomize " + x,
             "New sound and new beat (genre: the one next to Generate) on deck " + x
                 + ", which can't be heard right now. Its current pattern is replaced; the tempo stays. Undoable.",
             true };
}
} // namespace bv
