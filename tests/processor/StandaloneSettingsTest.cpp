// The standalone window's settings (the audio device setup, the plug-in state, the window
// position) as the application keeps them: in the file JUCE's standalone application has always
// written, read through the outside checks.
#include "processor/SafeProperties.h"
#include "support/HostileXml.h"
#include "support/OddFiles.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
juce::File standaloneFile()
{
    return bvtest::testHome().getChildFile (".config/Velmora.settings");
}

/** The set as the application keeps it, saving the given time after a change. */
std::unique_ptr<bv::StoredPropertySet> openSet (int millisecondsBeforeSaving = 3000)
{
    return std::make_unique<bv::StoredPropertySet> (standaloneFile(), bv::PropertyValues::mayBeReadAsXml,
                                                    millisecondsBeforeSaving);
}

/** JUCE's own properties file with the options of its standalone application. */
std::unique_ptr<juce::PropertiesFile> openJuceFile (const juce::File& file)
{
    return std::make_unique<juce::PropertiesFile> (file, juce::PropertiesFile::Options());
}

std::unique_ptr<juce::XmlElement> deviceSetup()
{
    auto xml = juce::parseXML ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Studio Out\" "
                               "audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"256\">"
                               "<MIDIINPUT name=\"Keys &amp; Pads\" identifier=\"hw:2,0,0\"/></DEVICESETUP>");
    EXPECT_NE (xml, nullptr);
    return xml;
}

/** One key's entry in JUCE's layout, its value as text. */
juce::String asValue (const juce::String& key, const juce::String& text)
{
    juce::XmlElement entry ("VALUE");
    entry.setAttribute ("name", key);
    entry.setAttribute ("val", text);
    return entry.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** The settings of a user who has run JUCE's standalone application: written by JUCE. */
void writeAsJuceDoes (const juce::File& file)
{
    juce::MemoryBlock state;
    bvtest::makeStandalone()->getStateInformation (state);

    auto juceFile = openJuceFile (file);
    juceFile->setValue ("audioSetup", deviceSetup().get());
    juceFile->setValue ("shouldMuteInput", true);
    juceFile->setValue ("filterState", state.toBase64Encoding());
    juceFile->setValue ("lastStateFile", "/home/someone/My Set <2>.state");
    juceFile->setValue ("windowX", 49);
    ASSERT_TRUE (juceFile->save());
}
} // namespace

TEST (StandaloneSettings, AFileJuceWroteReadsAsJuceReadsItAndIsWrittenBackInItsLayout)
{
    ASSERT_TRUE (standaloneFile().getParentDirectory().createDirectory());
    writeAsJuceDoes (standaloneFile());
    const auto before = bvtest::describeEntry (standaloneFile());

    auto set = openSet();
    const auto juceFile = openJuceFile (standaloneFile());
    EXPECT_EQ (set->getAllProperties().getDescription(), juceFile->getAllProperties().getDescription());
    const auto setup = set->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (setup->isEquivalentTo (deviceSetup().get(), false));
    EXPECT_TRUE (set->getBoolValue ("shouldMuteInput", false));
    EXPECT_EQ (set->getIntValue ("WindowX", -100), -100) << "keys are compared with letter case";

    // A change is written the save delay later, whole and byte for byte as JUCE writes it.
    const auto juceCopy = bvtest::testHome().getChildFile ("juce-copy.settings");
    ASSERT_TRUE (standaloneFile().copyFileTo (juceCopy));
    auto quick = openSet (50);
    const auto juceWritten = openJuceFile (juceCopy);
    for (auto* s : std::initializer_list<juce::PropertySet*> { quick.get(), juceWritten.get() })
    {
        s->setValue ("windowY", 42);
        s->setValue ("filterState", "AAAA");
        s->removeValue ("lastStateFile");
    }
    EXPECT_EQ (bvtest::describeEntry (standaloneFile()), before) << "nothing is written before the save delay";
    ASSERT_TRUE (juceWritten->save());
    bvtest::pumpMessages (300);
    EXPECT_EQ (standaloneFile().loadFileAsString(), juceCopy.loadFileAsString());

    // Saved once more when it goes.
    set->setValue ("windowX", 7);
    set.reset();
    EXPECT_EQ (openJuceFile (standaloneFile())->getIntValue ("windowX"), 7);
}

TEST (StandaloneSettings, AFileThatFailsTheChecksReadsAsAbsentAndStaysUntilTheNextSave)
{
    struct Case
    {
        juce::String what;
        std::function<bool (const juce::File&)> make;
    };
    std::vector<Case> cases {
        { "300000 nested elements",
          [] (const juce::File& f) {
              return f.replaceWithText (
                  bvtest::deepSettingsXml ("<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\"/></VALUE>"));
          } },
        { "a named pipe", bvtest::makeFifo },
        { "a link to /dev/zero", bvtest::makeZeroLink },
    };
    // A device setup held as text, which JUCE's reading of it would hand to its parser.
    for (const auto& hostile : bvtest::hostileXml ("DEVICESETUP"))
        cases.push_back (
            { "a device setup as text: " + juce::String (hostile.what), [text = hostile.text] (const juce::File& f) {
                 return f.replaceWithText ("<PROPERTIES>" + asValue ("audioSetup", text) + "</PROPERTIES>");
             } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = standaloneFile();
        file.deleteFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory() && c.make (file));
        const auto before = bvtest::describeEntry (file);

        auto opened = std::make_shared<std::unique_ptr<bv::StoredPropertySet>>();
        ASSERT_TRUE (bvtest::returnsWithin (
            std::chrono::seconds (1), [opened] { *opened = openSet(); }, file));
        auto& set = **opened;
        ASSERT_EQ (set.getAllProperties().size(), 0);
        EXPECT_EQ (set.getXmlValue ("audioSetup"), nullptr);

        set.setValue ("windowX", 10);
        EXPECT_EQ (bvtest::describeEntry (file), before) << "left as it was until the set is saved";
        EXPECT_TRUE (set.saveIfNeeded());
        EXPECT_TRUE (file.existsAsFile() && ! file.isSymbolicLink());
        EXPECT_EQ (openJuceFile (file)->getIntValue ("windowX"), 10);
    }

    // A value that the next read would refuse is not written: the file keeps what it had.
    auto set = openSet();
    set->setValue ("audioSetup", bvtest::hostileXml ("DEVICESETUP").front().text);
    EXPECT_FALSE (set->saveIfNeeded());
    EXPECT_EQ (openSet()->getIntValue ("windowX"), 10);
}

TEST (StandaloneSettings, AValueReadsBackAsItWasSetThoughItLooksLikeXml)
{
    // JUCE's own writer would keep only the element of each and drop the rest.
    const juce::String values[] = { "<a/>;", "  <a/>", "<b x='1'/>", "<a>x</a><c/>", "<a/><!-- note -->" };
    {
        auto set = openSet();
        for (int i = 0; i < juce::numElementsInArray (values); ++i)
            set->setValue ("key" + juce::String (i), values[i]);
        ASSERT_TRUE (set->saveIfNeeded());
    }
    const auto set = openSet();
    for (int i = 0; i < juce::numElementsInArray (values); ++i)
        EXPECT_EQ (set->getValue ("key" + juce::String (i)), values[i]);
}
