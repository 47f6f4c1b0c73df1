#pragma once

namespace juce
{
class Component;
}

namespace bv
{
/** On X11, JUCE takes window events from the display connection only when its socket has
    data. Any call that waits on the X server (many of JUCE's own do, from timers) reads the
    events that arrived meanwhile into Xlib's queue, and there they wait for the next event
    to come in: with a still mouse and an idle window, a click or a key takes effect only
    when the mouse moves. Called from a timer, this sends the window a no-op message when
    events wait, so the loop wakes and delivers them. Elsewhere it does nothing. */
void deliverQueuedWindowEvents (juce::Component& shownComponent);
} // namespace bv
