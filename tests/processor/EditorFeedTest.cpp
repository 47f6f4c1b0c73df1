// The editor's one read of the audio side: a rendered processor's snapshot shows
// the play position, the meters, the Live state and the recorder as they are.
#include "processor/EditorFeed.h"
#include "support/AudioSide.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
void setParam (BrumvelAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameterState().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

struct FeedRig
{
    FeedRig() : p (bvtest::makePlugin())
    {
        p->setRateAndBufferSizeDetails (48000.0, 512);
        p->prepareToPlay (48000.0, 512);
    }

    /** Renders, reading the feed after every block as the editor's timer would;
        returns the largest gain reduction it showed and keeps the loudest deck peaks. */
    float render (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float mostReduction = 0.0f;
        for (int done = 0; done < (int) (seconds * 48000.0); done += 512)
        {
            p->processBlock (buffer, midi);
            const auto s = read();
            mostReduction = std::max (mostReduction, s.decks[0].gainReductionDb);
            for (int d = 0; d < 2; ++d)
                loudestPeaks[d] = std::max (loudestPeaks[d], s.deckPeaks[d]);
        }
        return mostReduction;
    }

    float loudestPeaks[2] = { 0.0f, 0.0f };

    bv::EditorSnapshot read() { return bvtest::snapshotOf (*p); }

    std::unique_ptr<BrumvelAudioProcessor> p;
};
} // namespace

TEST (EditorFeed, AStoppedDeckShowsNoStepAndBothDecksArePresent)
{
    FeedRig rig;
    setParam (*rig.p, "hostSync", 0.0f);
    setParam (*rig.p, "run", 0.0f);
    rig.render (0.2);
    const auto s = rig.read();
    EXPECT_TRUE (s.decks[0].present);
    EXPECT_TRUE (s.decks[1].present);
    EXPECT_FALSE (s.decks[0].sequencerRunning);
    EXPECT_EQ (s.decks[0].currentStep, -1);
    EXPECT_FALSE (s.liveRunning);
    EXPECT_FALSE (s.recording);
    EXPECT_FALSE (s.linkEnabled); // the plug-in has no network sync
    EXPECT_EQ (s.syncedPeers + s.unsyncedPeers, 0);
}

TEST (EditorFeed, ARunningDeckShowsItsStepPatternAndCompressor)
{
    FeedRig rig;
    setParam (*rig.p, "hostSync", 0.0f);
    setParam (*rig.p, "run", 1.0f);
    setParam (*rig.p, "pattern", 3.0f);
    for (int step = 0; step < 16; ++step)
    {
        bv::Step hit;
        hit.on = true;
        rig.p->getPatterns().setStep (2, bv::kick, step, hit);
    }
    setParam (*rig.p, "bpm", 120.0f);
    setParam (*rig.p, "compOn", 1.0f);
    setParam (*rig.p, "compThresh", -40.0f);
    setParam (*rig.p, "compDrive", 1.0f);
    setParam (*rig.p, "compScKick", 0.0f); // detect on the mix itself

    const float reduction = rig.render (0.3); // 0.6 beat: step 2 of 16 at 120 BPM
    auto s = rig.read();
    EXPECT_TRUE (s.decks[0].sequencerRunning);
    EXPECT_EQ (s.decks[0].playingPattern, 2);
    EXPECT_EQ (s.decks[0].currentStep, 2);
    EXPECT_GT (reduction, 0.5f);
    EXPECT_GT (s.load, 0.0f);

    rig.render (0.5); // 1.6 beats: step 6
    s = rig.read();
    EXPECT_EQ (s.decks[0].currentStep, 6);
}

TEST (EditorFeed, LiveAutoMixAndTheRecorderShowWhileTheyRun)
{
    FeedRig rig;
    setParam (*rig.p, "hostSync", 0.0f);
    setParam (*rig.p, "run", 1.0f);
    setParam (*rig.p, "liveOn", 1.0f);
    setParam (*rig.p, "liveXfade", 0.5f);
    rig.render (0.5);
    auto s = rig.read();
    EXPECT_TRUE (s.liveRunning);
    EXPECT_GT (rig.loudestPeaks[0], 0.0f);
    EXPECT_GT (rig.loudestPeaks[1], 0.0f);

    // A snapshot shows the peaks since the one before: a block's peak once, then 0.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    rig.p->processBlock (buffer, midi);
    s = rig.read();
    EXPECT_GT (s.deckPeaks[0], 0.0f);
    EXPECT_GT (s.deckPeaks[1], 0.0f);
    s = rig.read();
    EXPECT_EQ (s.deckPeaks[0], 0.0f);
    EXPECT_EQ (s.deckPeaks[1], 0.0f);
    EXPECT_EQ (s.autoMixState, bv::autoMixIdle);

    rig.p->requestAutoMix();
    const auto file = bvtest::testHome().getChildFile ("feed.wav");
    ASSERT_TRUE (rig.p->startRecording (file));
    rig.render (0.5);
    s = rig.read();
    EXPECT_NE (s.autoMixState, bv::autoMixIdle);
    EXPECT_TRUE (s.recording);
    EXPECT_GT (s.recordedSamples, 0);
    rig.p->stopRecording();
    EXPECT_FALSE (rig.read().recording);
}
