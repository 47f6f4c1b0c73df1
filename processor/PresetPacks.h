#pragma once

// Preset packs (".vlpack") and preset import.
//
// A pack is a ZIP archive that carries one preset together with copies of the
// sample files it uses, so that the preset sounds the same on another machine:
//
//   samples/Kick A - <file name>    one entry per sample the preset uses, in
//   samples/Kick B - <file name>    this order (slots a, b, snare, ch, oh,
//   ...                             then the slicer)
//   preset.vlpreset                 the preset, its sample paths replaced by
//                                   the names of those entries
//
// Importing brings a pack or a plain preset file into the user preset folder
// under a free name; a pack's samples go to Samples/<name>/ beside it.
//
// Everything here runs on the message thread and blocks it while files are
// read and written. Failures come back as a juce::Result whose message the
// caller shows ("Import failed" / "Export failed").

#include "processor/Presets.h"

namespace bv::presets
{
/** ".vlpack" */
extern const char* const packFileExtension;

/** "preset.vlpreset", the pack entry that holds the preset. */
extern const char* const packPresetEntryName;

/** Writes a pack of the preset and every sample file it names to target.
    When a sample path is not absolute or names no existing file, fails with a
    message that lists every such path, one per line, and writes nothing. An
    existing target is replaced whole, or left as it was when the write fails.
    The tree passed in is not changed. */
juce::Result exportPack (const juce::ValueTree& preset, const juce::File& target);

/** Imports a ".vlpreset" file (by extension, letter case ignored) or, for any
    other file, a pack into the user preset folder under makeImportName of its
    name. On success entry names the new user preset (factoryIndex -1), ready
    for loadListedPreset; on failure entry is left as it was. */
juce::Result importPreset (const juce::File& file, PresetListEntry& entry);

/** The first free preset name for base: the sanitised base ("Imported" when
    that is empty), then that name + " 2", " 3", ... A name is taken while a
    preset file or a folder in Samples of that name exists. */
juce::String makeImportName (const juce::String& base);

/** The folder that imported samples go to: the user folder's "Samples". */
juce::File getImportedSamplesFolder();
} // namespace bv::presets
