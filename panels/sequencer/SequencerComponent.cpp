/*
 * Holds the step grid's view state, its geometry and the dropping of slices onto it, while the
 * notes stay in the pattern store. Rows and columns are computed from fixed heights and the
 * current width on each call, and the hit tests search those same bounds, so a change to getRows
 * or getStepX moves them too. The interest check, the hover and the drop of a slice drag share one
 * parser and so agree on what counts as a slice.
 */
#include "panels/sequencer/SequencerComponent.h"

#include "editor/displays/SlicerView.h"

#include <cstring>
#include <limits>

namespace bv
{
namespace
{
constexpr int numSteps = PatternStore::numSteps;
} // namespace

juce::String stepLengthText (int steps)
{
    switch (steps)
    {
        case 1: return "1/16";
        case 2: return "1/8";
        case 3: return "3/16";
        case 4: return "1/4";
        case 6: return "3/8";
        case 8: return "1/2";
        case 12: return "3/4";
        case 16: return "1/1";
        default: break;
    }
    return juce::String (steps) + "/16";
}

// Slices are stored from 0 and shown from 1, so 63 reads "64"; a negative offset brings its own
// minus sign.
juce::String formatNoteOffset (int track, int value)
{
    if (track == slicer)
        return juce::String (value + 1);
    if (value > 0)
        return "+" + juce::String (value);
    return juce::String (value);
}

//==============================================================================
SequencerComponent::SequencerComponent (PatternStore& s) : store (&s)
{}

SequencerComponent::~SequencerComponent() = default;

void SequencerComponent::setPatternStore (PatternStore& newStore)
{
    if (&newStore == store)
        return;
    store = &newStore;
    // A gesture remembers step numbers of the old store, which must not be applied to the new one.
    endGesture();
    hoverStep = hoverSlice = -1;
    // Two stores can have equal change counts, so the remembered count is dropped with the old
    // store.
    lastSeenCounter = -1;
    repaint();
}

void SequencerComponent::setEditedPattern (int pattern)
{
    pattern = juce::jlimit (0, PatternStore::numPatterns - 1, pattern);
    if (pattern != editedPattern)
    {
        editedPattern = pattern;
        repaint();
    }
}

// Does not call onTrackSelected, so an owner can call this from that callback without a loop.
void SequencerComponent::setSelectedTrack (int track)
{
    track = juce::jlimit (0, PatternStore::numTracks - 1, track);
    if (track != selectedTrack)
    {
        selectedTrack = track;
        repaint();
    }
}

void SequencerComponent::setNewNoteLength (int steps)
{
    newNoteLength = juce::jlimit (1, numSteps, steps);
}

void SequencerComponent::setPlayPosition (int step, int pattern)
{
    if (step != playStep || pattern != playPattern)
    {
        playStep = step;
        playPattern = pattern;
        repaint();
    }
}

void SequencerComponent::refreshIfStoreChanged()
{
    const auto counter = (int64_t) store->getChangeCount();
    if (counter != lastSeenCounter)
    {
        lastSeenCounter = counter;
        repaint();
    }
}

void SequencerComponent::endGesture() noexcept
{
    dragMode = noDrag;
    noteDragStep = -1;
    lengthDragNote = -1;
}

//==============================================================================
std::vector<SequencerComponent::RowBounds> SequencerComponent::getRows() const
{
    const int w = getWidth();
    std::vector<RowBounds> rows;
    rows.reserve (PatternStore::numTracks + 5);
    for (int t = 0; t < PatternStore::numTracks; ++t)
        rows.push_back ({ trackRow, t, 0, 28 * t, w, 24 });

    // The last of seven track rows ends at 6 * 28 + 24 = 192. This start is fixed, so an eighth
    // row, ending at 220, would run into the accent lane. With 4 pixels between them the lanes
    // start at 208, 226, 266, 284 and 302.
    int y = 208;
    for (auto [kind, height] : { std::pair { accentLane, 14 },
                                 { velocityLane, 36 },
                                 { slideLane, 14 },
                                 { lengthLane, 14 },
                                 { noteLane, 24 } })
    {
        rows.push_back ({ kind, selectedTrack, 0, y, w, height });
        y += height + 4;
    }
    return rows;
}

// The margin of 2 splits each 4 pixel gap between its neighbours: y 25 belongs to track row 0 and
// y 26 to row 1. Between the track rows and the lanes, y 194 to 205 finds nothing. The result
// points into rows, which must outlive it.
const SequencerComponent::RowBounds* SequencerComponent::findRow (const std::vector<RowBounds>& rows, int y) noexcept
{
    for (const auto& r : rows)
        if (r.y - 2 <= y && y < r.y + r.height + 2)
            return &r;
    return nullptr;
}

bool SequencerComponent::laneApplies (int kind, int track) noexcept
{
    if (kind == slideLane)
        return PatternStore::isMelodicTrack (track);
    if (kind == noteLane)
        return PatternStore::isMelodicTrack (track) || track == slicer;
    return true;
}

float SequencerComponent::getStepWidth() const noexcept
{
    // 164 is stepsLeft (140) plus the three 8 pixel gaps between groups of four steps. A width of
    // 964 gives 50 a step; a component narrower than 164 gives 0, not a negative width.
    return juce::jmax (0.0f, (float) (getWidth() - 164) / 16.0f);
}

int SequencerComponent::getStepX (int step) const noexcept
{
    // Rounds the whole product, so rounding errors do not add up across the steps. At 50 a step,
    // step 4 starts at 200 + 8 + 140 = 348.
    return juce::roundToInt ((float) step * getStepWidth()) + (step / 4) * 8 + stepsLeft;
}

int SequencerComponent::getStepAtX (int x) const noexcept
{
    if (x < stepsLeft)
        return -1;

    const int columnWidth = (int) getStepWidth();
    int nearest = 0, nearestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < numSteps; ++i)
    {
        const int left = getStepX (i);
        const int right = left + columnWidth; // exclusive
        if (left <= x && x < right)
            return i;
        // Reached in the gaps and right of the last step. At 50 a step, x 343 is 4 from step 3
        // (290 to 339) and 5 from step 4, so step 3 wins; on a tie the earlier step stays.
        const int distance = x < left ? left - x : x - (right - 1);
        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

juce::Rectangle<int> SequencerComponent::getStepSpanBounds (const RowBounds& row, int first, int count) const noexcept
{
    first = juce::jlimit (0, numSteps - 1, first);
    // Cuts a span at the last step: first 14 with count 4 ends at step 15. A count of 0 still
    // covers one step.
    const int last = juce::jlimit (first, numSteps - 1, first + count - 1);
    const int cellWidth = (int) getStepWidth() - 4;
    const int left = getStepX (first);
    return { left, row.y, getStepX (last) + cellWidth - left, row.height };
}

int SequencerComponent::findNoteEndAt (juce::Point<int> position, const std::vector<RowBounds>& rows) const
{
    const auto* row = findRow (rows, position.y);
    if (row == nullptr || position.x < stepsLeft || ! PatternStore::isMelodicTrack (row->track))
        return -1;

    const int s = getStepAtX (position.x);
    const int n = store->findNoteAt (editedPattern, row->track, s);
    if (row->kind == lengthLane)
        return n;
    if (row->kind != trackRow)
        return -1;

    // The grab zone reaches 4 pixels past the note, which can lie in the next column. At 50 a
    // step, a note ending on step 2 has its right edge at 286, and x 290 already belongs to step
    // 3, so the note at the step before is tried as well.
    for (int candidate : { n, s >= 1 ? store->findNoteAt (editedPattern, row->track, s - 1) : -1 })
    {
        if (candidate < 0)
            continue;
        const auto span =
            getStepSpanBounds (*row, candidate, store->getNoteLength (editedPattern, row->track, candidate));
        const int right = span.getRight();
        if (right - 7 <= position.x && position.x <= right + 4)
            return candidate;
    }
    return -1;
}

int SequencerComponent::getDraggedSliceIndex (const SourceDetails& details)
{
    const auto text = details.description.toString();
    if (! text.startsWith (SlicerView::sliceDragPrefix))
        return -1;

    // Only a plain decimal number is a slice; anything else (signs, letters, a number
    // too long for an int) is not ours.
    const auto rest = text.substring ((int) std::strlen (SlicerView::sliceDragPrefix));
    // Nine digits reach at most 999999999, which fits a 32-bit int.
    if (rest.isEmpty() || rest.length() > 9 || ! rest.containsOnly ("0123456789"))
        return -1;
    return rest.getIntValue();
}

//==============================================================================
bool SequencerComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return getDraggedSliceIndex (details) >= 0;
}

void SequencerComponent::itemDragMove (const SourceDetails& details)
{
    const int step = getStepAtX (details.localPosition.x);
    const int slice = getDraggedSliceIndex (details);
    if (step != hoverStep || slice != hoverSlice)
    {
        hoverStep = step;
        hoverSlice = slice;
        repaint();
    }
}

void SequencerComponent::itemDragExit (const SourceDetails&)
{
    hoverStep = hoverSlice = -1;
    repaint();
}

void SequencerComponent::itemDropped (const SourceDetails& details)
{
    // Cleared before the checks, so the hover also goes when the drop places nothing.
    hoverStep = hoverSlice = -1;
    const int s = getStepAtX (details.localPosition.x);
    const int slice = getDraggedSliceIndex (details);
    if (s >= 0 && slice >= 0)
    {
        // The note is placed first and its step read back, so that changing the slice keeps the
        // step's other values. The height of the drop is not looked at: the slicer track gets the
        // note wherever it lands.
        store->placeNote (editedPattern, slicer, s, 1);
        auto step = store->getStep (editedPattern, slicer, s);
        step.note = juce::jmin (slice, 63);
        store->setWord (editedPattern, slicer, s, PatternStore::packStep (step));
        if (onTrackSelected)
            onTrackSelected (slicer);
    }
    repaint();
}
} // namespace bv
