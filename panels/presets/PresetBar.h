#pragma once

// The preset bar of the header: "<" and ">" step through the presets, the name
// field shows the current preset (with " *" once the sound differs from it) and
// opens the presets menu: load, sound-only loading, save, save as, export with
// samples, import and the presets folder.
//
// The dialogs and choosers hand their results to functions that take the typed
// name or the chosen file (saveDialogFinished, exportChosenFile,
// importChosenFile), so every outcome can also be reached without a window.

#include "panels/presets/PresetBrowsing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class BrumvelAudioProcessor;

namespace bv
{
class PresetBar : public juce::Component,
                  private juce::Timer
{
public:
    /** The name field: draws the preset name it was last given, and opens the menu. */
    class NameButton : public juce::Button
    {
    public:
        NameButton();

        /** Stores what to show; true (and a repaint) when it differs from what is shown. */
        bool show (const juce::String& name, bool isModified);

        /** The text drawn: the name or "Presets", and " *" while modified. */
        juce::String getShownText() const;

        juce::String displayName;
        bool modified = false;

    private:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    explicit PresetBar (BrumvelAudioProcessor&);
    ~PresetBar() override;

    void resized() override;

    /** Called after every load that found a valid preset. */
    std::function<void()> onPresetLoaded;

    //==============================================================================
    /** The presets menu, built from the current lists and settings. */
    juce::PopupMenu createMenu();
    void showMenu();

    /** Loads a listed preset (sound only while "Load sound only" is on) and reports what failed. */
    void loadPreset (const PresetListEntry&);
    /** Previous (-1) or next (+1), wrapping. */
    void stepPreset (int delta);
    /** Index of the last entry named like the current preset, -1 when none. */
    int indexOfCurrentPreset (const std::vector<PresetListEntry>&) const;
    /** Shows the current name and modified state. */
    void refresh();

    //==============================================================================
    /** The menu's "Save": writes over the current preset's file at once only when that user
        file is where the current preset was loaded from or last saved to; otherwise it asks
        for a name as "Save As..." does. */
    void saveCurrent();
    bool savesWithoutAsking() const;

    void showSaveDialog();
    /** The save dialog's outcome: result 1 saves the typed name (cleaned), asking before it
        replaces a file. A name that cleans to nothing saves nothing. */
    void saveDialogFinished (int result, const juce::String& typedName);
    /** Saves under the (cleaned) name; with confirm set, asks before replacing a file. */
    void savePreset (const juce::String& name, bool confirm);
    /** Writes the current sound as the user preset of the name and marks it saved. The file is
        replaced whole or, on failure ("Could not write " + its path), left as it was. */
    juce::Result writePreset (const juce::String& name);

    //==============================================================================
    void exportWithSamples();
    /** Where the export chooser starts: the desktop folder when there is one, else the
        documents folder, else the home folder (a desktop folder is often missing on Linux). */
    static juce::File getExportFolder();
    /** The export chooser's outcome: the pack goes to the chosen file with the extension
        ".vlpack"; when that is another file than the one chosen and it exists, asks first. */
    void exportChosenFile (const juce::File& chosen, const juce::String& presetName);
    juce::Result writePack (const juce::File& target, const juce::String& presetName);

    void importFile();
    /** The import chooser's outcome: imports the file into the user folder and loads it. */
    juce::Result importChosenFile (const juce::File&);

    /** The preset messages' alert, associated with the bar. */
    void showAlert (const juce::String& title, const juce::String& message);

    //==============================================================================
    juce::TextButton prevButton { "<" }, nextButton { ">" };
    NameButton nameButton;

private:
    void timerCallback() override;
    void launchChooser (std::unique_ptr<juce::FileChooser>, int browserFlags,
                        std::function<void (const juce::File&)> done);

    BrumvelAudioProcessor& processor;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> saveDialog;
    juce::Component::SafePointer<PresetBar> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace bv
