// The preset bar's save dialog, replace questions, export and import choosers.
// Each dialog hands its outcome to a function that takes the typed name or the
// chosen file; the completions check the bar's safe pointer first, so one that
// arrives after the bar is gone does nothing.

#include "panels/presets/PresetBar.h"

#include "editor/look/Popups.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPacks.h"

namespace bv
{
//==============================================================================
// Saving

bool PresetBar::savesWithoutAsking() const
{
    const auto name = processor.getPresetName();

    if (name.isEmpty())
        return false;

    // A user preset may share the name of the factory preset that is loaded, or of a
    // preset of unknown origin: only the file the sound came from is written unasked.
    const auto file = presets::fileForName (name);
    return file.existsAsFile() && processor.getPresetFile() == file;
}

void PresetBar::saveCurrent()
{
    if (savesWithoutAsking())
        savePreset (processor.getPresetName(), false);
    else
        showSaveDialog();
}

void PresetBar::showSaveDialog()
{
    // Made by the look-and-feel, so that inside the editor it takes the editor's look and
    // stands centred on the editor.
    saveDialog.reset (getLookAndFeel().createAlertWindow ("Save preset", "Preset name:", {}, {}, {},
                                                          juce::MessageBoxIconType::NoIcon, 0, this));

    const auto current = processor.getPresetName();
    saveDialog->addTextEditor ("name", current.isEmpty() ? juce::String ("My Preset") : current);
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // A dialog replaced by a newer one is deleted, and its completion then finds another
    // dialog in place: only the dialog that is still the bar's own may act.
    auto bar = self;
    auto* dialog = saveDialog.get();
    saveDialog->enterModalState (true, juce::ModalCallbackFunction::create ([bar, dialog] (int result) {
                                     if (bar == nullptr || bar->saveDialog.get() != dialog)
                                         return;

                                     const auto typed = bar->saveDialog->getTextEditorContents ("name");
                                     bar->saveDialog.reset();
                                     bar->saveDialogFinished (result, typed);
                                 }),
                                 false);

    // The modal state gives the focus to the first button; the user types the name first,
    // over the suggestion.
    if (auto* field = saveDialog->getTextEditor ("name"))
    {
        field->grabKeyboardFocus();
        field->selectAll();
    }
}

void PresetBar::saveDialogFinished (int result, const juce::String& typedName)
{
    const auto name = presets::sanitiseName (typedName);

    if (result == 1 && name.isNotEmpty())
        savePreset (name, true);
}

void PresetBar::savePreset (const juce::String& typedName, bool confirm)
{
    const auto name = presets::sanitiseName (typedName);

    if (name.isEmpty())
        return;

    if (confirm && presets::fileForName (name).existsAsFile())
    {
        auto bar = self;
        askToReplace (this, "Replace preset?", "A preset named \"" + name + "\" already exists. Replace it?",
                      [bar, name] {
                          if (bar != nullptr)
                              bar->savePreset (name, false);
                      });
        return;
    }

    if (const auto result = writePreset (name); result.failed())
        showAlert ("Could not save preset", result.getErrorMessage());
}

juce::Result PresetBar::writePreset (const juce::String& typedName)
{
    const auto name = presets::sanitiseName (typedName);
    const auto file = presets::fileForName (name);

    // saveTreeToFile writes a temporary file beside the target and moves it into place.
    if (name.isEmpty() || ! presets::saveTreeToFile (processor.createPresetTree (name), file))
        return juce::Result::fail ("Could not write " + file.getFullPathName());

    processor.markPresetSaved (name);
    processor.setPresetFile (file);
    refresh();
    return juce::Result::ok();
}

//==============================================================================
// Choosers

void PresetBar::launchChooser (std::unique_ptr<juce::FileChooser> newChooser, int browserFlags,
                               std::function<void (const juce::File&)> done)
{
    chooser = std::move (newChooser);

    auto bar = self;
    launchFileChooser (*chooser, *this, browserFlags, [bar, done = std::move (done)] (const juce::FileChooser& fc) {
        if (bar == nullptr)
            return;

        if (const auto file = fc.getResult(); file != juce::File())
            done (file);
    });
}

void PresetBar::exportWithSamples()
{
    const auto current = processor.getPresetName();
    const auto name = current.isEmpty() ? juce::String ("Velmora Preset") : current;
    const auto initial = getExportFolder().getChildFile (presets::sanitiseName (name) + presets::packFileExtension);

    auto bar = self;
    launchChooser (makeFileChooser (*this, "Export preset with its samples", initial, "*.vlpack"),
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting,
                   [bar, name] (const juce::File& chosen) { bar->exportChosenFile (chosen, name); });
}

juce::File PresetBar::getExportFolder()
{
    for (auto location : { juce::File::userDesktopDirectory, juce::File::userDocumentsDirectory })
        if (const auto folder = juce::File::getSpecialLocation (location); folder.isDirectory())
            return folder;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void PresetBar::exportChosenFile (const juce::File& chosen, const juce::String& presetName)
{
    const auto target = chosen.withFileExtension (presets::packFileExtension);

    // The chooser asked about the file it was given; a changed extension names another one.
    if (target != chosen && target.exists())
    {
        auto bar = self;
        askToReplace (this, "Replace file?",
                      "A file named \"" + target.getFileName() + "\" already exists. Replace it?",
                      [bar, target, presetName] {
                          if (bar != nullptr)
                              bar->exportChosenFile (target, presetName);
                      });
        return;
    }

    if (const auto result = writePack (target, presetName); result.failed())
        showAlert ("Export failed", result.getErrorMessage());
}

juce::Result PresetBar::writePack (const juce::File& target, const juce::String& presetName)
{
    return presets::exportPack (processor.createPresetTree (presetName), target);
}

void PresetBar::importFile()
{
    auto bar = self;
    launchChooser (makeFileChooser (*this, "Import a preset or an exported file", juce::File(), "*.vlpack;*.vlpreset"),
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   [bar] (const juce::File& chosen) {
                       if (const auto result = bar->importChosenFile (chosen); result.failed())
                           bar->showAlert ("Import failed", result.getErrorMessage());
                   });
}

juce::Result PresetBar::importChosenFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::ok();

    PresetListEntry entry;

    if (auto result = presets::importPreset (file, entry); result.failed())
        return result;

    loadPreset (entry);
    return juce::Result::ok();
}
} // namespace bv
