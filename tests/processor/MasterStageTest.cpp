// The end of the processor's chain, rendered: the master gain's ramp and the fold
// of the stereo mix into a one-channel main output (with the cue bus and the
// recording fed from it).
#include "support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

void set (BrumvelAudioProcessor& p, const char* id, float plain)
{
    auto* param = p.getParameterState().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

/** A processor with the given main and cue layout playing its patterns on the internal clock. */
std::unique_ptr<BrumvelAudioProcessor> playing (std::unique_ptr<BrumvelAudioProcessor> p,
                                                const juce::AudioChannelSet& main, const juce::AudioChannelSet& cue)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses = { main, cue };
    EXPECT_TRUE (p->setBusesLayout (layout));
    set (*p, "run", 1.0f);
    set (*p, "hostSync", 0.0f);
    p->setRateAndBufferSizeDetails (rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    return p;
}

/** Renders blocks and appends every output channel to out. */
void render (BrumvelAudioProcessor& p, int blocks, std::vector<std::vector<float>>& out)
{
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    out.resize ((size_t) buffer.getNumChannels());
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), buffer.getReadPointer (c),
                                    buffer.getReadPointer (c) + blockSize);
    }
}
} // namespace

TEST (MasterStage, AMasterGainChangeRampsLinearlyOverTwentyMilliseconds)
{
    // Two identical decks; one turns its master down by 20 dB at a block start. With
    // the limiter off (it still delays), the ratio of the outputs is the ramp itself.
    auto steady = playing (bvtest::makePlugin(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled());
    auto turned = playing (bvtest::makePlugin(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled());
    for (auto* p : { steady.get(), turned.get() })
        set (*p, "limOn", 0.0f);

    std::vector<std::vector<float>> a, b;
    render (*steady, 100, a);
    render (*turned, 100, b);
    ASSERT_EQ (a, b) << "identical decks render identically";

    const size_t changeAt = a[0].size();
    set (*turned, "masterGain", -20.0f);
    render (*steady, 20, a);
    render (*turned, 20, b);

    // The gain each sample was given, where the signal is loud enough to tell.
    const double rampLength = std::floor (0.02 * rate); // 960 samples
    const double target = std::pow (10.0, -1.0);
    double firstStart = 1e9, lastStart = -1e9;
    int rampSamples = 0;
    for (size_t i = changeAt; i < a[0].size(); ++i)
    {
        if (std::abs (a[0][i]) < 0.01f)
            continue;
        const double g = (double) b[0][i] / (double) a[0][i];
        ASSERT_GE (g, target - 1e-5) << i;
        ASSERT_LE (g, 1.0 + 1e-5) << i;
        if (g > 1.0 - 1e-4 || g < target + 1e-4)
            continue;
        // On a linear ramp from 1 that starts at sample s, g = 1 - (1 - target) (i - s + 1) / length.
        const double start = (double) i + 1.0 - (1.0 - g) * rampLength / (1.0 - target);
        firstStart = std::min (firstStart, start);
        lastStart = std::max (lastStart, start);
        ++rampSamples;
    }
    ASSERT_GT (rampSamples, 200);
    EXPECT_NEAR (firstStart, lastStart, 0.05) << "every sample of the ramp lies on one straight line";
    EXPECT_GE (firstStart, (double) changeAt - 0.05);
    EXPECT_LE (firstStart, (double) changeAt + (double) turned->getLatencySamples());

    // Before the ramp nothing changed; after it the gain is the target exactly.
    const auto rampStart = (size_t) std::lround (firstStart);
    for (size_t i = changeAt; i < rampStart; ++i)
        ASSERT_EQ (b[0][i], a[0][i]) << i;
    for (size_t i = rampStart + (size_t) rampLength; i < a[0].size(); ++i)
        ASSERT_NEAR (b[0][i], a[0][i] * (float) target, 1e-6f + 1e-6f * std::abs (a[0][i])) << i;
}

TEST (MasterStage, AOneChannelMainOutputCarriesTheMonoSumToCueAndRecording)
{
    auto stereo = playing (bvtest::makeStandalone(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    auto mono = playing (bvtest::makeStandalone(), juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());
    for (auto* p : { stereo.get(), mono.get() })
        set (*p, "liveCueMix", 1.0f); // the cue pair plays the main mix

    const auto take = bvtest::testHome().getChildFile ("mono.wav");
    ASSERT_TRUE (mono->startRecording (take));
    std::vector<std::vector<float>> s, m;
    render (*stereo, 100, s);
    render (*mono, 100, m);
    mono->stopRecording();
    ASSERT_EQ (s.size(), 4u);
    ASSERT_EQ (m.size(), 3u);

    double sideEnergy = 0.0;
    for (size_t i = 0; i < s[0].size(); ++i)
    {
        sideEnergy += std::pow ((double) s[0][i] - s[1][i], 2.0);
        ASSERT_EQ (m[0][i], (s[0][i] + s[1][i]) * 0.5f) << i;
        ASSERT_EQ (m[1][i], m[2][i]) << "the cue pair is mono too, at " << i;
    }
    EXPECT_GT (sideEnergy, 1e-3) << "the stereo mix has a side signal for the fold to remove";
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (m[1].data(), (int) m[1].size()), 0.01f);

    auto reader = bvtest::openWav (take);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) m[0].size());
    juce::AudioBuffer<float> back (2, (int) m[0].size());
    reader->read (&back, 0, back.getNumSamples(), 0, true, true);
    for (int i = 0; i < back.getNumSamples(); ++i)
    {
        ASSERT_EQ (back.getSample (0, i), back.getSample (1, i)) << i;
        ASSERT_NEAR (back.getSample (0, i), juce::jlimit (-1.0f, 1.0f, m[0][(size_t) i]), 1.0f / 8388608.0f) << i;
    }
}
