// The settings the processor writes: the sync offset and the output order belong
// to the standalone application; a plug-in instance changes them only in memory.
#include "support/TestHelpers.h"
#include "support/HostileXml.h"

#include "editor/PluginEditor.h"
#include "netsync/NetworkSync.h"
#include "processor/Settings.h"

#include <gtest/gtest.h>

namespace
{
/** The text stored under key, or "absent". */
juce::String stored (const juce::String& key)
{
    juce::PropertiesFile file (bv::settings::getFile(), bvtest::juceSettingsOptions());
    return file.containsKey (key) ? file.getValue (key) : juce::String ("absent");
}

/** Renders 40 blocks with the cue bus on and both decks playing; the four output channels. */
std::vector<std::vector<float>> renderWithCue (BrumvelAudioProcessor& p)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    EXPECT_TRUE (p.setBusesLayout (layout));
    for (auto* deck : { &p, p.getDeckB() })
    {
        deck->setParameterFromUi ("run", 1.0f);
        deck->setParameterFromUi ("hostSync", 0.0f);
    }
    p.setParameterFromUi ("liveOn", 1.0f);
    p.setParameterFromUi ("liveB_cue", 1.0f);
    p.setParameterFromUi ("liveCueMix", 0.0f); // the cue plays deck B's cue tap only
    p.setRateAndBufferSizeDetails (48000.0, 480);
    p.prepareToPlay (48000.0, 480);

    juce::AudioBuffer<float> buffer (4, 480);
    std::vector<std::vector<float>> out (4);
    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        for (int c = 0; c < 4; ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 480);
    }
    return out;
}
} // namespace

TEST (ProcessorSettings, TheSyncOffsetIsClampedAndStoredByTheStandaloneOnly)
{
    auto standalone = bvtest::makeStandalone();
    struct Case
    {
        double set;
        double offset;
        const char* text;
    };
    for (auto c : { Case { 250.0, 100.0, "100.0" }, Case { -300.0, -100.0, "-100.0" }, Case { 12.5, 12.5, "12.5" } })
    {
        standalone->setKovOffsetMs (c.set);
        EXPECT_EQ (standalone->getNetworkSync()->offsetMs.load(), c.offset) << c.set;
        EXPECT_EQ (stored ("kovOffsetMs"), c.text) << c.set;
    }

    // A plug-in has no front end: it leaves the standalone's offset as stored.
    auto plugin = bvtest::makePlugin();
    ASSERT_EQ (plugin->getNetworkSync(), nullptr);
    plugin->setKovOffsetMs (-40.0);
    EXPECT_EQ (stored ("kovOffsetMs"), "12.5");
    EXPECT_FALSE (plugin->setKovEnabled (true));
    EXPECT_EQ (stored ("kovEnabled"), "absent");
}

TEST (ProcessorSettings, CueBeforeMainSwapsThePairsButOnlyTheStandaloneStoresIt)
{
    auto plain = bvtest::makePlugin();
    auto swapped = bvtest::makePlugin();
    swapped->setCueBeforeMain (true);
    EXPECT_FALSE (bv::settings::getFile().exists()) << "a plug-in keeps the order in memory";

    const auto a = renderWithCue (*plain);
    const auto b = renderWithCue (*swapped);
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (a[0].data(), (int) a[0].size()), 0.01f);
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (a[2].data(), (int) a[2].size()), 0.01f);
    EXPECT_NE (a[0], a[2]);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (b[(size_t) c], a[(size_t) ((c + 2) % 4)]) << "channel " << c;

    // A standalone started afterwards still has the main mix first.
    auto standalone = bvtest::makeStandalone();
    EXPECT_FALSE (standalone->isCueBeforeMain());
    standalone->setCueBeforeMain (true);
    EXPECT_EQ (stored ("cueBeforeMain"), "1");
    EXPECT_TRUE (bvtest::makeStandalone()->isCueBeforeMain());
}

TEST (ProcessorSettings, TheStandaloneAndItsEditorStartOverASettingsFileTheyCannotRead)
{
    // 300000 nested elements after two keys: read, it would overflow the parser's stack.
    const auto file = bv::settings::getFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto text =
        bvtest::deepSettingsXml ("<VALUE name=\"cueBeforeMain\" val=\"1\"/><VALUE name=\"showTooltips\" val=\"1\"/>");
    ASSERT_TRUE (file.replaceWithText (text));

    auto standalone = bvtest::makeStandalone();
    EXPECT_FALSE (standalone->isCueBeforeMain());
    std::unique_ptr<juce::AudioProcessorEditor> editor (standalone->createEditor());
    EXPECT_FALSE (dynamic_cast<BrumvelAudioProcessorEditor&> (*editor).areTooltipsEnabled());
    EXPECT_EQ (file.loadFileAsString(), text) << "the file is left as it was";
}
