// The Live panel played through its controls and heard through the processor: Live on,
// the crossfader, the kills, Auto Mix and the XY effects on their targets.
#include "LivePanelTestSupport.h"

using namespace livetest;
using namespace livepaneltest;

namespace
{
/** A one-pole low-pass (or, as input minus it, high-pass) energy of a signal. */
double bandRms (const std::vector<float>& v, size_t from, size_t to, double cutoffHz, bool high)
{
    // Filter coefficient exp (-2 pi fc / fs). At 48 kHz it is about 0.984 for 120 Hz, a slow
    // filter, and about 0.456 for 6 kHz.
    const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * cutoffHz / fs);
    double state = 0.0, sum = 0.0;
    // The filter runs from sample 0 although the sum starts at "from", so its state has had time
    // to settle when measuring begins.
    for (size_t i = 0; i < to; ++i)
    {
        state = (1.0 - a) * v[i] + a * state;
        const double out = high ? v[i] - state : state;
        if (i >= from)
            sum += out * out;
    }
    // Needs "to" greater than "from", and no larger than the size of v.
    return std::sqrt (sum / (double) (to - from));
}
} // namespace

TEST (LivePanelMix, LiveButtonBringsDeckBInAndTheCrossfaderEndsPlayOneDeckEach)
{
    PanelRig r;
    addHits (*r.p, bv::kick, { 0, 8 });
    addHits (*r.p->getDeckB(), bv::closedHat, { 2, 6, 10, 14 });
    r.prepare();
    r.run (40);
    EXPECT_EQ (maxOf (r.peaks[1]), 0.0f); // Live off: deck B is not heard
    EXPECT_EQ (r.panel->liveButton.getButtonText(), "Live Off");

    click (r.panel->liveButton);
    EXPECT_EQ (r.value ("liveOn"), 1.0f);
    r.run (40);
    r.refresh();
    EXPECT_EQ (r.panel->liveButton.getButtonText(), "Live On");
    EXPECT_GT (maxOf (r.peaks[1], 20), 0.01f);

    for (const double x : { 0.0, 1.0 })
    {
        r.panel->crossfader.setValue (x, juce::sendNotificationSync);
        EXPECT_EQ (r.value ("liveXfade"), (float) x);
        r.run (20); // the crossfader settles
        // peaks gets one value per block of 512 samples, so this is a block index, and 512 times
        // it is the matching sample in out.
        const size_t from = r.peaks[0].size();
        // 100 blocks are 51200 samples. With a bar of 96000, kick steps 0 and 8 are 48000 apart,
        // so the window holds a hit wherever it starts.
        r.run (100);
        // Each comparison demands sound at one end of the crossfader and near silence at the
        // other.
        EXPECT_EQ (maxOf (r.peaks[0], from) > 0.01f, x == 0.0) << "crossfader " << x;
        EXPECT_EQ (maxOf (r.peaks[1], from) > 0.01f, x == 1.0) << "crossfader " << x;
        EXPECT_GT (rms (r.out[0], (size_t) from * 512, r.out[0].size()), 1.0e-3) << "crossfader " << x;
    }
}

TEST (LivePanelMix, AKillButtonRemovesItsBand)
{
    const struct
    {
        int band; // 0 high, 2 low
        int track;
        double cutoff;
        bool high;
    } cases[] = { { 2, bv::kick, 120.0, false }, { 0, bv::closedHat, 6000.0, true } };

    for (const auto& c : cases)
    {
        // A new rig for each case, so the kill of one band does not carry over to the next.
        PanelRig r;
        addHits (*r.p, c.track, { 0, 4, 8, 12 });
        click (r.panel->liveButton);
        r.panel->crossfader.setValue (0.0, juce::sendNotificationSync);
        r.prepare();
        r.run (188); // one bar (96000 samples) and the first block of the next
        // 188 blocks are 96256 samples, a bar and 256 samples. The first measurement lies in the
        // first bar, the second in the stretch after the click. Both leave out their first four
        // blocks, which gives the kill time to take effect.
        const size_t bar = 96000, start = 188 * 512;
        const double before = bandRms (r.out[0], 512 * 4, bar, c.cutoff, c.high);

        click (r.panel->deckA.killButtons[(size_t) c.band]);
        EXPECT_TRUE (r.panel->deckA.killButtons[(size_t) c.band].getToggleState());
        r.run (188);
        const double after = bandRms (r.out[0], start + 512 * 4, start + bar, c.cutoff, c.high);
        // The band must have had energy before, or a drop to a tenth (-20 dB) would prove nothing.
        ASSERT_GT (before, 1.0e-3) << "band " << c.band;
        EXPECT_LT (after, before * 0.1) << "band " << c.band;
    }
}

TEST (LivePanelMix, AutoMixClickStartsOnTheNextBarAndASecondClickCancels)
{
    PanelRig r;
    addHits (*r.p, bv::kick, { 0, 4, 8, 12 });
    addHits (*r.p->getDeckB(), bv::closedHat, { 0, 2, 4, 6, 8, 10, 12, 14 });
    click (r.panel->liveButton);
    r.panel->crossfader.setValue (0.0, juce::sendNotificationSync);
    // Item ids in the box start at 1 and the parameter's values at 0.
    r.panel->autoBarsBox.setSelectedId (1, juce::sendNotificationSync); // "4 bars"
    EXPECT_EQ (r.value ("liveAutoBars"), 0.0f);
    r.prepare();
    // Beat 1.3 is inside the first bar, so the mix has to wait for beat 4.
    r.runToBeat (1.3);

    click (r.panel->autoMixButton); // idle: a start request
    // The click leaves a request that the audio block picks up, so a block has to run before the
    // refresh.
    r.block();
    r.refresh();
    EXPECT_EQ (r.panel->autoMixButton.getButtonText(), "Next bar...");
    EXPECT_TRUE (r.panel->autoMixButton.getToggleState());

    // The mix starts at beat 4 and lasts 16 beats: (12 - 4) / 16 = 50 %.
    r.runToBeat (12.0); // half-way through the four bars
    // The test calls the processor's timer itself, before the refresh reads the progress.
    r.p->timerCallback();
    r.refresh();
    EXPECT_EQ (r.panel->autoMixButton.getButtonText(), "> B 50%");

    // To the end: the crossfader is on deck B and only deck B is heard.
    for (int i = 0; r.p->getAutoMixState() != bv::autoMixIdle && i < 2000; ++i)
    {
        r.block();
        // One timer call per 1536 samples, 32 ms at 48 kHz. The 8 beats left take about 375
        // blocks; the cap of 2000 ends the loop if the mix never finishes.
        if (r.blocks % 3 == 0)
            r.p->timerCallback();
    }
    EXPECT_EQ (r.value ("liveXfade"), 1.0f);
    r.run (20); // the crossfader settles
    const size_t from = r.peaks[0].size();
    r.run (100);
    EXPECT_LT (maxOf (r.peaks[0], from), 1.0e-4f);
    EXPECT_GT (maxOf (r.peaks[1], from), 0.01f);

    // Armed, then clicked again: the cancel request leaves the crossfader where it was.
    click (r.panel->autoMixButton);
    // About two and a half beats have passed since the mix ended, so the new request is still
    // waiting for the next bar and can be cancelled.
    r.block();
    EXPECT_EQ (r.p->getAutoMixState(), bv::autoMixArmed);
    click (r.panel->autoMixButton);
    r.run (2);
    r.refresh();
    EXPECT_EQ (r.p->getAutoMixState(), bv::autoMixIdle);
    EXPECT_EQ (r.panel->autoMixButton.getButtonText(), "Auto Mix");
    EXPECT_EQ (r.value ("liveXfade"), 1.0f);
}

TEST (LivePanelMix, EachXYEffectIsHeardOnItsTargetDeckOnly)
{
    for (int fx = 0; fx < 6; ++fx)
        for (int target = 0; target < 2; ++target)
        {
            // Two rigs set up alike. The pad is pressed on one of them, so a difference between
            // the two comes from the effect.
            PanelRig played, dry;
            for (auto* r : { &played, &dry })
            {
                addHits (*r->p, bv::kick, { 0, 4, 8, 12 });
                addHits (*r->p->getDeckB(), bv::closedHat, { 0, 2, 4, 6, 8, 10, 12, 14 });
                click (r->panel->liveButton);
                click (r->panel->fxButtons[(size_t) fx]);
                click (r->panel->targetButtons[(size_t) target]);
                r->prepare();
            }
            auto& pad = played.panel->pad;
            pad.mouseDown (mouseAt (pad, { 4.0f, 4.0f })); // shortest beat, full amount
            played.run (100);
            dry.run (100);
            pad.mouseUp (mouseAt (pad, { 4.0f, 4.0f }));

            const auto what = testing::Message() << "effect " << fx << " target " << target;
            EXPECT_EQ (played.value ("liveFxType"), (float) fx) << what;
            EXPECT_EQ (played.peaks[target] != dry.peaks[target], true) << what;
            // The other deck must match exactly, without a tolerance, which relies on equal rigs
            // rendering equal samples.
            EXPECT_EQ (played.peaks[1 - target], dry.peaks[1 - target]) << what;
            EXPECT_GT (maxDifference (played.out[0], dry.out[0], 0, played.out[0].size()), 1.0e-3f) << what;
        }
}

TEST (LivePanelMix, TargetBWithLiveOffWarnsAndThePadStaysDark)
{
    PanelRig r;
    r.prepare();
    click (r.panel->targetButtons[1]);
    r.refresh();
    EXPECT_TRUE (r.panel->targetButtons[1].getToggleState());
    EXPECT_FALSE (r.panel->targetButtons[2].getToggleState());

    auto& pad = r.panel->pad;
    pad.mouseDown (mouseAt (pad, { 40.0f, 40.0f }));
    // The effect parameter goes on although deck B cannot be heard; the warning and the unlit pad
    // are what tell the user.
    EXPECT_EQ (r.value ("liveFxOn"), 1.0f);
    EXPECT_EQ (pad.getWarningText(), "Deck B is silent: switch Live on");
    EXPECT_FALSE (pad.isLit());

    click (r.panel->liveButton);
    // The pad is still held while Live starts, so the warning has to clear without a new press.
    r.run (4);
    r.refresh();
    EXPECT_EQ (pad.getWarningText(), "");
    EXPECT_TRUE (pad.isLit());
    pad.mouseUp (mouseAt (pad, { 40.0f, 40.0f }));
}

TEST (LivePanelMix, HoldKeepsTheEffectOnUntilItIsSwitchedOff)
{
    PanelRig r;
    auto& pad = r.panel->pad;
    click (r.panel->holdButton);
    pad.mouseDown (mouseAt (pad, { 40.0f, 40.0f }));
    // With Hold on, letting go of the pad leaves liveFxOn at 1; the second click on Hold is what
    // clears it.
    pad.mouseUp (mouseAt (pad, { 40.0f, 40.0f }));
    EXPECT_EQ (r.value ("liveFxOn"), 1.0f);
    click (r.panel->holdButton);
    EXPECT_FALSE (r.panel->holdButton.getToggleState());
    EXPECT_EQ (r.value ("liveFxOn"), 0.0f);
}
