// A click that reaches the app while a call waits on the X server lands in Xlib's queue, where
// JUCE's loop does not look until more data comes in. The editor's timer hands such events on;
// this shows one click held there and then delivered.
#include <gtest/gtest.h>

// JUCE's X11 headers (they define macros that gtest's own headers would trip over).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XScreen.h"
#include "editor/WindowEvents.h"
#include "support/EditorHarness.h"

namespace vtest
{
/** Ignores harmless X errors (tests/validation/XErrors.cpp). */
void installHostXErrorHandler();
}

TEST (QueuedEventsWindow, AClickHeldInTheDisplaysQueueIsDeliveredByTheTimersCall)
{
    if (! bvtest::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    vtest::installHostXErrorHandler();
    xtest::XConnection user;
    ASSERT_NE (user.display, nullptr);

    juce::TextButton button ("Press");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.setBounds (200, 200, 160, 80);
    button.addToDesktop (0);
    button.setVisible (true);
    // A first click, with the loop running, shows the window is up and takes clicks.
    auto clickUntil = [&] (int expected) {
        for (int attempt = 0; attempt < 25 && clicks < expected; ++attempt)
        {
            if (attempt % 5 == 0)
                xtest::click (user.display, button.getScreenBounds().getCentre());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        }
        return clicks;
    };
    ASSERT_GE (clickUntil (1), 1) << "the window never took a click";
    const int before = clicks;

    xtest::click (user.display, button.getScreenBounds().getCentre());
    juce::Thread::sleep (200); // the events are in the app's socket now
    {
        // What a timer's call to the server does: the reply comes after the events, and
        // reading up to it moves them into the queue.
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    if (clicks != before)
        GTEST_SKIP() << "this JUCE delivers queued events itself";

    // As the editor's timer does: a call on every tick.
    for (int tick = 0; tick < 100 && clicks == before; ++tick)
    {
        bv::deliverQueuedWindowEvents (button);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (33);
    }
    EXPECT_EQ (clicks, before + 1);

    // With nothing queued it sends nothing, and later clicks arrive as usual.
    bv::deliverQueuedWindowEvents (button);
    EXPECT_GE (clickUntil (before + 2), before + 2);
}
