// The toolbar, tab, pattern-slot and deck-editing actions on a real processor, with the
// grid that they drive, and what the processor then plays.

#include "GridTestSupport.h"

#include "editor/EditorActions.h"
#include "engine/sequencing/PatternGenerator.h"
#include "render/RenderRig.h"
#include "sequencing/StoreHelpers.h"
#include "support/PatternWords.h"

using namespace gridtest;

using bvtest::slotWords;

namespace
{
// Track indices as the store and the grid count them. A slot holds 7 tracks of 16 steps, which
// gives the 112 words per slot that the tests below count with.
constexpr int bass = 1, slicer = 6;
constexpr uint32_t emptyWord = bv::PatternStore::emptyStepWord;

/** The editor's pieces that the actions work on: the processor, the grid and a random generator. */
class Actions : public ::testing::Test
{
protected:
    // The tests run on a plugin processor unless a derived fixture passes another one. The pointer
    // is moved into owned before proc binds to it, so owned has to stay declared ahead of proc.
    explicit Actions (std::unique_ptr<BrumvelAudioProcessor> p = bvtest::makePlugin())
        : owned (std::move (p)), proc (*owned)
    {
        // The tests click at fixed pixel positions, which assume this size.
        grid.setSize (gridWidth, gridHeight);
    }

    // Dereferences without a check, so it needs a processor that has a deck B.
    BrumvelAudioProcessor& deckB() { return *proc.getDeckB(); }

    // Declaration order matters from here on: members are built from top to bottom and destroyed
    // in reverse, so actions goes before the random generator, the grid and the processor that it
    // was given.
    std::unique_ptr<BrumvelAudioProcessor> owned;
    BrumvelAudioProcessor& proc;
    bv::SequencerComponent grid { proc.getPatterns() };
    // A fixed seed makes the generated patterns the same on each run.
    juce::Random random { 1234 };
    bv::EditorActions actions { proc, grid, random };
};
} // namespace

// Works on slot 1 instead of 0, so that an action that ignored the selected slot would show up.
// Copy and slot selection must leave the undo history alone, or the undo count at the end is off.
TEST_F (Actions, ClearAllCopyPasteAndUndoWorkOnTheWholeSlot)
{
    auto& store = proc.getPatterns();
    actions.selectPatternSlot (1);
    ASSERT_EQ (actions.getPatternSlot(), 1);
    const auto original = allWords (store);
    const auto slotOriginal = slotWords (store, 1);
    // If the slot were empty from the start, the clear and the paste below would prove nothing.
    ASSERT_NE (slotOriginal, std::vector<uint32_t> (112, emptyWord)) << "the default bank fills slot 2";

    actions.copyPattern();
    ASSERT_EQ (actions.getClipboard().size(), 112u);

    // The counter goes up by one per word written, so the difference shows that the clear wrote
    // exactly one slot: 7 * 16 = 112.
    const auto counter = store.getChangeCount();
    actions.clearAll();
    EXPECT_EQ (store.getChangeCount() - counter, 112u);
    EXPECT_EQ (slotWords (store, 1), std::vector<uint32_t> (112, emptyWord));
    // Slot n takes the words from 112 * n up to 112 * (n + 1), so slot 0 is the first 112 of the
    // 896.
    EXPECT_EQ (slotWords (store, 0), std::vector<uint32_t> (original.begin(), original.begin() + 112))
        << "other slots stay";

    const auto beforePaste = store.getChangeCount();
    ASSERT_TRUE (actions.pastePattern());
    EXPECT_EQ (store.getChangeCount() - beforePaste, 112u);
    EXPECT_EQ (slotWords (store, 1), slotOriginal) << "byte for byte";

    // Two snapshots (Clear All, Paste): undo twice is back at the clear, then the start.
    EXPECT_TRUE (actions.undo());
    EXPECT_EQ (slotWords (store, 1), std::vector<uint32_t> (112, emptyWord));
    EXPECT_TRUE (actions.undo());
    EXPECT_EQ (allWords (store), original);
    // Only the clear and the paste left a snapshot, so a third undo finds nothing, says so and
    // changes no word.
    EXPECT_FALSE (actions.undo());
    EXPECT_EQ (allWords (store), original);
}

// A paste with an empty clipboard has to return before it takes a snapshot. Otherwise the user's
// next undo would seem to do nothing.
TEST_F (Actions, PasteNeedsAWholeCopiedPatternAndClearTrackTakesTheSelectedOne)
{
    const auto depth = proc.getUndoDepth();
    const auto counter = proc.getPatterns().getChangeCount();
    // Nothing has been copied in this fixture yet, so the clipboard is empty.
    EXPECT_FALSE (actions.pastePattern());
    EXPECT_EQ (proc.getUndoDepth(), depth) << "no snapshot for a paste that pastes nothing";
    EXPECT_EQ (proc.getPatterns().getChangeCount(), counter);

    grid.setSelectedTrack (bass);
    actions.clearTrack();
    EXPECT_EQ (proc.getUndoDepth(), depth + 1);
    // The fixture still edits slot 0, so the selected track is cleared there and its neighbours
    // keep their notes.
    EXPECT_TRUE (seqtest::onSteps (proc.getPatterns(), 0, bass).empty());
    EXPECT_FALSE (seqtest::onSteps (proc.getPatterns(), 0, 0).empty()) << "the kick stays";
}

TEST_F (Actions, PaintingWithQuarterNotesAndOneUndoRestoresEveryWord)
{
    // Taken before clearTrack, which makes the snapshot. The single undo at the end therefore has
    // to go back past both the drag and the clear.
    const auto original = allWords (proc.getPatterns());
    grid.setSelectedTrack (bass);
    actions.clearTrack();

    EXPECT_EQ (actions.setNewNoteLength (4), 4);
    std::vector<juce::Point<int>> drag;
    // One drag point per step from 2 to 15, so the drag also crosses the steps that a note just
    // painted already covers.
    for (int s = 2; s < 16; ++s)
        drag.push_back (trackCell (grid, bass, s));
    gesture (grid, drag);

    // A note of length 4 at step 2 covers steps 2 to 5, so the drag places the next one at 6, then
    // at 10 and 14.
    EXPECT_EQ (seqtest::onSteps (proc.getPatterns(), 0, bass), (std::vector<int> { 2, 6, 10, 14 }));
    for (int s : { 2, 6, 10 })
        EXPECT_EQ (proc.getPatterns().getStep (0, bass, s).length, 4) << s;
    // 14 + 4 = 18 would pass the end at 16, so 16 - 14 = 2 steps are left.
    EXPECT_EQ (proc.getPatterns().getStep (0, bass, 14).length, 2) << "the last one is cut at the pattern end";

    EXPECT_TRUE (actions.undo());
    EXPECT_EQ (allWords (proc.getPatterns()), original);
}

TEST_F (Actions, NoteLengthsClampAndTheirTexts)
{
    // Pairs of the length asked for and the one set: values below 1 become 1, values above 16
    // become 16.
    const std::pair<int, int> cases[] = { { 0, 1 }, { -5, 1 }, { 1, 1 }, { 8, 8 }, { 16, 16 }, { 40, 16 } };
    for (auto [asked, got] : cases)
    {
        EXPECT_EQ (actions.setNewNoteLength (asked), got);
        // The return value alone is not enough: the grid has to hold the same clamped length,
        // since it paints with it.
        EXPECT_EQ (grid.getNewNoteLength(), got);
    }
    juce::StringArray texts;
    // Lengths count sixteenth steps, so 4 steps read as 1/4 and 16 steps as 1/1.
    for (int n : bv::EditorActions::noteLengths)
        texts.add (bv::stepLengthText (n));
    EXPECT_EQ (texts.joinIntoString (" "), "1/16 1/8 1/4 1/2 1/1");
    // Left from the last case above, where 40 was clamped to 16; making the texts does not change
    // it.
    EXPECT_EQ (grid.getNewNoteLength(), 16);
    // The length belongs to the grid and not to the store: a second grid on the same patterns
    // starts at 1 while the first is at 16.
    EXPECT_EQ (bv::SequencerComponent (proc.getPatterns()).getNewNoteLength(), 1) << "a new grid paints 1/16 notes";
}

TEST_F (Actions, TabsClampAndTracksShowTheirTabsExceptOnLive)
{
    int shown = 0;
    actions.onTabShown = [&] { ++shown; };
    actions.showTab (-3);
    EXPECT_EQ (actions.getCurrentTab(), 0);
    actions.showTab (12);
    EXPECT_EQ (actions.getCurrentTab(), 7);
    // A clamped call still counts as showing a tab, so the callback ran once for each of the two
    // calls.
    EXPECT_EQ (shown, 2);

    // Indexed by track: tracks 2, 3 and 4 share tab 2, and the slicer, track 6, has tab 4.
    const int tabs[] = { 0, 1, 2, 2, 2, 3, 4 };
    for (int t = 0; t < 7; ++t)
        EXPECT_EQ (bv::EditorActions::tabForTrack (t), tabs[t]) << t;
    // An unknown track gives -1 and is not clamped, unlike a tab number passed to showTab.
    EXPECT_EQ (bv::EditorActions::tabForTrack (7), -1);
    EXPECT_EQ (bv::EditorActions::tabForTrack (-1), -1);

    // A click on a track name in the grid selects it; off the Live tab its tab shows.
    actions.showTab (5);
    // Track rows are 28 pixels apart, so y = 28 * 3 + 12 = 96 falls in row 3, and x = 30 is on the
    // track's name.
    click (grid, { 30, 28 * 3 + 12 });
    EXPECT_EQ (grid.getSelectedTrack(), 3);
    EXPECT_EQ (actions.getCurrentTab(), 2);
    actions.showTab (7);
    click (grid, { 30, 28 * 5 + 12 });
    EXPECT_EQ (grid.getSelectedTrack(), 5);
    EXPECT_EQ (actions.getCurrentTab(), 7) << "the Live tab stays";
}

TEST_F (Actions, PatternKeysSelectSlotsOnlyWithoutModifiers)
{
    struct Case
    {
        juce::KeyPress key;
        bool consumed;
        int slot;
    };
    // The cases run in order on one fixture. The '1' puts the slot back to 0, so a refused '4'
    // that still acted would be seen as slot 3.
    const Case cases[] = {
        { juce::KeyPress ('3'), true, 2 },
        { juce::KeyPress ('8'), true, 7 },
        { juce::KeyPress (juce::KeyPress::numberPad5), true, 4 },
        { juce::KeyPress ('1'), true, 0 },
        { juce::KeyPress ('4', juce::ModifierKeys::shiftModifier, 0), false, 0 },
        { juce::KeyPress ('4', juce::ModifierKeys::ctrlModifier, 0), false, 0 },
        { juce::KeyPress ('4', juce::ModifierKeys::altModifier, 0), false, 0 },
        { juce::KeyPress ('9'), false, 0 },
        { juce::KeyPress ('0'), false, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (actions.handlePatternKey (c.key), c.consumed) << c.key.getTextDescription();
        EXPECT_EQ (actions.getPatternSlot(), c.slot) << c.key.getTextDescription();
        // The parameter counts from 1 and the slot from 0: key '3' gives slot 2 and the value 3.
        // It is checked for refused keys too, so that the two can't drift apart.
        EXPECT_EQ (proc.paramValue ("pattern"), (float) (c.slot + 1));
    }
}

TEST_F (Actions, DeckBIsEditedOnlyOnTheLiveTab)
{
    // Keeps the look as it is at the moment of the callback, which shows that the new colour is
    // already in place when listeners are told.
    std::vector<bv::EditorActions::CardLook> looks;
    actions.onDeckEditingChanged = [&] { looks.push_back (actions.getCardLook()); };

    actions.showTab (7);
    actions.setEditedDeck (1);
    ASSERT_TRUE (actions.isEditingDeckB());
    // Addresses are compared, because two decks with equal contents would pass a comparison by
    // value.
    EXPECT_EQ (&actions.getEditedDeck(), &deckB());
    EXPECT_EQ (&grid.getPatternStore(), &deckB().getPatterns());
    auto look = actions.getCardLook();
    EXPECT_EQ (look.title, "Edit");
    EXPECT_EQ (look.accent, juce::Colour (0xffff7a45));
    EXPECT_TRUE (look.deckButtonsVisible);
    EXPECT_TRUE (look.deckBOn);
    ASSERT_FALSE (looks.empty());
    EXPECT_EQ (looks.back().accent, juce::Colour (0xffff7a45));

    // Every toolbar action, mute, solo and the slot keys land on deck B.
    const auto deckAWords = allWords (proc.getPatterns());
    EXPECT_TRUE (actions.handlePatternKey (juce::KeyPress ('4')));
    EXPECT_EQ (deckB().paramValue ("pattern"), 4.0f);
    EXPECT_EQ (proc.paramValue ("pattern"), 1.0f);
    actions.clearAll();
    EXPECT_EQ (slotWords (deckB().getPatterns(), 3), std::vector<uint32_t> (112, emptyWord));
    click (grid, { 110, 28 * 1 + 12 }); // "M" of the bass row
    click (grid, { 85, 28 * 2 + 12 }); // "S" of the snare row
    EXPECT_EQ (deckB().paramValue ("mute_bass"), 1.0f);
    EXPECT_EQ (deckB().paramValue ("solo_snare"), 1.0f);
    // isTrackMuted answers for the edited deck, so it is true here although deck A's own mute
    // parameter is still 0.
    EXPECT_TRUE (actions.isTrackMuted (bass));
    EXPECT_EQ (proc.paramValue ("mute_bass"), 0.0f);
    EXPECT_EQ (proc.paramValue ("solo_snare"), 0.0f);
    // Mute and solo take no snapshot, so the first undo on deck B reaches the clear.
    EXPECT_TRUE (actions.undo());
    EXPECT_NE (slotWords (deckB().getPatterns(), 3), std::vector<uint32_t> (112, emptyWord));
    EXPECT_EQ (allWords (proc.getPatterns()), deckAWords);

    // Another tab edits deck A, in deck A's colour; back on Live deck B is remembered. The
    // pages learn of the tab once the grid already shows the right deck.
    const bv::PatternStore* shownAtTab = nullptr;
    // Stores the grid's pattern store during the callback. Looking after showTab returns would not
    // show which of the two came first.
    actions.onTabShown = [&] { shownAtTab = &grid.getPatternStore(); };
    actions.showTab (0);
    EXPECT_EQ (shownAtTab, &proc.getPatterns());
    EXPECT_EQ (&actions.getEditedDeck(), &proc);
    EXPECT_EQ (&grid.getPatternStore(), &proc.getPatterns());
    look = actions.getCardLook();
    EXPECT_EQ (look.title, "Sequencer");
    EXPECT_EQ (look.accent, juce::Colour (0xffff2e3a));
    EXPECT_FALSE (look.deckButtonsVisible);
    // Deck B's bass is still muted; the answer changed because deck A is edited now.
    EXPECT_FALSE (actions.isTrackMuted (bass));
    actions.clearAll();
    EXPECT_EQ (slotWords (proc.getPatterns(), 0), std::vector<uint32_t> (112, emptyWord));

    // No setEditedDeck here: the choice of deck B survived the visit to another tab, and with it
    // slot 3 from key '4'.
    actions.showTab (7);
    EXPECT_EQ (&grid.getPatternStore(), &deckB().getPatterns());
    EXPECT_EQ (grid.getEditedPattern(), 3) << "the grid shows deck B's slot";

    // The Live panel's pattern change of deck A edits deck A again.
    actions.deckPatternChanged (0);
    EXPECT_EQ (actions.getCardLook().accent, juce::Colour (0xffff2e3a));
    EXPECT_FALSE (actions.getCardLook().deckBOn);
    EXPECT_EQ (&grid.getPatternStore(), &proc.getPatterns());
    EXPECT_EQ (grid.getEditedPattern(), 0);
}

TEST_F (Actions, MuteAndSoloFlipTheParametersWithoutASnapshot)
{
    const auto depth = proc.getUndoDepth();
    // The start state is read and not assumed, so the test holds whatever the default mute is.
    const bool snareMuted = actions.isTrackMuted (2);
    actions.toggleMute (2);
    EXPECT_NE (actions.isTrackMuted (2), snareMuted);
    actions.toggleMute (2);
    EXPECT_EQ (actions.isTrackMuted (2), snareMuted);
    actions.toggleSolo (9); // clamped to the slicer track
    EXPECT_TRUE (actions.isTrackSoloed (6));
    // As mute and solo leave the depth alone, undo goes straight to the last edit that took a
    // snapshot.
    EXPECT_EQ (proc.getUndoDepth(), depth);
}

TEST_F (Actions, GenerateWritesTheSlotOrTheBankAndUndoTakesItBack)
{
    auto& store = proc.getPatterns();
    actions.selectPatternSlot (2);
    const auto original = allWords (store);
    const float bpm = proc.paramValue ("bpm");

    // With both flags off only the edited slot is written and the tempo is kept; with both on,
    // further down, the whole bank and the tempo change.
    actions.generateForEditedPattern (2, false, false);
    // Slot 2 is the words from 2 * 112 = 224 up to 3 * 112 = 336.
    EXPECT_NE (slotWords (store, 2), std::vector<uint32_t> (original.begin() + 224, original.begin() + 336));
    for (int slot : { 0, 1, 3, 7 })
        EXPECT_EQ (slotWords (store, slot),
                   std::vector<uint32_t> (original.begin() + 112 * slot, original.begin() + 112 * (slot + 1)))
            << slot;
    EXPECT_FALSE (seqtest::onSteps (store, 2, 0).empty()) << "a jungle beat has kicks";
    EXPECT_EQ (proc.paramValue ("bpm"), bpm) << "the tempo stays without the Tempo toggle";

    actions.generateForEditedPattern (2, true, true);
    const auto [genreBpm, genreSwing] = bv::PatternGenerator::getGenreDefaults (2);
    EXPECT_NEAR (proc.paramValue ("bpm"), genreBpm, 0.05f);
    EXPECT_NEAR (proc.paramValue ("swing"), genreSwing, 1e-3f);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_FALSE (seqtest::onSteps (store, slot, 0).empty()) << slot;

    // One undo per generate call: a whole bank is a single snapshot, just like a single slot.
    EXPECT_TRUE (actions.undo());
    EXPECT_TRUE (actions.undo());
    EXPECT_EQ (allWords (store), original);
}

TEST (DroppedSlice, PlaysAtItsStepAfterTheDrop)
{
    using namespace rendertest;
    constexpr double fs = 48000.0;
    Rig rig (bvtest::makeStandalone(), fs, 512);

    // 64 slices of 20 ms: only the last one sounds, a 1 kHz tone.
    const int sliceLength = 960;
    // 64 * 960 = 61440 samples, and the tone starts at 63 * 960 = 60480. A note that played a
    // wrong slice would give silence.
    std::vector<float> loop ((size_t) (64 * sliceLength), 0.0f);
    const auto tone = sine (1000.0, (double) sliceLength / fs, fs, 0.5f);
    std::copy (tone.begin(), tone.end(), loop.begin() + 63 * sliceLength);
    ASSERT_TRUE (rig->loadSliceSample (writeWav (bvtest::testHome().getChildFile ("loop.wav"), { loop }, fs)));
    rig->setSlicePoints (bv::dsp::makeEqualSlices ((int) loop.size(), 64));
    ASSERT_EQ (rig->getSlicePoints().size(), 64u);

    bv::SequencerComponent grid (rig->getPatterns());
    grid.setSize (gridWidth, gridHeight);
    juce::Random random (7);
    bv::EditorActions actions (*rig, grid, random);
    // Starts away from the sample track's tab, so that the drop's tab change can be seen. The
    // clear leaves the dropped note as the only one to play.
    actions.showTab (0);
    actions.clearAll();

    // Slice 70 is past the last of the 64, so the drop has to clamp it to index 63. The x position
    // lies inside step 3.
    grid.itemDropped (sliceDrag ("velmora-slice:70", { grid.getStepX (3) + 30, 250 }));
    const auto dropped = rig->getPatterns().getStep (0, slicer, 3);
    EXPECT_TRUE (dropped.on);
    EXPECT_EQ (dropped.note, 63);
    EXPECT_EQ (grid.getSelectedTrack(), slicer);
    EXPECT_EQ (actions.getCurrentTab(), 4) << "the sample track's tab shows";

    setParam (*rig, "swing", 0.0f); // step 3 is an off-beat: swing would push it late
    setParam (*rig, "run", 1.0f);
    rig.captureTracks = true;
    // A step is a quarter of a beat: 0.25 * 60 / 134 * 48000 is about 5373.1 samples. The 134 has
    // to match the tempo the processor starts with, as the test never sets it.
    const double stepSamples = 0.25 * 60.0 / 134.0 * fs;
    rig.render ((int) (16 * stepSamples));

    std::vector<std::pair<int, int>> hits;
    for (const auto& e : rig.events)
        if (e.track == slicer)
            hits.emplace_back (e.sampleOffset, e.note);
    // The render covers 16 steps, one pass through the pattern, so the note comes once. The assert
    // also guards the hits[0] below.
    ASSERT_EQ (hits.size(), 1u);
    // 3 * 5373.1 is about 16119.4, cut to sample 16119.
    EXPECT_EQ (hits[0], (std::pair<int, int> { (int) (3 * stepSamples), 63 }));

    const auto& out = rig.tracks[slicer];
    const auto at = (size_t) hits[0].first;
    EXPECT_LT (rms (out, 0, at), 1e-6) << "nothing before the step";
    // Samples 100 to 800 after the hit lie within the 960-sample slice, away from its start and
    // end.
    EXPECT_GT (toneFraction (out, at + 100, at + 800, 1000.0, fs), 0.8) << "slice 64 plays";
}
