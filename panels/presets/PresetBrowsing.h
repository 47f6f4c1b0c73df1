#pragma once

// What the preset bar and the Live deck panels share: the two preset settings,
// the one list that previous / next walk, the preset list of their menus, the
// load of a listed preset into a deck and the alert that reports preset
// problems. Every function takes the deck's own processor (the main processor
// for deck A, its deck-B processor for deck B). Message thread only.

#include "processor/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class BrumvelAudioProcessor;

namespace bv
{
/** "presetSoundOnly": a load keeps patterns, tempo, swing and mutes (off when absent). */
bool isPresetSoundOnly();
void setPresetSoundOnly (bool soundOnly);

/** "presetShowFactory": the menus and previous / next include the factory presets (on when absent). */
bool isFactoryPresetsShown();
void setFactoryPresetsShown (bool shown);

/** The factory presets (while they are shown), then the user presets. */
std::vector<PresetListEntry> listBrowsablePresets();

/** The entry that previous (delta -1) or next (+1) leads to from the deck's current preset,
    wrapping at both ends; nothing when the list is empty. */
std::optional<PresetListEntry> findSteppedPreset (const BrumvelAudioProcessor& deck, int delta);

/** Appends the browsing part of a presets menu: "Factory" and its presets (while shown),
    "User" and its presets or a disabled "(none saved yet)", a separator and the
    "Show Factory Presets" toggle. Presets named currentName are ticked; picking one calls
    choose with its entry. */
void addPresetBrowseItems (juce::PopupMenu& menu, const juce::String& currentName,
                           std::function<void (const PresetListEntry&)> choose);

/** What loading a listed preset did. */
struct PresetLoadResult
{
    bool loaded = false; ///< false: the entry gave no preset and nothing changed
    juce::StringArray missing; ///< sample files the preset names that are not there
};

/** Loads a listed preset into the deck under the entry's name (soundOnly keeps patterns,
    tempo, swing and mutes) and remembers the user file it came from. */
PresetLoadResult loadPresetEntry (BrumvelAudioProcessor& deck, const PresetListEntry& entry, bool soundOnly);

/** "Some samples are missing" */
extern const char* const missingSamplesTitle;

/** The message that lists missing sample files, one a line. */
juce::String describeMissingSamples (const juce::StringArray& missing);

/** An asynchronous question box with "Replace" and "Cancel", associated with the component;
    replace runs only when "Replace" is chosen. */
void askToReplace (juce::Component* associated, const juce::String& title, const juce::String& message,
                   std::function<void()> replace);
} // namespace bv
