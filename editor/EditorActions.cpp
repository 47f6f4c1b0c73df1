/*
 * Carries out the editor's commands on tabs, tracks and patterns for whichever deck is being
 * edited. getEditedDeck picks that deck from the current tab and the chosen deck, and the pattern,
 * mute and undo commands go through it. Changing the tab or the deck runs updateDeckEditing, which
 * points the grid at that deck's store. Commands that rewrite steps push an undo snapshot first
 * and refresh the grid last.
 */
#include "editor/EditorActions.h"

#include "engine/sequencing/PatternGenerator.h"
#include "panels/sequencer/SequencerComponent.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace bv
{
namespace
{
constexpr int stepsPerPattern = PatternStore::numTracks * PatternStore::numSteps; // 112
// Pulls a track outside the range to the nearest valid one, so -1 reads or flips track 0.
int clampTrack (int track) noexcept
{
    return juce::jlimit (0, PatternStore::numTracks - 1, track);
}
} // namespace

EditorActions::EditorActions (BrumvelAudioProcessor& p, SequencerComponent& g, juce::Random& r)
    : processor (p), grid (g), random (r)
{
    // These callbacks capture this, so the grid must not call them once this object is gone.
    grid.isTrackMuted = [this] (int t) { return isTrackMuted (t); };
    grid.isTrackSoloed = [this] (int t) { return isTrackSoloed (t); };
    grid.onMuteClicked = [this] (int t) { toggleMute (t); };
    grid.onSoloClicked = [this] (int t) { toggleSolo (t); };
    grid.onTrackSelected = [this] (int t) { trackSelected (t); };
}

//==============================================================================
void EditorActions::showTab (int index)
{
    // The tab is stored first because updateDeckEditing reads it to choose the deck; onTabShown
    // runs last, when the grid already has the right store.
    currentTab = juce::jlimit (0, numTabs - 1, index);
    updateDeckEditing();
    if (onTabShown)
        onTabShown();
}

// Tracks 2, 3 and 4 share one tab. For an unknown track the result is -1, and trackSelected then
// leaves the tab alone.
int EditorActions::tabForTrack (int track) noexcept
{
    switch (track)
    {
        case 0: return 0;
        case 1: return 1;
        case 2:
        case 3:
        case 4: return 2;
        case 5: return 3;
        case 6: return 4;
        default: break;
    }
    return -1;
}

void EditorActions::trackSelected (int track)
{
    if (track != grid.getSelectedTrack())
        grid.setSelectedTrack (track);

    // On the Live tab selecting a track must not leave the page, so only the grid's selection
    // changes there.
    if (currentTab != liveTab)
        if (const int tab = tabForTrack (track); tab >= 0)
            showTab (tab);
}

void EditorActions::setEditedDeck (int deck)
{
    editedDeck = deck == 1 ? 1 : 0;
    updateDeckEditing();
}

void EditorActions::deckPatternChanged (int deck)
{
    // The deck is set first so that getPatternSlot reads the new one. The slot is then set
    // explicitly, because updateDeckEditing sets it only when the store changes, not when the same
    // deck moves to another pattern.
    setEditedDeck (deck);
    grid.setEditedPattern (getPatternSlot());
}

bool EditorActions::isEditingDeckB() const noexcept
{
    // editedDeck keeps its value on other tabs, so deck B is edited again on returning to Live.
    // With no deck B, edits go to the main processor.
    return currentTab == liveTab && editedDeck == 1 && processor.getDeckB() != nullptr;
}

BrumvelAudioProcessor& EditorActions::getEditedDeck() const noexcept
{
    return isEditingDeckB() ? *processor.getDeckB() : processor;
}

void EditorActions::updateDeckEditing()
{
    auto& store = getEditedDeck().getPatterns();
    // Stores are compared by address: the grid is reset only when the deck really changes, while
    // the callback below runs either way.
    if (&grid.getPatternStore() != &store)
    {
        grid.setPatternStore (store);
        grid.setEditedPattern (getPatternSlot());
    }
    if (onDeckEditingChanged)
        onDeckEditingChanged();
}

EditorActions::CardLook EditorActions::getCardLook() const
{
    const bool onLive = currentTab == liveTab;
    const bool deckB = isEditingDeckB();
    return { onLive ? "Edit" : "Sequencer", juce::Colour (deckB ? deckBAccent : deckAAccent), onLive, deckB };
}

//==============================================================================
int EditorActions::getPatternSlot() const
{
    // The parameter counts patterns from 1 and slots count from 0: a value of 3 is slot 2.
    // selectPatternSlot adds the 1 back.
    return juce::jlimit (0, PatternStore::numPatterns - 1,
                         juce::roundToInt (getEditedDeck().paramValue (ids::pattern)) - 1);
}

void EditorActions::selectPatternSlot (int slot)
{
    getEditedDeck().setParameterFromUi (ids::pattern, (float) (slot + 1));
}

bool EditorActions::handlePatternKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    // Indexed by slot, so numPatterns must not exceed the eight entries.
    static const int numberPad[] = { juce::KeyPress::numberPad1, juce::KeyPress::numberPad2, juce::KeyPress::numberPad3,
                                     juce::KeyPress::numberPad4, juce::KeyPress::numberPad5, juce::KeyPress::numberPad6,
                                     juce::KeyPress::numberPad7, juce::KeyPress::numberPad8 };
    const int code = key.getKeyCode();
    for (int slot = 0; slot < PatternStore::numPatterns; ++slot)
    {
        // Slot 2 matches the key '3', as '1' + 2, or keypad 3.
        if (code == '1' + slot || code == numberPad[slot])
        {
            selectPatternSlot (slot);
            return true;
        }
    }
    return false;
}

//==============================================================================
void EditorActions::copyPattern()
{
    const auto& store = getEditedDeck().getPatterns();
    const int slot = getPatternSlot();
    // Steps are stored track by track, the order pastePattern indexes by. The clipboard belongs to
    // no deck, so a pattern copied from one can be pasted into the other.
    clipboard.clear();
    clipboard.reserve (stepsPerPattern);
    for (int t = 0; t < PatternStore::numTracks; ++t)
        for (int s = 0; s < PatternStore::numSteps; ++s)
            clipboard.push_back (store.getStep (slot, t, s));
}

bool EditorActions::pastePattern()
{
    // Before the first copy the clipboard is empty; leaving here avoids a snapshot for a paste
    // that changes nothing.
    if ((int) clipboard.size() != stepsPerPattern)
        return false;

    auto& deck = getEditedDeck();
    // The snapshot must precede the first setWord, or undo would bring back a partly pasted
    // pattern.
    deck.pushUndoSnapshot();
    const int slot = getPatternSlot();
    for (int t = 0; t < PatternStore::numTracks; ++t)
        for (int s = 0; s < PatternStore::numSteps; ++s)
            deck.getPatterns().setWord (slot, t, s,
                                        PatternStore::packStep (clipboard[(size_t) (t * PatternStore::numSteps + s)]));
    grid.refreshIfStoreChanged();
    return true;
}

void EditorActions::clearTrack()
{
    auto& deck = getEditedDeck();
    deck.pushUndoSnapshot();
    deck.getPatterns().clearTrack (getPatternSlot(), grid.getSelectedTrack());
    grid.refreshIfStoreChanged();
}

void EditorActions::clearAll()
{
    auto& deck = getEditedDeck();
    deck.pushUndoSnapshot();
    deck.getPatterns().clearTrack (getPatternSlot(), -1);
    grid.refreshIfStoreChanged();
}

bool EditorActions::undo()
{
    // The controls and the grid are refreshed even when the deck reports that nothing was undone.
    const bool undone = getEditedDeck().undo();
    refreshAfterSoundChange();
    return undone;
}

void EditorActions::refreshAfterSoundChange()
{
    if (onSoundControlsChanged)
        onSoundControlsChanged();
    grid.refreshIfStoreChanged();
}

bool EditorActions::isOn (const juce::String& id) const
{
    return getEditedDeck().paramValue (id.toRawUTF8()) > 0.5f;
}

void EditorActions::flip (const juce::String& id)
{
    // Writes exactly 0 or 1, whichever side of 0.5 the value was on. The grid is repainted
    // directly because it asks for mute and solo through callbacks, and they are parameters, not
    // steps in the store.
    getEditedDeck().setParameterFromUi (id, isOn (id) ? 0.0f : 1.0f);
    grid.repaint();
}

bool EditorActions::isTrackMuted (int track) const
{
    return isOn (params::muteId (clampTrack (track)));
}
bool EditorActions::isTrackSoloed (int track) const
{
    return isOn (params::soloId (clampTrack (track)));
}
void EditorActions::toggleMute (int track)
{
    flip (params::muteId (clampTrack (track)));
}
void EditorActions::toggleSolo (int track)
{
    flip (params::soloId (clampTrack (track)));
}

int EditorActions::setNewNoteLength (int steps)
{
    const int length = juce::jlimit (1, PatternStore::numSteps, steps);
    grid.setNewNoteLength (length);
    // The caller gets the length actually used: asking for 0 gives 1.
    return length;
}

//==============================================================================
void EditorActions::generateForEditedPattern (int genre, bool withTempo, bool allEight)
{
    auto& deck = getEditedDeck();
    deck.pushUndoSnapshot();
    generatePatterns (deck, allEight ? -1 : getPatternSlot(), genre, withTempo, random);
    grid.refreshIfStoreChanged();
}

void EditorActions::generatePatterns (BrumvelAudioProcessor& deck, int slot, int genre, bool withTempo,
                                      juce::Random& random)
{
    GeneratorSettings settings;
    settings.genre = juce::jlimit (0, PatternGenerator::numGenres - 1, genre);
    // Slice points count only while a slice sample is loaded; otherwise the generator is told
    // there are none.
    settings.numSlices = deck.getSampleBank().getSliceSample() != nullptr ? (int) deck.getSlicePoints().size() : 0;
    // The seed is drawn before the generator receives the same random source, so moving this line
    // would change what a seeded source produces.
    settings.seed = random.nextInt();

    const PatternGenerator generator;
    // A negative slot fills the whole store; one past the end is lowered to the last pattern.
    if (slot < 0)
        generator.generateAll (deck.getPatterns(), settings, random);
    else
        generator.generate (deck.getPatterns(), juce::jmin (slot, PatternStore::numPatterns - 1), settings, random);

    if (withTempo)
    {
        // Uses the clamped genre, so tempo and swing match the patterns just generated.
        const auto [bpm, swing] = PatternGenerator::getGenreDefaults (settings.genre);
        deck.setParameterFromUi (ids::bpm, bpm);
        deck.setParameterFromUi (ids::swing, swing);
    }
}
} // namespace bv
