// The preset library: scopes, file names, the user preset folder and its list,
// reading and writing files, and stepping through a list.

#include "PresetTestDeck.h"
#include "support/HostileXml.h"
#include "support/OddFiles.h"

#include <atomic>

#include <gtest/gtest.h>

namespace presets = bv::presets;

namespace
{
// Keeps the order and any duplicates of the list, so comparing the result with a StringArray
// checks the sorting as well as the content.
juce::StringArray namesOf (const std::vector<bv::PresetListEntry>& list)
{
    juce::StringArray names;
    for (const auto& e : list)
        names.add (e.name);
    return names;
}

// Writes the text straight to disk without going through sanitiseName or saveTreeToFile, so a test
// can plant any file name and any content. The name may hold a subfolder, as in
// "Samples/inner.vlpreset", which is why the parent of the file is created and not just the user
// folder.
juce::File userFile (const juce::String& fileName, const juce::String& content)
{
    auto file = presets::getUserFolder().getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content);
    return file;
}
} // namespace

TEST (PresetLibrary, ScopeOfParameterIds)
{
    struct Case
    {
        const char* id;
        int scope;
    };
    // The pairs that differ by little pin how ids are matched. Case counts: "run" is 0 but "Run"
    // is 2. "bpm" must match whole, so "bpmx" is 2, while "solo_" and "live" also work as
    // prefixes. The underscore matters too: "mute_kick" is 1 but "muteKick" is 2. An id that
    // matches nothing, even the empty one, ends up as scope 2.
    const Case cases[] = {
        { "run", 0 },       { "hostSync", 0 },  { "pattern", 0 },   { "solo_kick", 0 }, { "solo_", 0 },
        { "kickNote", 0 },  { "snNote", 0 },    { "chNote", 0 },    { "ohNote", 0 },    { "smpNote", 0 },
        { "liveXfade", 0 }, { "liveB_cue", 0 }, { "live", 0 },      { "bpm", 1 },       { "swing", 1 },
        { "mute_kick", 1 }, { "mute_smp", 1 },  { "kA_level", 2 },  { "cutoff", 2 },    { "bpmx", 2 },
        { "Run", 2 },       { "Live", 2 },      { "Solo_kick", 2 }, { "muteKick", 2 },  { "fmRoot", 2 },
        { "bassRoot", 2 },  { "", 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presets::getPresetScope (c.id), c.scope) << c.id;

    // The full layout stores 172 parameters, 9 of them with scope 1.
    bvtest::PresetTestDeck deck;
    int scope1 = 0, scope2 = 0;
    for (auto* p : deck.getParameters())
    {
        const auto scope = presets::getPresetScope (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
        scope1 += scope == 1 ? 1 : 0;
        scope2 += scope == 2 ? 1 : 0;
    }
    // Parameters with scope 0 enter neither sum, so a new parameter that lands in scope 1 or 2
    // breaks the second check, and one in scope 1 breaks both.
    EXPECT_EQ (scope1, 9);
    EXPECT_EQ (scope1 + scope2, 172);
}

TEST (PresetLibrary, SanitisedNamesAndTheirFiles)
{
    struct Case
    {
        const char* name;
        const char* sanitised;
    };
    // Forbidden characters go first, then blanks at the ends, then any leading mix of dots and
    // tildes. "~/.ssh/x" loses its slashes to become "~.sshx" and then its first two characters,
    // giving "sshx". The blanks are not trimmed again after that step, so ". . x" keeps the blank
    // behind its first dot. Dots and tabs inside a name stay.
    const Case cases[] = {
        { "  ..My: Kit?  ", "My Kit" },
        { "Bass \"Line\" #2", "Bass Line 2" },
        { "a/b\\c<d>e|f*g^h@i,j;k", "abcdefghijk" },
        { "...", "" },
        { ". . x", " . x" },
        { "My.Preset", "My.Preset" },
        { "  ", "" },
        { "Tab\tName\t", "Tab\tName" },
        { "../../etc/passwd", "etcpasswd" },
        { "~root", "root" },
        { "~/.ssh/x", "sshx" },
        { ".~.~Kit", "Kit" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presets::sanitiseName (c.name), juce::String (c.sanitised)) << c.name;

    const auto folder = presets::getUserFolder();
    EXPECT_EQ (
        folder,
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Tarvix/Velmora/Presets"));
    // The documents folder has to resolve inside the test home, or these tests would write among
    // the real presets of whoever runs them.
    EXPECT_TRUE (folder.isAChildOf (bvtest::testHome()));
    EXPECT_EQ (presets::fileForName ("My.Preset"), folder.getChildFile ("My.Preset.vlpreset"));
    // ".." sanitises to an empty name, which leaves only the extension. The path still stays
    // inside the preset folder.
    EXPECT_EQ (presets::fileForName (".."), folder.getChildFile (".vlpreset"));
    EXPECT_EQ (presets::fileForName ("../x").getParentDirectory(), folder);
    // On POSIX systems JUCE takes a path that starts with a tilde as absolute, so getChildFile
    // would leave the preset folder if the tilde were kept.
    EXPECT_EQ (presets::fileForName ("~root").getParentDirectory(), folder);

    // Long names keep 128 characters.
    EXPECT_EQ (presets::sanitiseName (juce::String::repeatedString ("k", 200)).length(), 128);
}

// Names have two limits, 128 characters and a number of UTF-8 bytes, and whichever is reached
// first decides. The cut falls between characters, so no character is left half written.
TEST (PresetLibrary, LongNamesAreCutToFitAFileNameOnACharacterBoundary)
{
    const auto repeated = [] (const char* utf8, int times) {
        return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times);
    };
    const auto cjk = "\xe9\x9f\xb3"; // three bytes
    struct Case
    {
        const char* what;
        juce::String name, sanitised;
    };
    // The byte limit shows in the results: 116 two-byte characters make 232 bytes and stay, while
    // a 117th would make 234 and is cut. With ".wav" the stem gives way instead of the extension:
    // 76 * 3 + 4 = 232 bytes. In the blank case the cut leaves 77 characters and a blank, and the
    // blank is then trimmed.
    const Case cases[] = {
        { "128 characters of three bytes", repeated (cjk, 128), repeated (cjk, 77) },
        { "one byte, then three-byte characters", "a" + repeated (cjk, 100), "a" + repeated (cjk, 77) },
        { "two-byte characters", repeated ("\xc3\xa9", 128), repeated ("\xc3\xa9", 116) },
        { "four-byte characters", repeated ("\xf0\x9f\x8e\xb5", 100), repeated ("\xf0\x9f\x8e\xb5", 58) },
        { "a short extension stays", repeated (cjk, 120) + ".wav", repeated (cjk, 76) + ".wav" },
        { "a blank at the cut goes", repeated (cjk, 77) + " " + repeated (cjk, 10), repeated (cjk, 77) },
        { "77 characters fit as they are", repeated (cjk, 77), repeated (cjk, 77) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (presets::sanitiseName (c.name), c.sanitised);
    }

    // A 128-character name saves (through its temporary file), lists under its cut name and loads.
    bvtest::PresetTestDeck deck;
    // The uncut name goes into both the tree and fileForName, so the cut made for the file name is
    // what the list has to show.
    const auto name = repeated (cjk, 128);
    ASSERT_TRUE (presets::saveTreeToFile (deck.tree (name), presets::fileForName (name)));
    const auto list = presets::listUserPresets();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].name, repeated (cjk, 77));
    EXPECT_TRUE (presets::loadListedPreset (list[0]).isValid());
}

// firstFreeName tries the plain name first and then adds " 2", " 3" and so on until the callback
// says that a candidate is not taken.
TEST (PresetLibrary, FreeNamesCutTheNameBeforeTheirNumberWhereItWouldNotFit)
{
    const auto cjk = juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 77);
    const auto ascii = juce::String::repeatedString ("k", 128);
    struct Case
    {
        juce::String name, extension;
        int taken;
        juce::String expected;
    };
    // 77 three-byte characters are 231 bytes, so " 2" still fits at 233. " 10" would reach 234, so
    // one character is dropped first. The ASCII names meet the 128-character limit instead: 124
    // characters and ".wav" are already full, so " 2" costs two more characters of the stem, six
    // in all from the 128.
    const Case cases[] = {
        { "Kit", {}, 0, "Kit" },
        { "Kit", {}, 2, "Kit 3" },
        { "ab", ".wav", 1, "ab 2.wav" },
        { cjk, {}, 1, cjk + " 2" },
        { cjk, {}, 9, cjk.dropLastCharacters (1) + " 10" },
        { ascii, {}, 9, ascii.dropLastCharacters (3) + " 10" },
        { ascii.dropLastCharacters (4), ".wav", 1, ascii.dropLastCharacters (6) + " 2.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        juce::StringArray asked;
        const auto free = presets::firstFreeName (c.name, c.extension, [&] (const juce::String& candidate) {
            asked.add (candidate);
            // Reports the first c.taken candidates as taken. With taken = 2, "Kit" and "Kit 2" are
            // refused and "Kit 3" is returned.
            return asked.size() <= c.taken;
        });
        EXPECT_EQ (free, c.expected);
        // A free name must pass through sanitiseName unchanged. Otherwise the file saved under it
        // could get another name than the one that was checked.
        EXPECT_EQ (presets::sanitiseName (free), free);
        // Duplicates are removed with case respected. If shortening the stem made two candidates
        // equal, the count would drop below taken + 1.
        asked.removeDuplicates (false);
        EXPECT_EQ (asked.size(), c.taken + 1) << "every candidate differs";
    }
}

TEST (PresetLibrary, UserListInNaturalCaseInsensitiveOrder)
{
    EXPECT_TRUE (presets::listUserPresets().empty()) << "no folder yet";

    const juce::String valid ("<VelmoraPreset name=\"Stored Name\"/>");
    // The numbers in the names are compared as numbers, so "kick 2" comes before "Kick 10", where
    // plain text order would put the 1 of 10 first.
    userFile ("Kick 10.vlpreset", valid);
    userFile ("kick 2.vlpreset", valid);
    userFile ("Acid.vlpreset", valid);
    userFile ("My Kit.vlpreset", valid);
    userFile ("My.Preset.vlpreset", valid);
    userFile ("Broken.vlpreset", "not xml at all");
    // These last three must stay out of the list: a wrong extension, a file in a subfolder, and a
    // directory that carries the preset extension.
    userFile ("notes.txt", valid);
    userFile ("Samples/inner.vlpreset", valid);
    presets::getUserFolder().getChildFile ("Folder.vlpreset").createDirectory();

    const auto list = presets::listUserPresets();
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Acid", "Broken", "kick 2", "Kick 10", "My Kit", "My.Preset" }));
    for (const auto& e : list)
    {
        EXPECT_EQ (e.factoryIndex, -1);
        EXPECT_EQ (e.file.getParentDirectory(), presets::getUserFolder());
    }

    // The file name wins over the stored name; a file without XML is listed but does not load.
    const auto myKit = presets::loadListedPreset (list[4]);
    ASSERT_TRUE (myKit.isValid());
    EXPECT_EQ (myKit.getProperty ("name").toString(), "My Kit");
    EXPECT_FALSE (presets::loadListedPreset (list[1]).isValid());
}

TEST (PresetLibrary, ReadingFilesAndText)
{
    // An empty File, a path with nothing behind it and a directory all give an invalid tree.
    EXPECT_FALSE (presets::loadPresetFile ({}).isValid());
    EXPECT_FALSE (presets::loadPresetFile (bvtest::testHome().getChildFile ("none.vlpreset")).isValid());
    EXPECT_FALSE (presets::loadPresetFile (bvtest::testHome()).isValid());

    struct Case
    {
        const char* text;
        bool valid;
    };
    // The root tag must match exactly, case included, and the document must be complete: an
    // unclosed root gives no tree. A preset without any attributes or children is still valid.
    const Case cases[] = {
        { "<VelmoraPreset/>", true },
        { "<?xml version=\"1.0\"?><VelmoraPreset name=\"a\"><Params/></VelmoraPreset>", true },
        { "<VELMORAPRESET/>", false },
        { "<velmoraPreset/>", false },
        { "<BrumvelState/>", false },
        { "<VelmoraPreset>", false },
        { "", false },
        { "\xff\xfe garbage", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presets::parsePresetText (c.text).isValid(), c.valid) << c.text;

    const auto tree = presets::parsePresetText (
        "<VelmoraPreset name=\"a\" formatVersion=\"1\"><Params><P id=\"bpm\" v=\"1.5\"/></Params></VelmoraPreset>");
    EXPECT_EQ (tree.getType().toString(), "VelmoraPreset");
    // Attributes keep the order they have in the text, so index 1 is the second one.
    EXPECT_EQ (tree.getPropertyName (1).toString(), "formatVersion");
    EXPECT_DOUBLE_EQ ((double) tree.getChild (0).getChild (0).getProperty ("v"), 1.5);
}

TEST (PresetLibrary, WritingCreatesTheFolderAndReplacesWhole)
{
    bvtest::PresetTestDeck deck;
    const auto file = presets::fileForName ("First");
    // Needs a home without a preset folder, because the checks below tell whether a failed or a
    // good save created it.
    ASSERT_FALSE (presets::getUserFolder().exists());

    EXPECT_FALSE (presets::saveTreeToFile ({}, file));
    EXPECT_FALSE (presets::getUserFolder().exists()) << "an invalid tree writes nothing";

    ASSERT_TRUE (presets::saveTreeToFile (deck.tree ("First"), file));
    EXPECT_TRUE (presets::getUserFolder().isDirectory());
    EXPECT_EQ (file.loadFileAsString(), presets::toPresetText (deck.tree ("First")));

    // Saving again replaces the file; no temporary file is left beside it.
    deck.setPlain ("snTone", 0.9f);
    ASSERT_TRUE (presets::saveTreeToFile (deck.tree ("First"), file));
    EXPECT_EQ (file.loadFileAsString(), presets::toPresetText (deck.tree ("First")));
    EXPECT_EQ (presets::getUserFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A parent that cannot be made (a file stands in its way) fails and leaves that file alone.
    const auto blocker = bvtest::testHome().getChildFile ("blocker");
    blocker.replaceWithText ("keep");
    // The parent of the target would have to be a directory named "blocker", but a regular file
    // already has that name.
    EXPECT_FALSE (presets::saveTreeToFile (deck.tree(), blocker.getChildFile ("x.vlpreset")));
    EXPECT_EQ (blocker.loadFileAsString(), "keep");
}

TEST (PresetLibrary, SaveListLoadAndStepThroughUserPresets)
{
    bvtest::PresetTestDeck deck;
    // Each name gets its own tone, so the tone read back after a step proves which file was
    // loaded, not only which name was set. The names are saved out of sorted order on purpose: Zed
    // 0.1, alpha 0.5, Beta 10 0.9.
    const float tones[] = { 0.1f, 0.5f, 0.9f };
    const char* names[] = { "Zed", "alpha", "Beta 10" };

    for (int i = 0; i < 3; ++i)
    {
        deck.setPlain ("snTone", tones[i]);
        ASSERT_TRUE (presets::saveTreeToFile (deck.tree (names[i]), presets::fileForName (names[i])));
        presets::markPresetSaved (deck.deck, names[i]);
        EXPECT_FALSE (deck.modified());
    }

    const auto list = presets::listUserPresets();
    ASSERT_EQ (namesOf (list), juce::StringArray ({ "alpha", "Beta 10", "Zed" }));

    bvtest::PresetTestDeck other;
    // Each step starts from the name that the previous load left in other.presetName. The list
    // must not be empty, since stepPresetIndex then returns -1, which is no valid index.
    auto step = [&] (int delta) {
        const auto index = presets::stepPresetIndex (list, other.presetName, delta);
        other.load (presets::loadListedPreset (list[(size_t) index]));
        return other.presetName;
    };

    EXPECT_EQ (step (+1), "alpha") << "no current preset: next is the first";
    EXPECT_NEAR (other.plain ("snTone"), 0.5f, 1.0e-5f);
    EXPECT_EQ (step (+1), "Beta 10");
    EXPECT_NEAR (other.plain ("snTone"), 0.9f, 1.0e-5f);
    EXPECT_EQ (step (+1), "Zed");
    EXPECT_EQ (step (+1), "alpha") << "wraps at the end";
    EXPECT_EQ (step (-1), "Zed") << "wraps at the start";
    EXPECT_NEAR (other.plain ("snTone"), 0.1f, 1.0e-5f);
    EXPECT_FALSE (other.modified());
}

TEST (PresetLibrary, HostileUserPresetsAreListedByNameButLoadAsNothing)
{
    const auto hostile = bvtest::hostileXml ("VelmoraPreset");
    for (size_t i = 0; i < hostile.size(); ++i)
        userFile ("Hostile " + juce::String ((int) i) + ".vlpreset", hostile[i].text);
    userFile ("Good.vlpreset", "<VelmoraPreset name=\"Good\"/>");

    // Listing reads no file; loading one gives no tree and leaves the others alone.
    const auto list = presets::listUserPresets();
    ASSERT_EQ (list.size(), hostile.size() + 1);
    // Checks both directions: "Good" must load, and every other entry must not.
    for (const auto& entry : list)
        EXPECT_EQ (presets::loadListedPreset (entry).isValid(), entry.name == "Good") << entry.name;
}

TEST (PresetLibrary, OnlyRegularFilesAreListedAndOddEntriesLoadAsNothingAtOnce)
{
    const auto folder = presets::getUserFolder();
    // Has to come first, as it creates the preset folder that the links and the fifo are placed
    // in.
    userFile ("Good.vlpreset", "<VelmoraPreset/>");
    const auto elsewhere = bvtest::testHome().getChildFile ("elsewhere/Kit.vlpreset");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.replaceWithText ("<VelmoraPreset/>"));
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder.getChildFile ("Linked.vlpreset"), true));
    ASSERT_TRUE (bvtest::makeFifo (folder.getChildFile ("fifo.vlpreset")));
    ASSERT_TRUE (bvtest::makeZeroLink (folder.getChildFile ("Zero.vlpreset")));
    ASSERT_TRUE (
        elsewhere.getSiblingFile ("gone").createSymbolicLink (folder.getChildFile ("Dangling.vlpreset"), true));
    // A regular file far above the size of any preset, with no byte on the disk.
    const auto huge = folder.getChildFile ("Huge.vlpreset");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition ((juce::int64) 64 << 30));
        out.writeByte ('>');
    }

    // Listing and stepping see only the regular files (a link to one counts).
    const auto list = presets::listUserPresets();
    EXPECT_EQ (namesOf (list), juce::StringArray ({ "Good", "Huge", "Linked" }));

    struct Case
    {
        const char* name;
        bool loads;
    };
    const Case cases[] = { { "Good", true },  { "Linked", true }, { "Huge", false },
                           { "fifo", false }, { "Zero", false },  { "Dangling", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Builds the entry by hand, because the fifo, "Zero" and "Dangling" never appear in the
        // list but must still be refused when loaded directly.
        const bv::PresetListEntry entry { c.name, folder.getChildFile (juce::String (c.name) + ".vlpreset"), -1 };
        // Shared and atomic, and captured by value like the entry, so the task owns what it
        // touches even if it is still running when this pass of the loop ends. Opening a fifo that
        // has no writer can block forever, hence the time limit.
        auto loaded = std::make_shared<std::atomic<bool>> (false);
        EXPECT_TRUE (bvtest::returnsWithin (
            std::chrono::seconds (1), [entry, loaded] { loaded->store (presets::loadListedPreset (entry).isValid()); },
            entry.file));
        EXPECT_EQ (loaded->load(), c.loads);
    }
}

TEST (PresetLibrary, StepIndexTable)
{
    const std::vector<bv::PresetListEntry> list { { "A", {}, 1 }, { "B", {}, 2 }, { "A", {}, -1 }, { "C", {}, -1 } };

    struct Case
    {
        const char* current;
        int delta;
        int index;
    };
    // "A" occurs twice and the later one, index 2, counts as current: +1 gives 3 and -1 gives 1.
    // Steps wrap in both directions: "B" with 6 is (1 + 6) mod 4 = 3, and with -6 it is -5, which
    // wraps to 3. For an empty or unknown name a positive delta gives the first entry whatever its
    // size, and zero or a negative one gives the last.
    const Case cases[] = {
        { "B", 1, 2 }, { "B", -1, 0 }, { "A", 1, 3 },    { "A", -1, 1 }, { "C", 1, 0 },  { "", 1, 0 },
        { "", -1, 3 }, { "", 0, 3 },   { "Nope", 2, 0 }, { "B", 6, 3 },  { "B", -6, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (presets::stepPresetIndex (list, c.current, c.delta), c.index) << c.current << " " << c.delta;

    // An empty list has no index to return, so callers must check for -1 before they use the
    // result.
    EXPECT_EQ (presets::stepPresetIndex ({}, "A", 1), -1);
}
