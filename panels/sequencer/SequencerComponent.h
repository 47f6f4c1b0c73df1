#pragma once

// The step grid: seven track rows of sixteen steps for one pattern of a pattern store, and
// under them five lanes that show and edit the accent, velocity, slide, length or repeats and
// note or slice of the selected track. Every edit goes straight into the store (which bumps
// its change counter per word); the grid keeps no copy of the steps. Message thread only.

#include "engine/Track.h"
#include "engine/sequencing/PatternStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace bv
{
/** A note length in steps as text: "1/16", "1/8", "3/16", "1/4", "3/8", "1/2", "3/4", "1/1", else n + "/16". */
juce::String stepLengthText (int steps);

/** A Note/Slice lane value as text: slices from 1 on the slicer track, signed semitones elsewhere. */
juce::String formatNoteOffset (int track, int value);

class SequencerComponent : public juce::Component,
                           public juce::DragAndDropTarget
{
public:
    explicit SequencerComponent (PatternStore& store);
    ~SequencerComponent() override;

    enum RowKind
    {
        trackRow = 1,
        accentLane,
        velocityLane,
        slideLane,
        lengthLane, // Length on the melodic tracks, Repeat on the others
        noteLane // Note on the melodic tracks, Slice on the slicer track
    };

    struct RowBounds
    {
        int kind = trackRow;
        int track = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };

    /** Steps start here; the captions and the "S"/"M" buttons sit to the left. */
    static constexpr int stepsLeft = 140;

    //==============================================================================
    /** Shows another store; ends any gesture and slice hover. */
    void setPatternStore (PatternStore& newStore);
    PatternStore& getPatternStore() const noexcept { return *store; }

    void setEditedPattern (int pattern);
    int getEditedPattern() const noexcept { return editedPattern; }
    void setSelectedTrack (int track);
    int getSelectedTrack() const noexcept { return selectedTrack; }
    /** Length of painted notes, clamped to 1..16. */
    void setNewNoteLength (int steps);
    int getNewNoteLength() const noexcept { return newNoteLength; }

    void setPlayPosition (int step, int pattern);
    int getPlayStep() const noexcept { return playStep; }
    /** Repaints when the store's change counter moved since the last look. */
    void refreshIfStoreChanged();

    // Asked and told by the grid; an empty callback is not called.
    std::function<bool (int track)> isTrackMuted;
    std::function<void (int track)> onMuteClicked;
    std::function<bool (int track)> isTrackSoloed;
    std::function<void (int track)> onSoloClicked;
    std::function<void (int track)> onTrackSelected;

    //==============================================================================
    std::vector<RowBounds> getRows() const;
    /** Left edge of step i's cell. */
    int getStepX (int step) const noexcept;
    float getStepWidth() const noexcept;
    /** The step under x: -1 left of the steps, else the column holding x or the nearest one. */
    int getStepAtX (int x) const noexcept;
    juce::Rectangle<int> getStepSpanBounds (const RowBounds& row, int firstStep, int count) const noexcept;
    /** Start step of the note whose right end is under the point (melodic tracks), or -1. */
    int findNoteEndAt (juce::Point<int> position, const std::vector<RowBounds>& rows) const;
    /** The slice index of a slice drag, -1 for anything else. */
    static int getDraggedSliceIndex (const SourceDetails& details);

    int getHoverStep() const noexcept { return hoverStep; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    enum
    {
        noDrag = 0,
        lengthDrag = 7
    };

    // The note or slice range that the lanes edit.
    static int noteMin (int track) noexcept { return track == slicer ? 0 : -24; }
    static int noteMax (int track) noexcept { return track == slicer ? 63 : 24; }

    static const RowBounds* findRow (const std::vector<RowBounds>& rows, int y) noexcept;
    static bool laneApplies (int kind, int track) noexcept;

    void handleMouse (juce::Point<int> position, bool isPress, juce::ModifierKeys modifiers);
    void dragStep (juce::Point<int> position, bool isPress, juce::ModifierKeys modifiers,
                   const std::vector<RowBounds>& rows);
    void endGesture() noexcept;
    /** Double click (d 0: back to the default) or wheel (d +1 or -1) on a lane value. */
    void changeLaneValue (juce::Point<int> position, int d);

    void paintGrid (juce::Graphics&, const RowBounds& row);
    void paintLanes (juce::Graphics&, const RowBounds& row);
    void paintLitBox (juce::Graphics&, juce::Rectangle<int> box, juce::Colour colour, const Step& step, int track,
                      bool dimmed);
    void paintSliceHover (juce::Graphics&, const std::vector<RowBounds>& rows);

    PatternStore* store;
    int editedPattern = 0;
    int selectedTrack = 0;
    int playStep = -1;
    int playPattern = 0;
    int64_t lastSeenCounter = -1;

    int dragMode = noDrag;
    int dragTrack = 0;
    bool paintValue = true;
    int repeatPaintValue = 1;
    int noteDragStep = -1;
    int noteDragStartValue = 0;
    int noteDragStartY = 0;
    int lastStep = -1;
    int anchorStep = 0;
    int lastPlacedStep = -1;
    int lengthDragNote = -1;
    int lengthDragStartLength = 1;
    int lengthDragStartStep = 0;
    int newNoteLength = 1;
    int hoverStep = -1;
    int hoverSlice = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerComponent)
};
} // namespace bv
