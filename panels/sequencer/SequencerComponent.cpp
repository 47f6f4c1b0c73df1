#include "panels/sequencer/SequencerComponent.h"

#include "editor/look/Theme.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace bv
{
namespace
{
    constexpr int numSteps = PatternStore::numSteps;
    constexpr int slicerTrack = 6;
    const juce::Colour slicerColour { 0xffff4f9a };
    const juce::Colour litText { 0xff1c0304 };
    const juce::Colour playOutline { 0xffffe6e6 };

    const char* const trackNames[] = { "KICK", "BASS", "SNARE", "CL HAT", "OP HAT", "FM", "SAMPLE" };

    // The note/slice range that the lanes edit.
    int noteMin (int track) noexcept { return track == slicerTrack ? 0 : -24; }
    int noteMax (int track) noexcept { return track == slicerTrack ? 63 : 24; }

    /** Floor of a / b for b > 0, also for negative a. */
    int floorDiv (int a, int b) noexcept { return (int) std::floor ((double) a / (double) b); }

    juce::Rectangle<float> insetHalf (juce::Rectangle<int> r) { return r.toFloat().reduced (0.5f); }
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

juce::String formatNoteOffset (int track, int value)
{
    if (track == slicerTrack)
        return juce::String (value + 1);
    if (value > 0)
        return "+" + juce::String (value);
    return juce::String (value);
}

//==============================================================================
SequencerComponent::SequencerComponent (PatternStore& s) : store (&s) {}

SequencerComponent::~SequencerComponent() = default;

void SequencerComponent::setPatternStore (PatternStore& newStore)
{
    if (&newStore == store)
        return;
    store = &newStore;
    endGesture();
    hoverStep = hoverSlice = -1;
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

    int y = 208;
    for (auto [kind, height] : { std::pair { accentLane, 14 }, { velocityLane, 36 }, { slideLane, 14 },
                                 { lengthLane, 14 }, { noteLane, 24 } })
    {
        rows.push_back ({ kind, selectedTrack, 0, y, w, height });
        y += height + 4;
    }
    return rows;
}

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
        return PatternStore::isMelodicTrack (track) || track == slicerTrack;
    return true;
}

float SequencerComponent::getStepWidth() const noexcept
{
    return juce::jmax (0.0f, (float) (getWidth() - 164) / 16.0f);
}

int SequencerComponent::getStepX (int step) const noexcept
{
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

    for (int candidate : { n, s >= 1 ? store->findNoteAt (editedPattern, row->track, s - 1) : -1 })
    {
        if (candidate < 0)
            continue;
        const auto span = getStepSpanBounds (*row, candidate, store->getNoteLength (editedPattern, row->track, candidate));
        const int right = span.getRight();
        if (right - 7 <= position.x && position.x <= right + 4)
            return candidate;
    }
    return -1;
}

int SequencerComponent::getDraggedSliceIndex (const SourceDetails& details)
{
    const auto text = details.description.toString();
    if (! text.startsWith (sliceDragPrefix))
        return -1;

    // Only a plain decimal number is a slice; anything else (signs, letters, a number
    // too long for an int) is not ours.
    const auto rest = text.substring ((int) std::strlen (sliceDragPrefix));
    if (rest.isEmpty() || rest.length() > 9 || ! rest.containsOnly ("0123456789"))
        return -1;
    return rest.getIntValue();
}

//==============================================================================
void SequencerComponent::mouseMove (const juce::MouseEvent& e)
{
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

    dragMode = noDrag;
    const auto* row = findRow (rows, pos.y);
    if (row == nullptr)
        return;

    const int track = row->track;
    if (row->kind == trackRow && pos.x < stepsLeft)
    {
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
    lastStep = -1;
    lastPlacedStep = -1;

    const int s = getStepAtX (pos.x);
    if (PatternStore::isMelodicTrack (track))
    {
        if (! mods.isShiftDown())
        {
            const int note = row->kind == lengthLane ? store->findNoteAt (editedPattern, track, s)
                           : row->kind == trackRow   ? findNoteEndAt (pos, rows)
                                                     : -1;
            if (note >= 0)
            {
                dragMode = lengthDrag;
                lengthDragNote = note;
                lengthDragStartLength = store->getNoteLength (editedPattern, track, note);
                lengthDragStartStep = juce::jmax (0, s);
                return;
            }
        }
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
    if (s < 0)
        return;

    const int p = editedPattern;
    const int t = dragTrack;

    if (dragMode == lengthDrag)
    {
        const int unit = mods.isAltDown() ? 1 : newNoteLength;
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
                    dragMode = noDrag;
                    break;
                }
                paintValue = note < 0;
                anchorStep = s;
            }

            if (paintValue)
            {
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
            step.velocity = juce::jlimit (1, 127, juce::roundToInt ((1.0f - (float) (pos.y - row->y) / (float) row->height) * 127.0f));
            store->setStep (p, t, s, step);
            break;

        case lengthLane:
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
                noteDragStep = s;
                noteDragStartValue = step.note;
                noteDragStartY = pos.y;
            }
            else if (noteDragStep >= 0)
            {
                auto dragged = store->getStep (p, t, noteDragStep);
                dragged.note = juce::jlimit (noteMin (t), noteMax (t), noteDragStartValue + (noteDragStartY - pos.y) / 6);
                store->setStep (p, t, noteDragStep, dragged);
            }
            break;

        default:
            break;
    }

    lastStep = s;
    repaint();
}

void SequencerComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto rows = getRows();
    const auto* row = findRow (rows, e.y);
    const int s = getStepAtX (e.x);
    if (row == nullptr || s < 0 || ! laneApplies (row->kind, row->track))
        return;

    const int p = editedPattern, t = row->track;
    int target = s;
    auto step = store->getStep (p, t, s);
    switch (row->kind)
    {
        case velocityLane:
            step.velocity = 100;
            break;
        case lengthLane:
            if (PatternStore::isMelodicTrack (t))
            {
                target = store->findNoteAt (p, t, s);
                if (target < 0)
                    return;
                step = store->getStep (p, t, target);
                step.length = 1;
            }
            else
            {
                step.repeats = 1;
            }
            break;
        case noteLane:
            step.note = 0;
            break;
        default:
            return;
    }
    store->setStep (p, t, target, step);
    repaint();
}

void SequencerComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto rows = getRows();
    const auto* row = findRow (rows, e.y);
    const int s = getStepAtX (e.x);
    if (row == nullptr || s < 0 || wheel.deltaY == 0.0f || ! laneApplies (row->kind, row->track))
        return;

    const int d = wheel.deltaY > 0.0f ? 1 : -1;
    const int p = editedPattern, t = row->track;
    int target = s;
    auto step = store->getStep (p, t, s);
    switch (row->kind)
    {
        case velocityLane:
            step.velocity = juce::jlimit (1, 127, step.velocity + 4 * d);
            break;
        case lengthLane:
            if (PatternStore::isMelodicTrack (t))
            {
                target = store->findNoteAt (p, t, s);
                if (target < 0)
                    return;
                step = store->getStep (p, t, target);
                step.length = juce::jlimit (1, store->stepsToNextNote (p, t, target),
                                            store->getNoteLength (p, t, target) + d);
            }
            else
            {
                step.repeats = juce::jlimit (1, 4, step.repeats + d);
            }
            break;
        case noteLane:
            step.note = juce::jlimit (noteMin (t), noteMax (t), step.note + d);
            break;
        default:
            return;
    }
    store->setStep (p, t, target, step);
    repaint();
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
    hoverStep = hoverSlice = -1;
    const int s = getStepAtX (details.localPosition.x);
    const int slice = getDraggedSliceIndex (details);
    if (s >= 0 && slice >= 0)
    {
        store->placeNote (editedPattern, slicerTrack, s, 1);
        auto step = store->getStep (editedPattern, slicerTrack, s);
        step.note = juce::jmin (slice, 63);
        store->setWord (editedPattern, slicerTrack, s, PatternStore::packStep (step));
        if (onTrackSelected)
            onTrackSelected (slicerTrack);
    }
    repaint();
}

//==============================================================================
void SequencerComponent::paint (juce::Graphics& g)
{
    const auto rows = getRows();
    const int stepWidth = (int) getStepWidth();
    const int gridBottom = 28 * 6 + 24; // bottom of the slicer track's row

    if (playStep >= 0 && playStep < numSteps && editedPattern == playPattern)
    {
        g.setColour (theme::accent.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle ((float) (getStepX (playStep) - 2), -3.0f, (float) stepWidth, (float) (gridBottom + 6), 5.0f);
    }

    g.setColour (theme::outline);
    g.fillRect (0, 208 - 9, getWidth(), 1);

    for (const auto& row : rows)
    {
        if (row.kind == trackRow)
            paintGrid (g, row);
        else
            paintLanes (g, row);
    }

    paintSliceHover (g, rows);
}

void SequencerComponent::paintSliceHover (juce::Graphics& g, const std::vector<RowBounds>& rows)
{
    if (hoverStep < 0)
        return;

    const auto& slicerRow = rows[(size_t) slicerTrack];
    const auto cell = getStepSpanBounds (slicerRow, hoverStep, 1);
    g.setColour (slicerColour.withAlpha ((juce::uint8) 0x1f));
    g.fillRoundedRectangle (juce::Rectangle<int> (cell.getX(), 0, cell.getWidth(), slicerRow.y + slicerRow.height).toFloat(), 4.0f);
    g.setColour (slicerColour.withAlpha ((juce::uint8) 0x8c));
    g.fillRoundedRectangle (cell.toFloat(), 4.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (insetHalf (cell), 4.0f, 2.0f);
    g.setFont (makeUiFont (11.0f, juce::Font::bold));
    g.drawText (juce::String (hoverSlice + 1), cell, juce::Justification::centred, false);
}

void SequencerComponent::paintGrid (juce::Graphics& g, const RowBounds& row)
{
    const int t = row.track;
    const auto c = getTrackColour (t);

    bool anySoloed = false;
    if (isTrackSoloed)
        for (int i = 0; i < PatternStore::numTracks; ++i)
            anySoloed = anySoloed || isTrackSoloed (i);
    const bool soloed = isTrackSoloed && isTrackSoloed (t);
    const bool muted = isTrackMuted && isTrackMuted (t);
    const bool dimmed = anySoloed ? ! soloed : muted;
    const bool selected = t == selectedTrack;

    if (selected)
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle (juce::Rectangle<int> (0, row.y, 134, row.height).toFloat(), 4.0f);
        g.setColour (c);
        g.fillRoundedRectangle (juce::Rectangle<int> (0, row.y + 3, 3, row.height - 6).toFloat(), 1.5f);
    }

    g.setFont (makeUiFont (12.0f, juce::Font::bold));
    g.setColour (selected ? c.brighter (0.3f) : theme::text.withAlpha (dimmed ? 0.4f : 0.85f));
    g.drawText (trackNames[t], juce::Rectangle<int> (10, row.y, 68, row.height), juce::Justification::centredLeft, false);

    // The "S" and "M" buttons.
    g.setFont (makeUiFont (10.5f, juce::Font::bold));
    for (auto [x, letter, lit] : { std::tuple { 80, "S", soloed }, std::tuple { 106, "M", muted } })
    {
        const juce::Rectangle<int> box (x, row.y + 3, 22, row.height - 6);
        if (lit)
        {
            g.setGradientFill (juce::ColourGradient::vertical (theme::accent.brighter (0.35f), (float) box.getY(),
                                                               theme::accent.darker (0.15f), (float) box.getBottom()));
            g.fillRoundedRectangle (box.toFloat(), 3.0f);
            g.setColour (litText);
        }
        else
        {
            g.setColour (theme::controlBackground);
            g.fillRoundedRectangle (box.toFloat(), 3.0f);
            g.setColour (theme::controlOutline);
            g.drawRoundedRectangle (insetHalf (box), 3.0f, 1.0f);
            g.setColour (theme::textDim);
        }
        g.drawText (letter, box, juce::Justification::centred, false);
    }

    const bool melodic = PatternStore::isMelodicTrack (t);
    for (int s = 0; s < numSteps;)
    {
        const auto step = store->getStep (editedPattern, t, s);
        const int span = step.on && melodic ? store->getNoteLength (editedPattern, t, s) : 1;
        const auto box = getStepSpanBounds (row, s, span);
        if (step.on)
        {
            paintLitBox (g, box, c, step, t, dimmed);
        }
        else
        {
            const bool lighterGroup = (s / 4) % 2 == 0;
            g.setColour (lighterGroup ? theme::surface.brighter (0.1f) : theme::surface);
            g.fillRoundedRectangle (box.toFloat(), 4.0f);
            g.setColour (theme::outline);
            g.drawRoundedRectangle (insetHalf (box), 4.0f, 1.0f);
        }
        s += span;
    }

    if (playStep >= 0 && playStep < numSteps && editedPattern == playPattern)
    {
        g.setColour (playOutline.withAlpha (0.8f));
        g.drawRoundedRectangle (insetHalf (getStepSpanBounds (row, playStep, 1)), 4.0f, 1.0f);
    }
}

void SequencerComponent::paintLitBox (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c, const Step& step,
                                      int track, bool dimmed)
{
    float brightness = 0.45f + 0.55f * (float) step.velocity / 127.0f;
    if (dimmed)
        brightness *= 0.35f;
    const auto colour = c.withMultipliedBrightness (brightness);
    const auto area = box.toFloat();

    // A soft glow: three widening layers, fainter outwards.
    const float glowAlpha[] = { 0.16f, 0.09f, 0.04f };
    for (int layer = 0; layer < 3; ++layer)
    {
        const float grow = 1.5f * (float) (layer + 1);
        g.setColour (colour.withAlpha (glowAlpha[layer] * brightness));
        g.fillRoundedRectangle (area.expanded (grow), 4.0f + grow);
    }

    g.setGradientFill (juce::ColourGradient::vertical (colour.brighter (0.25f), area.getY(), colour.darker (0.35f), area.getBottom()));
    g.fillRoundedRectangle (area, 4.0f);

    if (step.accent)
    {
        g.setColour (theme::accentPale);
        g.fillRoundedRectangle (area.getX() + 5.0f, area.getY() + 3.0f, juce::jmax (0.0f, area.getWidth() - 10.0f), 2.0f, 1.0f);
    }

    if (PatternStore::isMelodicTrack (track) || track == slicerTrack)
    {
        g.setColour (litText);
        g.setFont (makeUiFont (10.5f, juce::Font::bold));
        g.drawText (formatNoteOffset (track, step.note), box, juce::Justification::centred, false);
    }
}

void SequencerComponent::paintLanes (juce::Graphics& g, const RowBounds& row)
{
    const int t = row.track;
    const auto c = getTrackColour (t);
    const bool melodic = PatternStore::isMelodicTrack (t);
    const bool applies = laneApplies (row.kind, t);

    juce::String caption;
    switch (row.kind)
    {
        case accentLane: caption = "Accent"; break;
        case velocityLane: caption = "Velocity"; break;
        case slideLane: caption = "Slide"; break;
        case lengthLane: caption = melodic ? "Length" : "Repeat"; break;
        default: caption = t == slicerTrack ? "Slice" : "Note"; break;
    }

    int captionX = 10;
    if (row.kind == accentLane && t >= 0 && t < PatternStore::numTracks)
    {
        // The selected track's name, with the caption after it.
        const auto nameFont = makeUiFont (10.0f, juce::Font::bold);
        g.setFont (nameFont);
        g.setColour (c.brighter (0.3f));
        g.drawText (trackNames[t], juce::Rectangle<int> (10, row.y - 2, 126, 12), juce::Justification::centredLeft, false);
        captionX += (int) std::ceil (nameFont.getStringWidthFloat (trackNames[t])) + 6;
    }

    g.setFont (makeUiFont (10.0f, juce::Font::plain));
    g.setColour (theme::textDim.withAlpha (applies ? (juce::uint8) 0xff : (juce::uint8) 0x4c));
    g.drawText (caption, juce::Rectangle<int> (captionX, row.y, 136 - captionX, row.height), juce::Justification::centredLeft, false);

    if (! applies)
        return;

    const int p = editedPattern;
    for (int s = 0; s < numSteps; ++s)
    {
        const auto step = store->getStep (p, t, s);
        const auto cell = getStepSpanBounds (row, s, 1);
        const auto area = cell.toFloat();
        const float opacity = step.on ? 1.0f : 0.3f;

        g.setColour (theme::surface);
        g.fillRoundedRectangle (area, 3.0f);

        switch (row.kind)
        {
            case accentLane:
            case slideLane:
            {
                const bool flag = row.kind == accentLane ? step.accent : step.slide;
                if (! flag)
                    break;
                const auto colour = row.kind == accentLane ? theme::accentPale : theme::accentPink;
                g.setColour (colour.withAlpha (opacity * 0.18f));
                g.fillRoundedRectangle (area.expanded (1.5f), 4.0f);
                g.setColour (colour.withAlpha (opacity));
                g.fillRoundedRectangle (area, 3.0f);
                break;
            }

            case velocityLane:
            {
                const float top = area.getY() + area.getHeight() - (float) step.velocity * area.getHeight() / 127.0f;
                g.setGradientFill (juce::ColourGradient::vertical (c.brighter (0.4f).withAlpha (opacity * 0.9f), top,
                                                                   c.darker (0.4f).withAlpha (opacity * 0.7f), area.getBottom()));
                g.fillRoundedRectangle (area.withTop (top), 3.0f);
                break;
            }

            case lengthLane:
                if (! melodic)
                {
                    // One block per hit of the step, side by side.
                    const float gap = 2.0f;
                    const float blockWidth = (area.getWidth() - gap * (float) (step.repeats - 1)) / (float) step.repeats;
                    g.setColour (c.withAlpha (opacity * 0.8f));
                    for (int r = 0; r < step.repeats; ++r)
                        g.fillRoundedRectangle (area.getX() + (float) r * (blockWidth + gap), area.getY() + 2.0f,
                                                blockWidth, area.getHeight() - 4.0f, 2.0f);
                }
                break;

            case noteLane:
            {
                // Slices stand at (slice + 1) / 64 of the lane; notes at their place in -24..24.
                const float level = t == slicerTrack ? (float) (step.note + 1) / 64.0f
                                                     : (float) (step.note - noteMin (t)) / (float) (noteMax (t) - noteMin (t));
                const float markHeight = t == slicerTrack ? juce::jmax (2.0f, level * area.getHeight()) : 3.0f;
                const float markTop = t == slicerTrack ? area.getBottom() - markHeight
                                                       : area.getBottom() - 3.0f - level * (area.getHeight() - 3.0f);
                g.setColour (c.withAlpha (opacity * (t == slicerTrack ? 0.55f : 0.9f)));
                g.fillRoundedRectangle (area.getX() + 2.0f, markTop, area.getWidth() - 4.0f, markHeight, 1.5f);
                g.setColour (theme::text.withAlpha (opacity));
                g.setFont (makeUiFont (10.0f, juce::Font::bold));
                g.drawText (formatNoteOffset (t, step.note), cell, juce::Justification::centred, false);
                break;
            }

            default:
                break;
        }
    }

    if (row.kind == lengthLane && melodic)
    {
        // One box per note over the steps it sounds.
        g.setFont (makeUiFont (10.0f, juce::Font::bold));
        for (int s = 0; s < numSteps; ++s)
        {
            if (! store->getStep (p, t, s).on)
                continue;
            const int length = store->getNoteLength (p, t, s);
            const auto box = getStepSpanBounds (row, s, length);
            g.setColour (c.withAlpha (0.55f));
            g.fillRoundedRectangle (box.toFloat(), 3.0f);
            g.setColour (theme::text.withAlpha ((juce::uint8) 0xf2));
            g.drawText (stepLengthText (length), box, juce::Justification::centred, false);
        }
    }
}
} // namespace bv
