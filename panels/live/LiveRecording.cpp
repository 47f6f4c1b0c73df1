// The Live panel's Rec button: start and stop a recording of what is heard, its elapsed
// time and "Saved" on the button, and the right-click menu of recordings.
#include "panels/live/LivePanel.h"

#include "editor/Alerts.h"
#include "editor/look/Popups.h"
#include "processor/PluginProcessor.h"
#include "editor/look/Theme.h"

namespace bv
{
LivePanel::RecButton::RecButton() : juce::TextButton ("Rec")
{
    setColour (juce::TextButton::buttonOnColourId, theme::recording);
    setTooltip ("Record what you hear (every tab, both decks, effects) to a WAV file in Music/Velmora Recordings. "
                "Click again to stop. Right-click: show the recordings");
}

void LivePanel::RecButton::mouseDown (const juce::MouseEvent& e)
{
    rightClickHeld = e.mods.isRightButtonDown() && onRightClick != nullptr;
    if (rightClickHeld)
    {
        onRightClick();
        return;
    }
    juce::TextButton::mouseDown (e);
}

// A right press is never a click: its drag and release do not reach the button either.
void LivePanel::RecButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! rightClickHeld)
        juce::TextButton::mouseDrag (e);
}

void LivePanel::RecButton::mouseUp (const juce::MouseEvent& e)
{
    if (std::exchange (rightClickHeld, false))
        return;
    juce::TextButton::mouseUp (e);
}

juce::String LivePanel::elapsedText (double seconds)
{
    const auto whole = (juce::int64) juce::jmax (0.0, seconds);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

juce::String LivePanel::recText() const
{
    if (feed.recording)
        return elapsedText (feed.recordedSeconds);
    // Compared as a difference, so the counter wrapping round does not matter.
    return (juce::int32) (millisecondCounter() - savedUntil) < 0 ? "Saved" : "Rec";
}

void LivePanel::toggleRecording()
{
    if (processor.isRecordingNow())
    {
        processor.stopRecording();
        savedUntil = millisecondCounter() + 2500;
        feed.recording = false;
    }
    else if (processor.startRecording (BrumvelAudioProcessor::createRecordingFile()))
    {
        // Shown at once; the next snapshot brings the recorded length.
        feed.recording = true;
        feed.recordedSeconds = 0.0;
    }
    else
    {
        showWarning (this, "Recording",
                     "Could not create a file in " + BrumvelAudioProcessor::getRecordingsFolder().getFullPathName());
    }
    show();
}

juce::PopupMenu LivePanel::makeRecordingsMenu()
{
    const auto last = processor.getRecordingFile();
    const bool lastExists = last.getFullPathName().isNotEmpty() && last.existsAsFile();

    juce::PopupMenu menu;
    menu.addItem (juce::PopupMenu::Item ("Show the last recording"
                                         + (lastExists ? "  (" + last.getFileName() + ")" : juce::String()))
                      .setEnabled (lastExists && ! processor.isRecordingNow())
                      .setAction ([last] { last.revealToUser(); }));
    juce::Component::SafePointer<LivePanel> safe (this);
    menu.addItem (juce::PopupMenu::Item ("Open the recordings folder").setAction ([safe] {
        if (safe != nullptr)
            safe->openRecordingsFolder();
    }));
    return menu;
}

void LivePanel::showRecordingsMenu()
{
    showMenuFor (recButton, makeRecordingsMenu(), juce::PopupMenu::Options().withTargetComponent (&recButton));
}

void LivePanel::openRecordingsFolder()
{
    const auto folder = BrumvelAudioProcessor::getRecordingsFolder();
    if (folder.getFullPathName().isEmpty())
        return;
    folder.createDirectory();
    if (folder.isDirectory())
        folder.startAsProcess();
}
} // namespace bv
