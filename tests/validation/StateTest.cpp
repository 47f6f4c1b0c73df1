// State saved by the hosted plug-in, restored into a new instance and saved again comes back
// byte for byte, and the new instance shows the same parameter values.
#include "ValidationHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
enum class Setup
{
    defaults,
    randomParameters,
    afterPlaying
};

void prepareSource (juce::AudioPluginInstance& plugin, Setup setup)
{
    juce::Random random (77);
    if (setup == Setup::randomParameters)
        vtest::randomiseParameters (plugin, random);
    if (setup == Setup::afterPlaying)
    {
        vtest::setByName (plugin, "Run (internal)", 1.0f);
        vtest::setByName (plugin, "Host Sync", 0.0f);
        vtest::setByName (plugin, "Live On", 1.0f);
    }
    // Parameter changes reach the plug-in's processor with the next block.
    plugin.prepareToPlay (48000.0, 512);
    vtest::RandomMidi notes (78);
    vtest::renderAndCheck (plugin, 512, setup == Setup::afterPlaying ? 48000 : 512, notes);
    plugin.releaseResources();
    bvtest::pumpMessages (20);
}

class StateRoundTrip : public ::testing::TestWithParam<Setup>
{};

TEST_P (StateRoundTrip, RestoredInstanceSavesTheSameBytes)
{
    auto source = vtest::loadBuiltPlugin();
    ASSERT_NE (source, nullptr);
    prepareSource (*source, GetParam());
    juce::MemoryBlock first;
    source->getStateInformation (first);
    ASSERT_GT (first.getSize(), 0u);
    if (GetParam() == Setup::randomParameters)
    {
        // The random values must have reached the plug-in, or the round trip proves nothing.
        juce::MemoryBlock defaults;
        vtest::loadBuiltPlugin()->getStateInformation (defaults);
        EXPECT_NE (vtest::describeDifference (first, defaults), "");
    }

    auto restored = vtest::loadBuiltPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (first.getData(), (int) first.getSize());
    bvtest::pumpMessages (20);
    juce::MemoryBlock second;
    restored->getStateInformation (second);
    EXPECT_EQ (vtest::describeDifference (first, second), "");

    const auto a = vtest::ownParameters (*source);
    const auto b = vtest::ownParameters (*restored);
    ASSERT_EQ (a.size(), b.size());
    // A host keeps the normalised value it last sent, before the plug-in snaps it to the
    // parameter's steps, so the values are compared as the texts the host shows.
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ (a[i]->getText (a[i]->getValue(), 100), b[i]->getText (b[i]->getValue(), 100)) << a[i]->getName (100);

    // Restoring the same state twice changes nothing either.
    restored->setStateInformation (second.getData(), (int) second.getSize());
    juce::MemoryBlock third;
    restored->getStateInformation (third);
    EXPECT_EQ (vtest::describeDifference (second, third), "");
}

std::string setupName (const ::testing::TestParamInfo<Setup>& setup)
{
    static const char* const names[] = { "Defaults", "RandomParameters", "AfterPlaying" };
    return names[(int) setup.param];
}

INSTANTIATE_TEST_SUITE_P (Setups, StateRoundTrip,
                          ::testing::Values (Setup::defaults, Setup::randomParameters, Setup::afterPlaying), setupName);
} // namespace

// A saved state whose parameter value is not a number is bad input: the restore must ignore
// that value (or keep it in range) rather than render NaN. Found by the state fuzzer; the
// processor's restore does not check values yet, so this stays disabled until it does.
TEST (StateRestore, ValuesThatAreNotNumbersKeepTheOutputFinite)
{
    for (const char* text : { "nan", "inf", "-inf", "1e39" })
    {
        SCOPED_TRACE (text);
        auto processor = bvtest::makePlugin();
        ASSERT_NE (processor, nullptr);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "masterGain")
                param->setAttribute ("value", text);
        juce::MemoryBlock corrupt;
        juce::AudioProcessor::copyXmlToBinary (*xml, corrupt);

        processor->setStateInformation (corrupt.getData(), (int) corrupt.getSize());
        processor->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 0);
        processor->processBlock (buffer, midi);
        EXPECT_EQ (vtest::findBadSample (buffer, 256), "");
        EXPECT_TRUE (std::isfinite (processor->paramValue ("masterGain")));
    }
}
