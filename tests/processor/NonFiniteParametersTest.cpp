// A host may send parameter values that are no number or infinite. While it does, the
// output stays finite; once it sends sane values again, the instrument plays again:
// no stage of the chain may keep such a value in its state.
#include "support/Signal.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

struct Setup
{
    const char* name;
    bool live;
    int fxType;
    bool running = true;
    bool autoMix = false;
};

/** Both decks playing, with the pad and the cue bus (main mix blended in) running. */
std::unique_ptr<BrumvelAudioProcessor> playingProcessor (const Setup& s)
{
    auto p = bvtest::makeStandalone();
    auto layout = p->getBusesLayout();
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (p->setBusesLayout (layout));
    p->setRateAndBufferSizeDetails (rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    for (auto* deck : { p.get(), p->getDeckB() })
    {
        deck->setParameterFromUi ("run", s.running ? 1.0f : 0.0f);
        deck->setParameterFromUi ("hostSync", 0.0f);
    }
    p->setParameterFromUi ("liveOn", s.live ? 1.0f : 0.0f);
    p->setParameterFromUi ("liveFxOn", 1.0f);
    p->setParameterFromUi ("liveFxType", (float) s.fxType);
    p->setParameterFromUi ("liveFxTarget", 2.0f);
    p->setParameterFromUi ("liveCueMix", 0.5f);
    p->setParameterFromUi ("liveA_cue", 1.0f);
    if (s.autoMix)
        p->requestAutoMix();
    return p;
}

/** Renders blocks, with a MIDI kick every eighth block (the decks' sequencers may be
    stopped); counts output values that are not finite and keeps the main and cue peaks
    per block. */
struct Render
{
    BrumvelAudioProcessor& p;
    juce::AudioBuffer<float> buffer { 4, blockSize };
    int nonFinite = 0;
    std::vector<float> mainPeaks, cuePeaks;

    void blocks (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            juce::MidiBuffer midi;
            if (mainPeaks.size() % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 0);
            p.processBlock (buffer, midi);
            float peaks[2] = { 0.0f, 0.0f };
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float v = buffer.getSample (c, i);
                    if (! std::isfinite (v))
                        ++nonFinite;
                    else
                        peaks[c / 2] = std::max (peaks[c / 2], std::abs (v));
                }
            mainPeaks.push_back (peaks[0]);
            cuePeaks.push_back (peaks[1]);
        }
    }
};

/** Whether every block of [begin, end) has sound. */
bool soundsThroughout (const std::vector<float>& peaks, size_t begin, size_t end)
{
    for (size_t b = begin; b < std::min (end, peaks.size()); ++b)
        if (peaks[b] <= 0.0f)
            return false;
    return true;
}

const Setup setups[] = { { "Live, echo on the master", true, 0 },
                         { "Live, flanger on the master", true, 4 },
                         { "Live off, reverb on deck A", false, 1 },
                         { "transport stopped, Live, flanger on the master", true, 4, false },
                         { "Live, an auto mix running", true, 0, true, true } };
} // namespace

TEST (NonFiniteParameters, EveryParameterOfBothDecksAtOnceThenSaneAgain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const auto& s : setups)
        for (float bad : { nan, inf, -inf })
        {
            auto p = playingProcessor (s);
            const auto savedA = bvtest::parameterValues (*p), savedB = bvtest::parameterValues (*p->getDeckB());
            Render r { *p };
            r.blocks (50);
            bvtest::setEveryParameter (*p, bad);
            bvtest::setEveryParameter (*p->getDeckB(), bad);
            r.blocks (5);
            bvtest::restoreParameters (*p, savedA);
            bvtest::restoreParameters (*p->getDeckB(), savedB);
            r.blocks (100);

            EXPECT_EQ (r.nonFinite, 0) << s.name << ", " << bad;
            // From a tenth of a second after the host's values are sane again, the main
            // and the cue outputs sound in every block, as they did before.
            EXPECT_TRUE (soundsThroughout (r.mainPeaks, 10, 50)) << s.name;
            EXPECT_TRUE (soundsThroughout (r.mainPeaks, 65, 155)) << s.name << ", " << bad;
            EXPECT_TRUE (soundsThroughout (r.cuePeaks, 65, 155)) << s.name << ", " << bad;
            EXPECT_GT (bvtest::rms (r.mainPeaks, 65, 155), 0.25 * bvtest::rms (r.mainPeaks, 10, 50)) << s.name;
        }
}

TEST (NonFiniteParameters, EachParameterInTurnIsNoNumberForAFewBlocks)
{
    // One parameter at a time, on either deck, in one running processor: a stage that
    // kept the value would leave every later parameter's run silent as well.
    for (int deck = 0; deck < 2; ++deck)
    {
        auto p = playingProcessor (setups[0]);
        auto& target = deck == 0 ? *p : *p->getDeckB();
        Render r { *p };
        r.blocks (10);
        for (auto* param : target.getParameters())
        {
            const float saved = param->getValue();
            const auto from = r.mainPeaks.size();
            param->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
            r.blocks (3);
            param->setValueNotifyingHost (saved);
            r.blocks (27);
            const auto name = param->getName (64);
            ASSERT_EQ (r.nonFinite, 0) << deck << " " << name;
            ASSERT_TRUE (soundsThroughout (r.mainPeaks, from + 15, from + 30)) << deck << " " << name;
            ASSERT_TRUE (soundsThroughout (r.cuePeaks, from + 15, from + 30)) << deck << " " << name;
        }
    }
}
