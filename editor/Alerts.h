#pragma once

// User-facing failures: an asynchronous warning window with a title, a message and "OK",
// associated with the control it is about, so that it takes the editor's look and stands
// centred on the editor. Nothing waits for it. Tests swap the function that shows it for one
// that records.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bv
{
using AlertFunction = std::function<void (const juce::String& title, const juce::String& message)>;

/** An asynchronous JUCE message box with the icon, the title, the message and "OK",
    associated with the component (which may be null). Message thread. */
void showMessageBox (juce::Component* associated, juce::MessageBoxIconType icon, const juce::String& title,
                     const juce::String& message);

/** Shows a warning through the current alert function (by default a message box with the
    warning icon). Message thread. */
void showWarning (juce::Component* associated, const juce::String& title, const juce::String& message);

/** Replaces the alert function (an empty one restores the JUCE alert window); returns the
    one it replaced. */
AlertFunction setAlertFunction (AlertFunction function);
} // namespace bv
