/*
 * Shows a loop with its slice markers and turns mouse gestures into edits, selections and drags.
 * All positions are loop frames; frameToX and xToFrame convert between them and pixels over the
 * wave area, and painting and hit testing share them. The sorted point list defines the slices:
 * slice i runs from point i to the next point, or to the loop's end. Finished edits go through
 * report, which stores the list and then calls onSlicesChanged. The per-column peaks depend on
 * both the sample and the size, so they are rebuilt whenever either changes.
 */
#include "editor/displays/SlicerView.h"

#include "editor/look/Theme.h"
#include "processor/Parameters.h"

#include <algorithm>
#include <cmath>

namespace bv
{
namespace
{
constexpr float labelStrip = 16.0f; // slice numbers and notes above the waveform

juce::Colour sliceColour()
{
    return getTrackColour (slicer);
}

/** A small plate that follows the mouse while a slice is dragged. */
juce::Image makeDragImage (int slice)
{
    // The image starts out transparent, so the plate's rounded corners show what lies beneath.
    juce::Image image (juce::Image::ARGB, 72, 22, true);
    juce::Graphics g (image);
    drawPlate (g, image.getBounds(), sliceColour().withAlpha (0.85f), sliceColour().brighter (0.4f), 5.0f);
    g.setColour (theme::text);
    g.setFont (makeUiFont (11.0f, juce::Font::bold));
    g.drawText ("SLICE " + juce::String (slice + 1), image.getBounds(), juce::Justification::centred, false);
    return image;
}
} // namespace

SlicerView::SlicerView() = default;
SlicerView::~SlicerView() = default;

//==============================================================================
void SlicerView::setSample (std::shared_ptr<const dsp::SliceSample> newSample)
{
    // Compares the object and not its contents. The slice points are left as they are;
    // setSlicePoints replaces them.
    if (newSample == sample)
        return;
    sample = std::move (newSample);
    selected = -1;
    playSlice = playPosition = -1;
    rebuildPeaks();
    repaint();
}

void SlicerView::setSlicePoints (std::vector<int> newPoints)
{
    if (draggedMarker >= 0)
    {
        // The list changed under a marker being dragged: the drag ends here.
        draggedMarker = -1;
        markerMoved = false;
    }
    // An owner that passes back the list it was just given through onSlicesChanged stops here,
    // without a second repaint.
    if (newPoints == points)
        return;
    points = std::move (newPoints);
    if (selected >= (int) points.size())
        selected = -1;
    repaint();
}

void SlicerView::setPlayPosition (int slice, int position)
{
    // With no slice playing the position is dropped, so a changing position alone does not cause
    // repaints.
    if (slice < 0)
        position = -1;
    if (slice == playSlice && position == playPosition)
        return;
    playSlice = slice;
    playPosition = position;
    repaint();
}

void SlicerView::setBaseNote (int note)
{
    if (note == baseNote)
        return;
    baseNote = note;
    repaint();
}

//==============================================================================
juce::Rectangle<float> SlicerView::getWaveArea() const noexcept
{
    // Shrinks by 1 pixel for the border, then takes the label strip off the top: in a view 100
    // pixels high the waveform runs from y = 17 to 99.
    return getLocalBounds().toFloat().reduced (1.0f).withTrimmedTop (labelStrip);
}

float SlicerView::frameToX (int frame) const noexcept
{
    const auto area = getWaveArea();
    const int length = getNumFrames();
    if (length <= 0)
        return area.getX();
    return area.getX() + area.getWidth() * (float) frame / (float) length;
}

int SlicerView::xToFrame (float x) const noexcept
{
    const auto area = getWaveArea();
    const int length = getNumFrames();
    if (length <= 0 || area.getWidth() <= 0.0f)
        return 0;
    const double frame = (double) (x - area.getX()) / (double) area.getWidth() * (double) length;
    // Clamped so that a mouse outside the view still gives a valid frame. In an area starting at x
    // = 1, 200 wide, over 1000 frames, x = 101 gives 500 and the right edge gives 999 rather than
    // 1000.
    return juce::jlimit (0, length - 1, (int) std::floor (frame));
}

int SlicerView::sliceAtX (float x) const noexcept
{
    if (! hasSample() || points.empty())
        return -1;
    const int frame = xToFrame (x);
    // Finds the first point beyond the frame; the slice is the one before it. With points 0, 1000
    // and 2000, frame 1000 is in slice 1. A frame ahead of the first point counts as slice 0. The
    // search needs the points in ascending order.
    const auto after = std::upper_bound (points.begin(), points.end(), frame);
    return juce::jmax (0, (int) (after - points.begin()) - 1);
}

int SlicerView::markerAtX (float x) const noexcept
{
    if (! hasSample())
        return -1;
    int best = -1;
    // The half pixel lets a marker exactly 5 pixels away be grabbed. The nearest marker wins, and
    // on a tie the one with the lower index.
    float bestDistance = (float) markerGrabPixels + 0.5f;
    // Starts at 1 because the first point is fixed: it can be neither moved nor deleted.
    for (int i = 1; i < (int) points.size(); ++i)
        if (const float d = std::abs (frameToX (points[(size_t) i]) - x); d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    return best;
}

juce::String SlicerView::sliceDragDescription (int slice)
{
    return juce::String (sliceDragPrefix) + juce::String (slice);
}

bool SlicerView::isLoadableFile (const juce::String& path)
{
    // Judges by the file name alone and ignores case, so LOOP.WAV passes.
    const auto extension = juce::File (path).getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".mp3";
}

//==============================================================================
void SlicerView::report (std::vector<int> newPoints)
{
    // Stored before the callback runs, so the view already shows the edit when the owner hears of
    // it. If the last slice was selected and its marker is deleted, the selection moves to the new
    // last slice: index 3 of four becomes 2 of three.
    points = std::move (newPoints);
    if (selected >= (int) points.size())
        selected = (int) points.size() - 1;
    repaint();
    if (onSlicesChanged)
        onSlicesChanged (points);
}

void SlicerView::mouseDown (const juce::MouseEvent& e)
{
    // Each press starts with a clean gesture, so the early returns below leave nothing for
    // mouseDrag or mouseUp to act on.
    draggedMarker = -1;
    markerMoved = false;
    pressedSlice = -1;
    draggedOut = false;
    if (! hasSample())
        return;

    const float x = e.position.x;
    const int marker = markerAtX (x);
    if (e.mods.isPopupMenu())
    {
        if (marker >= 1)
        {
            auto newPoints = points;
            // Deleting a marker joins its slice to the one before: 0, 500, 900 without index 1
            // becomes 0, 900.
            newPoints.erase (newPoints.begin() + marker);
            report (std::move (newPoints));
        }
        return;
    }
    // Markers are tested before slices, so a press near an edge moves the marker and does not
    // select or drag the slice.
    if (marker >= 1)
    {
        draggedMarker = marker;
        return;
    }

    const int slice = sliceAtX (x);
    if (slice < 0)
        return;
    pressedSlice = slice;
    pressPosition = e.position;
    selected = slice;
    repaint();
    // Called on every slice press, even when the slice is already selected.
    if (onSliceSelected)
        onSliceSelected (slice);
}

void SlicerView::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedMarker >= 1 && draggedMarker < (int) points.size())
    {
        const auto m = (size_t) draggedMarker;
        // The marker stays at least 64 frames from both neighbours, which also keeps the list
        // ascending. Between points 0 and 2000 it can move from 64 to 1936; the last marker is
        // bounded by the loop's end. If there is no room at all, it stays put.
        const int low = points[m - 1] + minSliceFrames;
        const int high = (m + 1 < points.size() ? points[m + 1] : getNumFrames()) - minSliceFrames;
        if (low > high)
            return;
        const int frame = juce::jlimit (low, high, xToFrame (e.position.x));
        if (frame != points[m])
        {
            // The point is changed in place for live feedback; the owner is told once, when
            // mouseUp reports the list.
            points[m] = frame;
            markerMoved = true;
            repaint();
        }
        return;
    }

    if (pressedSlice >= 0 && ! draggedOut && e.position.getDistanceFrom (pressPosition) > (float) dragOutPixels)
    {
        // Set first, so one press starts at most one drag, however far the mouse travels.
        draggedOut = true;
        startSliceDrag (pressedSlice);
    }
}

void SlicerView::mouseUp (const juce::MouseEvent&)
{
    if (draggedMarker >= 1 && markerMoved)
        report (points);
    draggedMarker = -1;
    markerMoved = false;
    pressedSlice = -1;
    draggedOut = false;
}

void SlicerView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! hasSample() || e.mods.isPopupMenu() || (int) points.size() >= maxSlices || markerAtX (e.position.x) >= 0)
        return;

    const int frame = xToFrame (e.position.x);
    const auto after = std::upper_bound (points.begin(), points.end(), frame);
    // Finds the new marker's neighbours, with the loop's start and end standing in at the edges.
    // Between 0 and 1000, frame 900 is accepted, while 960 is refused for being only 40 frames
    // from the next point.
    const int previous = after == points.begin() ? 0 : *(after - 1);
    const int next = after == points.end() ? getNumFrames() : *after;
    if (frame - previous < minSliceFrames || next - frame < minSliceFrames)
        return;

    auto newPoints = points;
    // The iterator belongs to points, so its offset is used to find the same place in the copy.
    // Inserting there keeps the order.
    newPoints.insert (newPoints.begin() + (after - points.begin()), frame);
    report (std::move (newPoints));
}

void SlicerView::startSliceDrag (int slice)
{
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        // Minus half of the 72 by 22 plate, which centres it on the mouse. Without a drag
        // container above the view, no drag starts.
        const juce::Point<int> offset (-36, -11);
        container->startDragging (sliceDragDescription (slice), this, juce::ScaledImage (makeDragImage (slice)), false,
                                  &offset);
    }
}

//==============================================================================
bool SlicerView::isInterestedInFileDrag (const juce::StringArray& files)
{
    return std::any_of (files.begin(), files.end(), [] (const juce::String& f) { return isLoadableFile (f); });
}

void SlicerView::fileDragEnter (const juce::StringArray&, int, int)
{
    fileHovering = true;
    repaint();
}

void SlicerView::fileDragExit (const juce::StringArray&)
{
    fileHovering = false;
    repaint();
}

void SlicerView::filesDropped (const juce::StringArray& files, int, int)
{
    fileHovering = false;
    repaint();
    for (const auto& f : files)
        if (isLoadableFile (f))
        {
            if (onFileDropped)
                onFileDropped (juce::File (f));
            // Only the first loadable file of a drop is used.
            return;
        }
}

//==============================================================================
void SlicerView::resized()
{
    rebuildPeaks();
}

void SlicerView::rebuildPeaks()
{
    peaks.clear();
    const int columns = (int) getWaveArea().getWidth();
    const int length = getNumFrames();
    if (columns <= 0 || length <= 0)
        return;

    peaks.resize ((size_t) columns, { 0.0f, 0.0f });
    for (int c = 0; c < columns; ++c)
    {
        // The product is taken in 64 bits, since 800 columns times 5 million frames exceeds an
        // int. A loop shorter than the view repeats frames: with 100 frames in 400 columns,
        // columns 0 to 3 all show frame 0.
        const int from = (int) ((int64_t) c * length / columns);
        const int to = juce::jmax (from + 1, (int) ((int64_t) (c + 1) * length / columns));
        // Starting from zero makes each bar touch the centre line, even where the signal stays on
        // one side of it. Left and right are merged into one range, so both need a value for each
        // frame.
        float low = 0.0f, high = 0.0f;
        for (int i = from; i < to && i < length; ++i)
            for (const auto* channel : { &sample->left, &sample->right })
            {
                const float v = (*channel)[(size_t) i];
                low = juce::jmin (low, v);
                high = juce::jmax (high, v);
            }
        peaks[(size_t) c] = { low, high };
    }
}

void SlicerView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (theme::panelDark);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (fileHovering ? sliceColour() : theme::outline);
    g.drawRoundedRectangle (bounds, 6.0f, fileHovering ? 2.0f : 1.0f);

    const auto area = getWaveArea();
    if (! hasSample())
    {
        g.setColour (theme::textDim);
        g.setFont (makeUiFont (13.0f, juce::Font::plain));
        g.drawText ("Drop a WAV, AIFF or MP3 loop here, or press Load", area.toNearestInt(),
                    juce::Justification::centred, true);
        return;
    }

    if (selected >= 0 && selected < (int) points.size())
    {
        const float x0 = frameToX (points[(size_t) selected]);
        const float x1 =
            selected + 1 < (int) points.size() ? frameToX (points[(size_t) selected + 1]) : area.getRight();
        g.setColour (sliceColour().withAlpha (0.16f));
        g.fillRect (juce::Rectangle<float> (x0, area.getY(), x1 - x0, area.getHeight()));
    }

    // Drawn over the selection tint; the markers and then the play line come on top.
    paintWave (g, area);
    paintMarkers (g, area);

    if (playSlice >= 0 && playPosition >= 0 && playPosition < getNumFrames())
    {
        g.setColour (theme::text);
        g.fillRect (juce::Rectangle<float> (frameToX (playPosition), area.getY(), 1.5f, area.getHeight()));
    }
}

void SlicerView::paintWave (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // At full level the wave takes 45% of the height each way, leaving a small margin above and
    // below.
    const float mid = area.getCentreY(), half = area.getHeight() * 0.45f;
    g.setColour (theme::outline);
    g.fillRect (juce::Rectangle<float> (area.getX(), mid, area.getWidth(), 1.0f));

    g.setColour (sliceColour().withAlpha (0.85f));
    for (size_t c = 0; c < peaks.size(); ++c)
    {
        const auto [low, high] = peaks[c];
        const float top = mid - juce::jlimit (-1.0f, 1.0f, high) * half;
        const float bottom = mid - juce::jlimit (-1.0f, 1.0f, low) * half;
        // At least one pixel high, so silence still shows as a line.
        g.fillRect (juce::Rectangle<float> (area.getX() + (float) c, top, 1.0f, juce::jmax (1.0f, bottom - top)));
    }
}

void SlicerView::paintMarkers (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setFont (makeUiFont (9.5f, juce::Font::bold));
    for (int i = 0; i < (int) points.size(); ++i)
    {
        const float x = frameToX (points[(size_t) i]);
        const bool isSelected = i == selected;
        g.setColour (isSelected ? theme::text : sliceColour().brighter (0.4f).withAlpha (0.8f));
        g.fillRect (juce::Rectangle<float> (x, area.getY(), 1.0f, area.getHeight()));

        const float next = i + 1 < (int) points.size() ? frameToX (points[(size_t) i + 1]) : area.getRight();
        // The label fits between this marker and the next, less 4 pixels. A slice 48 pixels wide
        // gets its number and note, a narrower one just the number, and one under 14 pixels no
        // label.
        const auto label = juce::Rectangle<float> (x + 3.0f, 1.0f, next - x - 4.0f, labelStrip - 2.0f);
        if (label.getWidth() < 10.0f)
            continue;
        // Notes rise by one per slice: with a base note of 36, the third slice plays 38.
        const auto note = params::noteName (baseNote + i);
        const auto text = label.getWidth() >= 44.0f ? juce::String (i + 1) + "  " + note : juce::String (i + 1);
        g.setColour (isSelected ? theme::text : theme::textDim);
        g.drawText (text, label, juce::Justification::centredLeft, true);
    }
}
} // namespace bv
