// The step grid on its own pattern store: layout, hit tests, painting and erasing notes,
// length drags, lanes, wheel, double clicks and slice drops, all through its mouse and
// drag-and-drop handlers.

#include "GridTestSupport.h"

#include "sequencing/StoreHelpers.h"

using namespace gridtest;
using Grid = bv::SequencerComponent;

namespace
{
constexpr int bass = 1, fm = 5, slicer = 6, kick = 0, snare = 2;

// The fixture wires a grid to its own pattern store, so a test sends mouse or drag events to the
// grid and then reads the outcome back from the store. The helpers work on pattern 0, the one the
// grid edits until a test changes it.
class SequencerGrid : public ::testing::Test
{
protected:
    SequencerGrid()
    {
        // Tests compare whole lists of on-steps, so the pattern has to start without notes; a
        // leftover note would also turn a painting press into an erasing one.
        store.clearTrack (0, -1);
        grid.setSize (gridWidth, gridHeight);
        // The fixture plays the grid's owner: it logs the reported track and hands it back as the
        // selection. A direct setSelectedTrack call does not come through here, so a test can
        // select a track first and still expect an exact list of selections.
        grid.onTrackSelected = [this] (int t) {
            selections.push_back (t);
            grid.setSelectedTrack (t);
        };
    }

    bv::Step step (int track, int s) const { return store.getStep (0, track, s); }

    // Writes a whole new step, so whatever was stored there is replaced and the fields not passed
    // in fall back to the Step defaults.
    void putNote (int track, int s, int length, int velocity = 100, int note = 0)
    {
        bv::Step st;
        st.on = true;
        st.length = length;
        st.velocity = velocity;
        st.note = note;
        store.setStep (0, track, s, st);
    }

    /** Right end of a note's box on its track row. */
    juce::Point<int> noteEnd (int track, int s)
    {
        // The first rows are the track rows in track order, so the track number serves as the row
        // index.
        const auto rows = grid.getRows();
        const auto span = grid.getStepSpanBounds (rows[(size_t) track], s, store.getNoteLength (0, track, s));
        // Two pixels inside the right edge the press takes hold of the note's end and starts a
        // length drag; nearer the middle it would erase the note.
        return { span.getRight() - 2, span.getCentreY() };
    }

    // Declared before the grid because members are built in this order and the grid is constructed
    // from the store; the store is then also destroyed after the grid.
    bv::PatternStore store;
    Grid grid { store };
    std::vector<int> selections;
};
} // namespace

TEST_F (SequencerGrid, StepColumnsSitAtRoundedHalvesWithAGapAfterEveryFourSteps)
{
    // stepWidth 60.5: i x 60.5 rounds halves to even (60.5 -> 60, 181.5 -> 182, ...).
    const int expected[16] = { 140, 200, 261, 322, 390, 450, 511, 572, 640, 700, 761, 822, 890, 950, 1011, 1072 };
    // Each x is 140 + the rounded i x 60.5 + 8 for every full group of four before it. Step 5:
    // 302.5 rounds to 302, and 140 + 302 + 8 = 450.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (grid.getStepX (i), expected[i]) << i;

    const auto rows = grid.getRows();
    // A single box is 56 px wide, which leaves 5 px before step 6 at 511.
    EXPECT_EQ (grid.getStepSpanBounds (rows[0], 5, 1), juce::Rectangle<int> (450, 0, 56, 24));
    // Four steps from 14 would run past the pattern, so the box ends with column 15.
    EXPECT_EQ (grid.getStepSpanBounds (rows[0], 14, 4), juce::Rectangle<int> (1011, 0, 1072 + 56 - 1011, 24));

    struct Case
    {
        int x, step;
    };
    // The two sides differ: left of the first column at 140 there is no step (-1), while a point
    // right of the last column still counts as step 15.
    const Case cases[] = {
        { 0, -1 },    { 139, -1 },  { 140, 0 }, { 199, 0 },
        { 200, 1 },   { 259, 1 },   { 260, 1 }, // between two columns, as near to both: the lower step
        { 385, 3 },   { 386, 4 }, // the gap after step 3 goes to the nearer column
        { 1131, 15 }, { 5000, 15 }, // right of the grid
    };
    for (const auto& c : cases)
        EXPECT_EQ (grid.getStepAtX (c.x), c.step) << c.x;
}

TEST_F (SequencerGrid, RowsAndLanesFollowTheLayoutAndTheSelectedTrack)
{
    // The lanes below the track rows edit the selected track, so their rows must name bass as
    // theirs.
    grid.setSelectedTrack (bass);
    const auto rows = grid.getRows();
    // Seven track rows and five lanes. A different count stops the test here, since the loops
    // below index up to rows[11].
    ASSERT_EQ (rows.size(), 12u);
    for (int t = 0; t < 7; ++t)
    {
        EXPECT_EQ (rows[(size_t) t].kind, Grid::trackRow);
        EXPECT_EQ (rows[(size_t) t].track, t);
        // Rows are 24 px high on a pitch of 28, so the last track row starts at 168 and ends at
        // 192, 16 px above the first lane.
        EXPECT_EQ (rows[(size_t) t].y, 28 * t);
        EXPECT_EQ (rows[(size_t) t].width, gridWidth);
    }
    // Lanes are 4 px apart: 208 + 14 + 4 = 226, 226 + 36 + 4 = 266, and so on.
    const int laneY[] = { 208, 226, 266, 284, 302 };
    const int laneH[] = { 14, 36, 14, 14, 24 };
    for (int i = 0; i < 5; ++i)
    {
        const auto& r = rows[(size_t) (7 + i)];
        // Relies on the lane kinds being consecutive enum values in top-to-bottom order, starting
        // at accentLane.
        EXPECT_EQ (r.kind, Grid::accentLane + i);
        EXPECT_EQ (r.track, bass);
        EXPECT_EQ (r.y, laneY[i]);
        EXPECT_EQ (r.height, laneH[i]);
    }

    // A press 2 px outside a row still lands in it; 3 px out lands nowhere.
    click (grid, { grid.getStepX (4) + 5, 168 + 24 + 1 });
    // The press was at y = 193, just below the slicer row, which ends at 192.
    EXPECT_TRUE (step (slicer, 4).on);
    click (grid, { grid.getStepX (5) + 5, 168 + 24 + 3 });
    EXPECT_FALSE (step (slicer, 5).on);
    // y is 26, 2 px below the end of the kick row at 24 and 2 px above the bass row at 28. The
    // margins of the two rows meet here and the lower row gets the press.
    click (grid, { grid.getStepX (6) + 5, 28 - 2 });
    EXPECT_TRUE (step (bass, 6).on) << "the row below starts 2 px above its top";
}

TEST_F (SequencerGrid, PaintingPlacesNotesOneNoteLengthApartWhereNoneStarts)
{
    grid.setSelectedTrack (bass);
    grid.setNewNoteLength (4);
    // This note starts on 10, one of the steps where the drag would place a note. Its velocity of
    // 77 marks it, so an overwrite would show.
    putNote (bass, 10, 2, 77);

    std::vector<juce::Point<int>> right;
    // Notes are spaced from the pressed step, not from multiples of the length: a press on 2 with
    // length 4 gives 2, 6, 10 and 14.
    for (int s = 2; s < 16; ++s)
        right.push_back (trackCell (grid, bass, s));
    gesture (grid, right);

    EXPECT_EQ (seqtest::onSteps (store, 0, bass), (std::vector<int> { 2, 6, 10, 14 }));
    EXPECT_EQ (step (bass, 2).length, 4);
    EXPECT_EQ (step (bass, 6).length, 4);
    EXPECT_EQ (step (bass, 10).velocity, 77) << "a note already starting there is left alone";
    EXPECT_EQ (step (bass, 14).length, 2) << "cut at the pattern end";

    // Leftwards from the anchor: 2 - 4k while >= 0, on a drum track.
    gesture (grid, { trackCell (grid, snare, 10), trackCell (grid, snare, 7), trackCell (grid, snare, 3),
                     trackCell (grid, snare, 0) });
    // The pointer jumps from 10 to 7 to 3 to 0, and the slots at 6 and 2 are still filled; the
    // next one, -2, lies before the pattern. The spacing of 4 holds on a drum track as well.
    EXPECT_EQ (seqtest::onSteps (store, 0, snare), (std::vector<int> { 2, 6, 10 }));
    EXPECT_EQ (selections, (std::vector<int> { snare })) << "a press on another track selects it first";
}

// The press decides what the whole drag does: it lands on a note, so the gesture erases, and it
// paints nothing on the empty step 9 it crosses.
TEST_F (SequencerGrid, APressOnANoteErasesItAndEveryNoteTheDragMeets)
{
    putNote (bass, 4, 4, 90, 7);
    putNote (bass, 12, 2, 60, -3);
    putNote (kick, 0, 1);
    grid.setSelectedTrack (bass);

    // Neither hit is on a start step: 5 lies inside the note over 4 to 7, and 13 inside the one
    // over 12 and 13.
    gesture (grid, { trackCell (grid, bass, 5), trackCell (grid, bass, 9), trackCell (grid, bass, 13) });

    EXPECT_TRUE (seqtest::onSteps (store, 0, bass).empty());
    auto erased = step (bass, 4);
    // Erasing clears the on flag and leaves velocity, note and length in the store, so those
    // fields alone do not tell whether a note is there.
    EXPECT_EQ (erased.velocity, 90);
    EXPECT_EQ (erased.note, 7);
    EXPECT_EQ (erased.length, 4) << "the other fields of an erased note stay";
    EXPECT_EQ (step (bass, 12).note, -3);
    EXPECT_TRUE (step (kick, 0).on);
}

TEST_F (SequencerGrid, ShiftClickPlacesAnAccentedNoteThenTogglesItsAccent)
{
    // With a length of 2 the note covers steps 6 and 7, which lets the second click hit it away
    // from its start.
    grid.setNewNoteLength (2);
    const auto at = trackCell (grid, bass, 6);
    click (grid, at, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (step (bass, 6).on);
    EXPECT_TRUE (step (bass, 6).accent);
    EXPECT_EQ (step (bass, 6).length, 2);

    click (grid, trackCell (grid, bass, 7), juce::ModifierKeys::shiftModifier); // inside the same note
    // The click on step 7 is resolved to the note starting at 6, so the accent flips there and
    // step 7 gets no note of its own.
    EXPECT_FALSE (step (bass, 6).accent);
    EXPECT_FALSE (step (bass, 7).on);

    // The Shift-click ends its gesture: a drag afterwards paints nothing.
    grid.mouseDown (mouseAt (grid, trackCell (grid, kick, 1), juce::ModifierKeys::shiftModifier));
    // The drag arrives without Shift, as if the key had been let go, and must still not turn into
    // painting.
    grid.mouseDrag (mouseAt (grid, trackCell (grid, kick, 9)));
    grid.mouseUp (mouseAt (grid, trackCell (grid, kick, 9)));
    EXPECT_EQ (seqtest::onSteps (store, 0, kick), (std::vector<int> { 1 }));
}

// A length drag takes the length at the press + pointer step - pressed step, rounded to the unit
// in use and kept between 1 and the distance to the next note's start. Each gesture here begins
// with the length the one before left in the store, so their order matters.
TEST_F (SequencerGrid, LengthDragStaysBetweenOneAndTheNextNote)
{
    grid.setSelectedTrack (bass);
    putNote (bass, 2, 2);
    putNote (bass, 8, 1);

    // Dragging the end far right stops before the next note; far left stops at 1.
    gesture (grid, { noteEnd (bass, 2), trackCell (grid, bass, 14) });
    // 2 + 14 - 3 = 13, limited to the 6 steps between the starts at 2 and 8.
    EXPECT_EQ (step (bass, 2).length, 6);
    EXPECT_TRUE (step (bass, 8).on);
    gesture (grid, { noteEnd (bass, 2), trackCell (grid, bass, 0) });
    // The end was on step 7 by then: 6 + 0 - 7 = -1, raised to 1.
    EXPECT_EQ (step (bass, 2).length, 1);

    // In units of the new-note length, or single steps with Alt.
    grid.setNewNoteLength (4);
    gesture (grid, { noteEnd (bass, 2), trackCell (grid, bass, 4) });
    EXPECT_EQ (step (bass, 2).length, 4) << "(1 + 4 - 2) / 4 rounds to 1 unit";
    // Alt overrides the unit of 4. The note covers 2 to 5, so its end is pressed on step 5.
    gesture (grid, { noteEnd (bass, 2), trackCell (grid, bass, 7) }, juce::ModifierKeys::altModifier);
    EXPECT_EQ (step (bass, 2).length, 6) << "4 + 7 - 5 in single steps";

    // From the Length lane too, anywhere over the note.
    gesture (grid, { cellCentre (grid, Grid::lengthLane, bass, 3), cellCentre (grid, Grid::lengthLane, bass, 3 - 2) },
             juce::ModifierKeys::altModifier);
    // Pressed on 3 and dragged to 1: 6 + 1 - 3 = 4.
    EXPECT_EQ (step (bass, 2).length, 4);

    EXPECT_EQ (seqtest::onSteps (store, 0, bass), (std::vector<int> { 2, 8 })) << "no gesture painted or erased";
}

TEST_F (SequencerGrid, LanesPaintFlagsVelocityRepeatsAndNotes)
{
    grid.setSelectedTrack (fm);
    putNote (fm, 0, 1);
    putNote (fm, 3, 1);

    // Accent: the press's new value is painted over the whole drag.
    gesture (grid, { cellCentre (grid, Grid::accentLane, fm, 1), cellCentre (grid, Grid::accentLane, fm, 2),
                     cellCentre (grid, Grid::accentLane, fm, 3) });
    // Step 1 had no accent, so the press switched it on there, and the drag set that same value on
    // 2 and 3 instead of toggling each step by itself.
    EXPECT_TRUE (step (fm, 1).accent && step (fm, 2).accent && step (fm, 3).accent);
    EXPECT_FALSE (step (fm, 1).on) << "a lane edit does not switch a step on";
    gesture (grid, { cellCentre (grid, Grid::slideLane, fm, 2), cellCentre (grid, Grid::slideLane, fm, 3) });
    EXPECT_TRUE (step (fm, 2).slide && step (fm, 3).slide);

    // Velocity from the height: top 127, bottom 1 (2 px outside still counts).
    const auto rows = grid.getRows();
    // Index 8 is the second lane, after the seven track rows and the accent lane.
    const auto& vel = rows[8];
    // Outside the lane the formula leaves the range and is clamped: (1 + 2 / 36) x 127 is about
    // 134 and becomes 127, while (1 - 37 / 36) x 127 is about -3.5 and becomes 1.
    click (grid, { grid.getStepX (4) + 10, vel.y - 2 });
    EXPECT_EQ (step (fm, 4).velocity, 127);
    click (grid, { grid.getStepX (4) + 10, vel.y + vel.height + 1 });
    EXPECT_EQ (step (fm, 4).velocity, 1);
    click (grid, { grid.getStepX (4) + 10, vel.y + 9 });
    EXPECT_EQ (step (fm, 4).velocity, 95) << "(1 - 9 / 36) x 127 = 95.25";

    // Note: 6 px per semitone, up raises, clamped at 24.
    const auto noteAt = cellCentre (grid, Grid::noteLane, fm, 3);
    // The drag is relative to the note at the press and keeps the pressed step even when the
    // pointer leaves the lane. 31 / 6 gives 5 semitones, 400 / 6 would add 66 more, and the last
    // drag counts down from the clamped 24.
    gesture (grid, { noteAt, noteAt.translated (0, -31) });
    EXPECT_EQ (step (fm, 3).note, 5);
    gesture (grid, { noteAt, noteAt.translated (0, -400) });
    EXPECT_EQ (step (fm, 3).note, 24);
    gesture (grid, { noteAt, noteAt.translated (0, 17) });
    EXPECT_EQ (step (fm, 3).note, 22) << "toward zero: 17 px down is 2";

    // Repeat on a drum track: forward 1, 2, 3, 4, 1; backward with Shift.
    grid.setSelectedTrack (snare);
    const auto rep = cellCentre (grid, Grid::lengthLane, snare, 7);
    // On a drum track the length lane holds the repeat count. A click wraps past 4 to 1, unlike
    // the wheel, which stops at the ends.
    for (int expected : { 2, 3, 4, 1 })
    {
        click (grid, rep);
        EXPECT_EQ (step (snare, 7).repeats, expected);
    }
    // From 1, one step backward wraps to 4.
    click (grid, rep, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (step (snare, 7).repeats, 4);
}

TEST_F (SequencerGrid, LanesThatDoNotApplyIgnoreInput)
{
    grid.setSelectedTrack (snare);
    // The change count belongs to the store as a whole, so an edit that landed on some other step
    // or track would show as well.
    const auto before = store.getChangeCount();
    gesture (grid, { cellCentre (grid, Grid::slideLane, snare, 2), cellCentre (grid, Grid::slideLane, snare, 5) });
    gesture (grid, { cellCentre (grid, Grid::noteLane, snare, 2),
                     cellCentre (grid, Grid::noteLane, snare, 2).translated (0, -60) });
    wheel (grid, cellCentre (grid, Grid::noteLane, snare, 2), 1.0f);
    grid.mouseDoubleClick (mouseAt (grid, cellCentre (grid, Grid::noteLane, snare, 2), {}, 2));
    // A press on a lane caption starts no gesture.
    gesture (grid, { { 40, 215 }, cellCentre (grid, Grid::accentLane, snare, 5) });
    // The last press was at x = 40, left of the steps, so dragging on to step 5 of the accent lane
    // must set no accent.
    EXPECT_EQ (store.getChangeCount(), before);
}

TEST_F (SequencerGrid, WheelStepsAndStopsAtTheEndsOfEachRange)
{
    struct Case
    {
        int track, kind, start, delta, expected;
    };
    // Velocity moves by 4 a notch (60 to 56) within 1 to 127, so 125 + 4 ends at 127 and 3 - 4 at
    // 1. Repeats and notes move by 1. The note range depends on the track: -24 to 24 on fm, slices
    // 0 to 63 on the slicer.
    const Case cases[] = {
        { kick, Grid::velocityLane, 125, 1, 127 }, { kick, Grid::velocityLane, 3, -1, 1 },
        { kick, Grid::velocityLane, 60, -1, 56 },  { snare, Grid::lengthLane, 4, 1, 4 },
        { snare, Grid::lengthLane, 1, -1, 1 },     { snare, Grid::lengthLane, 2, 1, 3 },
        { fm, Grid::noteLane, 24, 1, 24 },         { fm, Grid::noteLane, -24, -1, -24 },
        { slicer, Grid::noteLane, 63, 1, 63 },     { slicer, Grid::noteLane, 0, -1, 0 },
        { slicer, Grid::noteLane, 9, 1, 10 },
    };
    for (const auto& c : cases)
    {
        // A fresh step is off, so the cases also show that the wheel edits steps that hold no
        // note.
        bv::Step st;
        st.velocity = c.kind == Grid::velocityLane ? c.start : 100;
        st.repeats = c.kind == Grid::lengthLane ? c.start : 1;
        st.note = c.kind == Grid::noteLane ? c.start : 0;
        store.setStep (0, c.track, 9, st);
        grid.setSelectedTrack (c.track);
        // A delta of 0.1 is enough for a full notch, as the case from 9 to 10 shows.
        wheel (grid, cellCentre (grid, c.kind, c.track, 9), (float) c.delta * 0.1f);

        const auto after = step (c.track, 9);
        const int value = c.kind == Grid::velocityLane ? after.velocity
                          : c.kind == Grid::lengthLane ? after.repeats
                                                       : after.note;
        EXPECT_EQ (value, c.expected) << "track " << c.track << " lane " << c.kind << " from " << c.start;
    }

    // Length lane of a melodic track: the covering note's length, never past the next note.
    grid.setSelectedTrack (bass);
    putNote (bass, 0, 3);
    putNote (bass, 4, 1);
    // Step 2 lies inside the note over 0 to 2, so that note grows from 3 to 4. A second notch
    // would run into the note on step 4 and changes nothing.
    wheel (grid, cellCentre (grid, Grid::lengthLane, bass, 2), 1.0f);
    EXPECT_EQ (step (bass, 0).length, 4);
    wheel (grid, cellCentre (grid, Grid::lengthLane, bass, 2), 1.0f);
    EXPECT_EQ (step (bass, 0).length, 4);
}

// The handler is called on its own, without the presses that come before a real double click, so
// what is checked is the reset alone.
TEST_F (SequencerGrid, DoubleClickResetsTheLaneValueKeepingTheRest)
{
    grid.setSelectedTrack (bass);
    // A step that is off but carries values, as an erased note does.
    bv::Step off;
    off.velocity = 30;
    off.note = 5;
    store.setStep (0, bass, 1, off);
    putNote (bass, 4, 6, 80, -7);

    grid.mouseDoubleClick (mouseAt (grid, cellCentre (grid, Grid::velocityLane, bass, 1), {}, 2));
    EXPECT_EQ (step (bass, 1).velocity, 100);
    EXPECT_FALSE (step (bass, 1).on) << "a step that is off stays off";

    // The note covers 4 to 9, so a double click over step 7 resets the length stored on step 4.
    grid.mouseDoubleClick (mouseAt (grid, cellCentre (grid, Grid::lengthLane, bass, 7), {}, 2));
    EXPECT_EQ (step (bass, 4).length, 1);
    grid.mouseDoubleClick (mouseAt (grid, cellCentre (grid, Grid::noteLane, bass, 4), {}, 2));
    EXPECT_EQ (step (bass, 4).note, 0);
    EXPECT_EQ (step (bass, 4).velocity, 80);
    EXPECT_TRUE (step (bass, 4).on);
}

TEST_F (SequencerGrid, SliceDropsTurnTheSlicerStepOnWithTheSlice)
{
    // Another track is selected first, so the drop has to move the selection to the slicer.
    grid.setSelectedTrack (kick);
    const auto before = store.getChangeCount();
    const auto over3 = juce::Point<int> (grid.getStepX (3) + 10, 5); // the drop's y plays no part

    auto drop = sliceDrag ("velmora-slice:70", over3);
    ASSERT_TRUE (grid.isInterestedInDragSource (drop));
    // The move marks the step under the pointer. Both the drop and the exit must clear that mark,
    // or it would stay on the grid after the drag.
    grid.itemDragMove (drop);
    EXPECT_EQ (grid.getHoverStep(), 3);
    grid.itemDropped (drop);

    EXPECT_TRUE (step (slicer, 3).on);
    EXPECT_EQ (step (slicer, 3).note, 63) << "the index is capped at the last slice";
    EXPECT_EQ (grid.getHoverStep(), -1);
    EXPECT_EQ (selections, (std::vector<int> { slicer }));
    EXPECT_GT (store.getChangeCount(), before);

    // A slice number that is too high is capped, as 70 was, but other text is refused: a wrong or
    // shifted prefix, no digits, a minus sign, trailing letters or far too many digits.
    for (const char* refused : { "velmora-slic:3", "slice:3", "velmora-slice:", "velmora-slice:-2", "velmora-slice:4x",
                                 "velmora-slice:99999999999999", "xvelmora-slice:3" })
        EXPECT_FALSE (grid.isInterestedInDragSource (sliceDrag (refused, over3))) << refused;

    const auto counter = store.getChangeCount();
    // x = 20 is over the captions, where there is no step to write to.
    grid.itemDropped (sliceDrag ("velmora-slice:5", { 20, 5 })); // left of the steps
    EXPECT_EQ (store.getChangeCount(), counter);

    grid.itemDragMove (sliceDrag ("velmora-slice:2", over3));
    grid.itemDragExit (sliceDrag ("velmora-slice:2", over3));
    EXPECT_EQ (grid.getHoverStep(), -1);
}

TEST_F (SequencerGrid, CaptionButtonsReportMuteSoloAndSelection)
{
    std::vector<std::pair<char, int>> calls;
    grid.onMuteClicked = [&] (int t) { calls.push_back ({ 'M', t }); };
    grid.onSoloClicked = [&] (int t) { calls.push_back ({ 'S', t }); };
    // Replaces the fixture's callback, so the three kinds of report land in one list and their
    // order can be checked.
    grid.onTrackSelected = [&] (int t) { calls.push_back ({ 'T', t }); };

    // The caption is divided by x: 110 hits the mute button, 85 the solo button and 30 the name.
    click (grid, { 110, 28 * 3 + 12 });
    click (grid, { 85, 28 * 4 + 12 });
    click (grid, { 30, 28 * 2 + 12 });
    click (grid, { 110, 28 * 3 }); // above the buttons: the name area
    // One entry per click: a button reports its own action without also selecting the track.
    EXPECT_EQ (calls, (std::vector<std::pair<char, int>> { { 'M', 3 }, { 'S', 4 }, { 'T', 2 }, { 'T', 3 } }));
    EXPECT_TRUE (seqtest::onSteps (store, 0, 3).empty());
}

TEST_F (SequencerGrid, ChangingTheStoreEndsTheGestureAndTheEditedPatternIsTheOneShown)
{
    bv::PatternStore other;
    other.clearTrack (0, -1);
    // The press starts a paint gesture on the fixture's store. If it lived on after the switch,
    // the drag would write notes into the other store.
    grid.mouseDown (mouseAt (grid, trackCell (grid, kick, 0)));
    grid.setPatternStore (other);
    grid.mouseDrag (mouseAt (grid, trackCell (grid, kick, 5)));
    EXPECT_EQ (seqtest::onSteps (other, 0, kick), std::vector<int> {});

    // The fixture's step() reads pattern 0 of its own store, so from here the results are read
    // from the other store directly.
    grid.setEditedPattern (3);
    click (grid, trackCell (grid, kick, 5));
    EXPECT_EQ (seqtest::onSteps (other, 3, kick), (std::vector<int> { 5 }));
    EXPECT_EQ (seqtest::onSteps (other, 0, kick), std::vector<int> {});
}

TEST (StepTexts, LengthsAndNoteOffsets)
{
    // A length is n sixteenths in lowest terms: 6 / 16 becomes 3/8, 12 / 16 becomes 3/4, and 7 /
    // 16 stays as it is.
    const std::pair<int, const char*> lengths[] = { { 1, "1/16" }, { 2, "1/8" }, { 3, "3/16" }, { 4, "1/4" },
                                                    { 5, "5/16" }, { 6, "3/8" }, { 8, "1/2" },  { 12, "3/4" },
                                                    { 16, "1/1" }, { 7, "7/16" } };
    for (auto [n, text] : lengths)
        EXPECT_EQ (bv::stepLengthText (n), text);
    // The first argument is the track. On bass and fm the text is a signed offset, with no sign on
    // 0; on the slicer it is a slice number counted from 1, so 63 reads 64.
    EXPECT_EQ (bv::formatNoteOffset (1, 0), "0");
    EXPECT_EQ (bv::formatNoteOffset (1, 7), "+7");
    EXPECT_EQ (bv::formatNoteOffset (5, -12), "-12");
    EXPECT_EQ (bv::formatNoteOffset (6, 0), "1");
    EXPECT_EQ (bv::formatNoteOffset (6, 63), "64");
}

TEST_F (SequencerGrid, ThePlayColumnShowsOnlyWhileTheEditedPatternPlays)
{
    // The bass note checked below comes from the defaults, which replace the fixture's empty
    // pattern.
    store.loadDefaults();
    grid.setSelectedTrack (bass);
    grid.isTrackMuted = [] (int t) { return t == 2; };
    grid.isTrackSoloed = [] (int) { return false; };

    // Between the slicer row and the line under it only the play column paints.
    const int x = grid.getStepX (5) + 20, y = 194;
    // The slicer row ends at 192 and the first lane starts at 208, so the alpha at y = 194 tells
    // whether the column was painted. Pattern 1 plays while pattern 0 is edited, so the pixel
    // stays transparent.
    grid.setPlayPosition (5, 1);
    EXPECT_EQ (grid.createComponentSnapshot (grid.getLocalBounds()).getPixelAt (x, y).getAlpha(), 0);
    grid.setPlayPosition (5, 0);
    const auto image = saveSnapshot (grid, "sequencer-grid");
    EXPECT_GT (image.getPixelAt (x, y).getAlpha(), 0);
    // Step 6, next to the playing step, must stay clear.
    EXPECT_EQ (image.getPixelAt (grid.getStepX (6) + 20, y).getAlpha(), 0);

    // A note of the bass row is one lit box in the bass colour over its span.
    const auto lit = image.getPixelAt (grid.getStepX (2) + 28, 28 + 20);
    // The check is loose, a fairly strong red with more than twice as much red as blue, so a small
    // change of shade does not fail it.
    EXPECT_GT (lit.getRed(), 120);
    EXPECT_GT (lit.getRed(), lit.getBlue() * 2);

    // A slice drag shows its hover over the slicer row.
    grid.itemDragMove (sliceDrag ("velmora-slice:11", { grid.getStepX (9) + 5, 100 }));
    saveSnapshot (grid, "sequencer-grid-slice-hover");
}
