#pragma once

// The Sample page's loop display: the waveform of the slicer's loop with one marker per slice
// point. A click selects (and auditions) a slice, dragging a slice's body carries it out as a
// drag-and-drop of the editor onto the sequencer grid, markers are moved by dragging, added by
// double-clicking and deleted by right-clicking; audio files can be dropped on it. The view never
// stores an edit itself: it reports the new point list and shows what it is given back.

#include "engine/samples/SampleData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace bv
{
class SlicerView : public juce::Component,
                   public juce::FileDragAndDropTarget,
                   public juce::SettableTooltipClient
{
public:
    SlicerView();
    ~SlicerView() override;

    static constexpr int maxSlices = 64;
    /** Markers closer than this (in loop frames) to a neighbour are not placed. */
    static constexpr int minSliceFrames = 64;
    /** A press this close (in pixels) to a marker grabs it. */
    static constexpr int markerGrabPixels = 5;
    /** A slice press that moves this far (in pixels) becomes a drag onto the grid. */
    static constexpr int dragOutPixels = 6;

    /** The loop shown, or none. A new loop clears the selection. */
    void setSample (std::shared_ptr<const dsp::SliceSample> sample);
    /** Slice start points in loop frames, ascending. A selection past the end is cleared. */
    void setSlicePoints (std::vector<int> points);
    /** The slice playing and its position in loop frames; -1 for none. */
    void setPlayPosition (int slice, int position);
    /** The MIDI note of slice 1; the markers name each slice's note. */
    void setBaseNote (int note);

    const std::vector<int>& getSlicePoints() const noexcept { return points; }
    bool hasSample() const noexcept { return sample != nullptr && sample->getNumFrames() > 0; }
    int getSelectedSlice() const noexcept { return selected; }
    int getPlayingSlice() const noexcept { return playSlice; }
    int getNumFrames() const noexcept { return hasSample() ? sample->getNumFrames() : 0; }

    /** Where a loop frame sits, and the frame under a pixel column. */
    float frameToX (int frame) const noexcept;
    int xToFrame (float x) const noexcept;
    /** The slice holding the column x, -1 without slices. */
    int sliceAtX (float x) const noexcept;
    /** The movable marker (index 1 and up) within grab distance of x, else -1. */
    int markerAtX (float x) const noexcept;
    /** The area the waveform is drawn in. */
    juce::Rectangle<float> getWaveArea() const noexcept;

    /** What the text of a dragged slice starts with; the slice index follows. */
    static constexpr const char* sliceDragPrefix = "velmora-slice:";
    /** The text a dragged slice carries: the prefix and the index. */
    static juce::String sliceDragDescription (int slice);
    /** Whether the view takes a dropped file of this name (.wav, .aif, .aiff, .mp3). */
    static bool isLoadableFile (const juce::String& path);

    std::function<void (const juce::File&)> onFileDropped;
    std::function<void (int slice)> onSliceSelected;
    std::function<void (const std::vector<int>&)> onSlicesChanged;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

protected:
    /** Starts the editor's drag of the slice (the drag-and-drop container above the view). */
    virtual void startSliceDrag (int slice);

private:
    void rebuildPeaks();
    void report (std::vector<int> newPoints);
    void paintWave (juce::Graphics&, juce::Rectangle<float> area) const;
    void paintMarkers (juce::Graphics&, juce::Rectangle<float> area) const;

    std::shared_ptr<const dsp::SliceSample> sample;
    std::vector<int> points;
    std::vector<std::pair<float, float>> peaks; // lowest and highest value per pixel column
    int selected = -1;
    int playSlice = -1, playPosition = -1;
    int baseNote = 36;
    bool fileHovering = false;

    // The gesture in progress.
    int draggedMarker = -1;
    bool markerMoved = false;
    int pressedSlice = -1;
    juce::Point<float> pressPosition;
    bool draggedOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlicerView)
};
} // namespace bv
