// The X11 headers of JUCE's window system are needed here, and only here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WindowEvents.h"

void bv::deliverQueuedWindowEvents (juce::Component& shownComponent)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = shownComponent.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    auto* display = windowSystem->getDisplay();
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x.xEventsQueued (display, QueuedAlready) == 0)
        return;

    // Any message the window does not know is ignored; its echo from the server wakes the loop.
    static const Atom wake = x.xInternAtom (display, "VELMORA_WAKE", False);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = (::Window) peer->getNativeHandle();
    event.xclient.message_type = wake;
    event.xclient.format = 32;
    x.xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    x.xFlush (display);
#else
    juce::ignoreUnused (shownComponent);
#endif
}
