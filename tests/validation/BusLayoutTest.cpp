// Every bus layout a host may offer: accepted ones render, refused ones leave the layout alone.
#include "ValidationHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// One pair of output buses and the answer expected for it; both tests go through the same table.
struct LayoutCase
{
    const char* name;
    Set main, cue;
    bool accepted;
};

// The accepted rows are those with a mono or stereo main bus and a cue bus that is off or stereo.
const LayoutCase layoutCases[] = {
    { "stereo, cue off", Set::stereo(), Set::disabled(), true },
    { "stereo, cue stereo", Set::stereo(), Set::stereo(), true },
    { "mono, cue off", Set::mono(), Set::disabled(), true },
    { "mono, cue stereo", Set::mono(), Set::stereo(), true },
    { "stereo, cue mono", Set::stereo(), Set::mono(), false },
    { "mono, cue mono", Set::mono(), Set::mono(), false },
    { "stereo, cue LCR", Set::stereo(), Set::createLCR(), false },
    { "stereo, cue quad", Set::stereo(), Set::quadraphonic(), false },
    { "LCR, cue off", Set::createLCR(), Set::disabled(), false },
    { "quad, cue stereo", Set::quadraphonic(), Set::stereo(), false },
    { "5.1, cue off", Set::create5point1(), Set::disabled(), false },
    { "7.1, cue stereo", Set::create7point1(), Set::stereo(), false },
};

juce::AudioProcessor::BusesLayout makeLayout (const LayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    // Order matters: main is bus 0 and cue is bus 1. No input bus is added, and the expected
    // answer plays no part here.
    layout.outputBuses = { c.main, c.cue };
    return layout;
}
} // namespace

TEST (BusLayouts, HostedInstanceAcceptsAndRefusesAsDeclared)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (c.name);
        // A new instance for each case, so a layout accepted in one is not the starting point of
        // the next.
        auto plugin = vtest::loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        // JUCE wants bus layouts changed only while the plug-in is not prepared, so it is released
        // first and prepared again after the change.
        plugin->releaseResources();
        const auto before = plugin->getBusesLayout();
        const auto layout = makeLayout (c);

        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted);
        EXPECT_EQ (plugin->setBusesLayout (layout), c.accepted);
        if (! c.accepted)
        {
            EXPECT_TRUE (plugin->getBusesLayout() == before);
            continue;
        }
        EXPECT_TRUE (plugin->getBusesLayout() == layout);

        // No play head is set here, so the sequencer has to run from its internal clock with host
        // sync off.
        ASSERT_TRUE (vtest::setByName (*plugin, "Run (internal)", 1.0f));
        ASSERT_TRUE (vtest::setByName (*plugin, "Host Sync", 0.0f));
        ASSERT_TRUE (vtest::setByName (*plugin, "Live On", 1.0f));
        plugin->prepareToPlay (48000.0, 512);
        // A disabled bus counts 0 channels, so mono with a stereo cue gives 1 + 2 = 3, and stereo
        // with the cue off gives 2.
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), c.main.size() + c.cue.size());
        vtest::RandomMidi notes (3);
        // 24000 samples are half a second at 48 kHz.
        EXPECT_EQ (vtest::renderAndCheck (*plugin, 512, 24000, notes), "");
        plugin->releaseResources();
    }
}

// A host cannot give the hosted instance an input bus (the plug-in declares none); the
// processor's own rule refuses inputs as well as the layouts above.
TEST (BusLayouts, ProcessorRuleMatchesAndRefusesInputs)
{
    auto processor = bvtest::makePlugin();
    ASSERT_NE (processor, nullptr);
    for (const auto& c : layoutCases)
        EXPECT_EQ (processor->isBusesLayoutSupported (makeLayout (c)), c.accepted) << c.name;

    // Two cases without a main output: here the bus exists but is disabled, below the layout has
    // no buses at all, so the rule must cope with an empty list.
    auto noMain = makeLayout ({ "none", Set::disabled(), Set::disabled(), false });
    EXPECT_FALSE (processor->isBusesLayoutSupported (noMain));
    juce::AudioProcessor::BusesLayout nothing;
    EXPECT_FALSE (processor->isBusesLayoutSupported (nothing));

    for (const auto& input : { Set::mono(), Set::stereo() })
    {
        // Stereo with the cue off is accepted in the table, so the added input is the only reason
        // left to refuse.
        auto withInput = makeLayout ({ "input", Set::stereo(), Set::disabled(), true });
        withInput.inputBuses.add (input);
        EXPECT_FALSE (processor->isBusesLayoutSupported (withInput)) << input.getDescription();
        EXPECT_FALSE (processor->checkBusesLayoutSupported (withInput));

        auto plugin = vtest::loadBuiltPlugin();
        ASSERT_NE (plugin, nullptr);
        plugin->releaseResources();
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (withInput));
        EXPECT_FALSE (plugin->setBusesLayout (withInput));
        // The refused attempt must not leave input channels behind.
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    }
}
