/*
 * Checks how PositionSource chooses between the host's play head, its own internal clock and a
 * network timeline, and which position and tempo it reports for a block. Each call to getPosition
 * takes the whole input of one block; the source itself keeps the internal position and the bar
 * line that a network start waits for. The internal clock moves only when advance is called after
 * getPosition with the position it returned. The last test also feeds extreme beats straight to
 * the sequencer, to show that it produces no events from them.
 */
#include "engine/sequencing/Sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A 48 kHz block with run off and host sync on; 134 BPM is the tempo used when no host or network
// supplies one.
bv::PositionSourceInput freshInput()
{
    bv::PositionSourceInput in;
    in.numSamples = 512;
    in.sampleRate = 48000.0;
    in.run = 0.0f;
    in.hostSync = 1.0f;
    in.bpm = 134.0f;
    return in;
}
} // namespace

TEST (PositionSource, HostPlayHeadDrivesPositionAndTempo)
{
    struct Case
    {
        const char* name;
        float run, hostSync;
        bv::HostClockInput host;
        bool playing, internal;
        double ppq, bpm;
    };
    // Tempo and position are chosen separately: a stopped or unsynced host still supplies 150 BPM
    // while the internal clock supplies position 0. Tempos are held within 20 to 400, and a host
    // tempo of 0 falls back to 134.
    const Case cases[] = {
        { "host plays", 0, 1, { true, true, 140.0, 8.0 }, true, false, 8.0, 140.0 },
        { "host gives no position", 0, 1, { true, true, 140.0, std::nullopt }, true, false, 0.0, 140.0 },
        { "host too fast", 0, 1, { true, true, 500.0, 1.0 }, true, false, 1.0, 400.0 },
        { "host too slow", 0, 1, { true, true, 10.0, 1.0 }, true, false, 1.0, 20.0 },
        { "host without tempo", 0, 1, { true, true, std::nullopt, 2.0 }, true, false, 2.0, 134.0 },
        { "host stopped, run on", 1, 1, { true, false, 150.0, 3.0 }, true, true, 0.0, 150.0 },
        { "no host sync, run on", 1, 0, { true, true, 150.0, 3.0 }, true, true, 0.0, 150.0 },
        { "no play head, run on", 1, 1, {}, true, true, 0.0, 134.0 },
        { "nothing runs", 0, 1, { true, false, 150.0, 3.0 }, false, false, 0.0, 150.0 },
        { "host tempo zero is ignored", 1, 1, { true, false, 0.0, 3.0 }, true, true, 0.0, 134.0 },
    };
    for (const auto& c : cases)
    {
        bv::PositionSource source;
        auto in = freshInput();
        in.run = c.run;
        in.hostSync = c.hostSync;
        in.host = c.host;
        const auto pos = source.getPosition (in);
        EXPECT_EQ (pos.playing, c.playing) << c.name;
        EXPECT_EQ (pos.internalClock, c.internal) << c.name;
        EXPECT_DOUBLE_EQ (pos.ppqPosition, c.ppq) << c.name;
        EXPECT_DOUBLE_EQ (pos.bpm, c.bpm) << c.name;
        // The published host tempo is the raw one: a host at 500 BPM is reported as 500 although
        // the position plays at 400. 0 means that the host gave no usable tempo.
        const double reported = c.host.bpm.has_value() && *c.host.bpm > 0.0 ? *c.host.bpm : 0.0;
        EXPECT_DOUBLE_EQ (source.hostBpm.load(), reported) << c.name;
    }
}

TEST (PositionSource, InternalClockAdvancesAndRestartsFromZero)
{
    bv::PositionSource source;
    auto in = freshInput();
    in.run = 1.0f;
    in.hostSync = 0.0f;
    auto pos = source.getPosition (in);
    // At 134 BPM, 512 samples are 512 x 134 / 60 / 48000, about 0.0238 beats.
    source.advance (pos, 512, 48000.0);
    EXPECT_DOUBLE_EQ (source.getInternalPosition(), 512 * 134.0 / 60.0 / 48000.0);

    // While the sequencer reports that it runs, the position carries on; without this flag the
    // next call would rewind it.
    in.sequencerRunning = true;
    EXPECT_DOUBLE_EQ (source.getPosition (in).ppqPosition, source.getInternalPosition());
    in.sequencerRunning = false; // stopped meanwhile: the clock starts again at 0
    EXPECT_DOUBLE_EQ (source.getPosition (in).ppqPosition, 0.0);

    // A host position does not move the internal clock.
    in.host = { true, true, 120.0, 7.0 };
    in.hostSync = 1.0f;
    pos = source.getPosition (in);
    // The position came from the host, so internalClock is false and advance leaves the clock at
    // 0.
    source.advance (pos, 512, 48000.0);
    EXPECT_DOUBLE_EQ (source.getInternalPosition(), 0.0);
}

namespace
{
/** A network timeline at 120 BPM whose beat is `beatNow` at the block's effective time. */
bv::NetworkClockInput timelineAt (double beatNow, int64_t nowMicros = 1000000000)
{
    bv::NetworkClockInput net;
    net.tempo = 120.0;
    net.nowMicros = nowMicros;
    // The block plays 1 s after now: half a second of block, a quarter of
    // output latency and a user offset of -250 ms.
    net.preparedBlockSize = 24000;
    // The offset is subtracted, so -250 ms moves the effective time later: 0.5 + 0.25 + 0.25 = 1 s
    // at 48 kHz. That is timeMicros exactly, so no beats are added to beatNow.
    net.outputLatencySeconds = 0.25;
    net.offsetMs = -250.0;
    net.timeMicros = nowMicros + 1000000;
    net.beat = beatNow;
    return net;
}
} // namespace

TEST (PositionSource, NetworkStartWaitsForTheNextBarLine)
{
    bv::PositionSource source;
    auto in = freshInput();
    in.run = 1.0f;
    in.numSamples = 4800; // 0.2 beats at 120 BPM

    // The block covers beats 3.5 to 3.7. Bars are four beats long, so the start waits for beat 4.
    auto net = timelineAt (3.5);
    in.network = &net;
    auto pos = source.getPosition (in);
    EXPECT_FALSE (pos.playing);
    EXPECT_DOUBLE_EQ (pos.bpm, 120.0);
    EXPECT_DOUBLE_EQ (source.getPendingStartBeat(), 4.0);

    // The input still points at net, so assigning a new timeline to it is enough.
    net = timelineAt (3.7);
    EXPECT_FALSE (source.getPosition (in).playing);

    net = timelineAt (3.9); // the bar line lies inside this block
    pos = source.getPosition (in);
    EXPECT_TRUE (pos.playing);
    EXPECT_TRUE (pos.internalClock);
    // Playback begins at the block's own beat, 3.9, not at the bar line inside it.
    EXPECT_NEAR (pos.ppqPosition, 3.9, 1e-9);
    EXPECT_TRUE (std::isnan (source.getPendingStartBeat()));

    // Once running, the timeline is followed directly; the tempo is clamped.
    in.sequencerRunning = true;
    net = timelineAt (5.3);
    net.tempo = 1000.0;
    net.timeMicros = net.nowMicros; // beat 5.3 now, so one second later at 1000 BPM
    pos = source.getPosition (in);
    EXPECT_TRUE (pos.playing);
    // The beat moves on with the raw tempo, about 16.67 beats in one second; only the reported
    // tempo is clamped. With 400 BPM it would be 6.67 beats.
    EXPECT_NEAR (pos.ppqPosition, 5.3 + 1000.0 / 60.0, 1e-9);
    EXPECT_DOUBLE_EQ (pos.bpm, 400.0);

    in.run = 0.0f;
    EXPECT_FALSE (source.getPosition (in).playing);
}

TEST (PositionSource, StalePendingBarLineIsFoundAgain)
{
    struct Case
    {
        const char* name;
        double jumpTo;
        double pending;
    };
    const Case cases[] = {
        { "timeline moves on normally", 1.1, 4.0 },
        { "timeline jumped past the bar line", 6.5, 8.0 },
        { "timeline jumped back more than a bar", -10.0, -8.0 },
        { "timeline jumped back within the bar", 0.5, 4.0 },
    };
    for (const auto& c : cases)
    {
        bv::PositionSource source;
        auto in = freshInput();
        in.run = 1.0f;
        auto net = timelineAt (1.0);
        in.network = &net;
        ASSERT_FALSE (source.getPosition (in).playing);
        ASSERT_DOUBLE_EQ (source.getPendingStartBeat(), 4.0);

        net = timelineAt (c.jumpTo);
        const auto pos = source.getPosition (in);
        EXPECT_FALSE (pos.playing) << c.name; // never starts mid-bar
        EXPECT_DOUBLE_EQ (source.getPendingStartBeat(), c.pending) << c.name;
    }
}

TEST (PositionSource, NetworkBeatOutsideThePlayableRangeIsNotPlayed)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t highest = std::numeric_limits<int64_t>::max();

    struct Case
    {
        const char* name;
        double tempo, beat;
        int64_t timeMicros;
    };
    // In the row "time far in the past", now minus the lowest int64 does not fit into an int64, so
    // the time difference must not be taken in plain 64-bit integers.
    const Case cases[] = {
        { "NaN beat", 120.0, nan, 0 },
        { "infinite beat", 120.0, inf, 0 },
        { "huge beat", 120.0, 1e300, 0 },
        { "beat past the step range", 120.0, -9.3e18, 0 },
        { "NaN tempo", nan, 1.0, 0 },
        { "huge tempo", 1e308, 1.0, 0 },
        { "time far in the past", 120.0, 1.0, lowest },
        { "time far in the future", 120.0, 1.0, highest },
    };
    // A stopped sequencer goes through the search for a bar line and a running one follows the
    // timeline directly; both ways must refuse the beat.
    for (bool running : { false, true })
        for (const auto& c : cases)
        {
            bv::PositionSource source;
            auto in = freshInput();
            in.run = 1.0f;
            in.sequencerRunning = running;
            bv::NetworkClockInput net;
            net.tempo = c.tempo;
            net.beat = c.beat;
            net.timeMicros = c.timeMicros;
            net.nowMicros = 5000000;
            in.network = &net;
            const auto pos = source.getPosition (in);
            EXPECT_FALSE (pos.playing) << c.name;
            // A NaN tempo would fail both comparisons, so these also show that the reported tempo
            // is a number.
            EXPECT_GE (pos.bpm, 20.0) << c.name;
            EXPECT_LE (pos.bpm, 400.0) << c.name;
            EXPECT_TRUE (std::isnan (source.getPendingStartBeat())) << c.name;

            // Nor does the sequencer turn such a position into a step index.
            bv::PatternStore store;
            bv::SequencerClock seq;
            std::vector<bv::dsp::VoiceEvent> events;
            // The sequencer drops events beyond the reserved capacity, so without this the
            // playable beats would give an empty list too.
            events.reserve (64);
            bv::SequencerInput si;
            si.numSamples = 512;
            si.sampleRate = 48000.0;
            // Goes around the position source and gives the sequencer the raw beat as playing.
            si.position = { true, true, c.beat, 120.0 };
            seq.process (si, store, events);
            // The rows with a bad tempo or time have beat 1.0, which is playable and must give
            // events, so the check cannot pass by silence alone.
            const bool unplayable = ! std::isfinite (c.beat) || std::abs (c.beat) > bv::maxPlayableBeat;
            EXPECT_EQ (events.empty(), unplayable) << c.name;
        }
}
