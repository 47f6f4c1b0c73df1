// The built standalone app in a real window: it starts, maps a window that holds the
// 1180 x 912 editor, and the screen shows the editor's dark window with the red title.
// The screenshot is saved under the snapshot folder.
#include "XScreen.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

using namespace xtest;

TEST (StandaloneWindow, ShowsTheEditorInARealWindow)
{
    if (! bvtest::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    XConnection x;
    ASSERT_NE (x.display, nullptr);

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { VELMORA_STANDALONE_PATH }, 0)) << VELMORA_STANDALONE_PATH;

    std::optional<juce::Rectangle<int>> window;
    juce::Image shot;
    double dark = 0.0, title = 0.0;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (juce::Time::getMillisecondCounter() < deadline && app.isRunning())
    {
        juce::Thread::sleep (250);
        if (! (window = findEditorWindow (x.display)))
            continue;
        shot = grabScreen (x.display, *window);
        // The window background and the cards are all near black; the title is the one large red text.
        dark = shareNear (shot, juce::Colour (0xff080a0e), 10);
        title = shareNear (shot, juce::Colour (0xffff4a57), 12);
        if (dark > 0.6 && title > 0.0005)
            break;
    }
    const bool running = app.isRunning();
    app.kill();

    ASSERT_TRUE (running) << "the standalone app quit: " << app.readAllProcessOutput();
    ASSERT_TRUE (window.has_value()) << "no window of the editor's size appeared";
    EXPECT_TRUE (bvtest::saveImage (shot, "standalone-window").existsAsFile());
    EXPECT_GT (dark, 0.6);
    EXPECT_GT (title, 0.0005);
}
