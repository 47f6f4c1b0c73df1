// The Rec button in a real window, pressed through the window's own mouse input: a right
// press, drag and release opens the menu and never starts or stops a recording; the
// editor's timer refreshes the Live tab only while it is on screen.
// Needs a display: the suite runs in a private X server (xvfb-run) and skips without one.
#include "LivePanelTestSupport.h"

#include "editor/PluginEditor.h"

namespace vtest
{
void installHostXErrorHandler(); // tests/validation/XErrors.cpp
}

namespace
{
struct LivePanelWindow : ::testing::Test
{
    void SetUp() override
    {
        if (! bvtest::hasDisplay())
            GTEST_SKIP() << "no display (run under xvfb-run)";
        vtest::installHostXErrorHandler();
        panel = std::make_unique<bv::LivePanel> (*processor);
        panel->setBounds (50, 50, 1160, 372);
        panel->addToDesktop (0);
        panel->setVisible (true);
        bvtest::pumpMessages (100);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        panel.reset();
        bvtest::pumpMessages (50);
    }

    /** One mouse event through the window's peer, as the window system delivers it. */
    void mouse (juce::Point<int> inRec, juce::ModifierKeys mods)
    {
        auto* peer = panel->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = panel->getLocalPoint (&panel->recButton, inRec).toFloat();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        bvtest::pumpMessages (20);
    }

    void press (juce::ModifierKeys button)
    {
        // JUCE asks the window system where the pointer is, so the real pointer waits there.
        // The warp's own motion event must be handled before the press: on a busy machine
        // a late one would read as a release and a new press.
        const auto target = panel->recButton.localPointToGlobal (juce::Point<int> (20, 15));
        juce::Desktop::setMousePosition (target);
        for (int i = 0; i < 20 && juce::Desktop::getMousePosition() != target; ++i)
            bvtest::pumpMessages (20);
        bvtest::pumpMessages (200);
        mouse ({ 20, 15 }, {});
        mouse ({ 20, 15 }, button);
        mouse ({ 24, 16 }, button);
        mouse ({ 24, 16 }, {});
        bvtest::pumpMessages (50);
    }

    std::unique_ptr<BrumvelAudioProcessor> processor = bvtest::makeStandalone();
    std::unique_ptr<bv::LivePanel> panel;
};
} // namespace

TEST_F (LivePanelWindow, ARightPressDragAndReleaseNeverTogglesTheRecording)
{
    auto& rec = panel->recButton;
    int menus = 0;
    rec.onRightClick = [&] { ++menus; };

    press (juce::ModifierKeys::rightButtonModifier);
    EXPECT_GE (menus, 1);
    EXPECT_FALSE (processor->isRecordingNow());
    const int menusBefore = menus;

    press (juce::ModifierKeys::leftButtonModifier); // a left click does start one

    EXPECT_TRUE (processor->isRecordingNow());
    press (juce::ModifierKeys::rightButtonModifier);
    EXPECT_GT (menus, menusBefore);
    EXPECT_TRUE (processor->isRecordingNow());
    processor->stopRecording();
}

TEST (LiveTabWindow, TheEditorsTimerRefreshesTheLivePanelOnlyWhileItShows)
{
    if (! bvtest::hasDisplay())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    vtest::installHostXErrorHandler();
    auto processor = bvtest::makeStandalone();
    auto editor = std::make_unique<BrumvelAudioProcessorEditor> (*processor);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);
    bvtest::pumpMessages (100);
    auto* panel = bvtest::findFirst<bv::LivePanel> (*editor, [] (bv::LivePanel&) { return true; });
    ASSERT_NE (panel, nullptr);

    livetest::setParam (*processor, "liveOn", 1.0f);
    editor->showTab (0);
    editor->timerCallback(); // the Live tab is hidden: its panel is not refreshed
    EXPECT_EQ (panel->liveButton.getButtonText(), "Live Off");
    editor->showTab (7);
    ASSERT_TRUE (panel->isShowing());
    editor->timerCallback();
    EXPECT_EQ (panel->liveButton.getButtonText(), "Live On");

    editor.reset();
    bvtest::pumpMessages (50);
}
