// The Live mix through the processor: deck B beside deck A, the 30 ms fade, the
// crossfader and where the XY pad acts.

#include "LiveRig.h"

using namespace livetest;

namespace
{
/** Expects test[i] = ramp * ref[i] over one fade, ramp running from the first fade
    step to full (rising) or from one step below full to silence (falling). */
void expectFade (const std::vector<float>& test, const std::vector<float>& ref, size_t start, bool rising)
{
    const float tolerance = 0.01f * peak (ref, start, start + fadeSamples) + 1.0e-6f;
    for (int i = 0; i < fadeSamples; ++i)
    {
        const float step = (float) (i + 1) / (float) fadeSamples;
        const float ramp = rising ? step : 1.0f - step;
        const size_t k = start + (size_t) i;
        ASSERT_NEAR (test[k], ramp * ref[k], tolerance) << "fade sample " << i;
    }
}
} // namespace

TEST (LiveMix, OffLeavesDeckBUnrendered)
{
    // Two processors with the same deck A; only one has a deck B that would play.
    Rig withB, withoutB;
    for (auto* r : { &withB, &withoutB })
    {
        addHits (*r->p, bv::kick, { 0, 4, 8, 12 });
        addHits (*r->p, bv::closedHat, { 2, 6, 10, 14 });
        r->prepare();
    }
    addHits (*withB.p->getDeckB(), bv::snare, { 0, 2, 4, 6, 8, 10, 12, 14 });

    withB.run (100);
    withoutB.run (100);

    EXPECT_GT (peak (withB.out[0], 0, withB.out[0].size()), 0.05f);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (withB.out[ch], withoutB.out[ch]);
    EXPECT_FALSE (withB.p->isLiveRunning());
    EXPECT_EQ (withB.p->getDeckB()->getDeckEngine().sequencer.currentStep.load(), -1);
    EXPECT_EQ (peak (withB.peaks[1], 0, withB.peaks[1].size()), 0.0f);
}

TEST (LiveMix, DeckBFadesInAndOutOverThirtyMilliseconds)
{
    // Deck A is silent, deck B plays a kick on every bar line; crossfader on deck B.
    Rig onAtStart, switched;
    for (auto* r : { &onAtStart, &switched })
    {
        r->set ("liveXfade", 1.0f);
        addHits (*r->p->getDeckB(), bv::kick, { 0 });
    }
    onAtStart.set ("liveOn", 1.0f);
    onAtStart.prepare();
    switched.prepare();
    switched.set ("liveOn", 1.0f);

    EXPECT_TRUE (onAtStart.p->isLiveRunning());
    EXPECT_FALSE (switched.p->isLiveRunning());
    const size_t latency = (size_t) onAtStart.p->getLatencySamples();

    onAtStart.run (200);
    switched.block();
    EXPECT_TRUE (switched.p->isLiveRunning());
    switched.run (19);

    // On at preparation: the first bar's kick is as loud as the next bar's.
    const size_t bar = (size_t) (4 * samplesPerBeat);
    const float first = peak (onAtStart.out[0], 0, bar);
    EXPECT_GT (first, 0.05f);
    EXPECT_NEAR (first, peak (onAtStart.out[0], bar, 2 * bar), 0.02f * first);

    // Switched on: deck B rises along the fade, then matches.
    expectFade (switched.out[0], onAtStart.out[0], latency, true);
    EXPECT_LT (maxDifference (switched.out[0], onAtStart.out[0], latency + fadeSamples + 64, switched.out[0].size()),
               1.0e-5f * first);

    // Switched off after block 20: deck B falls along the fade and is then gone.
    switched.set ("liveOn", 0.0f);
    const size_t offAt = switched.out[0].size();
    switched.run (2);
    EXPECT_TRUE (switched.p->isLiveRunning()) << "the fade still runs";
    switched.block(); // the fade ends inside this block
    EXPECT_FALSE (switched.p->isLiveRunning());
    const int stepAfterFade = switched.p->getDeckB()->getDeckEngine().sequencer.currentStep.load();
    switched.run (200 - switched.blocks);

    expectFade (switched.out[0], onAtStart.out[0], offAt + latency, false);
    EXPECT_GT (peak (onAtStart.out[0], bar, 2 * bar), 0.05f);
    EXPECT_LT (peak (switched.out[0], offAt + latency + fadeSamples + 256, switched.out[0].size()), 1.0e-6f);
    EXPECT_EQ (switched.p->getDeckB()->getDeckEngine().sequencer.currentStep.load(), stepAfterFade)
        << "deck B no longer renders";
}

TEST (LiveMix, CrossfaderPicksTheDeckAndItsCurveSetsTheMiddle)
{
    // Only one deck plays in each case; its level relative to its own full level.
    struct Case
    {
        int deck;
        float x;
        int curve;
        double gain;
    };
    const Case cases[] = {
        { 0, 1.0f, 1, 0.0 }, { 1, 0.0f, 1, 0.0 }, { 1, 1.0f, 1, 1.0 },    { 0, 0.5f, 0, 0.5 }, { 0, 0.5f, 1, 0.7071 },
        { 0, 0.5f, 2, 1.0 }, { 1, 0.5f, 0, 0.5 }, { 1, 0.5f, 1, 0.7071 }, { 1, 0.5f, 2, 1.0 },
    };

    auto render = [] (int deck, float x, int curve) {
        Rig r;
        auto& playing = deck == 0 ? *r.p : *r.p->getDeckB();
        addHits (playing, bv::kick, { 0, 8 });
        addHits (playing, bv::closedHat, { 2, 6, 10, 14 });
        r.set ("liveOn", 1.0f);
        r.set ("liveXfade", x);
        r.set ("liveXfCurve", (float) curve);
        r.prepare();
        r.run (100);
        return rms (r.out[0], 0, r.out[0].size());
    };

    const double full[2] = { render (0, 0.0f, 0), render (1, 1.0f, 0) };
    ASSERT_GT (full[0], 1.0e-3);
    ASSERT_GT (full[1], 1.0e-3);
    for (const auto& c : cases)
        EXPECT_NEAR (render (c.deck, c.x, c.curve) / full[c.deck], c.gain, 1.0e-3)
            << "deck " << c.deck << " x " << c.x << " curve " << c.curve;
}

TEST (LiveMix, XYPadActsWhereItsTargetSays)
{
    // A hard bit crusher, compared with the same processor with the pad released.
    struct Case
    {
        bool live;
        int target;
        bool outputChanges, deckAChanges, deckBChanges;
    };
    const Case cases[] = {
        { false, 0, true, false, false }, { false, 1, false, false, false }, { false, 2, true, false, false },
        { true, 0, true, true, false },   { true, 1, true, false, true },    { true, 2, true, false, false },
    };

    for (const auto& c : cases)
    {
        Rig pad, dry;
        for (auto* r : { &pad, &dry })
        {
            addHits (*r->p, bv::kick, { 0, 4, 8, 12 });
            addHits (*r->p->getDeckB(), bv::closedHat, { 0, 2, 4, 6, 8, 10, 12, 14 });
            r->set ("liveOn", c.live ? 1.0f : 0.0f);
            r->set ("liveFxTarget", (float) c.target);
            r->set ("liveFxType", 5.0f);
            r->set ("liveFxX", 1.0f);
            r->set ("liveFxY", 1.0f);
            r->prepare();
        }
        pad.set ("liveFxOn", 1.0f);
        pad.run (60);
        dry.run (60);

        const auto what = testing::Message() << "live " << c.live << " target " << c.target;
        const bool outputChanged = maxDifference (pad.out[0], dry.out[0], 0, pad.out[0].size()) > 1.0e-3f;
        EXPECT_EQ (outputChanged, c.outputChanges) << what;
        if (! c.outputChanges)
        {
            EXPECT_EQ (pad.out[0], dry.out[0]) << what;
        }
        EXPECT_EQ (pad.peaks[0] != dry.peaks[0], c.deckAChanges) << what;
        EXPECT_EQ (pad.peaks[1] != dry.peaks[1], c.deckBChanges) << what;
    }
}

TEST (LiveMix, PadRunsOnceInTheBlockWhereTheFadeOutEnds)
{
    // Deck B plays one kick into a one-beat echo on the master; then both decks are
    // silent and only the echo rings. One processor switches Live off while the echo
    // rings, the other keeps it on: the pad sees the same (silent) input either way,
    // so the echo tails match only if the pad ran once in every block.
    Rig switched, stayed;
    for (auto* r : { &switched, &stayed })
    {
        addHits (*r->p->getDeckB(), bv::kick, { 0 });
        r->set ("liveOn", 1.0f);
        r->set ("liveXfade", 1.0f);
        r->set ("liveFxTarget", 2.0f);
        r->set ("liveFxType", 0.0f); // echo
        r->set ("liveFxOn", 1.0f);
        r->set ("liveFxX", 0.7f); // one beat
        r->set ("liveFxY", 1.0f); // feedback 0.7
        r->prepare();
        r->runToBeat (2.1);
    }

    switched.set ("liveOn", 0.0f);
    while (switched.p->isLiveRunning())
        switched.block();
    const size_t fadeEnded = switched.out[0].size();
    switched.runToBeat (3.9);
    stayed.runToBeat (3.9);

    const size_t from = fadeEnded + 4 * 512, to = switched.out[0].size();
    const double tail = rms (stayed.out[0], from, to);
    ASSERT_GT (tail, 1.0e-3) << "the third repeat lies in the window";
    double diff = 0.0;
    for (size_t i = from; i < to; ++i)
        diff += std::pow ((double) switched.out[0][i] - stayed.out[0][i], 2.0);
    EXPECT_LT (std::sqrt (diff / (double) (to - from)), 0.01 * tail);
}

TEST (LiveMix, DeckBStartsCleanWhenLiveIsSwitchedOnAgain)
{
    // Deck B plays a kick on every bar line into a long echo; Live goes off an
    // eighth note after a kick, while the kick and its echoes still ring, and
    // comes back either 10 s later, a beat after a bar line, or in the block right
    // after the fade has ended. Until deck B's next bar line nothing of the old
    // kick or echo may be heard.
    struct Case
    {
        double onBeat, nextBar; // onBeat 0: as soon as the fade has ended
    };
    for (const auto c : { Case { 25.0, 28.0 }, Case { 0.0, 8.0 } })
    {
        Rig r;
        addHits (*r.p->getDeckB(), bv::kick, { 0 });
        r.setB ("dlySend_kick", 1.0f);
        r.setB ("dlyFeedback", 0.9f);
        r.set ("liveOn", 1.0f);
        r.prepare();

        r.runToBeat (4.5);
        const size_t offAt = r.out[0].size();
        EXPECT_GT (peak (r.out[0], offAt - (size_t) samplesPerBeat / 2, offAt), 0.05f); // ringing when switched off
        r.set ("liveOn", 0.0f);
        if (c.onBeat > 0.0)
            r.runToBeat (c.onBeat);
        else
            while (r.p->isLiveRunning())
                r.block();
        EXPECT_FALSE (r.p->isLiveRunning());

        r.set ("liveOn", 1.0f);
        // The last of the fade still comes out through the master chain's latency.
        const size_t onAt = r.out[0].size() + 1024;
        r.runToBeat (c.nextBar - 0.25);
        EXPECT_EQ (peak (r.out[0], onAt, r.out[0].size()), 0.0f) << "back on at beat " << c.onBeat;
        EXPECT_EQ (peak (r.out[1], onAt, r.out[1].size()), 0.0f) << "back on at beat " << c.onBeat;

        // Deck B's sequencer restarted and plays its next bar line.
        r.runToBeat (c.nextBar + 1.0);
        EXPECT_GT (peak (r.out[0], (size_t) (c.nextBar * samplesPerBeat), r.out[0].size()), 0.05f);
    }
}

TEST (LiveMix, AReleasedEchoKeepsItsRepeats)
{
    // Deck A plays one kick at 0.1 s into the echo on the master, released at 0.6 s:
    // the repeats ring on as while it is held (the kick has long faded when it is
    // released), though silent stretches lie between them. Every echo length, in short
    // and long blocks.
    for (float x : { 0.0f, 0.3f, 0.5f, 0.7f, 1.0f })
        for (int blockSize : { 64, 512 })
        {
            Rig held (true, blockSize), released (true, blockSize);
            for (auto* r : { &held, &released })
            {
                r->set ("run", 0.0f);
                r->set ("liveOn", 1.0f);
                r->set ("liveXfade", 0.0f);
                r->set ("liveFxTarget", 2.0f);
                r->set ("liveFxType", 0.0f);
                r->set ("liveFxOn", 1.0f);
                r->set ("liveFxX", x);
                r->set ("liveFxY", 0.8f);
                r->prepare();
                const int kickAt = (int) (0.1 * fs);
                r->run (kickAt / blockSize);
                juce::MidiBuffer kick;
                kick.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 120), kickAt % blockSize);
                r->block (kick);
                r->run ((int) (0.6 * fs) / blockSize - r->blocks);
            }
            released.set ("liveFxOn", 0.0f);
            const int total = (int) (4.0 * fs) / blockSize;
            held.run (total - held.blocks);
            released.run (total - released.blocks);

            // Each repeat after the release, 20 ms from its start, as loud as held.
            const double echoSeconds = bv::dsp::XYEffectPad::echoBeats[bv::dsp::XYEffectPad::choiceIndex (x, 5)] * 0.5;
            int repeats = 0;
            for (double at = 0.1 + echoSeconds; at + 0.02 < 4.0; at += echoSeconds)
            {
                if (at < 0.6)
                    continue;
                const auto from = (size_t) (at * fs), to = (size_t) ((at + 0.02) * fs);
                const double expected = rms (held.out[0], from, to);
                if (expected < 1.0e-4)
                    break;
                EXPECT_GT (rms (released.out[0], from, to), 0.9 * expected)
                    << "echo " << echoSeconds << " s, block " << blockSize << ", repeat at " << at << " s";
                ++repeats;
            }
            EXPECT_GE (repeats, 2) << "echo " << echoSeconds << " s";
        }
}
