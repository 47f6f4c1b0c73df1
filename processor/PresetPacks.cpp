#include "processor/PresetPacks.h"
#include "processor/SafeXml.h"

#include "engine/samples/SampleFileReading.h"

#include <optional>
#include <vector>

namespace bv::presets
{
const char* const packFileExtension = ".vlpack";
const char* const packPresetEntryName = "preset.vlpreset";

namespace
{
/** Where a preset tree names a sample file, and the prefix of its name in a pack. */
struct SampleReference
{
    const char* element;
    const char* attribute;
    const char* packPrefix;
};

constexpr SampleReference sampleReferences[] = {
    { "Samples", "a", "Kick A - " },      { "Samples", "b", "Kick B - " },    { "Samples", "snare", "Snare - " },
    { "Samples", "ch", "Closed Hat - " }, { "Samples", "oh", "Open Hat - " }, { "Slicer", "path", "Slicer - " },
};

const juce::String samplesFolderPrefix { "samples/" };

constexpr int packCompressionLevel = 6;
constexpr int packWriteBufferSize = 32768;

// The most a sample loader reads is sixty seconds of two channels at 192 kHz;
// in 32-bit samples that is some 92 MB. A sample entry may be that large plus
// room for the file's own headers and tags; anything larger is no sample of a
// preset and could fill the disk.
constexpr juce::int64 maxSampleEntryBytes = bv::dsp::maxSampleFileValues * 4 + 8 * 1024 * 1024;

/** The time to hand the ZIP builder for an entry that should carry t. JUCE 7 stores the
        seconds field unhalved (ZIP counts two-second steps), so a time of 51 s would come
        back a minute off; handing it half the seconds makes the entry read back as t. */
juce::Time zipEntryTime (juce::Time t)
{
    const int seconds = t.getSeconds();
    return t - juce::RelativeTime::milliseconds ((juce::int64) (seconds - seconds / 2) * 1000 + t.getMilliseconds());
}

juce::String readReference (const juce::ValueTree& preset, const SampleReference& ref)
{
    return preset.getChildWithName (ref.element).getProperty (ref.attribute).toString();
}

void writeReference (juce::ValueTree& preset, const SampleReference& ref, const juce::String& value)
{
    auto element = preset.getChildWithName (ref.element);

    if (element.isValid())
        element.setProperty (ref.attribute, value, nullptr);
}

/** Absolute as a preset stores it: "\\" or "/" first, or a drive letter, ":" and then
        nothing, "\\" or "/". Only a path that this platform also takes as absolute is
        looked up, so nothing is ever resolved against the working folder. */
bool isStoredPathAbsolute (const juce::String& path)
{
    const bool storedAbsolute = path.startsWithChar ('\\') || path.startsWithChar ('/')
                                || (juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'
                                    && (path.length() == 2 || path[2] == '\\' || path[2] == '/'));

    return storedAbsolute && juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~');
}

/** The file that a name makes directly inside folder, or nothing when the name would
        lead anywhere else (on this platform a leading "~" names a home folder). */
std::optional<juce::File> plainChild (const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return std::nullopt;

    auto child = folder.getChildFile (name);

    if (child.getParentDirectory() != folder || child.getFileName() != name)
        return std::nullopt;

    return child;
}

/** The file that a pack's sample entry unpacks to inside folder. Entry names are taken
        as hostile: anything but a relative name below "samples/" without empty, "." or ".."
        parts and without backslashes is refused, and so is a file name that sanitises to
        nothing (such as "samples/" or "samples/.."), which would name the folder itself.
        Two entries can clean to one name ("a:b.wav" and "ab.wav"): a name already in taken
        gets the number of a free name before its extension ("ab 2.wav"). */
std::optional<juce::File> sampleTarget (const juce::File& folder, const juce::String& entryName,
                                        const juce::StringArray& taken)
{
    if (! entryName.startsWith (samplesFolderPrefix) || entryName.containsChar ('\\'))
        return std::nullopt;

    juce::StringArray parts;
    parts.addTokens (entryName.substring (samplesFolderPrefix.length()), "/", {});

    if (parts.isEmpty())
        return std::nullopt;

    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return std::nullopt;

    // A leaf that would name a home folder is hostile, not merely renamed.
    if (parts[parts.size() - 1].startsWithChar ('~'))
        return std::nullopt;

    const auto cleaned = sanitiseName (parts[parts.size() - 1]);

    if (cleaned.isEmpty())
        return std::nullopt;

    const auto extension = shortExtensionOf (cleaned);
    return plainChild (folder, firstFreeName (cleaned.dropLastCharacters (extension.length()), extension,
                                              [&taken] (const juce::String& name) { return taken.contains (name); }));
}

/** The bytes of an entry, or nothing when it cannot be read or is too large. */
std::optional<juce::MemoryBlock> readEntry (juce::ZipFile& zip, int index, int maxBytes)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return std::nullopt;

    juce::MemoryOutputStream out;

    if (out.writeFromInputStream (*in, (juce::int64) maxBytes + 1) > maxBytes)
        return std::nullopt;

    return out.getMemoryBlock();
}

/** Copies an entry's bytes into a new file; false when anything falls short or the
        entry holds more than a sample may (whatever its header claims), and then no
        part of it is left behind. */
bool unpackEntry (juce::ZipFile& zip, int index, const juce::File& target)
{
    const auto declared = zip.getEntry (index)->uncompressedSize;

    if (declared > maxSampleEntryBytes)
        return false;

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return false;

    if (target.exists() && ! target.deleteFile())
        return false;

    juce::FileOutputStream out (target);

    if (out.failedToOpen())
        return false;

    const auto copied = out.writeFromInputStream (*in, maxSampleEntryBytes + 1);
    out.flush();

    if (out.getStatus().wasOk() && copied == declared)
        return true;

    target.deleteFile(); // no half sample is left to load
    return false;
}

juce::Result savePresetFailure()
{
    return juce::Result::fail ("Could not save the preset to " + getUserFolder().getFullPathName());
}

/** Names the tree after name and writes it as that user preset. */
juce::Result saveImported (juce::ValueTree& preset, const juce::String& name, PresetListEntry& entry)
{
    preset.setProperty ("name", name, nullptr);
    const auto file = fileForName (name);

    if (file.getParentDirectory() != getUserFolder() || ! saveTreeToFile (preset, file))
        return savePresetFailure();

    entry.name = name;
    entry.file = file;
    entry.factoryIndex = -1;
    return juce::Result::ok();
}

juce::Result importPresetFile (const juce::File& file, PresetListEntry& entry)
{
    auto preset = loadPresetFile (file);

    if (! preset.isValid())
        return juce::Result::fail (file.getFileName() + " is not a Velmora preset.");

    return saveImported (preset, makeImportName (file.getFileNameWithoutExtension()), entry);
}

juce::Result importPack (const juce::File& file, PresetListEntry& entry)
{
    const auto notAnExport = juce::Result::fail (file.getFileName() + " is not a Velmora export.");

    // Only a regular file is opened: a named pipe would block the open, a device read without end.
    if (! bv::isRegularFile (file))
        return notAnExport;

    juce::ZipFile zip (file);
    const int presetIndex = zip.getIndexOfFileName (packPresetEntryName);

    if (presetIndex < 0)
        return notAnExport;

    const auto presetBytes = readEntry (zip, presetIndex, (int) bv::maxOutsideTextBytes);

    if (! presetBytes)
        return notAnExport;

    const auto presetText = bv::textFromOutsideBytes (presetBytes->getData(), presetBytes->getSize());
    auto preset = presetText ? parsePresetText (*presetText) : juce::ValueTree();
    if (! preset.isValid())
        return notAnExport;

    const auto name = makeImportName (preset.hasProperty ("name") ? preset.getProperty ("name").toString()
                                                                  : file.getFileNameWithoutExtension());
    const auto sampleFolder = plainChild (getImportedSamplesFolder(), name);

    if (! sampleFolder)
        return savePresetFailure();

    // The entries unpacked so far and the files they went to: an entry that two references
    // name is unpacked once, and no two entries share a file.
    juce::StringPairArray unpacked (false);

    for (const auto& ref : sampleReferences)
    {
        const auto entryName = readReference (preset, ref);

        if (entryName.isEmpty())
            continue;

        writeReference (preset, ref, {});

        if (! entryName.startsWith (samplesFolderPrefix))
            continue;

        if (unpacked.containsKey (entryName))
        {
            writeReference (preset, ref, sampleFolder->getChildFile (unpacked[entryName]).getFullPathName());
            continue;
        }

        const int index = zip.getIndexOfFileName (entryName);

        if (index < 0)
            continue;

        const auto target = sampleTarget (*sampleFolder, entryName, unpacked.getAllValues());

        if (! target || zip.getEntry (index)->uncompressedSize > maxSampleEntryBytes
            || ! sampleFolder->createDirectory() || ! unpackEntry (zip, index, *target))
            return juce::Result::fail ("Could not extract " + entryName);

        unpacked.set (entryName, target->getFileName());
        writeReference (preset, ref, target->getFullPathName());
    }

    return saveImported (preset, name, entry);
}

/** A sample file of the preset that goes into the pack. */
struct PackedSample
{
    juce::File file;
    juce::String entryName;
};
} // namespace

//==============================================================================
juce::Result exportPack (const juce::ValueTree& preset, const juce::File& target)
{
    auto copy = preset.createCopy();
    std::vector<PackedSample> samples;
    juce::StringArray missing;

    for (const auto& ref : sampleReferences)
    {
        const auto path = readReference (copy, ref);

        if (path.isEmpty())
            continue;

        if (isStoredPathAbsolute (path) && bv::isRegularFile (juce::File (path)))
        {
            const juce::File file (path);
            const auto entryName = samplesFolderPrefix + ref.packPrefix + file.getFileName();
            samples.push_back ({ file, entryName });
            writeReference (copy, ref, entryName);
        }
        else
        {
            missing.add (path);
        }
    }

    if (! missing.isEmpty())
        return juce::Result::fail ("These sample files could not be found:\n" + missing.joinIntoString ("\n"));

    const auto xml = copy.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("Could not write the preset.");

    const auto writeFailure = juce::Result::fail ("Could not write " + target.getFullPathName());

    // The samples go in as streams on the files themselves, so that a sample that is a
    // symbolic link is packed as the bytes it points to, not as the link.
    juce::ZipFile::Builder builder;

    for (const auto& sample : samples)
    {
        auto in = sample.file.createInputStream();

        if (in == nullptr)
            return writeFailure;

        builder.addEntry (in.release(), packCompressionLevel, sample.entryName,
                          zipEntryTime (sample.file.getLastModificationTime()));
    }

    const auto text = xml->toString();
    builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true),
                      packCompressionLevel, packPresetEntryName, zipEntryTime (juce::Time::getCurrentTime()));

    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile(), packWriteBufferSize);

        if (out.failedToOpen() || ! builder.writeToStream (out, nullptr))
            return writeFailure;

        out.flush();

        if (out.getStatus().failed())
            return writeFailure;
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return writeFailure;

    return juce::Result::ok();
}

juce::Result importPreset (const juce::File& file, PresetListEntry& entry)
{
    if (file.getFileExtension().equalsIgnoreCase (presetFileExtension))
        return importPresetFile (file, entry);

    return importPack (file, entry);
}

juce::String makeImportName (const juce::String& base)
{
    // A leading "~" would make the preset's file and sample folder name a home folder on
    // this platform instead of a child of the user folder, so it is dropped as well.
    auto name = sanitiseName (base);

    while (name.startsWithChar ('~'))
        name = sanitiseName (name.substring (1));

    if (name.isEmpty())
        name = "Imported";

    const auto samplesFolder = getImportedSamplesFolder();

    return firstFreeName (name, {}, [&samplesFolder] (const juce::String& candidate) {
        return fileForName (candidate).exists() || samplesFolder.getChildFile (candidate).exists();
    });
}

juce::File getImportedSamplesFolder()
{
    return getUserFolder().getChildFile ("Samples");
}
} // namespace bv::presets
