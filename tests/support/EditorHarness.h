#pragma once

// What the editor and panel tests share: snapshots written as PNG files under the build
// folder, a recorder of alerts, a fixed random seed, finders over a component tree and a
// check for a display (window tests run under xvfb-run).

#include "editor/Alerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace bvtest
{
/** The folder that snapshots go to (created when missing). */
juce::File snapshotFolder();

/** Paints the component into an image and writes it as <name>.png into the snapshot folder. */
juce::File saveSnapshot (juce::Component& component, const juce::String& name);
juce::File saveImage (const juce::Image& image, const juce::String& name);

/** True when an X display is set (the test runs under xvfb-run or on a desktop). */
bool hasDisplay();

/** Runs the message loop until the condition holds or the time is up; the condition's last value. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs);

/** Records every alert shown while it lives instead of opening a window. */
class AlertRecorder
{
public:
    struct Alert
    {
        juce::String title, message;
    };

    AlertRecorder();
    ~AlertRecorder();

    std::vector<Alert> alerts;

private:
    bv::AlertFunction previous;
};

/** Gives every editor random generator made while it lives the same seed. */
class ScopedEditorSeed
{
public:
    explicit ScopedEditorSeed (juce::int64 seed);
    ~ScopedEditorSeed();
};

/** Every component of type T in the tree below root (root included), depth first. */
template <typename T>
std::vector<T*> findAll (juce::Component& root)
{
    std::vector<T*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        if (auto* t = dynamic_cast<T*> (&c))
            found.push_back (t);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return found;
}

/** The first component of type T below root for which the predicate holds, or null. */
template <typename T>
T* findFirst (juce::Component& root, const std::function<bool (T&)>& predicate)
{
    for (auto* t : findAll<T> (root))
        if (predicate (*t))
            return t;
    return nullptr;
}

/** The button showing exactly this text, or null. */
juce::Button* findButton (juce::Component& root, const juce::String& text);

/** A press (or drag) event of the main mouse at a point of the target, as a handler gets it. */
juce::MouseEvent pressAt (juce::Component& target, juce::Point<int> where,
                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

/** A component's bounds relative to another one above it. */
juce::Rectangle<int> boundsIn (const juce::Component& component, const juce::Component& ancestor);
} // namespace bvtest
