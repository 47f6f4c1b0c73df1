// The preset tree and its text: writer layout and value forms, save and load,
// the modified test, the sound-only load, sample paths and bad preset text.

#include "PresetTestDeck.h"
#include "processor/SafeXml.h"
#include "support/HostileXml.h"
#include "support/OddFiles.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>
#include <cmath>

using bvtest::PresetTestDeck;
namespace presets = bv::presets;

namespace
{
// Eight parameters, few enough to spell out the whole expected text. Five of them are stored;
// "run", "solo_kick" and "liveXfade" are there to be left out.
juce::AudioProcessorValueTreeState::ParameterLayout smallLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    auto addFloat = [&] (const char* id, juce::NormalisableRange<float> range, float def) {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, range, def));
    };
    auto addBool = [&] (const char* id, bool def) {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, def));
    };

    addBool ("run", false);
    addFloat ("bpm", { 60.0f, 200.0f, 0.1f }, 132.0f);
    // The range has no step size, so the sixth decimal survives until the writer rounds it to
    // 0.12346.
    addFloat ("swing", { 0.0f, 0.75f }, 0.123456f);
    addBool ("solo_kick", false);
    addBool ("mute_kick", true);
    // A choice is stored as its index, so the default 2 is written as "2.0" and not as "Rumble".
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "kA_type", 1 }, "kA_type", juce::StringArray { "Sample", "Oscillator", "Rumble", "Noise" },
        2));
    addFloat ("liveXfade", { 0.0f, 1.0f }, 0.3f);
    addFloat ("masterGain", { -36.0f, 6.0f, 0.1f }, -3.0f);
    return layout;
}

// Makes or overwrites a text file in the test's home folder. The result of the write is not
// checked, so a failure shows only in the test that reads the file.
juce::File writeFile (const juce::String& name, const juce::String& content)
{
    auto file = bvtest::testHome().getChildFile (name);
    file.replaceWithText (content);
    return file;
}

// Passing -1 as the track clears all tracks of a pattern.
void clearAllPatterns (bv::PatternStore& store)
{
    for (int p = 0; p < 8; ++p)
        store.clearTrack (p, -1);
}
} // namespace

TEST (PresetWriter, WritesTheDefaultTextLayout)
{
    PresetTestDeck deck (smallLayout());
    clearAllPatterns (deck.patterns);
    deck.files.slotPaths[0] = "/samples/kick.wav";
    deck.files.slicePoints = { 0, 500, 1200 };

    const juce::String nl ("\r\n");
    juce::StringArray words;
    // Each step of a cleared pattern is written as this word, so every track is the same word
    // sixteen times.
    for (int i = 0; i < 16; ++i)
        words.add ("406400");
    const auto track = words.joinIntoString (",");

    juce::String expected;
    // Parameters follow the order of the layout. The application version is spelled out too, so
    // this text has to change together with it.
    expected << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << nl << nl
             << "<VelmoraPreset name=\"Test\" formatVersion=\"1\" appVersion=\"1.1.6\">" << nl << "  <Params>" << nl
             << "    <P id=\"bpm\" v=\"132.0\"/>" << nl << "    <P id=\"swing\" v=\"0.12346\"/>" << nl
             << "    <P id=\"mute_kick\" v=\"1.0\"/>" << nl << "    <P id=\"kA_type\" v=\"2.0\"/>" << nl
             << "    <P id=\"masterGain\" v=\"-3.0\"/>" << nl << "  </Params>" << nl << "  <Patterns>" << nl;
    for (int p = 0; p < 8; ++p)
    {
        // The index and kick share the first line, and each of the other six tracks gets a line of
        // its own. Their 13 spaces match the width of "    <Pattern ", which puts them under the
        // index attribute.
        expected << "    <Pattern index=\"" << p << "\" kick=\"" << track << "\"";
        for (auto* key : { "bass", "snare", "chh", "ohh", "fm", "smp" })
            expected << nl << "             " << key << "=\"" << track << "\"";
        expected << "/>" << nl;
    }
    // Slice points are written even though the slicer has no path.
    expected << "  </Patterns>" << nl << "  <Samples a=\"/samples/kick.wav\" b=\"\" snare=\"\" ch=\"\" oh=\"\"/>" << nl
             << "  <Slicer path=\"\" slices=\"0 500 1200\"/>" << nl << "</VelmoraPreset>" << nl;

    EXPECT_EQ (presets::toPresetText (deck.tree()), expected);

    // The comparison text has an empty name and no "appVersion".
    EXPECT_TRUE (deck.text().contains ("<VelmoraPreset name=\"\" formatVersion=\"1\">\r\n"));
}

TEST (PresetWriter, WrapsLongAttributeListsUnderTheFirstAttribute)
{
    juce::ValueTree tree ("VelmoraPreset");
    juce::ValueTree samples ("Samples");
    samples.setProperty ("a", "/a/rather/long/folder/name/for/samples/kick.wav", nullptr);
    samples.setProperty ("b", "/b.wav", nullptr);
    samples.setProperty ("snare", "", nullptr);
    tree.appendChild (samples, nullptr);

    // With their leading spaces the first two attributes take 52 and 11 characters, and the break
    // comes after these 63. What is already written decides, not whether the next attribute would
    // fit. The 11 spaces are the width of "  <Samples ".
    EXPECT_TRUE (presets::toPresetText (tree).contains (
        "  <Samples a=\"/a/rather/long/folder/name/for/samples/kick.wav\" b=\"/b.wav\"\r\n"
        "           snare=\"\"/>\r\n"));
}

TEST (PresetWriter, StoresValuesRoundedToFiveDecimals)
{
    struct Case
    {
        float plain;
        const char* text;
    };
    // Values are scaled by 100000 and rounded: 0.000004 gives 0.4 and so 0, 0.000006 gives 0.6 and
    // so 1.0e-5. A tiny negative value keeps its sign as "-0.0". The float nearest to 19999.998 is
    // 19999.998046875, hence the digits expected for it.
    const Case cases[] = {
        { 132.0f, "132.0" },  { 0.123456f, "0.12346" }, { 0.85f, "0.85" },
        { -1.0e-7f, "-0.0" }, { 0.0f, "0.0" },          { -14.0f, "-14.0" },
        { 0.000004f, "0.0" }, { 0.000006f, "1.0e-5" },  { 19999.998f, "19999.99805" },
        { 0.035f, "0.035" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree p ("P");
        // Goes through a tree property and XML, because the text form of the rounded double is
        // what ends up in files.
        p.setProperty ("v", presets::roundPresetValue (c.plain), nullptr);
        EXPECT_EQ (p.createXml()->getStringAttribute ("v"), c.text) << c.plain;
    }

    // Halves round away from zero.
    EXPECT_DOUBLE_EQ (presets::roundPresetValue (-0.25f), -0.25);
    EXPECT_DOUBLE_EQ (presets::roundPresetValue (0.5f) * 1.0e5, 50000.0);
}

TEST (PresetFile, SaveThenLoadOnAFreshDeckGivesEqualTextAndNoModification)
{
    PresetTestDeck source;
    source.setPlain ("bpm", 141.3f);
    source.setPlain ("cutoff", 1234.5f);
    source.setPlain ("mute_bass", 1.0f);
    source.setPlain ("kB_type", 3.0f);
    // One field is negative, so the word compared below matches only if the sign survives the text
    // as well.
    source.patterns.setStep (3, bv::fm, 5, { true, true, true, 90, -7, 4, 1 });

    const auto file = presets::fileForName ("Round Trip");
    ASSERT_TRUE (presets::saveTreeToFile (source.tree ("Round Trip"), file));

    PresetTestDeck target;
    EXPECT_FALSE (target.modified());
    const auto missing = target.load (presets::loadPresetFile (file));

    EXPECT_TRUE (missing.isEmpty());
    // This text leaves the preset name out, so the name needs its own check below.
    EXPECT_EQ (target.text(), source.text());
    EXPECT_EQ (target.presetName, "Round Trip");
    EXPECT_FALSE (target.modified());
    // The whole load is one undo step, however many parameters it changes.
    EXPECT_EQ (target.undoPushes, 1);
    EXPECT_EQ (target.patterns.getWord (3, bv::fm, 5), source.patterns.getWord (3, bv::fm, 5));
    EXPECT_NEAR (target.plain ("bpm"), 141.3f, 1.0e-4f);
}

TEST (PresetFile, ModifiedFollowsStoredValuesOnly)
{
    PresetTestDeck deck;
    deck.setPlain ("snTone", 0.3f);
    EXPECT_FALSE (deck.modified()) << "no preset loaded or saved yet";

    // Takes the present values as the baseline that modified() compares with.
    presets::markPresetSaved (deck.deck, "Mine");
    EXPECT_FALSE (deck.modified());

    deck.setPlain ("snTone", 0.7f);
    EXPECT_TRUE (deck.modified());
    // Going back to the saved value clears the mark, since the state is compared by its text and
    // not by counting edits.
    deck.setPlain ("snTone", 0.3f);
    EXPECT_FALSE (deck.modified());

    // Scope-0 parameters never count.
    for (auto* id : { "solo_kick", "solo_fm", "run", "hostSync", "liveOn", "kickNote", "pattern" })
    {
        auto& p = deck.param (id);
        // Jumps to the far end of the normalised range: above 0.5 goes to 0, anything else to 1.
        // The value is sure to change whatever the default was.
        p.setValueNotifyingHost (p.getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_FALSE (deck.modified()) << id;
    }

    // Tempo, mutes and steps count, although a sound-only load keeps them.
    deck.setPlain ("mute_chh", 1.0f);
    EXPECT_TRUE (deck.modified());
    deck.setPlain ("mute_chh", 0.0f);
    EXPECT_FALSE (deck.modified());
    // The last step of the last pattern, so the comparison has to reach the end of the store.
    deck.patterns.setStep (7, bv::kick, 15, { true, false, false, 100, 0, 1, 1 });
    EXPECT_TRUE (deck.modified());

    // A restored "modified" state has no baseline: modified until the next save.
    deck.savedPresetText = {};
    EXPECT_TRUE (deck.modified());
}

TEST (PresetFile, SoundOnlyKeepsTempoSwingMutesAndPatterns)
{
    // The source differs from the deck in tempo, swing, mutes, patterns and one sound value, so
    // each check below can tell which side won.
    PresetTestDeck source;
    source.setPlain ("bpm", 90.0f);
    source.setPlain ("swing", 0.6f);
    source.setPlain ("mute_kick", 1.0f);
    source.setPlain ("fmIndex", 6.5f);
    clearAllPatterns (source.patterns);
    const auto preset = source.tree();

    PresetTestDeck deck;
    deck.setPlain ("bpm", 150.0f);
    deck.setPlain ("swing", 0.1f);
    deck.setPlain ("mute_fm", 1.0f);
    deck.patterns.setStep (5, bv::bass, 2, { true, false, true, 77, 3, 2, 1 });
    // The raw words are copied together with the change counter. Equal words alone would not show
    // that the load left the store untouched, since rewriting the same values would pass.
    uint32_t words[bv::PatternStore::numWords];
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
        words[i] = deck.patterns.getWordAt (i);
    const auto counter = deck.patterns.getChangeCount();

    deck.load (preset, true);

    EXPECT_NEAR (deck.plain ("bpm"), 150.0f, 1.0e-4f);
    EXPECT_NEAR (deck.plain ("swing"), 0.1f, 1.0e-6f);
    EXPECT_EQ (deck.plain ("mute_fm"), 1.0f);
    // The preset mutes the kick, and this load must not take that over.
    EXPECT_EQ (deck.plain ("mute_kick"), 0.0f);
    EXPECT_EQ (deck.plain ("mute_snare"), 1.0f) << "its default, kept";
    EXPECT_NEAR (deck.plain ("fmIndex"), 6.5f, 1.0e-5f) << "sound is applied";
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
        ASSERT_EQ (deck.patterns.getWordAt (i), words[i]) << i;
    EXPECT_EQ (deck.patterns.getChangeCount(), counter);
    // The tempo and patterns differ from the preset, yet the deck is unmodified: the baseline is
    // the state after the load, not the preset's own text.
    EXPECT_FALSE (deck.modified());

    // A full load applies them all.
    deck.load (preset, false);
    EXPECT_NEAR (deck.plain ("bpm"), 90.0f, 1.0e-4f);
    EXPECT_EQ (deck.plain ("mute_kick"), 1.0f);
    // The preset's patterns were cleared, so a full load wipes the step that the sound-only load
    // kept.
    EXPECT_EQ (deck.patterns.getWord (5, bv::bass, 2), presets::emptyStepWord);
}

TEST (PresetFile, FullLoadRewritesAllStepWordsThenReadsThePatterns)
{
    PresetTestDeck deck;
    const auto before = deck.patterns.getChangeCount();
    const auto preset = presets::parsePresetText ("<VelmoraPreset name=\"x\"/>");
    deck.load (preset);

    // The counter has to rise at least once for each word, even for words that were empty before.
    // Unsigned subtraction keeps the difference right if the counter wraps.
    EXPECT_GE (deck.patterns.getChangeCount() - before, (uint32_t) bv::PatternStore::numWords);
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
        ASSERT_EQ (deck.patterns.getWordAt (i), presets::emptyStepWord) << "no Patterns: all empty";
}

TEST (PresetFile, SamplePathsAreLoadedResetOrReportedMissing)
{
    const auto kick = writeFile ("kick.wav", "audio");
    // An existing but empty file, which the deck cannot read as audio; the files with text in them
    // count as readable.
    const auto broken = writeFile ("broken.wav", "");
    const auto loop = writeFile ("loop.wav", "audio");
    const auto folder = bvtest::testHome().getChildFile ("folder.wav");
    folder.createDirectory();
    const auto gone = bvtest::testHome().getChildFile ("gone.wav").getFullPathName();

    juce::ValueTree preset ("VelmoraPreset");
    juce::ValueTree samples ("Samples");
    samples.setProperty ("a", kick.getFullPathName(), nullptr);
    samples.setProperty ("b", "kick.wav", nullptr); // relative: missing
    samples.setProperty ("snare", broken.getFullPathName(), nullptr); // unreadable: reset, not reported
    samples.setProperty ("ch", folder.getFullPathName(), nullptr); // a folder: missing
    samples.setProperty ("oh", "", nullptr);
    juce::ValueTree slicer ("Slicer");
    slicer.setProperty ("path", gone, nullptr);
    preset.appendChild (samples, nullptr);
    preset.appendChild (slicer, nullptr);

    PresetTestDeck deck;
    // Old paths in every slot, so that a slot that was merely left alone cannot pass for one that
    // was reset.
    deck.files.slotPaths = { "/old/a.wav", "/old/b.wav", "/old/s.wav", "/old/c.wav", "/old/o.wav" };
    deck.files.slicerPath = "/old/loop.wav";
    const auto missing = deck.load (preset);

    // Slots come first in their order, then the slicer. A path is reported as the preset wrote it,
    // so the relative one stays "kick.wav". The unreadable file is not in the list.
    EXPECT_EQ (missing, juce::StringArray (juce::String ("kick.wav"), folder.getFullPathName(), gone));
    EXPECT_EQ (deck.files.slotPaths[0], kick.getFullPathName());
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_EQ (deck.files.slotPaths[(size_t) slot], "") << slot;
    EXPECT_EQ (deck.files.slicerPath, "");
    EXPECT_EQ (deck.slicerClears, 1);

    // Slices: empty tokens are skipped, non-numbers read as 0, an empty list keeps the automatic slicing.
    struct Case
    {
        const char* slices;
        std::vector<int> points;
    };
    // Points come out sorted, starting at 0 and without duplicates: "abc 250 12x" reads as 0, 250,
    // 12 and becomes 0, 12, 250. A number too large for an int is held at 2147483647.
    const Case cases[] = {
        { "100  300", { 0, 100, 300 } },
        { "", { 0, 1000, 2000, 3000 } },
        { "abc 250 12x", { 0, 12, 250 } },
        { "99999999999999 5", { 0, 5, 2147483647 } },
    };
    for (const auto& c : cases)
    {
        // The tree is a shared reference, so changing slicer also changes the child inside preset.
        slicer.setProperty ("path", loop.getFullPathName(), nullptr);
        slicer.setProperty ("slices", c.slices, nullptr);
        // The relative path in slot b is still in the preset, so each of these loads reports it
        // again.
        EXPECT_TRUE (deck.load (preset).contains ("kick.wav"));
        EXPECT_EQ (deck.files.slicerPath, loop.getFullPathName());
        EXPECT_EQ (deck.files.slicePoints, c.points) << c.slices;
    }

    juce::StringArray none;
    // An empty path means that no sample was chosen: there is no file, and nothing is added to the
    // missing list.
    EXPECT_FALSE (presets::resolveSampleFile (none, "").has_value());
    EXPECT_TRUE (none.isEmpty());
    EXPECT_EQ (presets::resolveSampleFile (none, kick.getFullPathName()), kick);
}

TEST (PresetFile, FilesThatAreNotUtf8AreNoPreset)
{
    // JUCE's text and XML code would read past the end of such bytes.
    struct Case
    {
        const char* what;
        std::string bytes;
        bool strict;
    };
    // Bytes are kept with their length, because the last row has a NUL in the middle and would end
    // there as a C string.
    const Case cases[] = {
        { "plain", "<VelmoraPreset/>", true },
        { "two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", true },
        { "0xff", "a\xff", false },
        { "lead without continuation", "\xe0<P", false },
        { "cut short", "ab\xe2\x82", false },
        { "overlong", "\xc0\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", false },
        { "NUL inside", std::string ("a\0b", 3), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bv::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.strict) << c.what;

    const auto file = bvtest::testHome().getChildFile ("bad.vlpreset");
    // Only the sample path is damaged. The root and tempo would be readable, yet the whole file
    // has to be refused.
    const std::string text =
        "<VelmoraPreset><Params><P id=\"bpm\" v=\"99\"/></Params><Samples a=\"\xe0<P\xff\xff\"/></VelmoraPreset>";
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    EXPECT_FALSE (presets::loadPresetFile (file).isValid());

    // A byte order mark in front is accepted, and so are valid characters beyond ASCII.
    const std::string good = "\xef\xbb\xbf<VelmoraPreset name=\"caf\xc3\xa9\"/>";
    ASSERT_TRUE (file.replaceWithData (good.data(), good.size()));
    const auto tree = presets::loadPresetFile (file);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getProperty ("name").toString(), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
}

TEST (PresetFile, ProcessingInstructionsInsideTheTextAreRefused)
{
    // JUCE's XML parser loops for ever on an instruction followed by text inside an element.
    EXPECT_FALSE (
        presets::parsePresetText ("<VelmoraPreset n=\"1\">\r\n  \"U<? 1.0enTF-8\"?>\re\" 5\"/>\r\n  >").isValid());
    // The leading declaration is allowed, as the accepted text below shows; the second
    // instruction, inside the root, is what gets this refused.
    EXPECT_FALSE (presets::parsePresetText ("<?xml version=\"1.0\"?><VelmoraPreset><?x?>a</VelmoraPreset>").isValid());
    EXPECT_FALSE (presets::parsePresetText ("<?xml version=\"1.0\"").isValid());
    EXPECT_TRUE (
        presets::parsePresetText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VelmoraPreset name=\"x\"/>").isValid());
    EXPECT_TRUE (presets::parsePresetText ("<VelmoraPreset name=\"x\"/>").isValid());
}

TEST (PresetFile, DeclarationsAndDeepNestingNeverReachTheParser)
{
    // Each would be a valid preset to JUCE's parser, after minutes of expanding
    // entities or a stack overflow.
    for (const auto& c : bvtest::hostileXml ("VelmoraPreset"))
    {
        // Checks the test in front of the parser by itself, then both ways in, from text and from
        // a file. Without that test the later calls might not return.
        EXPECT_FALSE (bv::isOutsideXmlParsable (c.text)) << c.what;
        EXPECT_FALSE (presets::parsePresetText (c.text).isValid()) << c.what;
        EXPECT_FALSE (presets::loadPresetFile (writeFile ("hostile.vlpreset", c.text)).isValid()) << c.what;
    }

    // What the check follows has to stay readable: the deepest nesting allowed,
    // comments, CDATA, references of every kind and either quote.
    const char* const readable[] = {
        "<VelmoraPreset name=\"a &amp; b &lt;&gt; &quot;&apos; &#65;&#x42;&#x10FFFF; &unknown;\"/>",
        "<!-- a comment --><VelmoraPreset><!-- <!DOCTYPE x> --><Params><P id='bpm' v='99'/></Params></VelmoraPreset>",
        "<VelmoraPreset><![CDATA[<!DOCTYPE x [<!ENTITY e 'x'>]> <a><a>]]></VelmoraPreset>",
        "<?xml version=\"1.0\"?>\r\n<VelmoraPreset\r\n    name = \"x\"\tother='y'>text &gt; text</VelmoraPreset> "
        "trailing <junk",
    };
    // An unknown named reference passes, and so does junk after the root element has closed.
    for (const char* text : readable)
    {
        EXPECT_TRUE (bv::isOutsideXmlParsable (text)) << text;
        EXPECT_TRUE (presets::parsePresetText (text).isValid()) << text;
    }
    // The exact limit, so a stricter depth check would fail here while the hostile texts above
    // guard the other side.
    const auto deepest = bvtest::deepestAcceptedXml ("VelmoraPreset");
    EXPECT_TRUE (bv::isOutsideXmlParsable (deepest));
    EXPECT_TRUE (presets::parsePresetText (deepest).isValid());

    // Whatever the check cannot follow exactly is refused rather than guessed at.
    const char* const refused[] = {
        "<VelmoraPreset name=x/>",
        "<VelmoraPreset name=\"a & b\"/>",
        "<VelmoraPreset>&#;</VelmoraPreset>",
        "<VelmoraPreset>&#x123456789;</VelmoraPreset>",
        "<VelmoraPreset>&#999999999999;</VelmoraPreset>",
        "<VelmoraPreset>&#x110000;</VelmoraPreset>",
        "<VelmoraPreset>&#xD800;</VelmoraPreset>",
        "<VelmoraPreset>&#0;</VelmoraPreset>",
        "<VelmoraPreset \"x\"/>",
        "< VelmoraPreset/>",
        "<VelmoraPreset name=\"unterminated/>",
        "<VelmoraPreset><!-- unterminated </VelmoraPreset>",
        "<VelmoraPreset><![CDATA[ unterminated </VelmoraPreset>",
        "<VelmoraPreset><P/>",
        "</VelmoraPreset>",
        "<Velmora\xc3\xa9/>",
    };
    // Decoded as UTF-8 for the sake of the last row, whose element name has a letter outside
    // ASCII.
    for (const char* text : refused)
        EXPECT_FALSE (presets::parsePresetText (juce::String::fromUTF8 (text)).isValid()) << text;
}

TEST (PresetFile, AttributesFullOfReferencesAreRefusedAtOnce)
{
    // JUCE's parser takes time that grows with the square of the references in one value.
    const auto flood = std::make_shared<juce::String> ("<VelmoraPreset name=\""
                                                       + juce::String::repeatedString ("&lt;", 2000000) + "\"/>");
    // Starts as true, so a parse that does not finish fails the check below too. Both values are
    // shared with the lambda, so they stay alive if it outlasts this test.
    auto parsed = std::make_shared<bool> (true);
    EXPECT_TRUE (bvtest::returnsWithin (std::chrono::seconds (1),
                                        [flood, parsed] { *parsed = presets::parsePresetText (*flood).isValid(); }));
    EXPECT_FALSE (*parsed);

    // A long path of characters written as references, as JUCE writes all but ASCII, is read.
    const auto path = "/" + juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 1360) + ".wav";
    // The path has 1360 characters of three bytes each, which with "/" and ".wav" makes 4085
    // bytes. Written as references of 8 characters they take 10880, and a limit on references has
    // to leave room for that.
    juce::ValueTree tree ("VelmoraPreset");
    tree.setProperty ("name", path, nullptr);
    const auto text = presets::toPresetText (tree);
    // Makes sure the writer really used references; otherwise reading the path back would say
    // nothing about the limit.
    ASSERT_TRUE (text.contains ("&#38899;"));
    EXPECT_EQ (presets::parsePresetText (text)["name"].toString(), path);
}

TEST (PresetFile, BadPresetTextLeavesADefinedState)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool applies; // the text is a preset and is applied
        float bpm; // expected "bpm" afterwards
        float cutoff; // expected bass "cutoff" afterwards
    };

    // Refused texts leave the 77 and 2000 set before the load. Accepted ones put each parameter
    // they do not give at its default, 134 and 600 here. Text that is no number reads as 0 and
    // snaps to the lowest tempo, 60, while NaN and the overflowing 1e999 leave the default. A
    // child counts by its "id", whatever its tag, so the "Q" element sets the tempo to 88.
    const Case cases[] = {
        { "not XML", "this is no preset", false, 77.0f, 2000.0f },
        { "empty", "", false, 77.0f, 2000.0f },
        { "wrong root", "<BrumvelState><Params><P id=\"bpm\" v=\"99\"/></Params></BrumvelState>", false, 77.0f,
          2000.0f },
        { "root in other case", "<velmorapreset><Params><P id=\"bpm\" v=\"99\"/></Params></velmorapreset>", false,
          77.0f, 2000.0f },
        { "truncated", "<VelmoraPreset name=\"x\"><Params><P id=\"bpm\" v=\"99\"/>", false, 77.0f, 2000.0f },
        { "no Params: defaults", "<VelmoraPreset/>", true, 134.0f, 600.0f },
        { "missing v reads 0, snapped", "<VelmoraPreset><Params><P id=\"bpm\"/></Params></VelmoraPreset>", true, 60.0f,
          600.0f },
        { "duplicate: later wins",
          "<VelmoraPreset><Params><P id=\"bpm\" v=\"99\"/><P id=\"bpm\" v=\"101\"/></Params></VelmoraPreset>", true,
          101.0f, 600.0f },
        { "out of range snaps",
          "<VelmoraPreset><Params><P id=\"bpm\" v=\"900\"/><P id=\"cutoff\" v=\"-5\"/></Params></VelmoraPreset>", true,
          200.0f, 30.0f },
        { "extra ids, children and attributes",
          "<VelmoraPreset extra=\"1\"><Params><P id=\"nope\" v=\"3\"/><Q id=\"bpm\" v=\"88\" "
          "w=\"2\"/><Other/></Params><Junk/></VelmoraPreset>",
          true, 88.0f, 600.0f },
        { "not a number",
          "<VelmoraPreset><Params><P id=\"bpm\" v=\"fast\"/><P id=\"cutoff\" v=\"1e999\"/></Params></VelmoraPreset>",
          true, 60.0f, 600.0f },
        { "NaN is ignored",
          "<VelmoraPreset><Params><P id=\"bpm\" v=\"nan\"/><P id=\"cutoff\" v=\"-nan\"/></Params></VelmoraPreset>",
          true, 134.0f, 600.0f },
        { "bad pattern words",
          "<VelmoraPreset><Patterns><Pattern index=\"2\" kick=\"zz,,ffffffff\"/><Pattern "
          "index=\"99\"/></Patterns></VelmoraPreset>",
          true, 134.0f, 600.0f },
    };

    for (const auto& c : cases)
    {
        PresetTestDeck deck;
        deck.setPlain ("bpm", 77.0f);
        deck.setPlain ("cutoff", 2000.0f);
        presets::markPresetSaved (deck.deck, "Before");

        const auto tree = presets::parsePresetText (c.text);
        EXPECT_EQ (presets::isPresetTree (tree), c.applies) << c.what;
        // Called for refused texts as well: an invalid tree must change nothing, not even the undo
        // history.
        const auto missing = deck.load (tree);

        EXPECT_TRUE (missing.isEmpty()) << c.what;
        EXPECT_EQ (deck.undoPushes, c.applies ? 1 : 0) << c.what;
        // No accepted row has a name, so applying one clears "Before". The truncated row has a
        // name but must not get that far.
        EXPECT_EQ (deck.presetName, c.applies ? "" : "Before") << c.what;
        EXPECT_NEAR (deck.plain ("bpm"), c.bpm, 1.0e-3f) << c.what;
        EXPECT_NEAR (deck.plain ("cutoff"), c.cutoff, 0.05f) << c.what;
        // Holds for both kinds: a refused text leaves values and baseline alone, and an applied
        // one sets a new baseline.
        EXPECT_FALSE (deck.modified()) << c.what;

        for (auto* p : deck.getParameters())
            EXPECT_TRUE (std::isfinite (p->getValue()) && p->getValue() >= 0.0f && p->getValue() <= 1.0f) << c.what;
    }

    // Words without digits read as 0, and are normalised; missing tokens give empty steps.
    PresetTestDeck deck;
    // Picks the "bad pattern words" row by its position, so a row added above it shifts this
    // index. Its kick is "zz,,ffffffff": step 0 has no hex digits, step 2 has all bits set, and
    // step 3 has no token.
    deck.load (presets::parsePresetText (cases[12].text));
    EXPECT_EQ (deck.patterns.getWord (2, bv::kick, 0), bv::PatternStore::normaliseWord (0));
    EXPECT_EQ (deck.patterns.getWord (2, bv::kick, 2), bv::PatternStore::normaliseWord (0xffffffffu));
    EXPECT_EQ (deck.patterns.getWord (2, bv::kick, 3), presets::emptyStepWord);
}
