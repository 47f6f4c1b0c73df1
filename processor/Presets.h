#pragma once

// Preset files (".vlpreset"): the preset tree of one deck, its text form, the
// load that applies it, the modified test, and the preset library (factory
// presets, the user preset folder and its files).
//
// Everything here runs on the message thread. The functions work on what a
// deck is made of (its parameter state, its pattern store and its sample
// files), gathered in a PresetDeck, so the processor forwards to them and tests
// can drive them without a whole processor.

#include "engine/samples/SampleData.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bv
{
class PatternStore;

/** One entry of a preset list. */
struct PresetListEntry
{
    juce::String name; ///< display name
    juce::File file; ///< the file of a user preset; empty for a factory preset
    int factoryIndex = -1; ///< resource index 1..10 of a factory preset; -1 for a user preset
};

namespace presets
{
//==========================================================================
// The deck a preset is taken from and applied to.

using bv::numSampleSlots;

/** Attribute names of the sample slots in "Samples", in slot order. */
extern const char* const sampleSlotKeys[numSampleSlots];

/** The files a deck uses, as a preset stores them. */
struct SampleFiles
{
    std::array<juce::String, numSampleSlots> slotPaths; ///< "a", "b", "snare", "ch", "oh"; empty = no file
    juce::String slicerPath; ///< empty = no slicer file
    std::vector<int> slicePoints; ///< the slicer's start points
};

/** The deck's own operations that a preset load uses. */
struct SampleOperations
{
    std::function<bool (int slot, const juce::File&)> loadSample;
    std::function<void (int slot)> resetSampleSlot;
    std::function<bool (const juce::File&)> loadSliceSample;
    std::function<void (const std::vector<int>&)> setSlicePoints;
    std::function<void()> clearSliceSample;
};

/** One deck, as the preset functions see it. The references must outlive it. */
struct PresetDeck
{
    juce::AudioProcessorValueTreeState& parameters;
    PatternStore& patterns;
    std::function<SampleFiles()> readSampleFiles; ///< reads paths and points under the deck's lock
    SampleOperations samples;
    std::function<void()> pushUndoSnapshot; ///< called by a load before it changes anything
    juce::String& presetName;
    juce::String& savedPresetText;
};

//==========================================================================
// The preset tree and its text.

/** "VelmoraPreset" */
extern const char* const presetTreeType;
/** ".vlpreset" */
extern const char* const presetFileExtension;
/** The "appVersion" that the writer stores. */
extern const char* const presetAppVersion;

/** The empty step word that a full load writes before reading the patterns. */
constexpr uint32_t emptyStepWord = 0x406400;

/** 0 never stored, 1 stored but kept by a sound-only load (tempo, swing, mutes), 2 always applied. */
int getPresetScope (const juce::String& parameterId);

/** A plain value as the preset stores it: rounded to five decimals, halves away from zero. */
double roundPresetValue (float plainValue);

/** A new tree of the deck's current sound, patterns and sample files, with the given name. */
juce::ValueTree createPresetTree (const PresetDeck&, const juce::String& name);

/** The text in which two states of a deck are compared: the tree with an empty name and
        without "appVersion". */
juce::String createPresetText (const PresetDeck&);

/** A tree as XML text in JUCE's default text format (header, empty line, two-space
        indentation, attributes wrapped at 60 characters, "\r\n" line ends). */
juce::String toPresetText (const juce::ValueTree&);

/** True for a valid tree of type "VelmoraPreset" (letter case counts). */
bool isPresetTree (const juce::ValueTree&);

/** Applies a preset to the deck and returns the stored sample paths that could not be
        used because no file is there. A tree that is not a preset changes nothing (no undo
        snapshot either) and returns an empty list. With soundOnly set, the tempo, the swing,
        the mutes and the patterns stay as they are. Afterwards the deck reads as unmodified. */
juce::StringArray loadPreset (PresetDeck&, const juce::ValueTree& preset, bool soundOnly);

/** Whether the deck differs from its last loaded or saved preset. */
bool isPresetModified (const PresetDeck&);

/** Records that the deck was saved as a preset of the given name. */
void markPresetSaved (PresetDeck&, const juce::String& name);

/** The file for a stored sample path: nothing for an empty path; the file for an absolute
        path of an existing file; otherwise the path is added to missing and nothing returned.
        No path is resolved against any folder. */
std::optional<juce::File> resolveSampleFile (juce::StringArray& missing, const juce::String& path);

//==========================================================================
// The preset library.

/** The factory presets in the order of their resource file names. */
std::vector<PresetListEntry> listFactoryPresets();

/** The tree of the factory preset at this place in that list, reading only the
        presets up to it; invalid past the end. */
juce::ValueTree loadFactoryPresetAt (size_t position);

/** The preset files in the user preset folder, in natural, case-insensitive order of
        their display names (the file name without extension). Only regular files (and links
        to one) are listed: a named pipe or a device there is left out. */
std::vector<PresetListEntry> listUserPresets();

/** The tree of a listed preset, or an invalid tree. A user preset's "name" becomes the
        entry's name. */
juce::ValueTree loadListedPreset (const PresetListEntry&);

/** The preset stored in a file; invalid for an empty path, a missing file, anything that
        is no regular file, a file larger than any preset (checked before reading) or text
        that is not a preset. */
juce::ValueTree loadPresetFile (const juce::File&);

/** Parses XML text; valid only when its root is "VelmoraPreset". */
juce::ValueTree parsePresetText (const juce::String& xmlText);

/** Writes the tree as XML text, creating missing parent folders. An existing file is
        replaced whole or left as it was. */
bool saveTreeToFile (const juce::ValueTree& preset, const juce::File& file);

/** Documents/Tarvix/Velmora/Presets, whether it exists or not. */
juce::File getUserFolder();

/** A preset name turned into a legal file name (may be empty) of at most 128 characters and
        233 bytes of UTF-8, so that the preset's file and the temporary file it is written
        through fit in a file name's 255 bytes. A longer name is cut on a character boundary. */
juce::String sanitiseName (const juce::String& name);

/** The name's extension as sanitiseName keeps it whole: its last "." and what follows, when
        that "." is among the last 12 characters and not the first; empty otherwise. */
juce::String shortExtensionOf (const juce::String& name);

/** The first of name, name + " 2", name + " 3" ... that isTaken refuses, the number put
        before extension. Where a number does not fit in a sanitised name, name is cut before
        it on a character boundary, so every candidate differs and stays as sanitiseName
        finds it. */
juce::String firstFreeName (const juce::String& name, const juce::String& extension,
                            const std::function<bool (const juce::String&)>& isTaken);

/** The user folder's file for a preset name: the sanitised name + ".vlpreset". */
juce::File fileForName (const juce::String& name);

/** Previous / next in a preset list: the index of the entry delta steps away from the
        last entry named currentName, wrapping at both ends. Without such an entry a delta of
        0 or below gives the last entry and a positive delta the first; -1 for an empty list. */
int stepPresetIndex (const std::vector<PresetListEntry>& list, const juce::String& currentName, int delta);
} // namespace presets
} // namespace bv
