/*
 * Gives the editor tests their means to write images, run the message loop while waiting, find
 * components and build mouse events. AlertRecorder and ScopedEditorSeed change shared editor state
 * in the constructor and change it back or clear it in the destructor, so their lifetime bounds
 * the effect.
 */
#include "EditorHarness.h"

#include "editor/EditorRandom.h"

namespace bvtest
{
juce::File snapshotFolder()
{
    juce::File folder (VELMORA_SNAPSHOT_DIR);
    folder.createDirectory();
    return folder;
}

juce::File saveImage (const juce::Image& image, const juce::String& name)
{
    auto file = snapshotFolder().getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an older image has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        return {};
    return file;
}

juce::File saveSnapshot (juce::Component& component, const juce::String& name)
{
    return saveImage (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name);
}

bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        // The condition gets one last look after the deadline. With a timeoutMs of 0 it is tested
        // twice and no messages are run.
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

AlertRecorder::AlertRecorder()
{
    // Nested recorders have to end in reverse order, since each one puts back the function it
    // found.
    previous = bv::setAlertFunction ([this] (const juce::String& title, const juce::String& message) {
        alerts.push_back ({ title, message });
    });
}

AlertRecorder::~AlertRecorder()
{
    bv::setAlertFunction (std::move (previous));
}

ScopedEditorSeed::ScopedEditorSeed (juce::int64 seed)
{
    bv::setEditorRandomSeed (seed);
}

ScopedEditorSeed::~ScopedEditorSeed()
{
    // This clears the seed instead of restoring an earlier one, so the end of an inner scope ends
    // the outer one's effect too.
    bv::setEditorRandomSeed (std::nullopt);
}

juce::Button* findButton (juce::Component& root, const juce::String& text)
{
    return findFirst<juce::Button> (root, [&] (juce::Button& b) { return b.getButtonText() == text; });
}

juce::Rectangle<int> boundsIn (const juce::Component& component, const juce::Component& ancestor)
{
    return ancestor.getLocalArea (&component, component.getLocalBounds());
}
juce::MouseEvent pressAt (juce::Component& target, juce::Point<int> where, juce::ModifierKeys mods)
{
    // One time and one position serve for both the event and its mouse-down, so a handler sees a
    // single click that has not moved.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             where.toFloat(),
             mods,
             1.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &target,
             &target,
             now,
             where.toFloat(),
             now,
             1,
             false };
}
} // namespace bvtest
