#pragma once

// What the editor's tabs, pattern-slot keys and buttons, sequencer toolbar and the step grid's
// track callbacks do, apart from the widgets themselves: the current tab, the deck being edited
// (deck A, or deck B from the Live tab), the pattern clipboard, and every action that changes
// the edited deck's parameters or patterns. The editor owns one, builds its buttons around it
// and is told through two callbacks when its tab pages or deck-editing widgets must follow.
// Message thread only.

#include "engine/sequencing/PatternStore.h"
#include "editor/look/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class BrumvelAudioProcessor;

namespace bv
{
class SequencerComponent;

class EditorActions
{
public:
    /** Takes over the grid's five track callbacks. */
    EditorActions (BrumvelAudioProcessor& processor, SequencerComponent& grid, juce::Random& random);

    static constexpr int numTabs = 8;
    static constexpr int liveTab = 7;
    static inline const juce::uint32 deckAAccent = theme::accent.getARGB();
    static inline const juce::uint32 deckBAccent = theme::deckB.getARGB();
    /** The new-note lengths of the LEN buttons, in steps. */
    static constexpr std::array<int, 5> noteLengths { 1, 2, 4, 8, 16 };

    /** After the current tab changed and the edited deck followed: pages, tab buttons,
        faded-out badge, Live refresh, Randomize All's look and the learn targets. */
    std::function<void()> onTabShown;
    /** After the edited deck was worked out again (also on every timer tick): deck buttons,
        card title and accent, slot-button colour (see getCardLook); repaint only what changed. */
    std::function<void()> onDeckEditingChanged;
    /** After a sound change (undo, preset, randomiser): relabel the kick-layer and
        bass-oscillator knobs. */
    std::function<void()> onSoundControlsChanged;

    //==============================================================================
    // Tabs and the edited deck.

    int getCurrentTab() const noexcept { return currentTab; }
    /** Makes the tab (clamped to 0..7) current, updates the deck editing, then onTabShown. */
    void showTab (int index);
    /** The tab of a grid track: kick 0, bass 1, snare and hats 2, FM 3, slicer 4; -1 for anything else. */
    static int tabForTrack (int track) noexcept;
    /** The grid's track callback: selects the track and, off the Live tab, shows its tab. */
    void trackSelected (int track);

    /** 0 deck A, 1 deck B: the choice of the deck buttons, remembered while other tabs show. */
    int getEditedDeckChoice() const noexcept { return editedDeck; }
    /** A deck button's click. */
    void setEditedDeck (int deck);
    /** The Live panel changed the pattern of a deck: edit that deck and show its slot. */
    void deckPatternChanged (int deck);

    /** Deck B while the Live tab shows with deck B chosen (and deck B exists), else deck A. */
    BrumvelAudioProcessor& getEditedDeck() const noexcept;
    bool isEditingDeckB() const noexcept;
    /** Points the grid at the edited deck's store when it shows another one. */
    void updateDeckEditing();

    struct CardLook
    {
        juce::String title; // "Edit" on the Live tab, else "Sequencer"
        juce::Colour accent; // deck A's or deck B's accent, also the slot buttons' on colour
        bool deckButtonsVisible; // on the Live tab only
        bool deckBOn; // "B" toggled on, else "A"
    };
    CardLook getCardLook() const;

    //==============================================================================
    // Pattern slots.

    /** The edited deck's "pattern" (1..8) rounded, minus 1, clamped to 0..7. */
    int getPatternSlot() const;
    /** Asks the edited deck to play and edit slot 0..7 (it switches at the next bar start). */
    void selectPatternSlot (int slot);
    /** Keys 1..8 (main keyboard or number pad, no shift, ctrl or alt) select slots 0..7;
        true when the key was one of them. */
    bool handlePatternKey (const juce::KeyPress& key);

    //==============================================================================
    // The sequencer toolbar, on the current slot of the edited deck.

    /** Copies the 112 steps of the current slot (no undo snapshot). */
    void copyPattern();
    /** Pastes a full clipboard over the current slot after an undo snapshot; false (and nothing
        done) when the clipboard does not hold a whole pattern. */
    bool pastePattern();
    /** Empties the grid's selected track after an undo snapshot. */
    void clearTrack();
    /** Empties every track after an undo snapshot. */
    void clearAll();
    /** Undoes on the edited deck, then refreshAfterSoundChange (also when there was nothing
        to undo); false when nothing was undone. */
    bool undo();
    /** The sound controls relabel themselves and the grid repaints when its store changed. */
    void refreshAfterSoundChange();

    const std::vector<Step>& getClipboard() const noexcept { return clipboard; }

    bool isTrackMuted (int track) const;
    bool isTrackSoloed (int track) const;
    void toggleMute (int track);
    void toggleSolo (int track);

    /** Sets the grid's new-note length (clamped to 1..16) and returns it; LEN button i is on
        exactly when it equals noteLengths[i]. */
    int setNewNoteLength (int steps);

    /** Generates into the current slot (allEight false) or all eight slots as one related bank,
        after an undo snapshot of the edited deck, for genre 0..5 of the genre box; with
        withTempo also sets the genre's tempo and swing. */
    void generateForEditedPattern (int genre, bool withTempo, bool allEight);
    /** The generator on one deck without an undo snapshot: slot 0..7, or all eight as a bank
        when slot is below 0. */
    static void generatePatterns (BrumvelAudioProcessor& deck, int slot, int genre, bool withTempo,
                                  juce::Random& random);

    SequencerComponent& getGrid() noexcept { return grid; }

private:
    bool isOn (const juce::String& id) const;
    void flip (const juce::String& id);

    BrumvelAudioProcessor& processor;
    SequencerComponent& grid;
    juce::Random& random;

    int currentTab = 0;
    int editedDeck = 0;
    std::vector<Step> clipboard;

    JUCE_DECLARE_NON_COPYABLE (EditorActions)
};
} // namespace bv
