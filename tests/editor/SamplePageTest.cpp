// The Sample page in the editor: loading the loop, dividing and detecting slices, edits through
// the slicer view, auditions heard in the rendered output, a slice dragged onto the grid heard
// at its step, and the timer keeping the page in step with the processor.

#include "editor/PluginEditor.h"
#include "editor/widgets/Section.h"
#include "panels/GridTestSupport.h"
#include "support/EditorHarness.h"
#include "render/RenderRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace rendertest;
// Works the Sample page through a real editor on a processor held by a render rig, and judges the
// outcome in the processor's slice points, the page's labels and view, and the rendered sound. The
// test loop holds one tone per quarter, so the strongest tone in the output tells which slice
// played. Edits made through the page show at once, while changes made directly on the processor
// reach the page at the next timerCallback. A loop has to be loaded before dividing has any
// effect.
constexpr double fs = 48000.0;
// At 48000 Hz this is 0.25 s, so the whole loop is 48000 frames and tone i starts at frame i *
// 12000.
constexpr int segment = 12000; // four quarter-second segments, each its own tone
constexpr double tones[4] = { 500.0, 1000.0, 2000.0, 3000.0 };
constexpr int slicerTrack = bv::slicer;

/** A one-second loop of four tones, one per quarter. */
juce::File writeToneLoop (const juce::String& name)
{
    std::vector<float> loop;
    for (double hz : tones)
    {
        const auto part = sine (hz, (double) segment / fs, fs, 0.5f);
        loop.insert (loop.end(), part.begin(), part.end());
    }
    // The single inner vector makes this a one-channel file.
    return writeWav (bvtest::testHome().getChildFile (name), { loop }, fs);
}

/** A prepared plug-in processor with its editor, showing the Sample tab. */
class SamplePage : public ::testing::Test
{
protected:
    SamplePage()
    {
        // The editor is owned by this pointer; the cast leaves it null if the processor returns
        // another editor type.
        editor.reset (dynamic_cast<BrumvelAudioProcessorEditor*> (rig->createEditor()));
        editor->showTab (4);
        // The card stays null when no section has this title, which the first test asserts. Button
        // searches start from this card, so equal button texts on other cards cannot match.
        card =
            bvtest::findFirst<bv::Section> (*editor, [] (bv::Section& s) { return s.getTitle() == "Sample Slicer"; });
    }

    bv::SlicerPageControls& page() { return editor->getSlicerControls(); }
    /** Clicks a button of the page and lets the click arrive. */
    void click (const char* text)
    {
        auto* b = bvtest::findButton (*card, text);
        ASSERT_NE (b, nullptr) << text;
        // triggerClick only posts the click as a message, so the handler has not run until the
        // messages are pumped.
        b->triggerClick();
        bvtest::pumpMessages (20);
    }

    void loadLoop()
    {
        editor->loadSlicerFile (writeToneLoop ("tones.wav"));
        ASSERT_TRUE (page().view.hasSample());
    }

    // The synchronous notification runs the change handler before this returns, so callers can
    // read the new slice points straight away.
    void divide (int id) { page().divideBox.setSelectedId (id, juce::sendNotificationSync); }

    /** Renders a short stretch and returns the fraction of the output at the tone. */
    double heardTone (double hz)
    {
        // The rig's output keeps growing, so the new stretch starts at the old size. The first 256
        // samples are left out of the measurement, which leaves 3840 samples, or 80 ms, for the
        // tone.
        const size_t from = rig.left.size();
        rig.render (4096);
        return toneFraction (rig.left, from + 256, from + 4096, hz, fs);
    }

    // The rig is declared before the editor, so the editor is destroyed first, while its processor
    // still exists.
    Rig rig { bvtest::makePlugin(), fs, 512 };
    std::unique_ptr<BrumvelAudioProcessorEditor> editor;
    bv::Section* card = nullptr;
};
} // namespace

TEST_F (SamplePage, WithoutASampleNothingIsCutAndTheInfoSaysSo)
{
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (page().infoLabel.getText(), "No sample");
    // Id 3 would ask for eight slices; with nothing to cut, the box has to fall back to id 0,
    // which shows its placeholder text.
    divide (3);
    click ("Detect");
    EXPECT_TRUE (rig->getSlicePoints().empty());
    EXPECT_EQ (page().infoLabel.getText(), "No sample");
    EXPECT_EQ (page().divideBox.getSelectedId(), 0);
    EXPECT_EQ (page().divideBox.getTextWhenNothingSelected(), "-");

    // Trigger asks for slice 0; with no loop the render stays silent.
    click ("Trigger");
    // Read before rendering, while the request is still waiting for the audio side.
    EXPECT_EQ (rig->getDeckEngine().previewSliceRequest.load(), 0);
    rig.render (2048);
    EXPECT_LT (peak (rig.left), 1e-6f);
}

TEST_F (SamplePage, DivideKMakesTwoToTheKEqualSlices)
{
    loadLoop();
    const int length = 4 * segment;
    // The box ids are exponents: id 3 gives 8 slices starting at multiples of 6000. Even 64 slices
    // divide the 48000 frames exactly, at 750 each, so no rounding enters the expected points.
    for (int k = 1; k <= 6; ++k)
    {
        divide (k);
        const int count = 1 << k;
        const auto points = rig->getSlicePoints();
        ASSERT_EQ ((int) points.size(), count) << k;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (points[(size_t) i], i * length / count) << k << " " << i;
        EXPECT_EQ (page().infoLabel.getText(), juce::String (count) + " slices");
        EXPECT_EQ (page().view.getSlicePoints(), points);
        EXPECT_EQ (page().divideBox.getText(), juce::String (count));
    }
    EXPECT_EQ (page().nameLabel.getText(), "tones.wav");

    // Detect finds the four tone onsets (more or less) and the box no longer claims a count.
    click ("Detect");
    // The number of detected onsets is not fixed here; the label must agree with whatever the
    // processor stored, and the first slice must still start at 0.
    EXPECT_EQ (page().infoLabel.getText(), juce::String (rig->getSlicePoints().size()) + " slices");
    EXPECT_EQ (rig->getSlicePoints().front(), 0);
    EXPECT_EQ (page().divideBox.getSelectedId(), 0);

    click ("Clear");
    EXPECT_FALSE (page().view.hasSample());
    EXPECT_EQ (page().infoLabel.getText(), "No sample");
    EXPECT_EQ (page().nameLabel.getText(), "");
}

TEST_F (SamplePage, TriggerPlaysTheSelectedSliceOrSliceZero)
{
    loadLoop();
    divide (2); // the four tone segments
    click ("Trigger");
    EXPECT_GT (heardTone (tones[0]), 0.8) << "nothing selected: slice 0";

    // A click in the view selects slice 2 and plays it at once; Trigger then plays it again.
    auto& view = page().view;
    // Frame 30000 is the middle of the third quarter, far from the markers at 24000 and 36000, so
    // the press selects a slice instead of grabbing a marker.
    const juce::Point<int> inSlice2 (juce::roundToInt (view.frameToX (2 * segment + segment / 2)), 80);
    view.mouseDown (gridtest::mouseAt (view, inSlice2));
    view.mouseUp (gridtest::mouseAt (view, inSlice2));
    EXPECT_EQ (view.getSelectedSlice(), 2);
    EXPECT_GT (heardTone (tones[2]), 0.8);
    // Half a second is twice the length of a slice, so what is heard next comes from the new
    // Trigger.
    rig.render (24000); // let it ring out
    click ("Trigger");
    EXPECT_GT (heardTone (tones[2]), 0.8);
}

TEST_F (SamplePage, ViewEditsAreStoredNormalisedAndShownBack)
{
    loadLoop();
    divide (2);
    auto& view = page().view;
    ASSERT_TRUE (view.onSlicesChanged);
    // The list is unsorted, holds 30000 twice, and has one value past the 48000-frame loop and one
    // below zero. Only 0, 6000 and 30000 may remain, in rising order.
    view.onSlicesChanged ({ 30000, 0, 30000, 10'000'000, -3, 6000 });
    EXPECT_EQ (rig->getSlicePoints(), (std::vector<int> { 0, 6000, 30000 }));
    EXPECT_EQ (view.getSlicePoints(), rig->getSlicePoints());
    EXPECT_EQ (page().infoLabel.getText(), "3 slices");

    // A double click on the page's view lands in the processor.
    const juce::Point<int> at (juce::roundToInt (view.frameToX (18000)), 80);
    view.mouseDoubleClick (gridtest::mouseAt (view, at, {}, 2));
    ASSERT_EQ (rig->getSlicePoints().size(), 4u);
    // The frame was rounded to a whole pixel on the way in, hence the tolerance. The new point
    // sorts between 6000 and 30000, which makes it index 2.
    EXPECT_NEAR (rig->getSlicePoints()[2], 18000, 60);
    EXPECT_EQ (page().infoLabel.getText(), "4 slices");
}

TEST_F (SamplePage, DroppedFilesLoadAndUnreadableOnesWarn)
{
    // Must exist before the drops so that it catches the warnings they raise.
    bvtest::AlertRecorder alerts;
    auto& view = page().view;
    view.filesDropped ({ writeToneLoop ("dropped.wav").getFullPathName() }, 20, 20);
    EXPECT_TRUE (view.hasSample());
    EXPECT_EQ (page().nameLabel.getText(), "dropped.wav");
    EXPECT_TRUE (alerts.alerts.empty());

    const auto junk = bvtest::testHome().getChildFile ("junk.wav");
    junk.replaceWithText ("not audio");
    view.filesDropped ({ junk.getFullPathName() }, 20, 20);
    ASSERT_EQ (alerts.alerts.size(), 1u);
    EXPECT_EQ (alerts.alerts[0].title, "Velmora");
    EXPECT_TRUE (alerts.alerts[0].message.startsWith ("Could not load " + junk.getFullPathName()));
    EXPECT_EQ (page().nameLabel.getText(), "dropped.wav") << "the loaded loop stays";
}

TEST_F (SamplePage, TheTimerFollowsSliceChangesAndThePlayingSlice)
{
    loadLoop();
    const auto before = page().infoLabel.getText();
    rig->setSlicePoints ({ 0, 24000 }); // as a preset or undo would
    EXPECT_EQ (page().infoLabel.getText(), before) << "not before the tick";
    // Calling the callback directly makes the tick happen at a known moment instead of after a
    // wait.
    editor->timerCallback();
    EXPECT_EQ (page().infoLabel.getText(), "2 slices");
    EXPECT_EQ (page().view.getSlicePoints(), (std::vector<int> { 0, 24000 }));

    // Stands in for the audio engine: frame 30000 lies in slice 1, which begins at 24000. Storing
    // -1 later means that no slice is playing.
    rig->getDeckEngine().playingSlice.store (1);
    rig->getDeckEngine().playingSlicePosition.store (30000);
    editor->timerCallback();
    EXPECT_EQ (page().view.getPlayingSlice(), 1);
    rig->getDeckEngine().playingSlice.store (-1);
    editor->timerCallback();
    EXPECT_EQ (page().view.getPlayingSlice(), -1);
}

TEST_F (SamplePage, ASliceDraggedOntoStep3PlaysAtThatStepInARenderedBar)
{
    // Records the text a drag would carry, so that the test itself can hand it to the grid.
    struct DragView : bv::SlicerView
    {
        juce::String description;
        void startSliceDrag (int slice) override { description = sliceDragDescription (slice); }
    } view;

    loadLoop();
    divide (2);
    view.setSize (1132, 160);
    view.setSample (rig->getSampleBank().getSliceSample());
    view.setSlicePoints (rig->getSlicePoints());
    // Frame 36400 is a little to the right of the marker at 36000, so the press takes hold of
    // slice 3 and not of its marker.
    const juce::Point<int> from (juce::roundToInt (view.frameToX (3 * segment + 400)), 80);
    view.mouseDown (gridtest::mouseAt (view, from));
    view.mouseDrag (gridtest::mouseAt (view, from + juce::Point<int> (0, 60)));
    ASSERT_EQ (view.description, "velmora-slice:3");

    bv::SequencerComponent grid (rig->getPatterns());
    grid.setSize (gridtest::gridWidth, gridtest::gridHeight);
    // Resets the 16 steps of seven tracks in pattern 0, so that the dropped step is what the bar
    // plays.
    for (int s = 0; s < 16; ++s)
        for (int t = 0; t < 7; ++t)
            rig->getPatterns().setStep (0, t, s, {});
    grid.itemDropped ({ juce::var (view.description), &view, gridtest::trackCell (grid, slicerTrack, 3) });
    ASSERT_TRUE (rig->getPatterns().getStep (0, slicerTrack, 3).on);

    // Swing would shift steps in time; at 0, step 3 falls at exactly three step lengths.
    setParam (*rig, "swing", 0.0f);
    setParam (*rig, "run", 1.0f);
    rig.captureTracks = true;
    const double bpm = rig->getParameterState().getRawParameterValue ("bpm")->load();
    // A step is a quarter of a beat. At 120 bpm, for example, that is 6000 samples, so step 3
    // would start at sample 18000 and the 16 steps would last 96000.
    const double stepSamples = 0.25 * 60.0 / bpm * fs;
    rig.render ((int) (16 * stepSamples));

    const auto& out = rig.tracks[slicerTrack];
    const auto at = (size_t) (3 * stepSamples);
    EXPECT_LT (rms (out, 0, at), 1e-6) << "nothing before step 3";
    EXPECT_GT (rms (out, at, at + 2000), 0.01);
    // The window opens 200 samples after the step to keep the onset out of the tone measurement.
    // Index 3 is the fourth slice, hence the 3 kHz tone.
    EXPECT_GT (toneFraction (out, at + 200, at + 4000, tones[3], fs), 0.8) << "slice 4 is the 3 kHz quarter";
}

TEST_F (SamplePage, SnapshotWithALoopLoaded)
{
    loadLoop();
    divide (3);
    auto& view = page().view;
    // Eight slices are 6000 frames long, so frame 7000 selects slice 1, and the play position 9000
    // set below lies in the middle of the same slice.
    const juce::Point<int> p (juce::roundToInt (view.frameToX (7000)), 80);
    view.mouseDown (gridtest::mouseAt (view, p));
    view.mouseUp (gridtest::mouseAt (view, p));
    view.setPlayPosition (1, 9000);
    EXPECT_TRUE (bvtest::saveSnapshot (*editor, "page-sample").existsAsFile());
}
