/*
 * Drives the sequencer clock block by block and checks which events it emits, at which sample, and
 * with what velocity, note, slide and duration. The Rig joins a pattern store, a position source
 * and the clock, and logs events at absolute sample positions, so results do not depend on block
 * borders. Most tests set up the store and inputs, run up to a sample position and then read the
 * log by track. Held-voice flags go back from the logged events into the next block's input,
 * because slides and releases depend on them.
 */
#include "engine/sequencing/Sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using bv::Step;
using bv::dsp::VoiceEvent;

namespace
{
// Length, repeats and accent keep their defaults, so a test changes those on the returned step.
Step makeOn (int velocity = 100, bool slide = false, int note = 0)
{
    bv::Step s;
    s.on = true;
    s.velocity = velocity;
    s.slide = slide;
    s.note = note;
    return s;
}

struct Logged
{
    // The block's start plus the event's offset in it, which lets logs from different block sizes
    // be compared.
    int64_t at; // absolute sample
    VoiceEvent e;
};

bool sameEvent (const Logged& a, const Logged& b)
{
    // Compares the absolute time and leaves sampleOffset out, since the offset inside a block
    // changes with the block size.
    return a.at == b.at && a.e.type == b.e.type && a.e.track == b.e.track && a.e.note == b.e.note
           && a.e.velocity == b.e.velocity && a.e.accent == b.e.accent && a.e.slide == b.e.slide
           && a.e.durationSamples == b.e.durationSamples;
}

/** A deck's clock as the processor drives it: position source, then the sequencer,
    then the internal clock advance. Starts with a fresh instance's values: 48 kHz,
    134 BPM, swing 0.3, pattern 1, host sync on, snare muted; "run" on. */
struct Rig
{
    bv::PatternStore store;
    bv::PositionSource source;
    bv::SequencerClock seq;
    bv::PositionSourceInput posIn;
    bv::SequencerInput seqIn;
    std::vector<VoiceEvent> events;
    std::vector<Logged> log;
    // Start of the next block, counted over the Rig's whole life; a stop or restart does not reset
    // it.
    int64_t samplePos = 0;
    bool trackHeld = true; // follow note ons and offs into the held flags, as the render does

    Rig()
    {
        // Process does not grow the list past its capacity, so it must be large enough for the
        // events of one block.
        events.reserve (512);
        posIn.sampleRate = 48000.0;
        posIn.run = 1.0f;
        posIn.hostSync = 1.0f;
        posIn.bpm = 134.0f;
        seqIn.swing = 0.3f;
        // The input counts patterns from 1, so 1.0 selects pattern 0 of the store.
        seqIn.pattern = 1.0f;
        seqIn.mute[2] = 1.0f;
    }

    bv::TransportPosition block (int n)
    {
        posIn.numSamples = n;
        // Must be read before getPosition: the source restarts its internal clock when the
        // sequencer is not running.
        posIn.sequencerRunning = seq.isRunning();
        const auto pos = source.getPosition (posIn);
        seqIn.numSamples = n;
        seqIn.sampleRate = posIn.sampleRate;
        seqIn.position = pos;
        events.clear();
        seq.process (seqIn, store, events);
        for (const auto& e : events)
        {
            log.push_back ({ samplePos + e.sampleOffset, e });
            // Only the melodic tracks 1 and 5 have a held flag. It is set by a note on and cleared
            // by a note off, after process has run, so the sequencer sees the change in the next
            // block.
            if (trackHeld && (e.track == 1 || e.track == 5) && e.type != VoiceEvent::drumHit)
                (e.track == 1 ? seqIn.bassHeld : seqIn.fmHeld) = e.type == VoiceEvent::noteOn;
        }
        // Comes last, so that this block was sequenced from the position at its start.
        source.advance (pos, n, posIn.sampleRate);
        samplePos += n;
        return pos;
    }

    /** Blocks of the given size until the total is reached; the hook runs before each block. */
    void run (int64_t total, int blockSize, const std::function<void (Rig&)>& hook = {})
    {
        // The total is an absolute position, not a length: a second call goes on from where the
        // first one ended.
        while (samplePos < total)
        {
            if (hook)
                hook (*this);
            // The last block is shortened so that the run ends exactly on the total.
            block ((int) juce::jmin<int64_t> (blockSize, total - samplePos));
        }
    }

    // Uses the fallback tempo, so it holds only while neither host nor network gives one.
    double samplesPerBeat() const { return posIn.sampleRate * 60.0 / posIn.bpm; }

    std::vector<Logged> onTrack (int track) const
    {
        std::vector<Logged> out;
        for (const auto& l : log)
            if (l.e.track == track)
                out.push_back (l);
        return out;
    }
};

/** An empty store for fault cases. */
void clearStore (bv::PatternStore& store)
{
    for (int p = 0; p < 8; ++p)
        store.clearTrack (p, -1);
}
} // namespace

TEST (SequencerClock, OneBarOfTheDefaultBankLandsOnTempoAndSwing)
{
    Rig rig;
    const double perBeat = rig.samplesPerBeat();
    EXPECT_NEAR (perBeat / 4.0, 5373.13, 0.01);
    const double swingLate = 0.3 * 0.125 * perBeat;
    // The first step of the next bar falls on sample 85970, so the run stops at 85969 to keep its
    // events out of the log.
    const int64_t bar = (int64_t) (4.0 * perBeat) - 1; // up to just before the next bar line
    rig.run (bar, 512);

    // Step k of the bar in samples. Step 2 is at beat 0.5, and step 3 at 0.75 + 0.0375 = 0.7875.
    auto stepTime = [&] (int k) { return (k * 0.25 + (k % 2 != 0 ? 0.3 * 0.125 : 0.0)) * perBeat; };

    struct Expect
    {
        int track;
        std::vector<int> steps;
    };
    // Track 2 has notes in the store but is muted by the Rig, and tracks 5 and 6 are empty in
    // pattern 0.
    const Expect expected[] = { { 0, { 0, 4, 8, 12 } },
                                { 1, { 2, 3, 6, 7, 10, 11, 14, 15 } },
                                { 2, {} },
                                { 3, { 0, 4, 8, 12 } },
                                { 4, { 2, 6, 10, 14 } },
                                { 5, {} },
                                { 6, {} } };
    for (const auto& x : expected)
    {
        const auto got = rig.onTrack (x.track);
        ASSERT_EQ (got.size(), x.steps.size()) << "track " << x.track;
        for (size_t i = 0; i < got.size(); ++i)
        {
            const int k = x.steps[i];
            const auto step = rig.store.getStep (0, x.track, k);
            EXPECT_NEAR ((double) got[i].at, stepTime (k), 1.0) << "track " << x.track << " step " << k;
            EXPECT_FLOAT_EQ (got[i].e.velocity, (float) step.velocity / 127.0f);
            EXPECT_EQ (got[i].e.accent, step.accent);
            if (x.track == 1)
            {
                EXPECT_EQ (got[i].e.type, VoiceEvent::noteOn);
                // Note 0 on the bass track sounds as 36; the step's note is added to that.
                EXPECT_EQ (got[i].e.note, 36);
                EXPECT_FALSE (got[i].e.slide);
                // Gate 0.6 of the swung step length.
                const double length = stepTime (k + 1) - stepTime (k);
                // Swing makes even steps longer and odd ones shorter: step 2 lasts 0.2875 beats
                // and gives 3707 samples, step 3 lasts 0.2125 beats and gives 2740.
                EXPECT_EQ (got[i].e.durationSamples, (int) (0.6 * length)) << k;
            }
            else
            {
                EXPECT_EQ (got[i].e.type, VoiceEvent::drumHit);
                // A drum hit carries no length, which is written as -1.
                EXPECT_EQ (got[i].e.durationSamples, -1);
            }
        }
    }

    // Odd sixteenths are late by swing x 0.125 beats.
    const auto bass = rig.onTrack (1);
    // Steps 2 and 3 are a sixteenth apart, so the gap is 5373.13 + 805.97, about 6179 samples.
    EXPECT_NEAR ((double) (bass[1].at - bass[0].at), perBeat / 4.0 + swingLate, 1.0);
}

TEST (SequencerClock, BlockSizeDoesNotChangeTheEvents)
{
    std::vector<std::vector<Logged>> logs;
    for (int blockSize : { 64, 512, 1024 })
    {
        Rig rig;
        // Three hits within one step give the block borders more places to fall between events of
        // the same step.
        rig.store.setStep (0, 6, 5, [] {
            auto s = makeOn (90);
            s.repeats = 3;
            return s;
        }());
        rig.seqIn.mute[2] = 0.0f;
        // Slightly more than two bars, 171940 samples, so the wrap of the pattern is covered
        // twice.
        rig.run (2 * 86000, blockSize);
        logs.push_back (rig.log);
    }
    // Keeps the comparison from passing on empty or nearly empty logs; two bars give about fifty
    // events.
    ASSERT_GT (logs[0].size(), 40u);
    for (size_t b = 1; b < logs.size(); ++b)
    {
        ASSERT_EQ (logs[b].size(), logs[0].size());
        for (size_t i = 0; i < logs[0].size(); ++i)
            EXPECT_TRUE (sameEvent (logs[b][i], logs[0][i])) << "block size #" << b << " event " << i;
    }
}

TEST (SequencerClock, PublishedStepRunsThroughThePattern)
{
    Rig rig;
    EXPECT_EQ (rig.seq.currentStep.load(), -1);
    std::vector<int> steps;
    // The hook sees the step published by the block before. The shortest swung step lasts about
    // 4567 samples, so blocks of 64 cannot skip one.
    rig.run (90000, 64, [&] (Rig& r) {
        const int s = r.seq.currentStep.load();
        if (s >= 0 && (steps.empty() || steps.back() != s))
            steps.push_back (s);
    });
    ASSERT_GE (steps.size(), 16u);
    // The run covers almost 17 steps, so the list may go on with step 0 of the next bar; only the
    // first 16 entries are compared.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (steps[(size_t) i], i);
    EXPECT_TRUE (rig.seq.sequencerRunning.load());
}

TEST (SequencerClock, PatternChangesTakeEffectOnStepZero)
{
    Rig rig;
    const double perStep = rig.samplesPerBeat() / 4.0;
    std::vector<std::pair<int, int>> published; // (step, pattern)
    rig.run ((int64_t) (31.5 * perStep), 512, [&] (Rig& r) {
        // Selects pattern 1 during step 5, well before the bar ends.
        if (r.samplePos >= (int64_t) (5.2 * perStep))
            r.seqIn.pattern = 2.0f;
        published.emplace_back (r.seq.currentStep.load(), r.seq.playingPattern.load());
    });

    // The published pattern only changes together with a step 0.
    for (size_t i = 1; i < published.size(); ++i)
    {
        if (published[i].second != published[i - 1].second)
        {
            EXPECT_EQ (published[i].first, 0) << i;
        }
    }

    // Bar 1 keeps pattern 0 to its end; bar 2 plays pattern 1.
    std::vector<int> kickSteps;
    for (const auto& l : rig.onTrack (0))
        kickSteps.push_back ((int) std::lround ((double) l.at / perStep));
    // Bar 2 holds the kicks of pattern 1, steps 0, 3, 6, 10 and 12, moved on by 16. Step 19 is
    // late by 0.15 of a step through swing and still rounds to 19.
    EXPECT_EQ (kickSteps, (std::vector<int> { 0, 4, 8, 12, 16, 19, 22, 26, 28 }));
    // Track 5 is empty in pattern 0, so any event on it shows that pattern 1 is playing.
    for (const auto& l : rig.onTrack (5))
        EXPECT_GE ((double) l.at, 16 * perStep - 1.0);
    EXPECT_FALSE (rig.onTrack (5).empty());

    EXPECT_EQ (rig.seq.playingPattern.load(), 1);
}

TEST (SequencerClock, FirstBlockAt120FiresOnlyStepZero)
{
    Rig rig;
    rig.posIn.bpm = 120.0f;
    // Strong swing moves step 1 to beat 0.34375, while this block covers only about 0.02 beats.
    rig.seqIn.swing = 0.75f;
    rig.block (512);
    ASSERT_FALSE (rig.log.empty());
    for (const auto& l : rig.log)
        EXPECT_EQ (l.at, 0);
    EXPECT_EQ (rig.seq.currentStep.load(), 0);
    EXPECT_DOUBLE_EQ (bv::swungStepBeat (1, 0.75 * 0.25 * 0.5), 0.34375);
    // In C++, -3 % 2 is -1, so a test for a remainder of 1 would take this odd step for an even
    // one and lose its swing.
    EXPECT_DOUBLE_EQ (bv::swungStepBeat (-3, 0.09375), -0.75 + 0.09375);
    EXPECT_DOUBLE_EQ (bv::swungStepBeat (-4, 0.09375), -1.0);
}

TEST (SequencerClock, RunOffAndHostStoppedPlaysNothing)
{
    Rig rig;
    rig.posIn.run = 0.0f;
    rig.run (20000, 512);
    EXPECT_TRUE (rig.log.empty());
    EXPECT_EQ (rig.seq.currentStep.load(), -1);
    EXPECT_FALSE (rig.seq.sequencerRunning.load());
}

TEST (SequencerClock, StopReleasesHeldMelodicVoicesOnly)
{
    Rig rig;
    rig.block (512);
    // Set by hand after the first block, so that exactly one of the two melodic voices counts as
    // held when the stop arrives.
    rig.seqIn.bassHeld = true;
    rig.seqIn.fmHeld = false;
    rig.posIn.run = 0.0f;
    rig.log.clear();
    rig.block (512);
    // One event in all: the fm voice is not held and gets no note off, and drums are left to ring.
    ASSERT_EQ (rig.log.size(), 1u);
    EXPECT_EQ (rig.log[0].e.type, VoiceEvent::noteOff);
    EXPECT_EQ (rig.log[0].e.track, 1);
    EXPECT_EQ (rig.log[0].e.sampleOffset, 0);
    EXPECT_EQ (rig.seq.currentStep.load(), -1);
    EXPECT_FALSE (rig.seq.sequencerRunning.load());

    // Starting again restarts the internal clock from 0.
    rig.posIn.run = 1.0f;
    EXPECT_DOUBLE_EQ (rig.block (512).ppqPosition, 0.0);
}

TEST (SequencerClock, RestartRequestSendsAllNotesOffAndStartsAgain)
{
    Rig rig;
    rig.run (30000, 512);
    rig.log.clear();
    // A request that the next process call picks up and clears, so it acts once.
    rig.seq.restartSequencer = true;
    rig.block (512);
    ASSERT_FALSE (rig.log.empty());
    EXPECT_EQ (rig.log[0].e.type, VoiceEvent::allNotesOff);
    EXPECT_EQ (rig.log[0].e.sampleOffset, 0);
    // The event is meant for all voices; track 0 and velocity 1 are just the values it carries.
    EXPECT_EQ (rig.log[0].e.track, 0);
    EXPECT_FLOAT_EQ (rig.log[0].e.velocity, 1.0f);
    EXPECT_FALSE (rig.seq.restartSequencer.load());
    EXPECT_TRUE (rig.seq.isRunning());
}

TEST (SequencerClock, SameStepNeverFiresTwiceButAJumpFiresAgain)
{
    Rig rig;
    clearStore (rig.store);
    rig.store.setStep (0, 0, 8, makeOn());
    rig.posIn.host.hasPlayHead = true;
    rig.posIn.host.isPlaying = true;
    rig.posIn.host.bpm = 120.0;
    // Beat 2.0 is step 8, at four steps to the beat.
    rig.posIn.host.ppqPosition = 2.0;
    rig.block (256);
    rig.block (256); // the host repeats the same position
    ASSERT_EQ (rig.log.size(), 1u);
    EXPECT_EQ (rig.log[0].at, 0);
    // Beat 6.0 is absolute step 24, which plays pattern step 8 again. A guard that went by the
    // pattern step alone would swallow this hit.
    rig.posIn.host.ppqPosition = 6.0; // jump a bar on: step 8 again
    rig.block (256);
    EXPECT_EQ (rig.log.size(), 2u);
}

TEST (SequencerClock, RepeatsOfAStepBeforeTheBlockStillSound)
{
    Rig rig;
    clearStore (rig.store);
    auto s = makeOn (90);
    s.repeats = 4;
    rig.store.setStep (0, 0, 0, s);
    rig.seqIn.swing = 0.0f;
    // The block starts at beat 0.1, after the first two hits of step 0 at beats 0 and 0.0625, and
    // ends near beat 0.27.
    rig.posIn.host = { true, true, 120.0, 0.1 };
    rig.block (4096);
    // Sub-hits at 1/16, 2/16 and 3/16 of a beat; the two after 0.1 fall inside.
    const double bps = 120.0 / 60.0 / 48000.0;
    ASSERT_EQ (rig.log.size(), 2u);
    // 0.025 beats at 24000 samples a beat is about sample 600, and the next hit comes at about
    // 2100. The same cast as for an offset is used, so fractions are cut off alike.
    EXPECT_EQ (rig.log[0].at, (int) ((0.125 - 0.1) / bps));
    EXPECT_EQ (rig.log[1].at, (int) ((0.1875 - 0.1) / bps));
    EXPECT_FLOAT_EQ (rig.log[0].e.velocity, 90.0f / 127.0f);
}

TEST (SequencerClock, BuildUpRollReplacesThePatternSnare)
{
    Rig rig;
    clearStore (rig.store);
    rig.seqIn.mute[2] = 0.0f;
    for (int k : { 4, 12 })
        rig.store.setStep (0, 2, k, makeOn (100));
    // A hit every 0.5 beats from beat 0 up to beat 2, at velocity 0.7. The end is not included, so
    // there are hits at 0, 0.5, 1 and 1.5.
    rig.seqIn.roll = { true, 0.5, 0.0, 2.0, 0.7f };
    rig.run ((int64_t) (4.0 * rig.samplesPerBeat()), 512);

    std::vector<double> beats;
    for (const auto& l : rig.onTrack (2))
        beats.push_back ((double) l.at / rig.samplesPerBeat());
    // Four roll hits and one from the pattern. Step 4 also falls on beat 1, so a pattern hit that
    // was not held back would make six.
    ASSERT_EQ (beats.size(), 5u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (beats[(size_t) i], 0.5 * i, 1e-3);
        EXPECT_FLOAT_EQ (rig.onTrack (2)[(size_t) i].e.velocity, 0.7f);
    }
    EXPECT_NEAR (beats[4], 3.0, 1e-3); // step 12 lies after the roll
    EXPECT_FLOAT_EQ (rig.onTrack (2)[4].e.velocity, 100.0f / 127.0f);
}

TEST (SequencerClock, MelodicNotesTieSlideAndWrapIntoTheSelectedPattern)
{
    // With the held flags never set, the same notes must come out with the same ties but without
    // the slide on the second note.
    for (bool voiceHolds : { true, false })
    {
        Rig rig;
        rig.trackHeld = voiceHolds;
        clearStore (rig.store);
        rig.seqIn.swing = 0.0f;
        rig.store.setStep (0, 1, 2, makeOn (100, true, 3)); // slide into step 3
        // Directly follows the slide step, which turns the note at step 2 into a tie without an
        // end of its own.
        rig.store.setStep (0, 1, 3, makeOn (100, false, -2));
        auto longNote = makeOn (100, true);
        longNote.length = 8;
        rig.store.setStep (0, 5, 12, longNote); // cut at the pattern end, slides over it
        rig.store.setStep (1, 5, 0, makeOn());
        // Starts pattern 0 before the other pattern is selected; otherwise the bar would begin
        // with pattern 1.
        rig.block (512);
        rig.seqIn.pattern = 2.0f; // selected mid-bar: the tie looks at step 0 of pattern 1
        // Stops just before the bar line, so the tied fm note is logged but its successor is not.
        rig.run ((int64_t) (4.0 * rig.samplesPerBeat()) - 1, 512);

        const auto bass = rig.onTrack (1);
        ASSERT_EQ (bass.size(), 2u);
        EXPECT_EQ (bass[0].e.note, 39);
        // A tied note has duration -1: it is held until the successor takes over or a note off
        // comes.
        EXPECT_EQ (bass[0].e.durationSamples, -1);
        EXPECT_FALSE (bass[0].e.slide);
        EXPECT_EQ (bass[1].e.note, 34);
        EXPECT_EQ (bass[1].e.slide, voiceHolds); // only while the voice still holds the note
        EXPECT_EQ (bass[1].e.durationSamples, (int) (0.6 * rig.samplesPerBeat() / 4.0));

        const auto fm = rig.onTrack (5);
        ASSERT_EQ (fm.size(), 1u);
        // Note 0 on track 5 sounds as 48, where the bass track starts from 36.
        EXPECT_EQ (fm[0].e.note, 48);
        EXPECT_EQ (fm[0].e.durationSamples, -1);
    }

    // With the current pattern selected, step 0 after the wrap is off: no tie,
    // the note lasts gate x 4 steps.
    Rig rig;
    clearStore (rig.store);
    rig.seqIn.swing = 0.0f;
    auto longNote = makeOn (100, true);
    longNote.length = 8;
    rig.store.setStep (0, 5, 12, longNote);
    rig.store.setStep (1, 5, 0, makeOn());
    rig.run ((int64_t) (4.0 * rig.samplesPerBeat()) - 1, 512);
    const auto fm = rig.onTrack (5);
    ASSERT_EQ (fm.size(), 1u);
    // The length 8 is cut to 4 steps, one beat, at the pattern end; 0.6 of that is about 12895
    // samples.
    EXPECT_EQ (fm[0].e.durationSamples, (int) (0.6 * rig.samplesPerBeat()));
}

TEST (SequencerClock, TiedNoteWhoseSuccessorDoesNotSoundIsReleased)
{
    struct Case
    {
        const char* name;
        int track;
        int tieStep; // the slide step; its successor is the next step (wrapping to step 0)
        std::function<void (Rig&)> change; // applied after the tied note started
        bool released;
    };
    // The last row ties step 15 to step 0 and then selects pattern 2, which is empty, so the
    // successor that was on when the note started never plays.
    const Case cases[] = {
        { "successor plays", 1, 6, [] (Rig&) {}, false },
        { "muted", 1, 6, [] (Rig& r) { r.seqIn.mute[1] = 1.0f; }, true },
        { "soloed away", 5, 6, [] (Rig& r) { r.seqIn.solo[0] = 1.0f; }, true },
        { "switched off", 1, 6, [] (Rig& r) { r.store.setWord (0, 1, 7, bv::PatternStore::emptyStepWord); }, true },
        { "other pattern", 5, 15, [] (Rig& r) { r.seqIn.pattern = 3.0f; }, true },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        clearStore (rig.store);
        rig.store.setStep (0, c.track, c.tieStep, makeOn (100, true));
        // Wraps for step 15, so that case also has a plain note at the start of the bar, before
        // the tied one.
        rig.store.setStep (0, c.track, (c.tieStep + 1) % 16, makeOn());
        const double perStep = rig.samplesPerBeat() / 4.0;
        // Half a step after the tied step's plain time: later than its swung start, yet before the
        // successor, so the change comes while the note is held.
        const int64_t tieAt = (int64_t) ((c.tieStep + 0.5) * perStep);
        bool changed = false;
        // 18 steps go past the successor at step 16 in the last case, but end before step 22,
        // where the step 6 cases would start their tie again.
        rig.run ((int64_t) (18 * perStep), 256, [&] (Rig& r) {
            if (! changed && r.samplePos > tieAt)
            {
                c.change (r);
                changed = true;
            }
        });

        const auto notes = rig.onTrack (c.track);
        size_t tie = 0;
        // Skips the plain note at step 0 that comes first when the tied step is 15.
        while (tie < notes.size() && notes[tie].e.durationSamples != -1)
            ++tie;
        ASSERT_LT (tie + 1, notes.size()) << c.name;
        EXPECT_EQ (notes[tie].e.type, VoiceEvent::noteOn) << c.name;

        // The successor's time: one step on, with the swing of odd sixteenths.
        const double swingLate = 0.3 * 0.125 * 4.0 * perStep;
        // From an even step the successor is the late one, 5373 + 806 samples on. From an odd step
        // the tied note itself was late, so only 5373 - 806 remain.
        const double successorAt = (double) notes[tie].at + perStep + (c.tieStep % 2 == 0 ? swingLate : -swingLate);
        const auto& next = notes[tie + 1];
        EXPECT_EQ (next.e.type, c.released ? VoiceEvent::noteOff : VoiceEvent::noteOn) << c.name;
        EXPECT_NEAR ((double) next.at, successorAt, 1.5) << c.name;
        if (c.released)
        {
            EXPECT_FALSE (c.track == 1 ? rig.seqIn.bassHeld : rig.seqIn.fmHeld) << c.name;
        }
        else
        {
            // The voice was still held, so the successor glides on from the tied note.
            EXPECT_TRUE (next.e.slide) << c.name;
        }
    }
}

TEST (SequencerClock, EventsBeyondTheReservedListAreDropped)
{
    Rig rig;
    // Clearing keeps the capacity and reserve never lowers it, so the list is swapped for a new
    // one.
    std::vector<VoiceEvent>().swap (rig.events);
    rig.events.reserve (3);
    // Read back because reserve may give more room than was asked for.
    const auto capacity = rig.events.capacity();
    rig.seqIn.mute[2] = 0.0f;
    rig.block (48000); // more than a bar of events
    EXPECT_EQ (rig.log.size(), capacity);
    // An unchanged capacity shows that the list was never grown.
    EXPECT_EQ (rig.events.capacity(), capacity);
}

// A set solo hides every track without one, and mutes count only while no solo is set.
TEST (SequencerClock, SoloOutranksMute)
{
    // Every track plays step 0 (repeated twice on the drums); which tracks are heard.
    struct Case
    {
        const char* name;
        std::vector<int> muted, soloed, heard;
    };
    const Case cases[] = {
        { "nothing set", {}, {}, { 0, 1, 2, 3, 4, 5, 6 } },
        { "mutes alone", { 0, 5 }, {}, { 1, 2, 3, 4, 6 } },
        { "a muted solo plays", { 0, 2 }, { 0 }, { 0 } },
        { "solos hide unmuted tracks", { 3 }, { 1, 3, 6 }, { 1, 3, 6 } },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        clearStore (rig.store);
        // Lifts the snare mute that the Rig starts with, so each row begins with all tracks heard.
        rig.seqIn.mute.fill (0.0f);
        for (int t = 0; t < 7; ++t)
        {
            auto step = makeOn();
            // On a drum track this gives two hits, at beats 0 and 0.125; the melodic tracks ignore
            // it and play one note.
            step.repeats = 2;
            rig.store.setStep (0, t, 0, step);
        }
        for (int t : c.muted)
            rig.seqIn.mute[(size_t) t] = 1.0f;
        for (int t : c.soloed)
            rig.seqIn.solo[(size_t) t] = 1.0f;
        // One beat covers steps 0 to 3, of which only step 0 is on.
        rig.run ((int64_t) rig.samplesPerBeat(), 512);

        for (int t = 0; t < 7; ++t)
        {
            const bool heard = std::find (c.heard.begin(), c.heard.end(), t) != c.heard.end();
            const size_t hits = t == 1 || t == 5 ? 1 : 2;
            EXPECT_EQ (rig.onTrack (t).size(), heard ? hits : 0u) << c.name << ", track " << t;
        }
    }
}
