// The auto mix and the build-up through the processor, its blocks and its timer.

#include "LiveRig.h"

using namespace livetest;

namespace
{
constexpr int ticksEvery = 3; // about 33 ms of 512-sample blocks at 48 kHz

float crossfader (Rig& r)
{
    return r.p->paramValue ("liveXfade");
}

/** A Live processor whose auto mix (four bars) was asked for in the middle of bar 1. */
void startAutoMix (Rig& r)
{
    r.set ("liveOn", 1.0f);
    r.set ("liveXfade", 0.0f);
    r.set ("liveAutoBars", 0.0f);
    r.prepare();
    r.runToBeat (1.3);
    r.p->requestAutoMix();
}
} // namespace

TEST (LiveAutoMix, StartsOnTheBarLineAndMovesTheCrossfaderToTheOtherDeck)
{
    Rig r;
    startAutoMix (r);

    // Armed until the block that crosses beat 4; the timer opens the gesture but sets nothing.
    while (r.startBeatOf (r.blocks + 1) <= 4.0)
    {
        r.block();
        ASSERT_EQ (r.p->getAutoMixState(), bv::autoMixArmed);
        if (r.blocks % ticksEvery == 0)
            r.p->timerCallback();
        ASSERT_EQ (crossfader (r), 0.0f);
    }

    // Sixteen beats from the bar line, mirrored into "liveXfade" by the timer; the
    // first tick after the end writes the other deck and closes the auto mix.
    const double blockBeats = 512 / samplesPerBeat;
    while (r.p->getAutoMixState() != bv::autoMixIdle)
    {
        r.block();
        const double progress = std::clamp ((r.startBeatOf (r.blocks) - 4.0) / 16.0, 0.0, 1.0);
        ASSERT_NEAR (r.p->getAutoMixProgress(), progress, 1.0e-5) << "block " << r.blocks;
        if (r.blocks % ticksEvery == 0)
        {
            const bool running = r.p->getAutoMixState() == bv::autoMixRunning;
            r.p->timerCallback();
            if (running)
            {
                ASSERT_NEAR (crossfader (r), progress, 1.0e-5);
            }
        }
        ASSERT_LT (r.startBeatOf (r.blocks), 20.0 + 4 * blockBeats) << "the auto mix never ended";
    }
    EXPECT_GE (r.startBeatOf (r.blocks), 20.0);

    EXPECT_EQ (r.p->getAutoMixState(), bv::autoMixIdle);
    EXPECT_EQ (crossfader (r), 1.0f);
    r.run (6);
    r.p->timerCallback();
    EXPECT_EQ (crossfader (r), 1.0f);
    EXPECT_EQ (r.p->getAutoMixState(), bv::autoMixIdle);
}

TEST (LiveAutoMix, MovingTheCrossfaderByHandCancelsIt)
{
    struct Case
    {
        float move;
        bool cancels;
    };
    for (const auto c : { Case { 0.004f, false }, Case { 0.05f, true } })
    {
        Rig r;
        startAutoMix (r);
        r.runToBeat (8.0);
        r.p->timerCallback();
        r.block();
        r.p->timerCallback();
        ASSERT_EQ (r.p->getAutoMixState(), bv::autoMixRunning);
        const float byTimer = crossfader (r);
        ASSERT_GT (byTimer, 0.2f);

        const float byHand = byTimer + c.move;
        r.set ("liveXfade", byHand);
        r.p->timerCallback(); // within one tick
        // A second tick before the audio thread takes the cancel leaves the hand's value too.
        r.p->timerCallback();
        if (c.cancels)
        {
            EXPECT_EQ (crossfader (r), byHand);
        }

        r.run (6);
        r.p->timerCallback();
        if (c.cancels)
        {
            EXPECT_EQ (r.p->getAutoMixState(), bv::autoMixIdle);
            EXPECT_EQ (crossfader (r), byHand);
        }
        else
        {
            EXPECT_EQ (r.p->getAutoMixState(), bv::autoMixRunning);
            EXPECT_NEAR (crossfader (r), r.p->getAutoMixProgress(), 1.0e-5);
        }
    }
}

namespace
{
/** Blocks in which a deck's per-block peak jumps up: where its hits start. */
std::vector<double> onsetBeats (const Rig& r, int deck, int fromBlock)
{
    // Onsets at least a tenth of a beat apart.
    const auto minGap = (size_t) (0.1 * samplesPerBeat / r.blockSize) + 1;
    std::vector<double> beats;
    for (size_t b : bvtest::onsets (r.peaks[deck], 1.0e-3f, 2.5f, minGap, (size_t) fromBlock))
        beats.push_back (r.startBeatOf ((int) b));
    return beats;
}
} // namespace

TEST (LiveBuildUp, SnareRollDoublesEachQuarterOnBothDecks)
{
    // Deck A has a snare on the second eighth of every bar, deck B nothing: during
    // the two-bar build-up both play the roll alone.
    Rig r (true, 128);
    addHits (*r.p, bv::snare, { 2 });
    r.set ("liveOn", 1.0f);
    r.set ("liveBuildBars", 0.0f);
    r.prepare();
    r.runToBeat (1.5);
    r.p->requestBuildUp();
    const int from = r.blocks;
    r.block();
    EXPECT_EQ (r.p->getBuildUpState(), bv::buildUpArmed);
    r.runToBeat (8.0);
    EXPECT_EQ (r.p->getBuildUpState(), bv::buildUpRunning);
    EXPECT_NEAR (r.p->getBuildUpProgress(), 0.5, 0.01);
    r.runToBeat (12.4);
    EXPECT_EQ (r.p->getBuildUpState(), bv::buildUpIdle);

    // Quarters of the run from beat 4: quarter notes, eighths, sixteenths, thirty-seconds.
    std::vector<double> expected;
    const double steps[4] = { 1.0, 0.5, 0.25, 0.125 };
    for (int q = 0; q < 4; ++q)
        for (double beat = 4.0 + 2.0 * q; beat < 4.0 + 2.0 * (q + 1) - 1e-9; beat += steps[q])
            expected.push_back (beat);

    const double blockBeats = 128 / samplesPerBeat;
    for (int deck = 0; deck < 2; ++deck)
    {
        const auto onsets = onsetBeats (r, deck, from);
        EXPECT_EQ (onsets.size(), expected.size()) << "deck " << deck;
        for (size_t i = 0; i < onsets.size(); ++i)
        {
            EXPECT_NEAR (onsets[i], expected[i], 0.04) << "deck " << deck << " hit " << i;
        }
        // The velocity rises through the run.
        auto hitPeak = [&] (double beat) {
            const int b = (int) std::floor (beat / blockBeats);
            return peak (r.peaks[deck], (size_t) b, (size_t) b + 4);
        };
        EXPECT_GT (hitPeak (expected.back()), 1.3f * hitPeak (expected.front())) << "deck " << deck;
    }
}

TEST (LiveBuildUp, MasterSweepRunsAndStoppingTheTransportEndsIt)
{
    // Both decks' faders down (the roll's snare plays but is not heard): what comes
    // out is the sweep's noise.
    Rig r;
    r.set ("liveOn", 1.0f);
    r.set ("liveA_fader", 0.0f);
    r.set ("liveB_fader", 0.0f);
    r.set ("liveBuildBars", 0.0f);
    r.prepare();
    r.runToBeat (1.0);
    r.p->requestBuildUp();
    r.runToBeat (9.0);
    ASSERT_EQ (r.p->getBuildUpState(), bv::buildUpRunning);

    const auto at = [] (double beat) { return (size_t) (beat * samplesPerBeat); };
    const auto& out = r.out[0];
    // Armed until the block that reaches the bar line.
    EXPECT_EQ (peak (out, 0, at (4.0) - 512), 0.0f);
    const double early = rms (out, at (4.5), at (5.0));
    const double late = rms (out, at (8.5), at (9.0));
    EXPECT_GT (early, 1.0e-5);
    EXPECT_GT (late, 3.0 * early);

    r.set ("run", 0.0f);
    r.block();
    EXPECT_EQ (r.p->getBuildUpState(), bv::buildUpIdle);
    EXPECT_EQ (r.p->getBuildUpProgress(), 0.0f);
    const size_t stopped = out.size();
    r.run (20);
    EXPECT_LT (peak (out, stopped + 8 * 512, out.size()), 1.0e-7f);
}
