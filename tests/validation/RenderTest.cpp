// Renders the hosted plug-in at every common sample rate and block size with random notes and
// controllers, the sequencer running, and checks that no output sample is NaN, infinite or denormal.
#include "ValidationHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
constexpr double secondsPerMode = 0.15;

// How each stretch is driven: the internal clock, the host's transport, and the host's
// transport with Live mode and the cue bus on.
enum class Mode
{
    internalClock,
    hostTransport,
    liveWithCue
};

std::string setUpMode (juce::AudioPluginInstance& plugin, Mode mode, vtest::PlayingHead& head)
{
    const bool live = mode == Mode::liveWithCue;
    plugin.releaseResources();
    auto layout = plugin.getBusesLayout();
    layout.getChannelSet (false, 1) = live ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    if (! plugin.setBusesLayout (layout))
        return "the cue bus layout was refused";
    plugin.setPlayHead (mode == Mode::internalClock ? nullptr : &head);
    if (! vtest::setByName (plugin, "Run (internal)", 1.0f)
        || ! vtest::setByName (plugin, "Host Sync", mode == Mode::internalClock ? 0.0f : 1.0f)
        || ! vtest::setByName (plugin, "Live On", live ? 1.0f : 0.0f))
        return "a transport parameter is missing";
    return {};
}

class HostedRender : public ::testing::TestWithParam<std::tuple<double, int>>
{};

TEST_P (HostedRender, OutputStaysFiniteAndFreeOfDenormals)
{
    const auto [rate, block] = GetParam();
    auto plugin = vtest::loadBuiltPlugin (rate, block);
    ASSERT_NE (plugin, nullptr) << VELMORA_VST3_PATH;

    vtest::RandomMidi notes ((juce::int64) rate + block);
    for (auto mode : { Mode::internalClock, Mode::hostTransport, Mode::liveWithCue })
    {
        SCOPED_TRACE ("mode " + std::to_string ((int) mode));
        vtest::PlayingHead head (rate);
        ASSERT_EQ (setUpMode (*plugin, mode, head), "");
        plugin->prepareToPlay (rate, block);
        EXPECT_EQ (vtest::renderAndCheck (*plugin, block, (int) (secondsPerMode * rate), notes, &head), "");
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }
}

std::string caseName (const ::testing::TestParamInfo<HostedRender::ParamType>& c)
{
    return std::to_string ((int) std::get<0> (c.param)) + "Hz_" + std::to_string (std::get<1> (c.param));
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, HostedRender,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (32, 64, 128, 256, 512, 1024, 2048, 333)),
                          caseName);

// Hosts may pass any block size up to the prepared one, and empty blocks.
TEST (HostedRender, VaryingBlockSizesUpToThePreparedSize)
{
    constexpr int prepared = 512;
    auto plugin = vtest::loadRunning (48000.0, prepared);
    ASSERT_NE (plugin, nullptr);

    juce::Random sizes (5);
    vtest::RandomMidi notes (6);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), prepared);
    juce::MidiBuffer midi;
    for (int b = 0; b < 400; ++b)
    {
        const int n = b % 50 == 0 ? 0 : 1 + sizes.nextInt (prepared);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
        notes.fill (midi, n);
        plugin->processBlock (view, midi);
        ASSERT_EQ (vtest::findBadSample (view, n), "") << "block " << b << " of " << n << " samples";
    }
    plugin->releaseResources();
}

// JUCE's VST3 wrapper renders into scratch channels of the prepared size, so a larger block can
// only reach the processor directly (as from a host that exceeds its own announced maximum).
TEST (DirectRender, BlocksLargerThanThePreparedSize)
{
    struct Case
    {
        const char* name;
        juce::AudioChannelSet main, cue;
    };
    for (const auto& c : { Case { "stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() },
                           Case { "stereo with cue", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
                           Case { "mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled() } })
    {
        SCOPED_TRACE (c.name);
        auto processor = bvtest::makePlugin();
        ASSERT_NE (processor, nullptr);
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses = { c.main, c.cue };
        ASSERT_TRUE (processor->setBusesLayout (layout));
        for (const char* id : { "run", "liveOn" })
            processor->getParameterState().getParameter (id)->setValueNotifyingHost (1.0f);
        processor->getParameterState().getParameter ("hostSync")->setValueNotifyingHost (0.0f);

        constexpr int prepared = 256;
        processor->setRateAndBufferSizeDetails (48000.0, prepared);
        processor->prepareToPlay (48000.0, prepared);
        vtest::RandomMidi notes (9);
        for (int n : { 1024, 333, 4096, prepared + 1 })
        {
            juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), n);
            juce::MidiBuffer midi;
            for (int b = 0; b < 6; ++b)
            {
                notes.fill (midi, n);
                processor->processBlock (buffer, midi);
                ASSERT_EQ (vtest::findBadSample (buffer, n), "") << n << " samples";
                EXPECT_TRUE (midi.isEmpty());
            }
        }
        processor->releaseResources();
    }
}
} // namespace
