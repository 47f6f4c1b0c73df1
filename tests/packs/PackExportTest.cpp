// Pack export: entry names and their order, the preset inside with its sample
// paths turned into entry names, missing samples, and failed writes.

#include "PackTestSupport.h"
#include "support/OddFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace presets = bv::presets;

namespace
{
class PackExport : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, so home has to stay above source and
    // target, which are built from it.
    juce::File home = bvtest::testHome();
    juce::File source = home.getChildFile ("source");
    juce::File target = home.getChildFile ("Desktop").getChildFile ("Kit.vlpack");
    bvtest::PresetTestDeck deck;

    // The export does not make a missing target folder (see
    // FailedWritesNameTheTargetAndLeaveNoPack), so the folder has to be there before a test body
    // runs.
    void SetUp() override { target.getParentDirectory().createDirectory(); }

    juce::File sample (const juce::String& name) { return bvtest::makeSampleFile (source.getChildFile (name)); }
};
} // namespace

TEST_F (PackExport, EntriesFollowTheReferenceOrderAndThePresetNamesThem)
{
    const auto kick = sample ("kick.wav");
    const auto snare = sample ("snare.aif");
    const auto ch = sample ("ch.flac");
    const auto oh = sample ("oh.wav");
    const auto loop = sample ("loop.mp3");

    // Kick layers A and B share one file: it is stored twice, under both prefixes.
    deck.files.slotPaths = { kick.getFullPathName(), kick.getFullPathName(), snare.getFullPathName(),
                             ch.getFullPathName(), oh.getFullPathName() };
    // The slicer's sample is kept apart from the five slots and comes after them, both among the
    // entries and in the list of missing files.
    deck.files.slicerPath = loop.getFullPathName();
    deck.files.slicePoints = { 0, 500 };
    const auto tree = deck.tree ("Kit");
    // A juce::ValueTree is a handle to shared data, so an export that rewrote the paths in its
    // argument would change this tree too. The text taken here would show it.
    const auto before = tree.toXmlString();

    ASSERT_TRUE (presets::exportPack (tree, target).wasOk());
    EXPECT_EQ (tree.toXmlString(), before) << "the tree passed in stays as it was";

    // An entry is "samples/", the label of the slot, " - " and the file's own name with its
    // extension. The preset comes last, after the samples it names.
    const juce::StringArray expected { "samples/Kick A - kick.wav",
                                       "samples/Kick B - kick.wav",
                                       "samples/Snare - snare.aif",
                                       "samples/Closed Hat - ch.flac",
                                       "samples/Open Hat - oh.wav",
                                       "samples/Slicer - loop.mp3",
                                       "preset.vlpreset" };
    EXPECT_EQ (bvtest::zipEntryNames (target), expected);

    EXPECT_EQ (bvtest::zipEntryText (target, "samples/Kick B - kick.wav"), kick.loadFileAsString());
    EXPECT_EQ (bvtest::zipEntryText (target, "samples/Slicer - loop.mp3"), loop.loadFileAsString());

    // Entries are deflated (method 8 in the first local header), and a sample carries its
    // file's time (ZIP keeps two-second steps).
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    // The method follows the signature (4 bytes), the version needed (2) and the flags (2), which
    // puts its low byte at offset 8.
    EXPECT_EQ (static_cast<const juce::uint8*> (bytes.getData())[8], 8);

    juce::ZipFile zip (target);
    const auto* kickEntry = zip.getEntry ("samples/Kick A - kick.wav");
    ASSERT_NE (kickEntry, nullptr);
    EXPECT_LE (std::abs ((kickEntry->fileTime - kick.getLastModificationTime()).inSeconds()), 2.0);

    // A file time late in a minute comes back as it was (to the two-second step).
    const juce::Time late (2023, 4, 6, 10, 20, 51);
    // juce::Time counts months from 0, so the 3 above is April. The pack written before holds the
    // old time, hence the second export.
    ASSERT_TRUE (kick.setLastModificationTime (late));
    ASSERT_TRUE (presets::exportPack (tree, target).wasOk());
    // juce::ZipFile reads the entry list when it is constructed, so the new pack needs an object
    // of its own; zip still describes the first one.
    juce::ZipFile again (target);
    ASSERT_NE (again.getEntry ("samples/Kick A - kick.wav"), nullptr);
    // ZIP stores seconds halved: 51 / 2 gives 25, which is read back as 50.
    EXPECT_EQ (again.getEntry ("samples/Kick A - kick.wav")->fileTime, juce::Time (2023, 4, 6, 10, 20, 50));

    const auto text = bvtest::zipEntryText (target, "preset.vlpreset");
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    auto packed = presets::parsePresetText (text);
    ASSERT_TRUE (packed.isValid());
    const auto samples = packed.getChildWithName ("Samples");
    EXPECT_EQ (samples["a"].toString(), "samples/Kick A - kick.wav");
    EXPECT_EQ (samples["oh"].toString(), "samples/Open Hat - oh.wav");
    EXPECT_EQ (packed.getChildWithName ("Slicer")["path"].toString(), "samples/Slicer - loop.mp3");
    EXPECT_EQ (packed.getChildWithName ("Slicer")["slices"].toString(), "0 500");

    // Apart from those paths the packed preset is the tree as passed in.
    auto expectedTree = tree.createCopy();
    // The slot paths are copied over from the packed tree, so the comparison below speaks for
    // everything besides them. The paths of "a" and "oh" are checked against literal names above.
    for (const auto* key : presets::sampleSlotKeys)
        expectedTree.getChildWithName ("Samples").setProperty (key, samples[key], nullptr);
    expectedTree.getChildWithName ("Slicer").setProperty ("path", "samples/Slicer - loop.mp3", nullptr);
    EXPECT_TRUE (packed.isEquivalentTo (expectedTree));
}

TEST_F (PackExport, APresetWithoutSamplesHoldsOnlyThePreset)
{
    ASSERT_TRUE (presets::exportPack (deck.tree ("Empty"), target).wasOk());
    EXPECT_EQ (bvtest::zipEntryNames (target), juce::StringArray { "preset.vlpreset" });
}

TEST_F (PackExport, MissingSamplesAreAllListedAndNothingIsWritten)
{
    const auto snare = sample ("snare.wav");
    const auto gone = source.getChildFile ("gone.wav").getFullPathName();
    // One slot of each kind: an absolute path with no file, empty, a file that exists, and a bare
    // name. Empty slots are not missing samples, and a bare name is reported just as it is stored.
    deck.files.slotPaths = { gone, {}, snare.getFullPathName(), "kick.wav", {} };
    deck.files.slicerPath = source.getFullPathName(); // a folder, not a file

    // Comparing listings, and not just looking for the target, also catches a temporary file left
    // beside it.
    const auto folderBefore = bvtest::listTree (target.getParentDirectory());
    const auto result = presets::exportPack (deck.tree(), target);

    // All missing files are named in one message, one to a line, slots first and the slicer last.
    // The snare was found, so it is not in the list.
    EXPECT_EQ (result.getErrorMessage(),
               "These sample files could not be found:\n" + gone + "\nkick.wav\n" + source.getFullPathName());
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (bvtest::listTree (target.getParentDirectory()), folderBefore);
}

TEST_F (PackExport, StoredPathsCountAsAbsoluteOnlyInTheirStoredForms)
{
    // "~" and Windows forms are not absolute paths of this machine, so none is looked up.
    deck.files.slotPaths = { "~/kick.wav", "C:\\kick.wav", "\\\\server\\kick.wav", "./kick.wav", "C:" };
    sample ("kick.wav");

    const auto result = presets::exportPack (deck.tree(), target);
    EXPECT_EQ (result.getErrorMessage(), "These sample files could not be found:\n~/kick.wav\nC:\\kick.wav\n"
                                         "\\\\server\\kick.wav\n./kick.wav\nC:");
    EXPECT_FALSE (target.exists());
}

TEST_F (PackExport, AnExistingPackIsReplacedWhole)
{
    // The old content is not a ZIP and has to be gone as a whole: the new pack must list its
    // single entry and nothing else.
    target.replaceWithText ("an older pack that is much longer than anything else here");
    ASSERT_TRUE (presets::exportPack (deck.tree ("New"), target).wasOk());
    EXPECT_EQ (bvtest::zipEntryNames (target), juce::StringArray { "preset.vlpreset" });
    EXPECT_EQ (bvtest::listTree (target.getParentDirectory()).size(), 1u) << "no temporary file is left behind";
}

TEST_F (PackExport, FailedWritesNameTheTargetAndLeaveNoPack)
{
    const auto nowhere = home.getChildFile ("no such folder").getChildFile ("Kit.vlpack");
    EXPECT_EQ (presets::exportPack (deck.tree(), nowhere).getErrorMessage(),
               "Could not write " + nowhere.getFullPathName());
    EXPECT_FALSE (nowhere.getParentDirectory().exists());

    // An invalid tree fails with a message of its own that names no path, and it does so without
    // creating the target.
    EXPECT_EQ (presets::exportPack (juce::ValueTree(), target).getErrorMessage(), "Could not write the preset.");
    EXPECT_FALSE (target.exists());
}

TEST_F (PackExport, ALinkedSampleIsPackedAsTheBytesItPointsTo)
{
    const auto kick = sample ("kick.wav");
    const auto link = source.getChildFile ("linked.wav");
    ASSERT_TRUE (kick.createSymbolicLink (link, true));

    // The entry takes the name of the link, "linked.wav", while its bytes are those of kick.wav.
    deck.files.slotPaths[0] = link.getFullPathName();
    ASSERT_TRUE (presets::exportPack (deck.tree(), target).wasOk());
    EXPECT_EQ (bvtest::zipEntryText (target, "samples/Kick A - linked.wav"), kick.loadFileAsString());
}

TEST_F (PackExport, APipeOrDeviceAsASampleIsNotFoundAndExportsNothing)
{
    // Opening a pipe for reading blocks until something opens it for writing, and an endless
    // device gives no end of file. The export has to turn both away before it reads them, or it
    // would hang.
    const auto pipe = source.getChildFile ("pipe.wav");
    const auto zero = source.getChildFile ("zero.wav");
    ASSERT_TRUE (bvtest::makeFifo (pipe));
    ASSERT_TRUE (bvtest::makeZeroLink (zero));
    deck.files.slotPaths[0] = pipe.getFullPathName();
    deck.files.slicerPath = zero.getFullPathName();

    // The export may still be running when the time limit is up, so the lambda holds its own
    // copies and shares ownership of the message instead of referring to locals of the test.
    auto message = std::make_shared<juce::String>();
    EXPECT_TRUE (bvtest::returnsWithin (
        std::chrono::seconds (1),
        [tree = deck.tree(), target = target, message] {
            *message = presets::exportPack (tree, target).getErrorMessage();
        },
        pipe));
    EXPECT_EQ (*message,
               "These sample files could not be found:\n" + pipe.getFullPathName() + "\n" + zero.getFullPathName());
    EXPECT_FALSE (target.exists());
}
