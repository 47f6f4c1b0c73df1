// The settings file, always under the test's own temporary HOME.
#include "processor/Settings.h"
#include "support/HostileXml.h"
#include "support/OddFiles.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace bs = bv::settings;

namespace
{
// Spells the path out from the test HOME instead of asking the code under test. The .config part
// is JUCE's user data folder on Linux.
juce::File settingsFolder()
{
    return bvtest::testHome().getChildFile (".config/Tarvix/Velmora");
}

// Parses the file directly, past the settings functions, so tests see what is really on disk. The
// result is null when the file is missing or is not well-formed XML.
std::unique_ptr<juce::XmlElement> readFile()
{
    return juce::parseXML (bs::getFile());
}

// ASSERT macros return from the enclosing function, so a failure here is recorded but ends only
// this helper, not the calling test.
void writeFile (const juce::String& xml)
{
    ASSERT_TRUE (settingsFolder().createDirectory());
    ASSERT_TRUE (bs::getFile().replaceWithText (xml));
}

const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
} // namespace

TEST (Settings, FileLiesInTheUserApplicationDataFolder)
{
    // The same file is reached in two ways, by the fixed path under the test HOME and by JUCE's
    // own folder lookup. Both must agree, or the other tests would be looking in a different place
    // from the code.
    EXPECT_EQ (bs::getFile(), settingsFolder().getChildFile ("settings.xml"));
    EXPECT_EQ (bs::getFile(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                  .getChildFile ("Tarvix/Velmora/settings.xml"));
}

TEST (Settings, DefaultsWithoutAFile)
{
    // The fallbacks differ in value, so a getter that ignored its argument would fail on one of
    // them. This needs a HOME in which no settings file has been written yet.
    EXPECT_TRUE (bs::getBool ("presetShowFactory", true));
    for (auto key : { "showTooltips", "presetSoundOnly", "cueBeforeMain", "kovEnabled" })
        EXPECT_FALSE (bs::getBool (key, false)) << key;
    EXPECT_EQ (bs::readKovOffsetMs(), 0.0);
    // Reading creates nothing.
    EXPECT_FALSE (bvtest::testHome().getChildFile (".config/Tarvix").exists());
}

TEST (Settings, FirstWriteCreatesTheFoldersAndOneKey)
{
    bs::setBool ("showTooltips", true);
    ASSERT_TRUE (bs::getFile().existsAsFile());
    auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    // Fatal, because getChildElement returns null for an index that does not exist.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    auto* value = xml->getChildElement (0);
    EXPECT_TRUE (value->hasTagName ("VALUE"));
    EXPECT_EQ (value->getStringAttribute ("name"), "showTooltips");
    // Booleans are stored as the text 1, in the layout of JUCE's PropertiesFile.
    EXPECT_EQ (value->getStringAttribute ("val"), "1");
}

TEST (Settings, StoredValuesReadBack)
{
    bs::setBool ("showTooltips", true);
    bs::setBool ("presetSoundOnly", true);
    bs::setBool ("presetShowFactory", false);
    bs::setBool ("cueBeforeMain", true);
    bs::setBool ("kovEnabled", true);
    bs::setDouble ("kovOffsetMs", -12.5);

    // Each fallback is the opposite of the stored value, so a key that was lost cannot pass by
    // returning its default.
    EXPECT_TRUE (bs::getBool ("showTooltips", false));
    EXPECT_TRUE (bs::getBool ("presetSoundOnly", false));
    EXPECT_FALSE (bs::getBool ("presetShowFactory", true));
    EXPECT_TRUE (bs::getBool ("cueBeforeMain", false));
    EXPECT_TRUE (bs::getBool ("kovEnabled", false));
    EXPECT_EQ (bs::readKovOffsetMs(), -12.5);
    // Six writes leave six entries, so each save kept the keys written before it.
    EXPECT_EQ (readFile()->getNumChildElements(), 6);

    bs::setBool ("kovEnabled", false);
    // Overwriting one key must take effect and leave its neighbours alone.
    EXPECT_FALSE (bs::getBool ("kovEnabled", true));
    EXPECT_TRUE (bs::getBool ("showTooltips", false));
}

TEST (Settings, UnchangedValueDoesNotRewriteTheFile)
{
    bs::setBool ("presetSoundOnly", true);
    bs::setDouble ("kovOffsetMs", 20.0);
    const auto file = bs::getFile();
    // juce::Time counts months from 0, so this is January. Backdating the file makes any rewrite
    // show at once, without waiting for the clock to move past the file system's time resolution.
    const juce::Time old (2001, 0, 1, 12, 0);
    ASSERT_TRUE (file.setLastModificationTime (old));

    bs::setBool ("presetSoundOnly", true);
    bs::setDouble ("kovOffsetMs", 20.0);
    EXPECT_EQ (file.getLastModificationTime(), old);

    // The counterpart: a real change has to touch the file, otherwise the check above would also
    // pass if nothing were ever saved.
    bs::setBool ("presetSoundOnly", false);
    EXPECT_NE (file.getLastModificationTime(), old);
}

TEST (Settings, UnknownKeysSurviveAndTextsReadAsIntegers)
{
    // A key that is present overrides the fallback even when its text is no number: "yes" reads as
    // 0 and so as off, although the fallback asked for is true. In the same way "soon" reads as an
    // offset of 0.
    writeFile (header
               + "<PROPERTIES>"
                 "<VALUE name=\"someOtherKey\" val=\"keep me\"/>"
                 "<VALUE name=\"showTooltips\" val=\"2\"/>"
                 "<VALUE name=\"presetSoundOnly\" val=\"yes\"/>"
                 "<VALUE name=\"KovEnabled\" val=\"1\"/>"
                 "<VALUE name=\"kovOffsetMs\" val=\"soon\"/>"
                 "</PROPERTIES>");
    EXPECT_TRUE (bs::getBool ("showTooltips", false)); // "2" is on
    EXPECT_FALSE (bs::getBool ("presetSoundOnly", true)); // no number is off
    EXPECT_FALSE (bs::getBool ("kovEnabled", false)); // letter case makes another key
    EXPECT_EQ (bs::readKovOffsetMs(), 0.0);

    bs::setBool ("cueBeforeMain", true);
    // Reads through JUCE's PropertiesFile instead of the functions under test, which shows that
    // the saved file keeps a format JUCE understands and that foreign keys came through the save.
    juce::PropertiesFile reread (bs::getFile(), bvtest::juceSettingsOptions());
    EXPECT_EQ (reread.getValue ("someOtherKey"), "keep me");
    EXPECT_EQ (reread.getValue ("KovEnabled"), "1");
    EXPECT_EQ (reread.getValue ("cueBeforeMain"), "1");
}

TEST (Settings, OffsetIsClampedToOneHundredMilliseconds)
{
    struct Case
    {
        double stored, read;
    };
    for (auto c : { Case { 250.0, 100.0 }, Case { -300.0, -100.0 }, Case { 12.5, 12.5 }, Case { 100.0, 100.0 },
                    Case { -100.0, -100.0 }, Case { 0.0, 0.0 } })
    {
        // Tests the clamp alone and then through the file: 250 comes back as 100 and -300 as -100,
        // while the limits themselves pass unchanged.
        EXPECT_EQ (bs::clampKovOffsetMs (c.stored), c.read) << c.stored;
        bs::setDouble ("kovOffsetMs", c.stored);
        EXPECT_EQ (bs::readKovOffsetMs(), c.read) << c.stored;
    }
    bs::setDouble ("kovOffsetMs", 12.5);
    juce::PropertiesFile reread (bs::getFile(), bvtest::juceSettingsOptions());
    // The number is saved as its short decimal text, with no trailing digits.
    EXPECT_EQ (reread.getValue ("kovOffsetMs"), "12.5");
}

TEST (Settings, FailedSaveLosesOnlyTheNewValue)
{
    // A plain file where the maker folder should be: the folders cannot be made.
    ASSERT_TRUE (bvtest::testHome().getChildFile (".config").createDirectory());
    ASSERT_TRUE (bvtest::testHome().getChildFile (".config/Tarvix").replaceWithText ("not a folder"));
    bs::setBool ("showTooltips", true);
    EXPECT_FALSE (bs::getFile().exists());
    // The value is not held in memory after the failed save, so the getter falls back.
    EXPECT_FALSE (bs::getBool ("showTooltips", false));
    // The file in the way must not be deleted or overwritten to make room for the folder.
    EXPECT_EQ (bvtest::testHome().getChildFile (".config/Tarvix").loadFileAsString(), "not a folder");
}

TEST (Settings, FilesThatFailTheChecksReadAsAbsentAndStayUntilTheNextSave)
{
    // Each would turn the tool tips on, were it read.
    const std::string on = "<VALUE name=\"showTooltips\" val=\"1\"/>";
    struct Case
    {
        std::string what, bytes;
    };
    // The good entry comes before the damage in these cases, so a reader that kept what it had
    // parsed up to the error would report true. The byte \xff never occurs in UTF-8. A hex escape
    // takes in every hex digit after it, so the character that follows must not be a digit or a
    // letter from a to f.
    std::vector<Case> cases {
        { "300000 nested elements", header.toStdString() + bvtest::deepSettingsXml (on).toStdString() },
        { "bytes that are not UTF-8", "<PROPERTIES>" + on + "<VALUE name=\"x\" val=\"\xff\"/></PROPERTIES>" },
        { "a value that could not be written back", "<PROPERTIES>" + on + "<VALUE name=\"x\" val=\""
                                                        + juce::String::repeatedString ("<a>", 100000).toStdString()
                                                        + "\"/></PROPERTIES>" },
        { "a value nested deep",
          "<PROPERTIES>" + on + "<VALUE name=\"x\">" + juce::String::repeatedString ("<a>", 100).toStdString()
              + juce::String::repeatedString ("</a>", 100).toStdString() + "</VALUE></PROPERTIES>" },
    };
    for (auto& c : bvtest::hostileXml ("PROPERTIES"))
        cases.push_back ({ c.what, c.text.toStdString() });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (settingsFolder().createDirectory());
        // Written as raw bytes, because passing invalid UTF-8 through a juce::String could alter
        // it.
        ASSERT_TRUE (bs::getFile().replaceWithData (c.bytes.data(), c.bytes.size()));

        // All three reads must give their fallback, which shows the file is refused as a whole.
        EXPECT_FALSE (bs::getBool ("showTooltips", false));
        EXPECT_TRUE (bs::getBool ("presetShowFactory", true));
        EXPECT_EQ (bs::readKovOffsetMs(), 0.0);
        juce::MemoryBlock after;
        ASSERT_TRUE (bs::getFile().loadFileAsData (after));
        EXPECT_TRUE (after == juce::MemoryBlock (c.bytes.data(), c.bytes.size())) << "reading leaves the file as it is";

        // The next write replaces it with a file of that one key.
        bs::setBool ("kovEnabled", true);
        EXPECT_TRUE (bs::getBool ("kovEnabled", false));
        ASSERT_NE (readFile(), nullptr);
        // Nothing is merged from a refused file, unlike a readable one, whose unknown keys are
        // kept.
        EXPECT_EQ (readFile()->getNumChildElements(), 1);
    }
}

TEST (Settings, APipeOrADeviceAtThePathReadsAsAbsentAtOnce)
{
    // Opening a pipe for reading normally blocks until a writer appears, and /dev/zero never
    // reaches an end, so a plain read of either could hang.
    for (const bool pipe : { true, false })
    {
        SCOPED_TRACE (pipe ? "named pipe" : "link to /dev/zero");
        const auto file = bs::getFile();
        // The second round finds the settings file that the first one saved, and it has to go
        // before the link can be made.
        file.deleteFile();
        ASSERT_TRUE (pipe ? bvtest::makeFifo (file) : bvtest::makeZeroLink (file));

        // Starts as true while the fallback is false, so it changes only if the call really
        // finished. The lambda holds its own shared pointer, so the flag stays valid even if the
        // read outlasts the time limit.
        auto read = std::make_shared<bool> (true);
        EXPECT_TRUE (bvtest::returnsWithin (
            std::chrono::seconds (1), [read] { *read = bs::getBool ("presetShowFactory", false); }, file));
        EXPECT_FALSE (*read);

        // A write puts a settings file in its place; /dev/zero is left alone.
        bs::setBool ("showTooltips", true);
        // existsAsFile follows links and would accept one to a device, hence the second condition.
        EXPECT_TRUE (file.existsAsFile() && ! file.isSymbolicLink());
        EXPECT_TRUE (bs::getBool ("showTooltips", false));
    }
}

TEST (Settings, ValuesKeptFromTheFileAreWrittenBackWithoutTrustingTheirXml)
{
    // An XML value (as JUCE stores an audio setup) comes back as an element; text that only
    // looks like nested XML, too deep for the checks, stays text.
    const auto nested = juce::String::repeatedString ("<a>", 1000);
    writeFile (header
               + "<PROPERTIES>"
                 "<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\"/></VALUE>"
                 "<VALUE name=\"nested\" val=\""
               + nested + "\"/></PROPERTIES>");

    bs::setBool ("showTooltips", true);
    const auto xml = readFile();
    ASSERT_NE (xml, nullptr);
    // Two kept entries and the new one. The checks below rely on the kept ones staying first and
    // in their old order.
    ASSERT_EQ (xml->getNumChildElements(), 3);
    // The element must return as a child of its VALUE, not flattened into a val attribute.
    EXPECT_EQ (xml->getChildElement (0)->getFirstChildElement()->getTagName(), "DEVICESETUP");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("val"), nested);
    EXPECT_TRUE (bs::getBool ("showTooltips", false));
}
