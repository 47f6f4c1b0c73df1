/*
 * Finds, photographs and operates windows on a real X display through Xlib and the XTest
 * extension. The functions that talk to the server take the display of an open connection, which
 * the caller checks for null first. Both the search for the editor's rectangle and the close
 * request go through findEditorTopLevel, so they pick windows by the same rule. Images from
 * grabScreen go to the share functions, which reduce them to a number from 0 to 1. Fake input is
 * followed by XSync, so the server has processed one step before the next is sent.
 */
#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace xtest
{
// A null name makes Xlib read $DISPLAY. When no server answers, display stays null and nothing is
// thrown.
XConnection::XConnection() : display (XOpenDisplay (nullptr))
{}

XConnection::~XConnection()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

namespace
{
struct TopLevelWindow
{
    ::Window id;
    // The window is a child of the root, so its position relative to its parent is also its
    // position on the screen.
    juce::Rectangle<int> bounds;
};

std::optional<TopLevelWindow> findEditorTopLevel (::Display* d)
{
    ::Window root = DefaultRootWindow (d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    // A zero status means the query failed, and the children array is then not used.
    if (XQueryTree (d, root, &root, &parent, &children, &count) == 0)
        return {};
    std::optional<TopLevelWindow> best;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a {};
        // Unmapped windows and those below 1180 by 912 are passed over. Of the rest the largest
        // area wins, and on a tie the first one found stays.
        if (XGetWindowAttributes (d, children[i], &a) != 0 && a.map_state == IsViewable && a.width >= 1180
            && a.height >= 912 && (! best || a.width * a.height > best->bounds.getWidth() * best->bounds.getHeight()))
            best = TopLevelWindow { children[i], { a.x, a.y, a.width, a.height } };
    }
    if (children != nullptr)
        XFree (children);
    return best;
}
} // namespace

std::optional<juce::Rectangle<int>> findEditorWindow (::Display* d)
{
    if (const auto window = findEditorTopLevel (d))
        return window->bounds;
    return {};
}

void announceCloseRequest (::Display* d)
{
    // False for the last argument makes the server create a missing atom. Atoms last until the
    // server's last connection closes, so this connection should stay open until the app has its
    // own.
    XInternAtom (d, "WM_PROTOCOLS", False);
    XInternAtom (d, "WM_DELETE_WINDOW", False);
    XSync (d, False);
}

bool closeEditorWindow (::Display* d)
{
    const auto window = findEditorTopLevel (d);
    if (! window)
        return false;
    XEvent event {};
    // The layout window managers use: format 32 has the data read as longs, the protocol atom
    // first and a timestamp second.
    event.xclient.type = ClientMessage;
    event.xclient.window = window->id;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window. A true result means
    // that the event was sent, not that the window has closed.
    const bool sent = XSendEvent (d, window->id, False, NoEventMask, &event) != 0;
    XFlush (d);
    return sent;
}

juce::Image grabScreen (::Display* d, juce::Rectangle<int> area)
{
    // Cleared to black, so when XGetImage returns null the caller still gets an image of the
    // area's size.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    if (auto* x = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        // The low 24 bits are taken as red, green and blue from the top down, and the alpha byte
        // is set to opaque: 0x336699 becomes 0xff336699.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int py = 0; py < area.getHeight(); ++py)
            for (int px = 0; px < area.getWidth(); ++px)
                pixels.setPixelColour (px, py,
                                       juce::Colour ((juce::uint32) (0xff000000 | (XGetPixel (x, px, py) & 0xffffff))));
        XDestroyImage (x);
    }
    return image;
}

namespace
{
bool differ (juce::Colour a, juce::Colour b, int tolerance)
{
    // One channel beyond the tolerance is enough. With 24, values 100 and 124 count as equal, 100
    // and 125 as different.
    return std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
           || std::abs (a.getBlue() - b.getBlue()) > tolerance;
}
} // namespace

double shareNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    // The total is counted along with the pixels visited: a 5 by 5 image gives 9. An empty image
    // gives 0.0 instead of a division by zero.
    int n = 0, all = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2, ++all)
            if (! differ (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return all > 0 ? (double) n / all : 0.0;
}

double shareChanged (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
{
    // Clipped to both images, so no pixel is read outside either. An area wholly outside gives
    // 0.0, the same as no change.
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int n = 0, all = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2, ++all)
            if (differ (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
                ++n;
    return all > 0 ? (double) n / all : 0.0;
}

double detailIn (const juce::Image& image, juce::Rectangle<int> area, int tolerance)
{
    // The last column is left out because each pixel is compared with the one at x + 1. Unlike the
    // other shares this one visits every pixel, since a step of two would miss half of the
    // vertical edges.
    area = area.getIntersection (image.getBounds().withTrimmedRight (1));
    int n = 0, all = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x, ++all)
            if (differ (image.getPixelAt (x, y), image.getPixelAt (x + 1, y), tolerance))
                ++n;
    return all > 0 ? (double) n / all : 0.0;
}

void click (::Display* d, juce::Point<int> p)
{
    // Screen -1 is the one the pointer is on. The last argument of the XTest calls is a delay in
    // milliseconds, and CurrentTime is 0: at once.
    XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
    XSync (d, False);
    juce::Thread::sleep (30);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XSync (d, False);
    juce::Thread::sleep (30);
    XTestFakeButtonEvent (d, 1, False, CurrentTime);
    XSync (d, False);
}

void pressKey (::Display* d, unsigned long keySymbol)
{
    // XTest presses physical keys, so the symbol is turned into a keycode of the current keyboard
    // layout.
    const auto code = XKeysymToKeycode (d, (KeySym) keySymbol);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XSync (d, False);
    juce::Thread::sleep (20);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XSync (d, False);
}

void typeText (::Display* d, const juce::String& text)
{
    const auto shift = XKeysymToKeycode (d, XK_Shift_L);
    for (auto c : text)
    {
        const bool capital = juce::CharacterFunctions::isUpperCase (c);
        if (capital)
            XTestFakeKeyEvent (d, shift, True, CurrentTime);
        // Latin letters and digits have key symbols equal to their character codes. For "A" the
        // steps are Shift down, the key for "a" down and up, Shift up.
        pressKey (d, c == ' ' ? XK_space : (unsigned long) juce::CharacterFunctions::toLowerCase (c));
        if (capital)
            XTestFakeKeyEvent (d, shift, False, CurrentTime);
        XSync (d, False);
    }
}
} // namespace xtest
