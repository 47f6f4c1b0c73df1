// What the Live mix feeds beyond the main pair: the headphone cue bus, the
// recorder beside it, the compressor's kick key, and the deck meters and queries.

#include "LiveRig.h"
#include "support/AudioSide.h"

using namespace livetest;

namespace
{
/** Both decks playing in the middle of a Cut crossfader, both cue switches as given. */
void liveBothDecks (Rig& r, bool cueSwitches)
{
    addHits (*r.p, bv::kick, { 0, 4, 8, 12 });
    addHits (*r.p, bv::closedHat, { 2, 6, 10, 14 });
    addHits (*r.p->getDeckB(), bv::snare, { 4, 12 });
    addHits (*r.p->getDeckB(), bv::closedHat, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 });
    r.set ("liveOn", 1.0f);
    r.set ("liveA_cue", cueSwitches ? 1.0f : 0.0f);
    r.set ("liveB_cue", cueSwitches ? 1.0f : 0.0f);
}

float gainOfDb (float db)
{
    return std::pow (10.0f, 0.05f * db);
}
} // namespace

TEST (LiveCue, CueMixBlendsTheMainMixAndTheDelayedCueTaps)
{
    // Mix 1: the main mix alone. Mix 0: the taps alone; with faders and crossfader at
    // full they are the main mix before the master chain, so once the cue level of
    // the strips has settled they come out through the same oversampling filters
    // and the limiter's look-ahead, equal to the main mix.
    struct Case
    {
        float mix, levelDb;
        bool cueSwitches;
        bool silent;
    };
    for (const auto c :
         { Case { 1.0f, 6.0f, true, false }, Case { 0.0f, -12.0f, true, false }, Case { 0.0f, 0.0f, false, true } })
    {
        Rig r;
        liveBothDecks (r, c.cueSwitches);
        r.set ("liveCueMix", c.mix);
        r.set ("liveCueLevel", c.levelDb);
        r.prepare();
        r.run (80);
        EXPECT_TRUE (r.p->isCueOutputActive());

        const auto what = testing::Message() << "mix " << c.mix << " level " << c.levelDb;
        const size_t from = c.mix > 0.5f ? 0 : 40 * 512;
        const size_t to = r.out[0].size();
        const float g = gainOfDb (c.levelDb);
        const float level = peak (r.out[0], from, to);
        ASSERT_GT (level, 0.05f) << what;
        if (c.mix > 0.5f)
        {
            ASSERT_GT (g * level, 0.9f) << "the soft clip has work to do";
        }

        float worst = 0.0f, worstCueSilence = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = from; i < to; ++i)
            {
                const float cue = r.out[2 + ch][i];
                worst = std::max (worst, std::abs (cue - bv::dsp::softClip (g * r.out[ch][i])));
                worstCueSilence = std::max (worstCueSilence, std::abs (cue));
            }
        if (c.silent)
        {
            EXPECT_EQ (worstCueSilence, 0.0f) << what;
        }
        else
        {
            EXPECT_LT (worst, 1.0e-4f * std::max (1.0f, g * level)) << what;
        }
    }
}

TEST (LiveCue, CueBeforeMainSwapsThePairsButTheRecordingKeepsTheMainMix)
{
    Rig plain, swapped;
    for (auto* r : { &plain, &swapped })
    {
        liveBothDecks (*r, true);
        r->set ("limOn", 1.0f); // the recording is 24-bit: keep it below full scale
        r->set ("liveCueMix", 0.0f);
        r->prepare();
    }
    swapped.p->setCueBeforeMain (true);
    const auto file = bvtest::testHome().getChildFile ("take.wav");
    ASSERT_TRUE (swapped.p->startRecording (file));

    plain.run (40);
    swapped.run (40);
    EXPECT_EQ (swapped.p->getRecordedSamples(), 40 * 512);
    swapped.p->stopRecording();

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (swapped.out[ch], plain.out[2 + ch]);
        EXPECT_EQ (swapped.out[2 + ch], plain.out[ch]);
    }
    ASSERT_NE (plain.out[0], plain.out[2]) << "cue and main differ, so the swap shows";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_EQ (reader->lengthInSamples, 40 * 512);
    juce::AudioBuffer<float> take (2, 40 * 512);
    reader->read (&take, 0, 40 * 512, 0, true, true);
    for (int ch = 0; ch < 2; ++ch)
    {
        const std::vector<float> recorded (take.getReadPointer (ch), take.getReadPointer (ch) + 40 * 512);
        EXPECT_LT (maxDifference (recorded, plain.out[ch], 0, recorded.size()), 2.0e-6f) << "channel " << ch;
    }
}

TEST (LiveCue, PluginWithTheCueBusDisabledWritesNoCueChannels)
{
    Rig r (false);
    ASSERT_FALSE (r.p->getBus (false, 1)->isEnabled());
    liveBothDecks (r, true);
    r.set ("liveCueMix", 1.0f); // the cue would carry the main mix
    r.prepare();
    r.run (40);
    EXPECT_FALSE (r.p->isCueOutputActive());
    EXPECT_GT (peak (r.out[0], 0, r.out[0].size()), 0.05f);
    EXPECT_EQ (peak (r.out[2], 0, r.out[2].size()), 0.0f);
    EXPECT_EQ (peak (r.out[3], 0, r.out[3].size()), 0.0f);
}

TEST (LiveCompressor, KickKeyFollowsWhatIsHeardOfEachDeck)
{
    // Deck A always plays hats; the kick is on deck A or deck B. The compressor is
    // keyed by the kick: only a kick that is heard reduces the gain.
    struct Case
    {
        bool live;
        int kickDeck;
        float x;
        float faderB;
        bool keyed;
    };
    const Case cases[] = {
        { false, 0, 0.0f, 1.0f, true }, // Live off: deck A's kick
        { false, 1, 0.0f, 1.0f, false }, // Live off: deck B's kick is not heard
        { true, 1, 0.5f, 1.0f, true }, // both decks at full level
        { true, 1, 0.0f, 1.0f, false }, // deck B's strip is closed by the crossfader
        { true, 0, 1.0f, 1.0f, false }, // deck A's strip is closed by the crossfader
        { true, 1, 0.5f, 0.0f, false }, // deck B's fader is down
    };
    for (const auto& c : cases)
    {
        Rig r;
        addHits (*r.p, bv::closedHat, { 2, 6, 10, 14 });
        addHits (c.kickDeck == 0 ? *r.p : *r.p->getDeckB(), bv::kick, { 0, 4, 8, 12 });
        r.set ("compOn", 1.0f);
        r.set ("compScKick", 1.0f);
        r.set ("liveOn", c.live ? 1.0f : 0.0f);
        r.set ("liveXfade", c.x);
        r.set ("liveB_fader", c.faderB);
        r.prepare();
        r.run (100);
        const float reduction = *std::max_element (r.gainReduction.begin(), r.gainReduction.end());
        const auto what = testing::Message() << "live " << c.live << " kick on deck " << c.kickDeck << " x " << c.x;
        if (c.keyed)
            EXPECT_GT (reduction, 1.0f) << what;
        else
            EXPECT_LT (reduction, 0.01f) << what;
    }

    // Deck B's kick weighted by its strip: a lower fader keys less.
    auto reductionWithFaderB = [] (float fader) {
        Rig r;
        addHits (*r.p->getDeckB(), bv::kick, { 0, 4, 8, 12 });
        r.set ("compOn", 1.0f);
        r.set ("compScKick", 1.0f);
        r.set ("liveOn", 1.0f);
        r.set ("liveB_fader", fader);
        r.prepare();
        r.run (100);
        return *std::max_element (r.gainReduction.begin(), r.gainReduction.end());
    };
    EXPECT_GT (reductionWithFaderB (1.0f), reductionWithFaderB (0.6f) + 1.0f);
}

TEST (LiveDecks, SilenceQueryFollowsLiveCrossfaderFaderAndBands)
{
    struct Case
    {
        bool live;
        float x;
        float faderA;
        bool killAll;
        bool silentA, silentB;
    };
    const Case cases[] = {
        { false, 0.5f, 1.0f, false, false, true }, { true, 1.0f, 1.0f, false, true, false },
        { true, 0.0f, 1.0f, false, false, true },  { true, 0.5f, 0.05f, false, true, false },
        { true, 0.5f, 1.0f, true, true, false },   { true, 0.5f, 1.0f, false, false, false },
    };
    for (const auto& c : cases)
    {
        auto p = bvtest::makeStandalone();
        setParam (*p, "liveOn", c.live ? 1.0f : 0.0f);
        setParam (*p, "liveXfade", c.x);
        setParam (*p, "liveA_fader", c.faderA);
        for (const char* band : { "liveA_killLow", "liveA_killMid", "liveA_killHigh" })
            setParam (*p, band, c.killAll ? 1.0f : 0.0f);
        const auto what = testing::Message() << "live " << c.live << " x " << c.x << " fader A " << c.faderA;
        EXPECT_EQ (p->isDeckSilent (0), c.silentA) << what;
        EXPECT_EQ (p->isDeckSilent (1), c.silentB) << what;
    }

    // One killed band leaves the deck audible. Near the far end deck A counts as
    // silent even where the Cut curve still gives it two thirds of its level.
    auto p = bvtest::makeStandalone();
    setParam (*p, "liveOn", 1.0f);
    setParam (*p, "liveA_killLow", 1.0f);
    EXPECT_FALSE (p->isDeckSilent (0));
    setParam (*p, "liveXfCurve", 2.0f);
    setParam (*p, "liveXfade", 0.96f);
    EXPECT_TRUE (p->isDeckSilent (0));
    EXPECT_FALSE (p->isDeckSilent (1));
}

TEST (LiveDecks, PeaksRiseAndHoldUntilRead)
{
    Rig r;
    liveBothDecks (r, false);
    r.prepare();
    float held[2] = { 0.0f, 0.0f };
    for (int b = 0; b < 60; ++b)
    {
        juce::MidiBuffer midi;
        r.buffer.clear();
        r.p->processBlock (r.buffer, midi);
        for (int d = 0; d < 2; ++d)
        {
            const float now = bvtest::AudioSide::liveMixer (*r.p).deckPeaks[d].load();
            ASSERT_GE (now, held[d]) << "a deck peak never falls until the panel reads it";
            held[d] = now;
        }
    }
    EXPECT_GT (held[0], 0.05f);
    EXPECT_GT (held[1], 0.05f);

    // Read and reset as the Live panel does: the next block raises them from zero.
    bvtest::AudioSide::liveMixer (*r.p).deckPeaks[0].store (0.0f);
    bvtest::AudioSide::liveMixer (*r.p).deckPeaks[1].store (0.0f);
    r.block();
    EXPECT_LE (r.peaks[0].back(), held[0]);
    EXPECT_GT (r.peaks[1].back(), 0.0f) << "deck B's hats play on every step";
}
