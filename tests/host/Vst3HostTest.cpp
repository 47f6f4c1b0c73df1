// Loads the built Velmora.vst3 through JUCE's own VST3 hosting and checks what a host sees.
#include "params/GoldenParameters.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using bvtest::loadBuiltPlugin;

// Reads what JUCE's format scan finds in the built bundle, the same description a host would list,
// without preparing or playing anything.
TEST (Vst3Host, DescribesItselfAsTheInstrument)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, VELMORA_VST3_PATH);
    // Has to stop the test on failure, because the next line dereferences the first entry, which
    // would be null in an empty array.
    ASSERT_EQ (found.size(), 1) << VELMORA_VST3_PATH;
    const auto& d = *found[0];
    EXPECT_EQ (d.name, "Velmora");
    EXPECT_EQ (d.manufacturerName, "Tarvix");
    EXPECT_EQ (d.version, "1.1.6");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    // These look for substrings, so the order and separators of the category parts do not matter.
    EXPECT_TRUE (d.category.contains ("Instrument"));
    EXPECT_TRUE (d.category.contains ("Drum"));
    EXPECT_TRUE (d.category.contains ("Synth"));
}

TEST (Vst3Host, BusesProgramsAndAudio)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Velmora");

    // An assertion rather than an expectation, since both output buses are dereferenced below.
    ASSERT_EQ (plugin->getBusCount (false), 2);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (plugin->getBus (false, 0)->isEnabled());
    EXPECT_EQ (plugin->getBus (false, 1)->getName(), "Cue");
    EXPECT_FALSE (plugin->getBus (false, 1)->isEnabled());
    EXPECT_EQ (plugin->getBusCount (true), 0);
    EXPECT_TRUE (plugin->acceptsMidi());

    // JUCE's VST3 wrapper lists no program list for a single program.
    EXPECT_LE (plugin->getNumPrograms(), 1);

    plugin->prepareToPlay (48000.0, 512);
    // Sized after the buses are known: the disabled cue bus adds no channels to the total.
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0);
    for (int i = 0; i < 8; ++i)
        plugin->processBlock (buffer, midi);
    // The buffer now holds the last of the eight blocks, samples 3584 to 4095 after the note, and
    // that block is what gets checked.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    plugin->releaseResources();
}

TEST (Vst3Host, ListsTheParametersInOrderWithTheirNames)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    // After ours, JUCE's VST3 wrapper lists its own bypass and its hidden, non-automatable
    // stand-ins for MIDI controllers.
    ASSERT_GT ((size_t) params.size(), golden::params.size());
    // Indices count from zero, so the table's size is the index of the first parameter after ours.
    EXPECT_EQ (params[(int) golden::params.size()], plugin->getBypassParameter());
    for (int i = (int) golden::params.size() + 1; i < params.size(); ++i)
        EXPECT_FALSE (params[i]->isAutomatable()) << params[i]->getName (100);

    for (const auto& g : golden::params)
    {
        // Positions in the table count from one: position 1 is index 0. A parameter inserted or
        // moved in the plug-in therefore shows up as a wrong name here.
        auto* p = params[g.position - 1];
        EXPECT_EQ (p->getName (1024), g.name) << "position " << g.position;
        // Checks the default value and its formatting together, since the text is made from the
        // default the host reports.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), g.defaultText) << g.id;
        EXPECT_TRUE (p->isAutomatable()) << g.id;
    }
}

// Each text goes to a normalised value and back, and must return letter for letter, so the cases
// are spelled exactly as the plug-in prints them. No parameter is set, which keeps the cases
// independent.
TEST (Vst3Host, TypedValueTextsReadBackThroughTheHost)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    // The host's list is addressed by position, so the golden table translates the id. An unknown
    // id gives null, which the caller asserts on.
    const auto find = [&] (const char* id) -> juce::AudioProcessorParameter* {
        for (const auto& g : golden::params)
            if (juce::String (g.id) == id)
                return params[g.position - 1];
        return nullptr;
    };
    struct Case
    {
        const char* id;
        const char* text;
    };
    for (auto c : { Case { "liveA_filter", "LPF 50" }, Case { "liveXfade", "A70 B30" }, Case { "liveXfade", "B" },
                    Case { "liveB_mid", "KILL" }, Case { "liveCueMix", "MAIN" }, Case { "bassRoot", "C1" },
                    Case { "kA_decay", "450" }, Case { "dlyTime", "1/4" } })
    {
        auto* p = find (c.id);
        ASSERT_NE (p, nullptr) << c.id;
        EXPECT_EQ (p->getText (p->getValueForText (c.text), 1024), c.text) << c.id;
    }
}
