/*
 * Builds preset browsing and loading from the stored settings, the preset lists and the deck
 * passed in, and keeps no state of its own. The menu and the stepping both read the factory
 * setting and the lists afresh on a call, so a toggle takes effect at the next one. A picked or
 * stepped entry goes back to the caller, and loadPresetEntry turns such an entry into the deck's
 * sound.
 */
#include "panels/presets/PresetBrowsing.h"

#include "processor/PluginProcessor.h"
#include "processor/Settings.h"

namespace bv
{
namespace
{
const char* const soundOnlyKey = "presetSoundOnly";
const char* const showFactoryKey = "presetShowFactory";

// Ticks go by name alone, so a factory and a user preset that share the current name are both
// ticked.
void addEntries (juce::PopupMenu& menu, const std::vector<PresetListEntry>& entries, const juce::String& currentName,
                 const std::function<void (const PresetListEntry&)>& choose)
{
    for (const auto& entry : entries)
    {
        juce::PopupMenu::Item item (entry.name);
        item.setTicked (entry.name == currentName);
        // The action runs after this function has returned, so it holds its own copies of the
        // callback and the entry instead of references into the list.
        item.setAction ([choose, entry] {
            if (choose)
                choose (entry);
        });
        menu.addItem (std::move (item));
    }
}
} // namespace

const char* const missingSamplesTitle = "Some samples are missing";

bool isPresetSoundOnly()
{
    return settings::getBool (soundOnlyKey, false);
}

void setPresetSoundOnly (bool soundOnly)
{
    settings::setBool (soundOnlyKey, soundOnly);
}

bool isFactoryPresetsShown()
{
    return settings::getBool (showFactoryKey, true);
}

void setFactoryPresetsShown (bool shown)
{
    settings::setBool (showFactoryKey, shown);
}

std::vector<PresetListEntry> listBrowsablePresets()
{
    std::vector<PresetListEntry> list;

    if (isFactoryPresetsShown())
        list = presets::listFactoryPresets();

    for (auto& entry : presets::listUserPresets())
        list.push_back (std::move (entry));

    return list;
}

std::optional<PresetListEntry> findSteppedPreset (const BrumvelAudioProcessor& deck, int delta)
{
    // The index fits just this list, so it is looked up and used on the same snapshot.
    const auto list = listBrowsablePresets();
    const int index = presets::stepPresetIndex (list, deck.getPresetName(), delta);

    if (index < 0)
        return std::nullopt;

    return list[(size_t) index];
}

void addPresetBrowseItems (juce::PopupMenu& menu, const juce::String& currentName,
                           std::function<void (const PresetListEntry&)> choose)
{
    const bool factoryShown = isFactoryPresetsShown();

    if (factoryShown)
    {
        menu.addSectionHeader ("Factory");
        addEntries (menu, presets::listFactoryPresets(), currentName, choose);
    }

    menu.addSectionHeader ("User");
    const auto user = presets::listUserPresets();

    if (user.empty())
        menu.addItem (juce::PopupMenu::Item ("(none saved yet)").setEnabled (false));
    else
        addEntries (menu, user, currentName, choose);

    menu.addSeparator();
    // Sets the opposite of the state the menu was built with, which is the state its tick shows.
    menu.addItem (juce::PopupMenu::Item ("Show Factory Presets").setTicked (factoryShown).setAction ([factoryShown] {
        setFactoryPresetsShown (! factoryShown);
    }));
}

PresetLoadResult loadPresetEntry (BrumvelAudioProcessor& deck, const PresetListEntry& entry, bool soundOnly)
{
    auto tree = presets::loadListedPreset (entry);

    if (! presets::isPresetTree (tree))
        return {};

    // A ValueTree is a handle to shared data: without the copy, setting the name would also change
    // the tree for its other holders.
    tree = tree.createCopy();
    tree.setProperty ("name", entry.name, nullptr);

    PresetLoadResult result;
    result.missing = deck.loadPreset (tree, soundOnly);
    result.loaded = true;

    // Only a user preset has a file that Save may write over without asking.
    if (entry.factoryIndex < 0)
        deck.setPresetFile (entry.file);

    return result;
}

juce::String describeMissingSamples (const juce::StringArray& missing)
{
    return "These sample files could not be found, so the built-in sounds are used instead:\n\n"
           + missing.joinIntoString ("\n");
}

// Returns before the question is answered, so replace may run after the caller is gone and must
// check what it captured. "Replace" is the first button and gives 1; "Cancel" runs nothing.
void askToReplace (juce::Component* associated, const juce::String& title, const juce::String& message,
                   std::function<void()> replace)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("Replace")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (associated),
                                  [replace = std::move (replace)] (int result) {
                                      if (result == 1 && replace)
                                          replace();
                                  });
}
} // namespace bv
