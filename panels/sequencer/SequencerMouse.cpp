/*
 * Turns mouse input on the step grid and its lanes into edits of the pattern store. A press goes
 * through handleMouse, which settles the track and the kind of gesture and keeps them in members
 * such as dragMode, dragTrack and lastStep. Later drag events pass straight to dragStep, which
 * acts on that stored choice, so a press has to come before its drags. Apart from newly placed
 * notes, an edit reads a step from the store, changes the copy and writes it back. Wheel and
 * double click bypass the gesture state and go through changeLaneValue.
 */
#include "panels/sequencer/SequencerComponent.h"

#include <cmath>

namespace bv
{
namespace
{
constexpr int numSteps = PatternStore::numSteps;

/** Floor of a / b for b > 0, also for negative a. */
int floorDiv (int a, int b) noexcept
{
    // Integer division would round -1 / 4 to 0; the floor gives -1, which painting to the left of
    // the anchor step relies on.
    return (int) std::floor ((double) a / (double) b);
}
} // namespace

//==============================================================================
void SequencerComponent::mouseMove (const juce::MouseEvent& e)
{
    // Shift hides the resize cursor because a press with shift edits the accent instead of
    // starting a length drag.
    const bool onNoteEnd = ! e.mods.isShiftDown() && findNoteEndAt (e.getPosition(), getRows()) >= 0;
    setMouseCursor (onNoteEnd ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void SequencerComponent::mouseDown (const juce::MouseEvent& e)
{
    handleMouse (e.getPosition(), true, e.mods);
}

void SequencerComponent::mouseDrag (const juce::MouseEvent& e)
{
    handleMouse (e.getPosition(), false, e.mods);
}

void SequencerComponent::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

void SequencerComponent::handleMouse (juce::Point<int> pos, bool isPress, juce::ModifierKeys mods)
{
    const auto rows = getRows();
    if (! isPress)
    {
        dragStep (pos, false, mods, rows);
        return;
    }

    // Cleared before the early returns below, so a press that starts nothing also makes the drags
    // after it do nothing.
    dragMode = noDrag;
    const auto* row = findRow (rows, pos.y);
    if (row == nullptr)
        return;

    const int track = row->track;
    if (row->kind == trackRow && pos.x < stepsLeft)
    {
        // The two areas touch, x 78 to 103 and 104 to 129, and reach 2 pixels past each side of
        // the 22 pixel boxes that paintGrid draws at 80 and 106. Move both together.
        const juce::Rectangle<int> muteArea (104, row->y + 1, 26, row->height - 2);
        const juce::Rectangle<int> soloArea (78, row->y + 1, 26, row->height - 2);
        if (muteArea.contains (pos))
        {
            if (onMuteClicked)
                onMuteClicked (track);
        }
        else if (soloArea.contains (pos))
        {
            if (onSoloClicked)
                onSoloClicked (track);
        }
        else if (onTrackSelected)
        {
            onTrackSelected (track);
        }
        repaint();
        return;
    }

    if (! laneApplies (row->kind, track))
        return;
    if (row->kind == trackRow && track != selectedTrack && onTrackSelected)
        onTrackSelected (track);

    dragTrack = track;
    // -1 matches no step, so the first step of the new gesture counts as changed.
    lastStep = -1;
    lastPlacedStep = -1;

    const int s = getStepAtX (pos.x);
    if (PatternStore::isMelodicTrack (track))
    {
        if (! mods.isShiftDown())
        {
            // A note is resized from anywhere on it in the length lane, but in the grid only from
            // its end. With no hit the press goes on as an ordinary edit.
            const int note = row->kind == lengthLane ? store->findNoteAt (editedPattern, track, s)
                             : row->kind == trackRow ? findNoteEndAt (pos, rows)
                                                     : -1;
            if (note >= 0)
            {
                dragMode = lengthDrag;
                lengthDragNote = note;
                lengthDragStartLength = store->getNoteLength (editedPattern, track, note);
                // The test for s < 0 comes further down, so a note end may be grabbed beside the
                // steps; the drag then counts from step 0.
                lengthDragStartStep = juce::jmax (0, s);
                return;
            }
        }
        // On melodic tracks this lane holds lengths, so the repeat editing in dragStep is reached
        // for the other tracks only.
        if (row->kind == lengthLane)
            return;
    }

    // A press beside the steps (a lane caption) starts nothing: its first value would be unset.
    if (s < 0)
        return;

    dragMode = row->kind;
    dragStep (pos, true, mods, rows);
}

void SequencerComponent::dragStep (juce::Point<int> pos, bool isPress, juce::ModifierKeys mods,
                                   const std::vector<RowBounds>& rows)
{
    if (dragMode == noDrag)
        return;

    const int s = getStepAtX (pos.x);
    // Outside the steps the gesture pauses but stays active, and goes on when the pointer returns.
    if (s < 0)
        return;

    const int p = editedPattern;
    const int t = dragTrack;

    if (dragMode == lengthDrag)
    {
        const int unit = mods.isAltDown() ? 1 : newNoteLength;
        // The length snaps to whole units. With unit 4, start length 4 and a drag from step 3 to
        // step 8, 9 / 4 rounds to 2 and gives 8 steps; with alt it gives 9. The next note still
        // caps the result, even between units.
        const int k = juce::roundToInt ((float) (lengthDragStartLength + s - lengthDragStartStep) / (float) unit);
        const int length = juce::jlimit (1, store->stepsToNextNote (p, t, lengthDragNote), unit * juce::jmax (k, 1));
        auto note = store->getStep (p, t, lengthDragNote);
        if (note.on && note.length != length)
        {
            note.length = length;
            store->setStep (p, t, lengthDragNote, note);
        }
        repaint();
        return;
    }

    const RowBounds* row = nullptr;
    // The row is found by the gesture's kind and track, not by the pointer's height, so a drag
    // that strays up or down keeps editing the row it began on.
    for (const auto& r : rows)
        if (r.kind == dragMode && r.track == t)
            row = &r;
    if (row == nullptr)
        return;

    auto step = store->getStep (p, t, s);
    switch (dragMode)
    {
        case trackRow:
        {
            if (isPress)
            {
                int note = store->findNoteAt (p, t, s);
                if (mods.isShiftDown())
                {
                    const bool placed = note < 0;
                    if (placed)
                    {
                        store->placeNote (p, t, s, newNoteLength);
                        note = s;
                    }
                    auto hit = store->getStep (p, t, note);
                    hit.accent = placed || ! hit.accent;
                    store->setStep (p, t, note, hit);
                    // A shift press acts once: it places an accented note or flips the accent of
                    // the one there, and the drag that follows is ignored.
                    dragMode = noDrag;
                    break;
                }
                // The pressed step decides for the whole gesture: an empty one starts painting, a
                // covered one starts erasing.
                paintValue = note < 0;
                anchorStep = s;
            }

            if (paintValue)
            {
                // Notes land at whole note lengths from the anchor. With anchor 5 and length 4,
                // step 10 gives 9 and step 3 gives 1; step 0 gives -3, which is skipped.
                const int m = anchorStep + newNoteLength * floorDiv (s - anchorStep, newNoteLength);
                if (m >= 0 && m < numSteps && m != lastPlacedStep)
                {
                    if (! store->getStep (p, t, m).on)
                        store->placeNote (p, t, m, newNoteLength);
                    lastPlacedStep = m;
                }
            }
            else if (s != lastStep)
            {
                // Touching any step of a note removes the whole note. Only its on flag is cleared,
                // so velocity and the other values stay in the step.
                const int note = store->findNoteAt (p, t, s);
                if (note >= 0)
                {
                    auto erased = store->getStep (p, t, note);
                    erased.on = false;
                    store->setStep (p, t, note, erased);
                }
            }
            break;
        }

        case accentLane:
        case slideLane:
        {
            bool& flag = dragMode == accentLane ? step.accent : step.slide;
            // The press picks the opposite of the first step's flag; the drag then sets that same
            // value on further steps instead of flipping each one.
            if (isPress)
                paintValue = ! flag;
            if (s != lastStep)
            {
                flag = paintValue;
                store->setStep (p, t, s, step);
            }
            break;
        }

        case velocityLane:
            // The row's top is 127 and its bottom 1. A pointer 10 pixels down a 40 pixel row gives
            // 0.75 * 127, rounded to 95. There is no lastStep test, as the value also changes with
            // height inside one step.
            step.velocity = juce::jlimit (
                1, 127, juce::roundToInt ((1.0f - (float) (pos.y - row->y) / (float) row->height) * 127.0f));
            store->setStep (p, t, s, step);
            break;

        case lengthLane:
            // Repeats cycle 1, 2, 3, 4, 1 on plain presses and 1, 4, 3, 2, 1 with shift.
            if (isPress)
                repeatPaintValue = mods.isShiftDown() ? ((step.repeats + 2) % 4) + 1 : (step.repeats % 4) + 1;
            if (s != lastStep && step.repeats != repeatPaintValue)
            {
                step.repeats = repeatPaintValue;
                store->setStep (p, t, s, step);
            }
            break;

        case noteLane:
            if (isPress)
            {
                // The note drag stays on the pressed step and is relative: every full 6 pixels
                // upwards add 1, so 13 pixels add 2. The press alone changes nothing.
                noteDragStep = s;
                noteDragStartValue = step.note;
                noteDragStartY = pos.y;
            }
            else if (noteDragStep >= 0)
            {
                auto dragged = store->getStep (p, t, noteDragStep);
                dragged.note =
                    juce::jlimit (noteMin (t), noteMax (t), noteDragStartValue + (noteDragStartY - pos.y) / 6);
                store->setStep (p, t, noteDragStep, dragged);
            }
            break;

        default: break;
    }

    lastStep = s;
    repaint();
}

void SequencerComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // JUCE delivers the clicks as ordinary presses too, so this reset replaces what they set in
    // the lane.
    changeLaneValue (e.getPosition(), 0);
}

void SequencerComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A purely horizontal scroll must be dropped, since a step of 0 would mean reset. The size of
    // the movement is ignored.
    if (wheel.deltaY != 0.0f)
        changeLaneValue (e.getPosition(), wheel.deltaY > 0.0f ? 1 : -1);
}

void SequencerComponent::changeLaneValue (juce::Point<int> pos, int d)
{
    const auto rows = getRows();
    const auto* row = findRow (rows, pos.y);
    const int s = getStepAtX (pos.x);
    if (row == nullptr || s < 0 || ! laneApplies (row->kind, row->track))
        return;

    const bool reset = d == 0;
    const int p = editedPattern, t = row->track;
    int target = s;
    auto step = store->getStep (p, t, s);
    switch (row->kind)
    {
        case velocityLane: step.velocity = reset ? 100 : juce::jlimit (1, 127, step.velocity + 4 * d); break;
        case lengthLane:
            if (PatternStore::isMelodicTrack (t))
            {
                // The length of the note that covers the step.
                target = store->findNoteAt (p, t, s);
                if (target < 0)
                    return;
                step = store->getStep (p, t, target);
                // Counts from the length the store reports, and stops where the next note begins.
                step.length = reset ? 1
                                    : juce::jlimit (1, store->stepsToNextNote (p, t, target),
                                                    store->getNoteLength (p, t, target) + d);
            }
            else
            {
                step.repeats = reset ? 1 : juce::jlimit (1, 4, step.repeats + d);
            }
            break;
        case noteLane: step.note = reset ? 0 : juce::jlimit (noteMin (t), noteMax (t), step.note + d); break;
        // The track grid and the accent and slide lanes take no wheel or double click.
        default: return;
    }
    store->setStep (p, t, target, step);
    repaint();
}
} // namespace bv
