// The built standalone app in a real window: it starts, maps a window that holds the
// 1180 x 912 editor, and the screen shows the editor's dark window with the red title.
// The screenshot is saved under the snapshot folder.
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
struct XConnection
{
    ::Display* display = XOpenDisplay (nullptr);
    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

/** The largest viewable top-level window at least as big as the editor. */
std::optional<juce::Rectangle<int>> findEditorWindow (::Display* d)
{
    ::Window root = DefaultRootWindow (d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, root, &root, &parent, &children, &count) == 0)
        return {};
    std::optional<juce::Rectangle<int>> best;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a {};
        if (XGetWindowAttributes (d, children[i], &a) != 0 && a.map_state == IsViewable
            && a.width >= 1180 && a.height >= 912 && (! best || a.width * a.height > best->getWidth() * best->getHeight()))
            best = juce::Rectangle<int> (a.x, a.y, a.width, a.height);
    }
    if (children != nullptr)
        XFree (children);
    return best;
}

juce::Image grabScreen (::Display* d, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    if (auto* x = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        for (int py = 0; py < area.getHeight(); ++py)
            for (int px = 0; px < area.getWidth(); ++px)
                image.setPixelAt (px, py, juce::Colour ((juce::uint32) (0xff000000 | (XGetPixel (x, px, py) & 0xffffff))));
        XDestroyImage (x);
    }
    return image;
}

/** The share of pixels (every second one each way) within the tolerance of the colour. */
double shareNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int n = 0, all = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2, ++all)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - colour.getRed()) <= tolerance && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                ++n;
        }
    return all > 0 ? (double) n / all : 0.0;
}
} // namespace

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
