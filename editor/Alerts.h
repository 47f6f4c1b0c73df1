#pragma once

// User-facing failures: an asynchronous warning window with a title, a message and "OK".
// Nothing waits for it. Tests swap the function that shows it for one that records.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bv
{
using AlertFunction = std::function<void (const juce::String& title, const juce::String& message)>;

/** Shows a warning through the current alert function. Message thread. */
void showWarning (const juce::String& title, const juce::String& message);

/** Replaces the alert function (an empty one restores the JUCE alert window); returns the
    one it replaced. */
AlertFunction setAlertFunction (AlertFunction function);
} // namespace bv
