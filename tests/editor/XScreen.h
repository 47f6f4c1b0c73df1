#pragma once

// The window tests' view of a real X display: the built standalone app started as a child
// process, its editor found on the screen, screenshots read back through Xlib and mouse and key
// events sent through the XTest extension, as a user's would arrive.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

typedef struct _XDisplay Display;

namespace xtest
{
/** One connection to the display in $DISPLAY. */
struct XConnection
{
    XConnection();
    ~XConnection();
    XConnection (const XConnection&) = delete;
    XConnection& operator= (const XConnection&) = delete;

    ::Display* display = nullptr;
};

/** The largest viewable top-level window at least as big as the editor, in screen pixels. */
std::optional<juce::Rectangle<int>> findEditorWindow (::Display*);

/** Makes the atoms of a window manager's close request (WM_PROTOCOLS, WM_DELETE_WINDOW) known to
    the X server, as they are on any desktop. JUCE looks them up without making them when it makes
    a window: call this before the app starts, so that closeEditorWindow reaches it. */
void announceCloseRequest (::Display*);

/** Asks that window to close, as a window manager's close button does; false when there is none. */
bool closeEditorWindow (::Display*);

/** The screen's pixels inside the area (screen coordinates). */
juce::Image grabScreen (::Display*, juce::Rectangle<int> area);

/** The share of pixels (every second one each way) within the tolerance of the colour. */
double shareNear (const juce::Image&, juce::Colour colour, int tolerance);

/** The share of pixels (every second one each way) inside the area whose colours differ by
    more than the tolerance on some channel between two images of one size. */
double shareChanged (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 24);

/** The share of pixels inside the area that differ from their right-hand neighbour by more than
    the tolerance: how much is drawn there, text, outlines and controls, beyond flat fills. */
double detailIn (const juce::Image&, juce::Rectangle<int> area, int tolerance = 40);

/** Moves the pointer to the screen point and clicks the left button there. */
void click (::Display*, juce::Point<int> screenPoint);

/** Presses and releases the key (an X key symbol such as XK_Escape). */
void pressKey (::Display*, unsigned long keySymbol);

/** Types the text (letters, digits and spaces) key by key, with Shift for capitals. */
void typeText (::Display*, const juce::String& text);
} // namespace xtest
