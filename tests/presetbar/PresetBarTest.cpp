// The preset bar without a window: its menu, loading, previous / next, the
// name field, and the file work that its dialogs and choosers hand on.

#include "PresetBarTestSupport.h"

#include "editor/look/Theme.h"
#include "support/TextRecorder.h"

namespace presets = bv::presets;

using bvtest::PresetBarTest;

namespace
{
// Copies the whole store word by word, so that a state taken before a load can be compared with
// the one after it using plain vector equality.
std::vector<uint32_t> allWords (const bv::PatternStore& store)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
        words.push_back (store.getWordAt (i));
    return words;
}
} // namespace

//==============================================================================
TEST_F (PresetBarTest, MenuListsFactoryThenUserPresetsAndTicksEveryEntryOfTheCurrentName)
{
    // Written in reverse alphabetical order, so the menu has to sort the user section itself.
    // "Deep House" is also a factory name, which puts two entries of that name in the menu.
    writeUserPreset ("Deep House");
    writeUserPreset ("Acid");
    bar->loadPreset (factory ("Deep House"));

    // The factory part is built from the preset list itself, so adding a factory preset does not
    // break this test. The tick goes by name alone: loading the factory preset also ticks the user
    // one.
    std::vector<std::string> expected { "[Factory]" };
    for (const auto& e : presets::listFactoryPresets())
        expected.push_back (e.name.toStdString() + (e.name == "Deep House" ? " (ticked)" : ""));
    for (const char* line : { "[User]", "Acid", "Deep House (ticked)", "---", "Show Factory Presets (ticked)",
                              "Load sound only (keep patterns)", "---", "Save", "Save As...", "---",
                              "Export (preset + samples)...", "Import...", "Show Presets Folder" })
        expected.push_back (line);

    EXPECT_EQ (bvtest::describeMenu (bar->createMenu()), expected);
}

TEST_F (PresetBarTest, MenuTogglesTheTwoSettingsAndShowsAnEmptyUserSection)
{
    // The menu is created again for each choice, because its ticks and entries describe the
    // settings at the moment it was made.
    bvtest::chooseMenuItem (bar->createMenu(), "Show Factory Presets");
    bvtest::chooseMenuItem (bar->createMenu(), "Load sound only (keep patterns)");
    EXPECT_FALSE (bv::isFactoryPresetsShown());
    EXPECT_TRUE (bv::isPresetSoundOnly());

    const std::vector<std::string> expected { "[User]",
                                              "(none saved yet) (disabled)",
                                              "---",
                                              "Show Factory Presets",
                                              "Load sound only (keep patterns) (ticked)",
                                              "---",
                                              "Save",
                                              "Save As...",
                                              "---",
                                              "Export (preset + samples)...",
                                              "Import...",
                                              "Show Presets Folder" };
    EXPECT_EQ (bvtest::describeMenu (bar->createMenu()), expected);
    // With factory presets hidden and no user presets saved, the list behind the menu is empty
    // too, not just its display.
    EXPECT_TRUE (bv::listBrowsablePresets().empty());
}

TEST_F (PresetBarTest, ChoosingAPresetLoadsItShowsItsNameAndTellsTheEditor)
{
    // No preset is current yet, so the field shows its placeholder.
    EXPECT_EQ (bar->nameButton.getShownText(), "Presets");

    // A count rather than a flag, so that a second notification for the same load would fail the
    // test.
    int loads = 0;
    bar->onPresetLoaded = [&] { ++loads; };
    bvtest::chooseMenuItem (bar->createMenu(), "Acid Session");

    EXPECT_EQ (processor->getPresetName(), "Acid Session");
    EXPECT_EQ (bar->nameButton.getShownText(), "Acid Session");
    EXPECT_EQ (loads, 1);
    // A parameter value proves that the sound was applied and not just the name.
    EXPECT_FLOAT_EQ (get ("resonance"), 0.85f);
}

TEST_F (PresetBarTest, SoundOnlyLoadKeepsPatternsTempoSwingAndMutes)
{
    // The same edits are made in both passes; only the setting at the second load differs, so each
    // difference in the results comes from it.
    for (const bool soundOnly : { true, false })
    {
        SCOPED_TRACE (soundOnly ? "sound only" : "whole preset");
        // In the second pass the sound-only setting of the first is still on here. The result does
        // not depend on that, because the values checked for being kept are set by hand
        // afterwards.
        bar->loadPreset (factory ("Warehouse Techno"));
        // These values differ from those of the preset loaded next: 99 against its tempo of 170,
        // for example. A kept value can therefore be told from a loaded one.
        set ("bpm", 99.0f);
        set ("swing", 0.33f);
        set ("mute_kick", 1.0f);
        processor->getPatterns().clearTrack (0, -1);
        // Taken after the track is cleared, so the snapshot holds the edit that a sound-only load
        // has to preserve.
        const auto words = allWords (processor->getPatterns());

        bv::setPresetSoundOnly (soundOnly);
        bar->loadPreset (factory ("Jungle Pressure"));

        EXPECT_FLOAT_EQ (get ("kA_decay"), 0.25f) << "the sound always loads";
        EXPECT_FLOAT_EQ (get ("bpm"), soundOnly ? 99.0f : 170.0f);
        EXPECT_NEAR (get ("swing"), soundOnly ? 0.33f : 0.1f, 1e-5);
        EXPECT_FLOAT_EQ (get ("mute_kick"), soundOnly ? 1.0f : 0.0f);
        // One line covers both passes: the words must be equal when only the sound loads and must
        // differ when the whole preset does.
        EXPECT_EQ (allWords (processor->getPatterns()) == words, soundOnly);
        // Keeping the edited tempo and patterns does not count as a change; the new preset starts
        // without a star either way.
        EXPECT_FALSE (processor->isPresetModified());
    }
}

TEST_F (PresetBarTest, PreviousAndNextWrapAndStartFromTheEndsWithoutACurrentPreset)
{
    // User presets follow the factory ones, so "Mine" is the last entry and "Warehouse Techno" the
    // first. The rows wrap across that edge in both directions. An empty or unlisted name has no
    // position, so next starts at the first entry and previous at the last.
    writeUserPreset ("Mine");
    const struct
    {
        const char* current;
        bool next;
        const char* loaded;
    } cases[] = {
        { "", true, "Warehouse Techno" },
        { "", false, "Mine" },
        { "Not Listed", true, "Warehouse Techno" },
        { "Mine", true, "Warehouse Techno" },
        { "Warehouse Techno", false, "Mine" },
        { "Drill Triplets", true, "Mine" },
        { "Deep House", false, "Warehouse Techno" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + (c.next ? " >" : " <"));
        // Sets the current name without loading anything, which also allows a name that is in no
        // list.
        processor->markPresetSaved (c.current);
        (c.next ? bar->nextButton : bar->prevButton).triggerClick();
        // triggerClick only posts a message; the click happens when the message loop runs.
        bvtest::pumpMessages (30);
        EXPECT_EQ (processor->getPresetName(), c.loaded);
    }
}

TEST_F (PresetBarTest, TwoEntriesOfOneNameAreCountedFromTheLaterOne)
{
    writeUserPreset ("Deep House");
    const auto list = bv::listBrowsablePresets();
    // The current preset is found by name, and the name fits both the factory entry and this user
    // entry.
    bar->loadPreset (user ("Deep House"));

    EXPECT_EQ (bar->indexOfCurrentPreset (list), (int) list.size() - 1);
    // Stepping back from the last entry reaches the last factory preset. Counted from the factory
    // "Deep House", the same step would give "Warehouse Techno".
    bar->stepPreset (-1);
    EXPECT_EQ (processor->getPresetName(), "Drill Triplets");
}

//==============================================================================
TEST_F (PresetBarTest, SaveAsMakesTheFileAndTheStarFollowsChangesSavesAndLoads)
{
    // Result 1 is the confirmed dialog; 0 would be a cancel.
    bar->saveDialogFinished (1, "T1");
    const auto file = presets::getUserFolder().getChildFile ("T1.vlpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor->getPresetName(), "T1");
    EXPECT_EQ (bar->nameButton.getShownText(), "T1");

    set ("cutoff", 3000.0f);
    // Parameter changes are noticed by polling, so the wait has to be longer than the 500 ms timer
    // period.
    bvtest::pumpMessages (600);
    EXPECT_EQ (bar->nameButton.getShownText(), "T1 *") << "the timer notices a knob within 500 ms";

    // No messages are pumped between the save and the check, so the save itself must update the
    // field and not leave it to the timer.
    bar->saveCurrent();
    EXPECT_EQ (bar->nameButton.getShownText(), "T1") << "a save clears the star at once";
    // Reads the value back from disk. The small tolerance allows for a parameter passing through
    // its normalised range.
    EXPECT_NEAR (presets::loadPresetFile (file).getChildWithName ("Params").getChildWithProperty ("id", "cutoff")["v"],
                 3000.0, 0.01);
    EXPECT_EQ (bvtest::listTree (presets::getUserFolder()),
               (std::map<juce::String, juce::int64> { { "T1.vlpreset", file.getSize() } }))
        << "the file is replaced whole, with no temporary file left beside it";

    set ("cutoff", 500.0f);
    bvtest::pumpMessages (600);
    EXPECT_EQ (bar->nameButton.getShownText(), "T1 *");
    // Loading the same name again must bring back the saved 3000 in place of the 500 just set, and
    // clear the star without waiting for the timer.
    bar->loadPreset (user ("T1"));
    EXPECT_EQ (bar->nameButton.getShownText(), "T1");
    EXPECT_NEAR (get ("cutoff"), 3000.0f, 0.01f);
}

// Names are cleaned before they are used; spaces, dots and characters such as ':' or '?' alone
// leave nothing to name a file with.
TEST_F (PresetBarTest, ANameThatCleansToNothingOrACancelledDialogSavesNothing)
{
    const struct
    {
        int result;
        const char* typed;
    } cases[] = { { 1, "" }, { 1, "   " }, { 1, "..." }, { 1, " :?* " }, { 0, "Good" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        bar->saveDialogFinished (c.result, c.typed);
        // savePreset is called directly as well, so the empty-name rule has to hold without the
        // dialog handler in front of it. "Good" would be a valid name, so the cancelled row passes
        // an empty one here.
        bar->savePreset (c.result == 1 ? c.typed : "", false);
        // Even the user folder must not appear: the name is checked before anything is created on
        // disk.
        EXPECT_FALSE (presets::getUserFolder().exists());
        EXPECT_EQ (processor->getPresetName(), "");
    }
}

TEST_F (PresetBarTest, AFailedWriteNamesThePathAndLeavesWhatWasThere)
{
    // A folder where the preset file would go: the move into place cannot replace it.
    const auto blocked = presets::fileForName ("T1");
    ASSERT_TRUE (blocked.createDirectory());
    // The file inside keeps the blocking folder from being empty and shows afterwards whether its
    // contents survived.
    ASSERT_TRUE (blocked.getChildFile ("keep.txt").replaceWithText ("keep"));
    const auto before = bvtest::listTree (presets::getUserFolder());

    const auto result = bar->writePreset ("T1");

    EXPECT_EQ (result.getErrorMessage(), "Could not write " + blocked.getFullPathName());
    // The listing covers the whole preset folder, so a temporary file left by the failed write
    // would show up here.
    EXPECT_EQ (bvtest::listTree (presets::getUserFolder()), before);
    EXPECT_EQ (blocked.getChildFile ("keep.txt").loadFileAsString(), "keep");
    EXPECT_EQ (processor->getPresetName(), "") << "a failed save marks nothing saved";
}

// A matching name is not enough to overwrite without asking; the sound must also have come from
// that user file or been saved to it. The steps run in order on one processor, and several keep
// the name "Deep House" while its source changes.
TEST_F (PresetBarTest, SaveWritesUnaskedOnlyOverTheUserFileTheSoundCameFrom)
{
    // A user preset that shares its name with a factory preset.
    writeUserPreset ("Deep House");

    // Saves and restores the plugin state as a host would. Afterwards saving has to ask again,
    // although the user file still exists.
    const auto reloadedState = [this] {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        processor->setStateInformation (state.getData(), (int) state.getSize());
    };

    const struct
    {
        const char* what;
        // The steps return void because ASSERT_TRUE, used in the import step, needs that. A failed
        // assertion there leaves only the lambda, and the loop goes on.
        std::function<void()> step;
        bool unasked;
    } steps[] = {
        { "factory Deep House loaded", [this] { bar->loadPreset (factory ("Deep House")); }, false },
        { "user Deep House loaded", [this] { bar->loadPreset (user ("Deep House")); }, true },
        { "another panel loads the factory one",
          [this] { processor->loadPreset (presets::loadListedPreset (factory ("Deep House")), false); }, false },
        { "saved as Deep House", [this] { bar->savePreset ("Deep House", false); }, true },
        { "state restored", reloadedState, false },
        { "imported under a new name",
          [this] { ASSERT_TRUE (bar->importChosenFile (presets::fileForName ("Deep House")).wasOk()); }, true },
        { "no current preset", [this] { processor->markPresetSaved (""); }, false },
    };

    for (const auto& s : steps)
    {
        s.step();
        // Checked after each step, so the answer must follow the latest load. One step goes
        // through the processor and not the bar, so a source remembered by the bar alone would be
        // out of date.
        EXPECT_EQ (bar->savesWithoutAsking(), s.unasked) << s.what << " (" << processor->getPresetName() << ")";
    }
}

//==============================================================================
TEST_F (PresetBarTest, ExportThenImportGivesTheSameSoundAndSampleFiles)
{
    const auto kick = writeWav ("kick.wav", 3);
    const auto snare = writeWav ("snare.wav", 7);
    // Slots 0 and 2 are filled and slot 1 stays empty, so the import must match samples to slots
    // and not just number them in order.
    ASSERT_TRUE (processor->loadSample (0, kick));
    ASSERT_TRUE (processor->loadSample (2, snare));
    set ("cutoff", 1234.0f);
    bar->saveDialogFinished (1, "Two Samples");
    // The reference is taken before the export and compared after the import. Only parameters and
    // patterns are compared as trees, because the sample paths are meant to change.
    const auto sound = processor->createPresetTree ({});
    // The bytes are read now because the files are deleted before the comparison. The lambda,
    // called at once, allows the block to be const.
    const juce::MemoryBlock kickBytes = [&] {
        juce::MemoryBlock b;
        kick.loadFileAsData (b);
        return b;
    }();
    const juce::MemoryBlock snareBytes = [&] {
        juce::MemoryBlock b;
        snare.loadFileAsData (b);
        return b;
    }();

    // Another extension is replaced by ".vlpack"; the samples then vanish, as on another machine.
    const auto out = bvtest::testHome().getChildFile ("Out");
    ASSERT_TRUE (out.createDirectory());
    bar->exportChosenFile (out.getChildFile ("Two Samples.zip"), "Two Samples");
    const auto pack = out.getChildFile ("Two Samples.vlpack");
    ASSERT_TRUE (pack.existsAsFile());
    EXPECT_FALSE (out.getChildFile ("Two Samples.zip").exists());
    kick.deleteFile();
    snare.deleteFile();
    // Replaces the sound, so that the later match can only come from the pack.
    bar->loadPreset (factory ("Deep House"));

    ASSERT_TRUE (bar->importChosenFile (pack).wasOk());

    // "Two Samples" is still on disk from the save above, so the import takes the next free name
    // instead of overwriting it.
    EXPECT_EQ (processor->getPresetName(), "Two Samples 2");
    EXPECT_EQ (bar->nameButton.getShownText(), "Two Samples 2");
    const auto imported = processor->createPresetTree ({});
    EXPECT_TRUE (imported.getChildWithName ("Params").isEquivalentTo (sound.getChildWithName ("Params")));
    EXPECT_TRUE (imported.getChildWithName ("Patterns").isEquivalentTo (sound.getChildWithName ("Patterns")));

    // The extracted samples get a folder named after the preset as imported, including its number.
    const auto folder = presets::getImportedSamplesFolder().getChildFile ("Two Samples 2");
    const struct
    {
        int slot;
        const char* file;
        // A reference is enough here, since both blocks outlive the table.
        const juce::MemoryBlock& bytes;
    } samples[] = { { 0, "Kick A - kick.wav", kickBytes }, { 2, "Snare - snare.wav", snareBytes } };
    for (const auto& s : samples)
    {
        // The slot must point at the extracted copy, not at the path of the deleted original.
        EXPECT_EQ (processor->getSamplePath (s.slot), folder.getChildFile (s.file).getFullPathName());
        juce::MemoryBlock bytes;
        EXPECT_TRUE (folder.getChildFile (s.file).loadFileAsData (bytes));
        EXPECT_EQ (bytes, s.bytes) << s.file;
    }
    EXPECT_EQ (processor->getSamplePath (1), "");
}

// Imports packs whose preset name and sample entries climb out of their folder, then compares
// listings of the test home from before and after. New files may appear only below the preset
// folder.
TEST_F (PresetBarTest, AHostilePackImportedThroughTheChooserWritesOnlyIntoThePresetFolder)
{
    const auto home = bvtest::testHome();
    const struct
    {
        const char* attribute;
        const char* entry;
        // With an error text the import must fail with exactly that message. With nullptr it must
        // succeed, because an entry that does not start with "samples/" is dropped rather than
        // extracted.
        const char* error;
    } cases[] = {
        { "a", "samples/../../../../velmora-escape-a.wav",
          "Could not extract samples/../../../../velmora-escape-a.wav" },
        { "b", "samples/..\\..\\..\\velmora-escape-b.wav",
          "Could not extract samples/..\\..\\..\\velmora-escape-b.wav" },
        { "oh", "samples/", "Could not extract samples/" },
        { "snare", "../velmora-escape-c.wav", nullptr }, // not a sample entry: emptied
        { "ch", "/tmp/velmora-escape-d.wav", nullptr }, // likewise
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        juce::ValueTree tree ("VelmoraPreset");
        // The preset name climbs as well, in each row. When the import succeeds, only "Escaped"
        // may be left of it, possibly with a number.
        tree.setProperty ("name", "../../../Escaped", nullptr);
        juce::ValueTree samples ("Samples");
        samples.setProperty (c.attribute, c.entry, nullptr);
        tree.appendChild (samples, nullptr);
        // The archive really contains an entry under the odd name, so the import finds data to
        // extract and cannot fail merely because the entry is absent.
        const auto pack =
            bvtest::writeZip (home.getChildFile ("Downloads").getChildFile ("evil.vlpack"),
                              { { c.entry, "bytes" }, { "preset.vlpreset", tree.createXml()->toString() } });
        const auto nameBefore = processor->getPresetName();
        // Listed after the pack is written, so the pack itself does not count as a new file.
        const auto before = bvtest::listTree (home);

        const auto result = bar->importChosenFile (pack);

        const auto presetsFolder = presets::getUserFolder().getRelativePathFrom (home);
        for (const auto& [path, size] : bvtest::listTree (home))
        {
            // Creating the preset folder may also create its parents. Those are directories,
            // listed with a negative size, and their path is a leading part of the preset
            // folder's. The added slashes make whole names match: "a/b" is a parent of "a/b/c",
            // but "a/bc" is not a parent of "a/bcd".
            const bool madeOnTheWay = size < 0 && (presetsFolder + "/").startsWith (path + "/");
            if (before.count (path) == 0 && ! madeOnTheWay)
            {
                EXPECT_TRUE (path.startsWith (presetsFolder + "/")) << path;
            }
        }
        // The listing above stops at the test home, so the places outside it that the entries aim
        // at are searched by file name.
        for (const auto& folder : { home.getParentDirectory(), juce::File ("/tmp") })
            EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "velmora-escape-*").size(),
                       0);

        if (c.error != nullptr)
        {
            EXPECT_EQ (result.getErrorMessage(), c.error);
            // A failed import leaves the current preset as it was.
            EXPECT_EQ (processor->getPresetName(), nameBefore);
        }
        else
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            // Two rows import successfully under the same name, so the second one finds it taken;
            // hence only the start is compared.
            EXPECT_TRUE (processor->getPresetName().startsWith ("Escaped")) << processor->getPresetName();
            EXPECT_TRUE (presets::fileForName (processor->getPresetName()).existsAsFile());
        }
    }
}

//==============================================================================
TEST_F (PresetBarTest, LayoutGivesTheNameFieldWhatTheStepButtonsLeave)
{
    // The step buttons are placed first, previous before next, and the name gets the rest less a
    // gap of 4 on each side. At width 150 that is 150 - 24 - 24 - 8 = 94. At 40 the next button
    // has 16 left and the name none; at 10 the previous button takes everything. Widths stop at 0
    // and never go negative.
    const struct
    {
        int width;
        juce::Rectangle<int> prev, name, next;
    } cases[] = {
        { 150, { 0, 0, 24, 30 }, { 28, 0, 94, 30 }, { 126, 0, 24, 30 } },
        { 40, { 0, 0, 24, 30 }, { 28, 0, 0, 30 }, { 24, 0, 16, 30 } },
        { 10, { 0, 0, 10, 30 }, { 14, 0, 0, 30 }, { 10, 0, 0, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        bar->setSize (c.width, 30);
        EXPECT_EQ (bar->prevButton.getBounds(), c.prev);
        EXPECT_EQ (bar->nameButton.getBounds(), c.name);
        EXPECT_EQ (bar->nextButton.getBounds(), c.next);
    }
}

TEST_F (PresetBarTest, NameFieldSnapshot)
{
    bar->setSize (150, 30);
    // The images go beside the test executable, so the location does not depend on the working
    // directory.
    const auto snapshots = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                               .getParentDirectory()
                               .getChildFile ("snapshots");
    snapshots.createDirectory();

    const struct
    {
        const char* file;
        std::function<void()> setUp;
    } cases[] = {
        { "presetbar-empty.png", [] {} },
        { "presetbar-modified.png",
          [this] {
              bar->loadPreset (factory ("Festival EDM"));
              set ("cutoff", 2000.0f);
              // Updates the field directly, so the star is in the picture without waiting for the
              // timer.
              bar->refresh();
          } },
    };

    for (const auto& c : cases)
    {
        c.setUp();
        const auto image = bar->createComponentSnapshot (bar->getLocalBounds());
        const auto png = snapshots.getChildFile (c.file);
        // FileOutputStream appends to an existing file, so an image from an earlier run has to go
        // first.
        png.deleteFile();
        juce::FileOutputStream out (png);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

        // The name field's outline along its top edge, its fill inside.
        EXPECT_EQ (image.getPixelAt (75, 0), bv::theme::controlOutline) << c.file;
        // At this width the name field starts at x = 28, so x = 31 is just inside its left edge,
        // clear of the text. The outline is sampled at 75, the middle of the field.
        EXPECT_EQ (image.getPixelAt (31, 15), bv::theme::controlBackground) << c.file;
    }
    // Confirms that the last picture was taken in the modified state.
    EXPECT_EQ (bar->nameButton.getShownText(), "Festival EDM *");
}

TEST_F (PresetBarTest, ANameTooLongForTheFieldIsCutButNeverItsModifiedMark)
{
    bar->setSize (150, 30);
    auto& field = bar->nameButton;
    // At width 150 the field is 94 wide, so text may reach at most 94 - 8 - 9 = 77.
    const float textRight = (float) field.getWidth() - 8.0f - 9.0f; // left of the menu arrow
    const struct
    {
        const char* name;
        bool modified;
        // The modified long name keeps fewer letters, "Ware" instead of "Wareh", because the star
        // needs its room before the name is cut.
        const char* shown; // the drawn line, or its start when the name is cut
        bool cut;
    } cases[] = {
        { "T1", true, "T1 *", false },
        { "Warehouse Techno", false, "Wareh", true },
        { "Warehouse Techno", true, "Ware", true },
        { "", true, "Presets *", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.modified ? " *" : ""));
        // Sets the text on the field itself; no preset has to exist under these names.
        field.show (c.name, c.modified);
        const auto lines = bvtest::groupLines (bvtest::recordGlyphs (field));
        ASSERT_FALSE (lines.empty());
        const auto last = lines.back().text;
        // The recorded text may come in several pieces, so they are joined before the start, the
        // dots and the star are looked for.
        juce::String drawn;
        for (const auto& line : lines)
            drawn << line.text;
        EXPECT_TRUE (drawn.startsWith (c.shown)) << drawn;
        EXPECT_EQ (drawn.contains ("..."), c.cut) << drawn;
        EXPECT_EQ (drawn.endsWithChar ('*'), c.modified) << drawn;
        for (const auto& line : lines)
        {
            // Measured on the drawn ink, so this catches text running under the arrow even when
            // the string itself is right.
            EXPECT_LE (line.ink.getRight(), textRight) << line.text;
            // A long name may be squeezed to 80 % of its width at most; beyond that it has to be
            // cut.
            EXPECT_GE (line.font.getHorizontalScale(), 0.8f) << line.text;
        }
    }
}
