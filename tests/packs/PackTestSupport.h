#pragma once

// Helpers for pack tests: sample files with known bytes, a look inside a ZIP,
// hand-made packs with any entry names, and a listing of everything below a
// folder to show what an import wrote.

#include "presets/PresetTestDeck.h"
#include "processor/PresetPacks.h"

#include <map>

namespace bvtest
{
/** A file with the given bytes (made of its name, so that every file differs). */
inline juce::File makeSampleFile (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    juce::String bytes;
    for (int i = 0; i < 50; ++i)
        bytes << file.getFileName() << ' ' << i << '\n';
    file.replaceWithText (bytes);
    return file;
}

/** The names of a ZIP's entries, in archive order. */
inline juce::StringArray zipEntryNames (const juce::File& zipFile)
{
    juce::ZipFile zip (zipFile);
    juce::StringArray names;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);
    return names;
}

/** An entry's bytes as text. */
inline juce::String zipEntryText (const juce::File& zipFile, const juce::String& name)
{
    juce::ZipFile zip (zipFile);
    const int index = zip.getIndexOfFileName (name);
    if (index < 0)
        return {};
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    return in->readEntireStreamAsString();
}

/** A ZIP of the given entries (name, content), stored in this order, any name allowed. */
inline juce::File writeZip (const juce::File& file, const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 6, name,
                          juce::Time::getCurrentTime());

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

/** The text of a small preset named name whose "a" attribute says slotA. */
inline juce::String presetTextWithKickA (const juce::String& name, const juce::String& slotA)
{
    juce::ValueTree tree ("VelmoraPreset");
    tree.setProperty ("name", name, nullptr);
    juce::ValueTree samples ("Samples");
    samples.setProperty ("a", slotA, nullptr);
    tree.appendChild (samples, nullptr);
    return tree.createXml()->toString();
}

/** Every file and folder below root with its size (-1 for a folder). */
inline std::map<juce::String, juce::int64> listTree (const juce::File& root)
{
    std::map<juce::String, juce::int64> found;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& f = entry.getFile();
        found[f.getRelativePathFrom (root)] = f.isDirectory() ? -1 : f.getSize();
    }
    return found;
}
} // namespace bvtest
