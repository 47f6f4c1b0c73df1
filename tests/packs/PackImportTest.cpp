// Import of packs and preset files: free names, unpacked samples that load on
// another machine, hostile entry names, and the failures the preset bar shows.

#include "PackTestSupport.h"
#include "support/HostileXml.h"
#include "support/OddFiles.h"

#include <gtest/gtest.h>

namespace presets = bv::presets;

namespace
{
/** size zero bytes, made as they are read. */
class ZeroStream : public juce::InputStream
{
public:
    explicit ZeroStream (juce::int64 size) : total (size) {}
    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 p) override
    {
        // Positions are clamped to 0..total, which keeps total - position in read from going
        // negative.
        position = juce::jlimit ((juce::int64) 0, total, p);
        return true;
    }
    int read (void* dest, int maxBytes) override
    {
        // Near the end this is the number of bytes left, and at the end it is 0, which tells the
        // reader that the stream is finished. The result fits an int because it is at most
        // maxBytes.
        const int n = (int) std::min ((juce::int64) maxBytes, total - position);
        std::memset (dest, 0, (size_t) n);
        position += n;
        return n;
    }

private:
    juce::int64 total, position = 0;
};

/** Writes a 32-bit little-endian number into a file at a position. */
void patchInt (const juce::File& file, juce::int64 position, uint32_t value)
{
    // JUCE opens an existing file without truncating it and starts at its end, so the position has
    // to be set before writing, and the rest of the file stays as it is.
    juce::FileOutputStream out (file);
    // ASSERT_TRUE returns from this function alone; the test that called it goes on. The test with
    // the patched pack therefore reads the size back before it relies on it.
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (out.setPosition (position));
    out.writeInt ((int) value);
}
// Tests put a pack or preset file into downloads, call import, and then look at the returned
// message, at entry, and at what now lies on disk under home. Entry is the out parameter: a
// successful import fills it, a failed one has to leave it alone.
class PackImport : public ::testing::Test
{
protected:
    juce::File home = bvtest::testHome();
    juce::File downloads = home.getChildFile ("Downloads");
    // The starting values are ones no import here produces: a success sets factoryIndex to -1, so
    // a 7 afterwards shows that the entry was not written.
    bv::PresetListEntry entry { "untouched", home.getChildFile ("untouched"), 7 };

    juce::Result import (const juce::File& file) { return presets::importPreset (file, entry); }

    void expectEntryUntouched() const
    {
        EXPECT_EQ (entry.name, "untouched");
        EXPECT_EQ (entry.factoryIndex, 7);
    }

    /** A pack made by the export from a deck whose samples then vanish, as on another machine. */
    juce::File exportedPack (const juce::String& name)
    {
        const auto source = home.getChildFile ("source");
        bvtest::PresetTestDeck deck;
        const auto kick = bvtest::makeSampleFile (source.getChildFile ("kick.wav"));
        const auto hat = bvtest::makeSampleFile (source.getChildFile ("hat.wav"));
        const auto loop = bvtest::makeSampleFile (source.getChildFile ("loop.wav"));
        // Both kick layers share one file, and two slots stay empty, so a round trip covers
        // shared, present and absent samples at once.
        deck.files.slotPaths = { kick.getFullPathName(), kick.getFullPathName(), {}, hat.getFullPathName(), {} };
        deck.files.slicerPath = loop.getFullPathName();
        deck.setPlain ("cutoff", 1234.0f);

        const auto pack = downloads.getChildFile ("Shared.vlpack");
        pack.getParentDirectory().createDirectory();
        // The ASSERT macros need a function that returns void, so EXPECT_TRUE is used here.
        EXPECT_TRUE (presets::exportPack (deck.tree (name), pack).wasOk());

        // The bytes have to be collected before the folder is deleted. The order kick, hat, loop
        // is the one in which the import test joins the unpacked files.
        sourceBytes = kick.loadFileAsString() + hat.loadFileAsString() + loop.loadFileAsString();
        // With the originals gone, a sample that loads later can have come from nowhere but the
        // pack.
        source.deleteRecursively();
        return pack;
    }

    juce::String sourceBytes;
};
} // namespace

TEST_F (PackImport, APackImportedTwiceGivesTwoPresetsThatFindEverySample)
{
    const auto pack = exportedPack ("X");

    // The same pack is imported in both rounds. The first leaves "X" taken on disk, so the second
    // has to move on to "X 2".
    for (const juce::String name : { "X", "X 2" })
    {
        SCOPED_TRACE (name.toStdString());
        ASSERT_TRUE (import (pack).wasOk());
        EXPECT_EQ (entry.name, name);
        EXPECT_EQ (entry.file, presets::getUserFolder().getChildFile (name + ".vlpreset"));
        EXPECT_EQ (entry.factoryIndex, -1);

        const auto folder = presets::getImportedSamplesFolder().getChildFile (name);
        // The preset is loaded through the entry the import filled in, which shows that the entry
        // is enough to find the file.
        const auto tree = presets::loadListedPreset (entry);
        ASSERT_TRUE (tree.isValid());
        // The name inside the file is rewritten to the free name: the pack says "X", but the
        // second import stores "X 2".
        EXPECT_EQ (tree["name"].toString(), name);

        bvtest::PresetTestDeck deck;
        // load returns the samples it could not find, so an empty list means that each stored path
        // leads to a file.
        EXPECT_EQ (deck.load (tree), juce::StringArray()) << "every sample is found";
        EXPECT_NEAR (deck.plain ("cutoff"), 1234.0f, 0.01f);
        // The unpacked file keeps the entry name without "samples/", and the stored reference
        // becomes its absolute path. Layers A and B get a file each, although their bytes are the
        // same.
        EXPECT_EQ (deck.files.slotPaths[0], folder.getChildFile ("Kick A - kick.wav").getFullPathName());
        EXPECT_EQ (deck.files.slotPaths[1], folder.getChildFile ("Kick B - kick.wav").getFullPathName());
        EXPECT_EQ (deck.files.slotPaths[2], "");
        EXPECT_EQ (deck.files.slotPaths[3], folder.getChildFile ("Closed Hat - hat.wav").getFullPathName());
        EXPECT_EQ (deck.files.slicerPath, folder.getChildFile ("Slicer - loop.wav").getFullPathName());

        EXPECT_EQ (juce::File (deck.files.slotPaths[0]).loadFileAsString()
                       + juce::File (deck.files.slotPaths[3]).loadFileAsString()
                       + juce::File (deck.files.slicerPath).loadFileAsString(),
                   sourceBytes);
    }

    // Two listed presets show that the second import did not replace the first.
    EXPECT_EQ (presets::listUserPresets().size(), 2u);
}

TEST_F (PackImport, PackNamesComeFromThePresetOrElseTheFile)
{
    struct Case
    {
        const char* storedName;
        const char* fileName;
        const char* imported;
    };
    // Names are cleaned before use: "~root" loses its "~", while "...", " :?: " and "~" have
    // nothing left and fall back to "Imported".
    const Case cases[] = {
        { "My Kit", "whatever.vlpack", "My Kit" }, { nullptr, "From File.vlpack", "From File" },
        { "...", "dots.vlpack", "Imported" },      { " :?: ", "marks.vlpack", "Imported" },
        { "~", "home.vlpack", "Imported" },        { "~root", "user.vlpack", "root" },
        { "Loops", "archive.zip", "Loops" }, // any extension but ".vlpreset" is a pack
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        juce::ValueTree tree ("VelmoraPreset");
        // A null storedName leaves the attribute out altogether, and the pack's file name without
        // its extension is used instead.
        if (c.storedName != nullptr)
            tree.setProperty ("name", c.storedName, nullptr);

        const auto pack = bvtest::writeZip (downloads.getChildFile (c.fileName),
                                            { { "preset.vlpreset", tree.createXml()->toString() } });
        ASSERT_TRUE (import (pack).wasOk());
        EXPECT_EQ (entry.name, c.imported);
        // JUCE's getChildFile takes a name that starts with "~" as an absolute path. Such a name,
        // used as stored, would put the preset outside the user folder.
        EXPECT_EQ (entry.file.getParentDirectory(), presets::getUserFolder());
        EXPECT_EQ (presets::loadPresetFile (entry.file)["name"].toString(), c.imported);
        // Three cases end up as "Imported". Without this reset the second of them would find the
        // name taken and get a number.
        presets::getUserFolder().deleteRecursively();
    }
}

TEST_F (PackImport, FreeNamesSkipPresetFilesAndSampleFolders)
{
    EXPECT_EQ (presets::makeImportName ("Kit"), "Kit");

    // Numbering starts at 2: with "Kit" taken by a preset file, the first name to try is "Kit 2".
    presets::fileForName ("Kit").create();
    EXPECT_EQ (presets::makeImportName ("Kit"), "Kit 2");

    presets::getImportedSamplesFolder().getChildFile ("Kit 2").createDirectory();
    presets::getImportedSamplesFolder().getChildFile ("Kit 3").create(); // a file there counts too
    // The name is trimmed first. "Kit" is then taken by a preset file, "Kit 2" by a folder and
    // "Kit 3" by a file among the samples, which leaves "Kit 4".
    EXPECT_EQ (presets::makeImportName (" Kit "), "Kit 4");

    EXPECT_EQ (presets::makeImportName (""), "Imported");
}

TEST_F (PackImport, PresetFilesAreImportedUnderFreeNames)
{
    bvtest::PresetTestDeck deck;
    // No such file exists. Importing a plain preset neither looks for its samples nor changes
    // their paths.
    deck.files.slotPaths[0] = "/elsewhere/kick.wav";
    // The extension in capitals still marks a preset file. The name comes from the file, "My Kit",
    // and not from the "Stored Name" inside, unlike with a pack.
    const auto file = downloads.getChildFile ("My Kit.VLPRESET");
    ASSERT_TRUE (presets::saveTreeToFile (deck.tree ("Stored Name"), file));

    for (const juce::String name : { "My Kit", "My Kit 2" })
    {
        ASSERT_TRUE (import (file).wasOk());
        EXPECT_EQ (entry.name, name);
        EXPECT_EQ (entry.file, presets::fileForName (name));
        const auto tree = presets::loadPresetFile (entry.file);
        EXPECT_EQ (tree["name"].toString(), name);
        EXPECT_EQ (tree.getChildWithName ("Samples")["a"].toString(), "/elsewhere/kick.wav") << "paths stay as stored";
    }

    // A plain preset brings no samples, so not even an empty folder is made for them.
    EXPECT_FALSE (presets::getImportedSamplesFolder().exists());
}

TEST_F (PackImport, FilesThatAreNoPresetOrPackFailWithTheirNames)
{
    const auto junk = downloads.getChildFile ("junk.vlpack");
    junk.getParentDirectory().createDirectory();
    junk.replaceWithText ("not a zip at all");

    const auto badPreset = downloads.getChildFile ("bad.vlpreset");
    badPreset.replaceWithText ("<NotAPreset/>");

    struct Case
    {
        juce::File file;
        juce::String message;
    };
    // The extension decides which message is shown: anything but ".vlpreset" is reported as an
    // export, even a missing file or a folder. A pack needs an entry named exactly
    // "preset.vlpreset" at its top level, with a preset as its root element.
    const Case cases[] = {
        { junk, "junk.vlpack is not a Velmora export." },
        { bvtest::writeZip (downloads.getChildFile ("other.vlpack"), { { "samples/Kick A - k.wav", "x" } }),
          "other.vlpack is not a Velmora export." },
        { bvtest::writeZip (downloads.getChildFile ("nested.vlpack"),
                            { { "kit/preset.vlpreset", bvtest::presetTextWithKickA ("N", "") } }),
          "nested.vlpack is not a Velmora export." },
        { bvtest::writeZip (downloads.getChildFile ("text.vlpack"), { { "preset.vlpreset", "<Other/>" } }),
          "text.vlpack is not a Velmora export." },
        { downloads.getChildFile ("missing.vlpack"), "missing.vlpack is not a Velmora export." },
        { downloads, "Downloads is not a Velmora export." },
        { badPreset, "bad.vlpreset is not a Velmora preset." },
    };

    // Building the cases above already wrote their packs into downloads, so the listing has to be
    // taken after them.
    const auto before = bvtest::listTree (home);
    for (const auto& c : cases)
    {
        EXPECT_EQ (import (c.file).getErrorMessage(), c.message);
        expectEntryUntouched();
    }
    EXPECT_EQ (bvtest::listTree (home), before);
}

TEST_F (PackImport, PipesAndDevicesFailAtOnceWithTheirNames)
{
    struct Case
    {
        const char* fileName;
        bool pipe;
        const char* message;
    };
    const Case cases[] = {
        { "fifo.vlpreset", true, "fifo.vlpreset is not a Velmora preset." },
        { "fifo.vlpack", true, "fifo.vlpack is not a Velmora export." },
        { "Zero.vlpreset", false, "Zero.vlpreset is not a Velmora preset." },
        { "Zero.vlpack", false, "Zero.vlpack is not a Velmora export." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = downloads.getChildFile (c.fileName);
        ASSERT_TRUE (c.pipe ? bvtest::makeFifo (file) : bvtest::makeZeroLink (file));

        auto message = std::make_shared<juce::String>();
        // A read from the pipe or the endless device would not come back, so the import runs under
        // a time limit and has to refuse the file before it reads it.
        EXPECT_TRUE (bvtest::returnsWithin (
            std::chrono::seconds (1),
            [file, message] {
                // The lambda uses an entry of its own because the call could outlast the test, and
                // the fixture's entry would then be gone.
                bv::PresetListEntry ignored;
                *message = presets::importPreset (file, ignored).getErrorMessage();
            },
            file));
        EXPECT_EQ (*message, c.message);
    }
    EXPECT_FALSE (presets::getUserFolder().exists());
}

TEST_F (PackImport, LongNamesImportCutToFitAFileName)
{
    const auto repeated = [] (int times) {
        // This character takes three bytes in UTF-8, so a limit in bytes is reached long before
        // one in characters: 128 of them are 384 bytes, more than the 255 that common file systems
        // allow for a name.
        return juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), times);
    };
    // The entry name is long inside the pack as well. The reference has to match it in full, and
    // the cut applies to the file written on disk.
    const auto entryName = "samples/" + repeated (128) + ".wav";
    const auto pack =
        bvtest::writeZip (downloads.getChildFile ("Long.vlpack"),
                          { { entryName, "sample bytes" },
                            { "preset.vlpreset", bvtest::presetTextWithKickA (repeated (128), entryName) } });

    // 77 characters are 231 bytes, and " 2" makes 233; with ".vlpreset" the file name has 242,
    // still under 255. The number is added without shortening the name further.
    for (const auto& name : { repeated (77), repeated (77) + " 2" })
    {
        SCOPED_TRACE (name.toStdString());
        // Comparing the message with "" prints the reason when the import fails.
        ASSERT_EQ (import (pack).getErrorMessage(), "");
        EXPECT_EQ (entry.name, name);
        const auto sample =
            presets::getImportedSamplesFolder().getChildFile (name).getChildFile (repeated (76) + ".wav");
        // The sample's name is cut before its extension, which stays whole: 76 characters and
        // ".wav" are 232 bytes.
        EXPECT_EQ (presets::loadPresetFile (entry.file).getChildWithName ("Samples")["a"].toString(),
                   sample.getFullPathName());
        EXPECT_EQ (sample.loadFileAsString(), "sample bytes");
    }

    // A preset file whose name fits on the disk, but not with the temporary file's suffix.
    const auto file = downloads.getChildFile (repeated (80) + ".vlpreset");
    {
        juce::FileOutputStream out (file); // written in place: a temporary file's name would not fit
        ASSERT_TRUE (out.openedOk());
        out << "<VelmoraPreset/>";
    }
    ASSERT_EQ (import (file).getErrorMessage(), "");
    // The file's 80 characters are cut to 77 as well. That name and the one with " 2" are taken by
    // the two imports above, so this one gets " 3".
    EXPECT_EQ (entry.name, repeated (77) + " 3");

    // The free name of a name of 128 characters takes its number in place of its last ones.
    const auto ascii = juce::String::repeatedString ("k", 128);
    const auto asciiPack = bvtest::writeZip (downloads.getChildFile ("Ascii.vlpack"),
                                             { { "preset.vlpreset", bvtest::presetTextWithKickA (ascii, {}) } });
    ASSERT_TRUE (import (asciiPack).wasOk());
    auto second = std::make_shared<bv::PresetListEntry>();
    // If the number were added at the end and then cut off again at 128 characters, each try would
    // give the taken name once more and the search would not end. The time limit turns that into a
    // failure.
    EXPECT_TRUE (bvtest::returnsWithin (std::chrono::seconds (5),
                                        [asciiPack, second] { presets::importPreset (asciiPack, *second); }));
    // 126 characters and " 2" make 128 again.
    EXPECT_EQ (second->name, ascii.dropLastCharacters (2) + " 2");
}

TEST_F (PackImport, HostileSampleEntriesAreRefusedAndWriteNothing)
{
    // Each name is both the "a" attribute and an entry of the pack. Left to a plain path
    // join, each would write outside the preset's sample folder, or over the folder itself.
    const char* hostile[] = {
        "samples/",
        "samples/..",
        "samples/.",
        "samples/../../../../../../escape.wav",
        "samples/../../Presets/Kick.vlpreset",
        "samples/sub/../../escape.wav",
        "samples/..\\..\\escape.wav",
        "samples/\\escape.wav",
        "samples//escape.wav",
        "samples/a//escape.wav",
        "samples/~",
        "samples/~root",
        "samples/...",
    };

    for (const juce::String name : hostile)
    {
        SCOPED_TRACE (name.toStdString());
        const auto pack = bvtest::writeZip (
            downloads.getChildFile ("evil.vlpack"),
            { { name, "evil bytes" }, { "preset.vlpreset", bvtest::presetTextWithKickA ("X", name) } });
        // The pack lies under home too, so it has to be written before the listing is taken.
        const auto before = bvtest::listTree (home);

        // The message quotes the entry name as it stands in the pack, not a cleaned form of it.
        EXPECT_EQ (import (pack).getErrorMessage(), "Could not extract " + name);
        expectEntryUntouched();
        // An equal listing also means that no preset was saved and no empty sample folder was left
        // behind.
        EXPECT_EQ (bvtest::listTree (home), before);
    }
}

TEST_F (PackImport, ReferencesThatNameNoEntryOfThePackEndUpEmpty)
{
    // Absolute, outside "samples/" or without a matching entry: the slot loads without a
    // file, no error, and the entries themselves are never written anywhere.
    const char* references[] = { "/tmp/velmora-escape.wav", "../escape.wav", "samples/missing.wav", "Samples/k.wav",
                                 "" };

    for (const juce::String reference : references)
    {
        SCOPED_TRACE (reference.toStdString());
        // Apart from "samples/missing.wav", each reference has an entry of exactly that name in
        // the pack. A matching entry is thus not enough: the name must also begin with "samples/",
        // in lower case.
        const auto pack = bvtest::writeZip (downloads.getChildFile ("odd.vlpack"),
                                            { { "samples/other.wav", "bytes" },
                                              { "", "empty name" },
                                              { "/tmp/velmora-escape.wav", "bytes" },
                                              { "../escape.wav", "bytes" },
                                              { "Samples/k.wav", "bytes" },
                                              { "preset.vlpreset", bvtest::presetTextWithKickA ("Odd", reference) } });

        // Unlike the refused names in the test above, these references do not fail the import; the
        // preset is saved with the path emptied.
        ASSERT_TRUE (import (pack).wasOk());
        EXPECT_EQ (presets::loadPresetFile (entry.file).getChildWithName ("Samples")["a"].toString(), "");
        // Even "samples/other.wav" is not unpacked, because entries are written on behalf of the
        // slots that name them. With no sample to write, the folder is not made.
        EXPECT_FALSE (presets::getImportedSamplesFolder().exists());
        EXPECT_FALSE (juce::File ("/tmp/velmora-escape.wav").exists());
        presets::getUserFolder().deleteRecursively();
    }
}

TEST_F (PackImport, AFailureAfterSomeSamplesKeepsThemAndTheNextImportTakesTheNextName)
{
    juce::ValueTree tree ("VelmoraPreset");
    tree.setProperty ("name", "Half", nullptr);
    juce::ValueTree samples ("Samples");
    // Slot "a" is handled before "b", so the good sample is already on disk when the bad name
    // stops the import.
    samples.setProperty ("a", "samples/Kick A - k.wav", nullptr);
    samples.setProperty ("b", "samples/..", nullptr);
    tree.appendChild (samples, nullptr);

    const auto pack = bvtest::writeZip (downloads.getChildFile ("half.vlpack"),
                                        { { "samples/Kick A - k.wav", "kick" },
                                          { "samples/..", "evil" },
                                          { "preset.vlpreset", tree.createXml()->toString() } });

    EXPECT_EQ (import (pack).getErrorMessage(), "Could not extract samples/..");
    const auto folder = presets::getImportedSamplesFolder().getChildFile ("Half");
    EXPECT_EQ (folder.getChildFile ("Kick A - k.wav").loadFileAsString(), "kick");
    // The preset is saved after its samples, so a failed extraction leaves no preset that points
    // to missing files.
    EXPECT_FALSE (presets::fileForName ("Half").exists());
    // The folder left behind is enough to count "Half" as taken, so a later import does not mix
    // its samples with the old ones.
    EXPECT_EQ (presets::makeImportName ("Half"), "Half 2");
}

TEST_F (PackImport, AnUnwritableUserFolderFailsWithItsPath)
{
    const auto file = downloads.getChildFile ("Kit.vlpreset");
    ASSERT_TRUE (presets::saveTreeToFile (bvtest::PresetTestDeck().tree ("Kit"), file));

    // A file where the preset folder should be: nothing can be saved in it.
    presets::getUserFolder().getParentDirectory().createDirectory();
    presets::getUserFolder().replaceWithText ("in the way");

    // The message names the folder that cannot be written to, not the preset file, and it is the
    // same for a preset file and for a pack.
    const auto message = "Could not save the preset to " + presets::getUserFolder().getFullPathName();
    EXPECT_EQ (import (file).getErrorMessage(), message);
    EXPECT_EQ (import (bvtest::writeZip (downloads.getChildFile ("Kit.vlpack"),
                                         { { "preset.vlpreset", bvtest::presetTextWithKickA ("Kit", "") } }))
                   .getErrorMessage(),
               message);
    expectEntryUntouched();
}

TEST_F (PackImport, EntryNamesUnpackToTheirSanitisedLastPart)
{
    // Ordinary names that are not the export's own still unpack, flat, into the sample folder.
    struct Case
    {
        const char* entryName;
        const char* fileName;
    };
    // The folders are dropped, then the last part is cleaned: "a:b?.wav" loses ":" and "?" and
    // becomes "ab.wav", and ".hidden.wav" loses its leading dot.
    const Case cases[] = {
        { "samples/Kick A - kick.wav", "Kick A - kick.wav" },     { "samples/sub/kick.wav", "kick.wav" },
        { "samples/Kick A - a:b?.wav", "Kick A - ab.wav" },       { "samples/.hidden.wav", "hidden.wav" },
        { "samples/Kick A - ~tilde.wav", "Kick A - ~tilde.wav" }, // a "~" past the first character is plain
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entryName);
        const auto pack = bvtest::writeZip (downloads.getChildFile ("ok.vlpack"),
                                            { { c.entryName, "sample bytes" },
                                              { "preset.vlpreset", bvtest::presetTextWithKickA ("Ok", c.entryName) } });
        ASSERT_TRUE (import (pack).wasOk());

        const auto expected = presets::getImportedSamplesFolder().getChildFile ("Ok").getChildFile (c.fileName);
        // The preset has to store the path of the cleaned file, since the name from the pack does
        // not exist on disk.
        EXPECT_EQ (presets::loadPresetFile (entry.file).getChildWithName ("Samples")["a"].toString(),
                   expected.getFullPathName());
        EXPECT_EQ (expected.loadFileAsString(), "sample bytes");
        // Each case imports a preset called "Ok", so the name has to be free again for the next
        // one.
        presets::getUserFolder().deleteRecursively();
    }
}

TEST_F (PackImport, EntriesThatCleanToOneNameLandOnFilesOfTheirOwn)
{
    struct Case
    {
        const char* slot;
        const char* entryName;
        const char* fileName;
        const char* bytes;
    };
    // "a:b.wav" is cleaned to "ab.wav", so the real "ab.wav" moves to "ab 2.wav" and the one from
    // "sub" to "ab 3.wav". "AB.wav" keeps its name because case counts, which needs a file system
    // that tells the two apart.
    const Case cases[] = {
        { "a", "samples/a:b.wav", "ab.wav", "first" },          { "b", "samples/ab.wav", "ab 2.wav", "second" },
        { "snare", "samples/sub/ab.wav", "ab 3.wav", "third" }, { "ch", "samples/AB.wav", "AB.wav", "fourth" },
        { "oh", "samples/a:b.wav", "ab.wav", "first" }, // one entry named twice is unpacked once
    };

    juce::ValueTree preset ("VelmoraPreset"), samples ("Samples");
    std::vector<std::pair<juce::String, juce::String>> entries;
    for (const auto& c : cases)
    {
        samples.setProperty (c.slot, c.entryName, nullptr);
        // Slot "oh" names the same entry as slot "a", so the entry goes into the pack once while
        // both slots refer to it.
        if (juce::String (c.slot) != "oh")
            entries.emplace_back (c.entryName, c.bytes);
    }
    preset.setProperty ("name", "Clash", nullptr);
    preset.appendChild (samples, nullptr);
    entries.emplace_back ("preset.vlpreset", preset.createXml()->toString());

    ASSERT_TRUE (import (bvtest::writeZip (downloads.getChildFile ("Clash.vlpack"), entries)).wasOk());
    const auto folder = presets::getImportedSamplesFolder().getChildFile ("Clash");
    const auto stored = presets::loadPresetFile (entry.file).getChildWithName ("Samples");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        EXPECT_EQ (stored[c.slot].toString(), folder.getChildFile (c.fileName).getFullPathName());
        EXPECT_EQ (folder.getChildFile (c.fileName).loadFileAsString(), c.bytes);
    }
    // Five slots lead to four files, since "a" and "oh" share one.
    EXPECT_EQ (bvtest::listTree (folder).size(), 4u);
}

TEST_F (PackImport, PresetsWithDeclarationsOrDeepNestingAreNoPresetAndWriteNothing)
{
    ASSERT_TRUE (downloads.createDirectory());
    // Downloads is made before this listing, and both files are deleted at the end of each round,
    // so whatever else differs was left by an import.
    const auto before = bvtest::listTree (home);
    for (const auto& c : bvtest::hostileXml ("VelmoraPreset"))
    {
        SCOPED_TRACE (c.what);
        const auto file = downloads.getChildFile ("Hostile.vlpreset");
        ASSERT_TRUE (file.replaceWithText (c.text));
        // The same text is tried as a bare file and inside a pack, because each way in has its own
        // message and both must refuse it.
        EXPECT_EQ (import (file).getErrorMessage(), "Hostile.vlpreset is not a Velmora preset.");

        const auto pack =
            bvtest::writeZip (downloads.getChildFile ("Hostile.vlpack"), { { "preset.vlpreset", c.text } });
        EXPECT_EQ (import (pack).getErrorMessage(), "Hostile.vlpack is not a Velmora export.");
        expectEntryUntouched();
        file.deleteFile();
        pack.deleteFile();
        EXPECT_EQ (bvtest::listTree (home), before);
    }
}

TEST_F (PackImport, ASampleEntryLargerThanAnyLoaderUsesIsNotExtracted)
{
    // Sixty seconds of two channels at 192 kHz in 32-bit samples, with room for the
    // file's headers, is the most a sample may hold; zeros pack into a few hundred KB.
    const juce::int64 tooLarge = (juce::int64) 60 * 2 * 192000 * 4 + 8 * 1024 * 1024 + 1;
    const juce::String entryName = "samples/Kick A - big.wav";
    const auto text = bvtest::presetTextWithKickA ("Big", entryName);

    const auto pack = downloads.getChildFile ("Big.vlpack");
    {
        juce::ZipFile::Builder builder;
        // The size comes to 92,160,000 + 8,388,608 + 1 = 100,548,609 bytes, one more than allowed.
        // The builder takes ownership of the stream. This entry has to be added first, because the
        // patches below rely on its place in the file.
        builder.addEntry (new ZeroStream (tooLarge), 6, entryName, juce::Time::getCurrentTime());
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 6,
                          "preset.vlpreset", juce::Time::getCurrentTime());
        ASSERT_TRUE (downloads.createDirectory());
        // The stream is closed at the end of this block, so the pack is complete on disk before
        // its size is read and it is copied.
        juce::FileOutputStream out (pack);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    // The pack itself is small, so its size on disk cannot be what gets it refused.
    ASSERT_LT (pack.getSize(), 1024 * 1024);

    // The same entry with headers that claim 1000 bytes: the copy stops at the cap.
    const auto lying = downloads.getChildFile ("Lying.vlpack");
    ASSERT_TRUE (pack.copyFileTo (lying));
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (lying.loadFileAsData (bytes));
        const auto* end = static_cast<const uint8_t*> (bytes.getData()) + bytes.getSize();
        ASSERT_EQ (juce::ByteOrder::littleEndianInt (end - 22), 0x06054b50u); // end of central directory
        // The end record is 22 bytes long when the archive has no comment, and its field at offset
        // 16 holds the position of the central directory.
        const auto directory = (juce::int64) juce::ByteOrder::littleEndianInt (end - 22 + 16);
        // In a local header the uncompressed size comes after 22 bytes: signature 4, version,
        // flags, method, time and date 2 each, then CRC and compressed size 4 each.
        patchInt (lying, 22, 1000); // the sample's local header comes first
        // A directory entry has one more 2-byte version field in front, which moves the same size
        // to offset 24.
        patchInt (lying, directory + 24, 1000); // and its directory entry first in the directory
    }
    {
        juce::ZipFile zip (lying);
        // Reading the size back shows that the patch hit the right field and that juce::ZipFile
        // believes it, so a check of the stated size alone would let this entry through.
        ASSERT_EQ (zip.getEntry (0)->uncompressedSize, 1000);
    }

    for (const auto& file : { pack, lying })
    {
        SCOPED_TRACE (file.getFileName());
        const auto before = bvtest::listTree (home);
        EXPECT_EQ (import (file).getErrorMessage(), "Could not extract " + entryName);
        expectEntryUntouched();

        // Nothing half-written: at most the preset's empty sample folder is new.
        for (const auto& [path, size] : bvtest::listTree (home))
            EXPECT_TRUE (before.count (path) > 0 || size == -1) << path;
        // The sample fails before the preset is saved, so "Big" does not appear among the presets.
        EXPECT_FALSE (presets::fileForName ("Big").exists());
    }
}
