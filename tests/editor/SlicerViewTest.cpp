// The slicer view on its own: which slice a click selects, moving, adding and deleting markers,
// carrying a slice out as a drag, and which dropped files it takes.

#include "editor/displays/SlicerView.h"
#include "panels/GridTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using gridtest::mouseAt;

/** A view whose drags out are recorded instead of handed to an editor. */
class RecordingView : public bv::SlicerView
{
public:
    std::vector<juce::String> drags;

protected:
    void startSliceDrag (int slice) override { drags.push_back (sliceDragDescription (slice)); }
};

std::shared_ptr<const bv::dsp::SliceSample> makeLoop (int frames)
{
    auto loop = std::make_shared<bv::dsp::SliceSample>();
    loop->left.resize ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        loop->left[(size_t) i] = 0.5f * std::sin ((float) i * 0.05f);
    loop->right = loop->left;
    return loop;
}

class SlicerViewTest : public ::testing::Test
{
protected:
    SlicerViewTest()
    {
        view.setSize (1132, 160);
        view.setSample (makeLoop (frames));
        view.setSlicePoints (points);
        view.onSliceSelected = [this] (int s) { selected.push_back (s); };
        view.onSlicesChanged = [this] (const std::vector<int>& p) { reports.push_back (p); };
    }

    juce::Point<int> at (int frame) const { return { juce::roundToInt (view.frameToX (frame)), 80 }; }

    void press (juce::Point<int> p, juce::ModifierKeys mods = {}) { view.mouseDown (mouseAt (view, p, mods)); }
    void drag (juce::Point<int> p) { view.mouseDrag (mouseAt (view, p)); }
    void release (juce::Point<int> p) { view.mouseUp (mouseAt (view, p)); }
    void doubleClick (juce::Point<int> p) { view.mouseDoubleClick (mouseAt (view, p, {}, 2)); }

    static constexpr int frames = 44100;
    const std::vector<int> points { 0, 11025, 22050, 33075 };
    RecordingView view;
    std::vector<int> selected;
    std::vector<std::vector<int>> reports;
};
} // namespace

TEST_F (SlicerViewTest, AClickSelectsAndReportsTheSliceUnderIt)
{
    const struct
    {
        int frame, slice;
    } cases[] = { { 0, 0 }, { 5000, 0 }, { 15000, 1 }, { 30000, 2 }, { 44000, 3 } };
    for (const auto& c : cases)
    {
        selected.clear();
        press (at (c.frame) + juce::Point<int> (c.frame == 0 ? 0 : 8, 0));
        release (at (c.frame));
        ASSERT_EQ (selected, std::vector<int> { c.slice }) << c.frame;
        EXPECT_EQ (view.getSelectedSlice(), c.slice);
    }
    EXPECT_TRUE (reports.empty()) << "a click changes no marker";

    // Fewer slices clear a selection past the end; a new loop clears it too.
    view.setSlicePoints ({ 0, 11025 });
    EXPECT_EQ (view.getSelectedSlice(), -1);
    press (at (5000));
    view.setSample (makeLoop (frames));
    EXPECT_EQ (view.getSelectedSlice(), -1);

    // Without a loop nothing is selected or reported.
    view.setSample (nullptr);
    selected.clear();
    press (at (5000));
    EXPECT_TRUE (selected.empty());
}

TEST_F (SlicerViewTest, AMarkerDragStaysBetweenItsNeighboursAndIsReportedOnRelease)
{
    press (at (22050));
    EXPECT_TRUE (selected.empty()) << "grabbing a marker auditions nothing";
    drag (at (18000));
    drag ({ 2, 80 }); // far past marker 1
    EXPECT_EQ (view.getSlicePoints()[2], 11025 + bv::SlicerView::minSliceFrames);
    EXPECT_TRUE (reports.empty()) << "reported once, on release";
    release ({ 2, 80 });
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0], (std::vector<int> { 0, 11025, 11025 + 64, 33075 }));

    // The last marker stops short of the loop's end; the first one cannot be grabbed.
    press (at (33075));
    drag ({ 1131, 80 });
    release ({ 1131, 80 });
    EXPECT_EQ (reports.back().back(), frames - bv::SlicerView::minSliceFrames);
    reports.clear();
    press ({ 1, 80 });
    drag ({ 300, 80 });
    release ({ 300, 80 });
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (view.getSlicePoints()[0], 0);

    // A press and release without moving changes nothing.
    press (at (11025));
    release (at (11025));
    EXPECT_TRUE (reports.empty());
}

TEST_F (SlicerViewTest, DoubleClickAddsAMarkerAndRightClickDeletesOne)
{
    doubleClick (at (5000));
    ASSERT_EQ (reports.size(), 1u);
    const int added = reports[0][1];
    EXPECT_NEAR (added, 5000, 50);
    EXPECT_EQ (reports[0], (std::vector<int> { 0, added, 11025, 22050, 33075 }));

    // On a marker a double click adds nothing; a right click there deletes it.
    doubleClick (at (22050));
    EXPECT_EQ (reports.size(), 1u);
    press (at (22050), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[1], (std::vector<int> { 0, added, 11025, 33075 }));
    // The first marker and empty space have nothing to delete.
    press ({ 1, 80 }, juce::ModifierKeys::rightButtonModifier);
    press (at (28000), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (reports.size(), 2u);
    EXPECT_TRUE (selected.empty()) << "a right click auditions nothing";

    // At 64 slices no marker is added.
    std::vector<int> full;
    for (int i = 0; i < 64; ++i)
        full.push_back (i * 600);
    view.setSlicePoints (full);
    reports.clear();
    doubleClick (at (44000));
    EXPECT_TRUE (reports.empty());
}

TEST_F (SlicerViewTest, ASliceDraggedOutCarriesItsIndexOnce)
{
    const auto start = at (25000);
    press (start);
    drag (start + juce::Point<int> (3, 2));
    EXPECT_TRUE (view.drags.empty()) << "a small wobble is still a click";
    drag (start + juce::Point<int> (0, 40));
    drag (start + juce::Point<int> (0, 90));
    release (start + juce::Point<int> (0, 90));
    EXPECT_EQ (view.drags, std::vector<juce::String> { "velmora-slice:2" });
    EXPECT_EQ (bv::SlicerView::sliceDragDescription (63), "velmora-slice:63");

    // Dragging a marker never carries a slice out.
    view.drags.clear();
    press (at (11025));
    drag (at (11025) + juce::Point<int> (40, 60));
    release (at (11025) + juce::Point<int> (40, 60));
    EXPECT_TRUE (view.drags.empty());
}

TEST_F (SlicerViewTest, OnlyAudioFilesAreTakenWhenDropped)
{
    const struct
    {
        const char* name;
        bool taken;
    } cases[] = { { "/l/loop.wav", true }, { "/l/LOOP.AIFF", true }, { "/l/a.aif", true }, { "/l/a.mp3", true },
                  { "/l/a.flac", false },  { "/l/a.txt", false },    { "/l/wav", false } };
    for (const auto& c : cases)
        EXPECT_EQ (view.isInterestedInFileDrag ({ c.name }), c.taken) << c.name;

    std::vector<juce::File> dropped;
    view.onFileDropped = [&] (const juce::File& f) { dropped.push_back (f); };
    view.filesDropped ({ "/l/notes.txt", "/l/beat.Wav", "/l/other.wav" }, 10, 10);
    ASSERT_EQ (dropped.size(), 1u);
    EXPECT_EQ (dropped[0].getFileName(), "beat.Wav");
    view.filesDropped ({ "/l/notes.txt" }, 10, 10);
    EXPECT_EQ (dropped.size(), 1u);
}
