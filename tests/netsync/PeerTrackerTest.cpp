/*
 * Checks the tracker's rules without sockets, in two ways. The group tests let several trackers
 * talk over a SimNetwork and compare their timelines, tempos and beats once enough simulated time
 * has passed. The others hand made-up messages to a single tracker through handleMessage and tick;
 * each moment is an argument, so a limit can be tested just before and just at its edge. Some of
 * these first call syncPeer, because a peer's timeline is not adopted until the peer counts as
 * synced.
 */
#include "netsync/PeerTrackerSim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace bvtest::sim;

// The timeline 900 is 500 microseconds older, yet 300 wins: ages this close count as a tie, and a
// tie goes to the lower id.
TEST (PeerTrackerGroup, TimelinesStartedTogetherSettleOnTheLowerId)
{
    SimNetwork net;
    net.delay = [] (int, int) { return std::int64_t (100); };
    const int a = net.add (1, 900, 120.0);
    net.now += 500; // ages seen across the link differ by 400 microseconds
    const int b = net.add (2, 300, 120.0, 77 * ms);
    net.run (1 * sec);
    EXPECT_EQ (net.tracker (a).timelineId(), 300u);
    EXPECT_EQ (net.tracker (b).timelineId(), 300u);
    EXPECT_NEAR (net.beatOf (a), net.beatOf (b), 0.01);
}

TEST (PeerTrackerGroup, OlderTimelineWinsWhateverTheIds)
{
    SimNetwork net;
    const int a = net.add (1, 900, 128.0, -3 * sec);
    // The head start of 300 ms is far beyond what counts as a tie, so age decides and the lower
    // ids 5 and 6 must lose.
    net.run (300 * ms);
    const int b = net.add (2, 5, 90.0, 5 * sec);
    const int c = net.add (3, 6, 100.0, 11 * ms);
    net.run (1 * sec);
    for (int i : { a, b, c })
    {
        EXPECT_EQ (net.tracker (i).timelineId(), 900u);
        EXPECT_EQ (net.tracker (i).tempo(), 128.0);
        EXPECT_EQ (net.tracker (i).countSyncedPeers(), 2);
    }
    EXPECT_NEAR (net.beatOf (b), net.beatOf (a), 0.01);
    EXPECT_NEAR (net.beatOf (c), net.beatOf (a), 0.01);
}

TEST (PeerTrackerGroup, BeatsStayTogetherOverTime)
{
    SimNetwork net;
    // Links with an odd index sum take 5 ms and the others 2 ms, so b is 5 ms from both a and c.
    // At 120 BPM 5 ms is 0.01 beat, the whole tolerance below: a tracker that left that delay
    // uncorrected would be at the limit.
    net.delay = [] (int a, int b) { return (2 + 3 * ((a + b) % 2)) * ms; };
    const int a = net.add (10, 1, 120.0, 123456);
    net.run (200 * ms);
    const int b = net.add (20, 2, 140.0, -987654);
    const int c = net.add (30, 3, 95.0, 42);
    // Checked after every second, so that a slow drift shows up as well as a wrong first offset.
    for (int step = 0; step < 10; ++step)
    {
        net.run (1 * sec);
        EXPECT_NEAR (net.beatOf (b), net.beatOf (a), 0.01) << step;
        EXPECT_NEAR (net.beatOf (c), net.beatOf (a), 0.01) << step;
    }
}

TEST (PeerTrackerGroup, TempoChangeRaisesTheVersionAndSpreads)
{
    SimNetwork net;
    // All three share timeline 7 and start at version 0, so version and owner alone decide whose
    // tempo holds.
    const int a = net.add (1, 7, 120.0);
    const int b = net.add (2, 7, 120.0);
    const int c = net.add (3, 7, 120.0);
    net.run (1 * sec);
    ASSERT_EQ (net.tracker (b).countSyncedPeers(), 2);

    const double before = net.beatOf (b);
    // The change must be given the local time of b, not the common time, since b keeps its beat in
    // its own clock.
    net.tracker (b).setTempo (100.0, net.localTime (b));
    EXPECT_EQ (net.tracker (b).timelineVersion(), 1u);
    EXPECT_EQ (net.tracker (b).timelineOwner(), 2u);
    EXPECT_NEAR (net.beatOf (b), before, 1e-9) << "the beat runs on through a tempo change";

    net.run (300 * ms);
    for (int i : { a, b, c })
    {
        EXPECT_EQ (net.tracker (i).tempo(), 100.0);
        EXPECT_EQ (net.tracker (i).timelineVersion(), 1u);
    }

    // By now c has taken over version 1, so its own change becomes version 2 and beats the one b
    // made, although c has the higher id.
    net.tracker (c).setTempo (130.0, net.localTime (c));
    EXPECT_EQ (net.tracker (c).timelineVersion(), 2u);
    net.run (300 * ms);
    for (int i : { a, b, c })
        EXPECT_EQ (net.tracker (i).tempo(), 130.0);
}

TEST (PeerTrackerGroup, SimultaneousChangesGoToTheLowerOwner)
{
    SimNetwork net;
    const int a = net.add (5, 7, 120.0);
    const int b = net.add (9, 7, 120.0);
    net.run (1 * sec);
    // No simulated time passes between the two changes, so neither node knows of the other's and
    // both reach version 1. The tie goes to owner 5 over owner 9, and b must give up the 99 BPM it
    // had set.
    net.tracker (a).setTempo (111.0, net.localTime (a));
    net.tracker (b).setTempo (99.0, net.localTime (b));
    net.run (500 * ms);
    for (int i : { a, b })
    {
        EXPECT_EQ (net.tracker (i).tempo(), 111.0);
        EXPECT_EQ (net.tracker (i).timelineOwner(), 5u);
    }
}

TEST (PeerTrackerGroup, ByeAndSilenceRemovePeers)
{
    SimNetwork net;
    const int a = net.add (1, 7, 120.0);
    const int b = net.add (2, 8, 120.0);
    const int c = net.add (3, 9, 120.0);
    net.run (1 * sec);
    ASSERT_EQ (net.tracker (a).countSyncedPeers(), 2);

    // The bye goes out before the node is switched off. Without the switch the next tick of b
    // could announce it again and bring it back.
    net.send (b, { OutgoingMessage { true, {}, net.tracker (b).makeByeMessage() } });
    net.nodes[size_t (b)].online = false;
    net.run (50 * ms);
    EXPECT_EQ (net.tracker (a).peers().count (2), 0u);
    EXPECT_EQ (net.tracker (a).countSyncedPeers(), 1);

    net.nodes[size_t (c)].online = false; // leaves without a word
    // Brackets the silence timeout from both sides: 1.7 s after leaving, c is still known, and at
    // 2.1 s it is gone.
    net.run (1700 * ms);
    EXPECT_EQ (net.tracker (a).peers().count (3), 1u);
    net.run (400 * ms);
    EXPECT_EQ (net.tracker (a).peers().count (3), 0u);
    EXPECT_TRUE (net.tracker (a).describePeers().empty());
}

TEST (PeerTracker, ReferenceCorrectionMovesAQuarterOrJumps)
{
    std::int64_t now = 5 * sec;
    PeerTracker t (20, "me", 1, 7, 120.0, now);
    // Same timeline, same version, lower owner: the peer is adopted and is the reference.
    syncPeer (t, 5, now, stateOf (7, 0, 5, 120.0, 0.0, now), peerAddress);
    ASSERT_EQ (t.countSyncedPeers(), 1);
    ASSERT_EQ (t.timelineOwner(), 5u);

    // Announces a beat that differs from the tracker's own by the given amount and returns how far
    // the tracker moved. Both beats are read at the same now, so the result holds the correction
    // alone and no passing time. A difference of 0.04 is corrected by a quarter, 0.01, while 0.06
    // is beyond the limit and is taken whole.
    auto stateAhead = [&] (double by) {
        now += 250 * ms;
        const double mine = t.beatAt (now);
        t.handleMessage (stateFrom (5, stateOf (7, 0, 5, 120.0, mine + by, now)), peerAddress, now);
        return t.beatAt (now) - mine;
    };
    EXPECT_NEAR (stateAhead (0.04), 0.01, 1e-9);
    EXPECT_NEAR (stateAhead (-0.04), -0.01, 1e-9);
    EXPECT_NEAR (stateAhead (0.06), 0.06, 1e-9);

    // A pong never corrects.
    const double before = t.beatAt (now + 10);
    t.handleMessage (pongFrom (5, 99, now, now + 5), peerAddress, now + 10);
    EXPECT_NEAR (t.beatAt (now + 10), before, 1e-12);
}

TEST (PeerTracker, TwoSamplesAreNotEnough)
{
    std::int64_t now = 5 * sec;
    PeerTracker t (20, "me", 1, 700, 120.0, now);
    // An uptime of 60 s makes timeline 1 far older than the tracker's own, so it would win at once
    // if the peer were synced. Keeping 700 therefore shows that two samples do not sync it.
    t.handleMessage (stateFrom (5, stateOf (1, 0, 5, 90.0, 0.0, now, 60 * sec)), peerAddress, now);
    for (int i = 0; i < 2; ++i)
        t.handleMessage (pongFrom (5, 1, now, now), peerAddress, now + 10);
    EXPECT_EQ (t.countSyncedPeers(), 0);
    EXPECT_EQ (t.timelineId(), 700u);
    // A further state adds no sample, so the peer stays unsynced. The uptime grows by the same
    // second as the clock, which keeps the timeline's start where it was.
    t.handleMessage (stateFrom (5, stateOf (1, 0, 5, 90.0, 0.0, now + 1 * sec, 61 * sec)), peerAddress, now + 1 * sec);
    EXPECT_EQ (t.timelineId(), 700u);

    // An unsynced peer is reported from 1.5 s after its first state; the second state, at 1 s,
    // does not restart the wait.
    t.tick (now + 1499 * ms);
    EXPECT_TRUE (t.describePeers().empty());
    t.tick (now + 1500 * ms);
    EXPECT_EQ (t.describePeers(), std::vector<std::string> { "peer" });
    EXPECT_TRUE (t.getPeerNames().empty());
}

TEST (PeerTracker, PongsInTheFutureOrFromStrangersAreIgnored)
{
    std::int64_t now = 5 * sec;
    PeerTracker t (20, "me", 1, 700, 120.0, now);
    t.handleMessage (stateFrom (5, stateOf (1, 0, 5, 90.0, 0.0, now, 60 * sec)), peerAddress, now);
    // The echoed ping time lies 1 microsecond after the arrival, which would make the round trip
    // negative. Five such pongs must leave no sample.
    for (int i = 0; i < 5; ++i)
        t.handleMessage (pongFrom (5, 1, now + 1, now), peerAddress, now);
    EXPECT_TRUE (t.peers().at (5).samples.empty());
    // A pong creates no entry: sender 6 has not announced itself, so it stays unknown.
    t.handleMessage (pongFrom (6, 1, now, now), peerAddress, now);
    EXPECT_EQ (t.peers().count (6), 0u);
}

TEST (PeerTracker, PingingAppsAreReportedUntilTheyAnnounce)
{
    std::int64_t now = 5 * sec;
    PeerTracker t (20, "me", 1, 700, 120.0, now);
    Message ping;
    ping.sender = 77;
    ping.payload = PingMessage { 4, 123 };
    const auto out = t.handleMessage (ping, peerAddress, now);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_FALSE (out[0].toGroup);
    EXPECT_EQ (out[0].destination, peerAddress);
    const auto& pong = std::get<PongMessage> (out[0].message.payload);
    EXPECT_EQ (pong.sequence, 4u);
    EXPECT_EQ (pong.pingMicros, 123);
    EXPECT_EQ (pong.replyMicros, now);
    EXPECT_EQ (out[0].message.sender, 20u);
    EXPECT_EQ (t.describePeers(), std::vector<std::string> { "app at 192.168.1.20" });

    // The state turns sender 77 from an app into a peer. The list is then empty because a new
    // unsynced peer is not reported straight away.
    t.handleMessage (stateFrom (77, stateOf (1, 0, 77, 90.0, 0.0, now)), peerAddress, now);
    EXPECT_TRUE (t.describePeers().empty());

    // The same sender from another address is still known as a peer, so the lookup goes by sender
    // id and not by endpoint.
    t.handleMessage (ping, { 0x0A000002u, 9 }, now);
    EXPECT_TRUE (t.describePeers().empty()) << "a peer with state is not an app";
}

TEST (PeerTracker, OwnMessagesAreIgnored)
{
    PeerTracker t (20, "me", 1, 700, 120.0, 0);
    // The state carries the tracker's own id 20 and, with version 9 and 60 s of uptime, a timeline
    // that would otherwise be a strong rival.
    t.handleMessage (stateFrom (20, stateOf (1, 9, 1, 90.0, 0.0, 0, 60 * sec)), peerAddress, 10);
    EXPECT_TRUE (t.peers().empty());
}

TEST (PeerTrackerLimits, TablesAreCapped)
{
    const std::int64_t now = 5 * sec;
    PeerTracker t (1, "me", 1, 700, 120.0, now);
    // Offers three times as many peers as fit, and as many pinging apps, each under an id of its
    // own. A full table must not stop the pong.
    for (std::uint64_t id = 100; id < 100 + 3 * PeerTracker::maxPeers; ++id)
    {
        t.handleMessage (stateFrom (id, stateOf (id, 0, id, 90.0, 0.0, now)), peerAddress, now);
        Message ping;
        ping.sender = id + 100000;
        ping.payload = PingMessage { 1, now };
        EXPECT_EQ (t.handleMessage (ping, peerAddress, now).size(), 1u) << "pings are always answered";
    }
    EXPECT_EQ (t.peers().size(), PeerTracker::maxPeers);
    // Two seconds is late enough for unsynced peers to be reported and early enough that none has
    // been dropped, so the list shows both tables at their caps.
    t.tick (now + 2 * sec);
    EXPECT_EQ (t.describePeers().size(), PeerTracker::maxPeers + PeerTracker::maxApps);

    // Which ids survive is left open, so the test takes whichever peer comes first in the table.
    const auto kept = t.peers().begin()->first;
    for (int i = 0; i < 1000; ++i)
        t.handleMessage (pongFrom (kept, 1, now, now), peerAddress, now + i);
    EXPECT_LE (t.peers().at (kept).samples.size(), PeerTracker::maxSamplesPerPeer);
}

TEST (PeerTrackerLimits, OneDatagramDrawsAtMostThreePings)
{
    std::int64_t now = 5 * sec;
    PeerTracker t (1, "me", 1, 700, 120.0, now);
    const Endpoint victim { 0x0A0000FEu, 53 };
    t.handleMessage (stateFrom (66, stateOf (1, 0, 66, 90.0, 0.0, now)), victim, now);
    int pings = 0;
    // One state is followed by 300 ticks over 3 s. The count must stop at the cap, or a single
    // datagram with a false source address could draw endless traffic to that address.
    for (std::int64_t at = now; at < now + 3 * sec; at += 10 * ms)
        pings += countPings (t.tick (at));
    EXPECT_EQ (pings, PeerTracker::maxUnansweredPings);

    // A peer that keeps announcing but never answers gets one ping per state.
    PeerTracker u (1, "me", 1, 700, 120.0, now);
    pings = 0;
    for (int i = 0; i < 10; ++i)
    {
        u.handleMessage (stateFrom (66, stateOf (1, 0, 66, 90.0, 0.0, now)), victim, now);
        for (std::int64_t at = now; at < now + 250 * ms; at += 10 * ms)
            pings += countPings (u.tick (at));
        now += 250 * ms;
    }
    // The first state draws pings up to the cap, and each of the nine later ones allows one more:
    // with a cap of three that is 12.
    EXPECT_EQ (pings, PeerTracker::maxUnansweredPings + 9);
}

TEST (PeerTrackerLimits, NoPingsToGroupOrBroadcastAddresses)
{
    const std::int64_t now = 5 * sec;
    PeerTracker t (1, "me", 1, 700, 120.0, now);
    t.handleMessage (stateFrom (66, stateOf (1, 0, 66, 90.0, 0.0, now)), { 0xEFFF4553u, 20850 }, now);
    t.handleMessage (stateFrom (67, stateOf (1, 0, 67, 90.0, 0.0, now)), { 0xFFFFFFFFu, 20850 }, now);
    t.handleMessage (stateFrom (68, stateOf (1, 0, 68, 90.0, 0.0, now)), { 0, 20850 }, now);
    EXPECT_EQ (countPings (t.tick (now + 10 * ms)), 0);
}

TEST (PeerTrackerLimits, ForgedUptimeIsBoundedAndArithmeticIsSafe)
{
    // Two timelines both older than the age limit count as equally old: the id decides.
    std::int64_t now = 5 * sec;
    PeerTracker t (20, "me", 1, 700, 120.0, now);
    syncPeer (t, 5, now, stateOf (900, 0, 5, 90.0, 0.0, now, kMaxWireMicros), peerAddress);
    ASSERT_EQ (t.timelineId(), 900u) << "an older timeline still wins";
    // The claimed uptime is cut to the age limit when the timeline is adopted. The extra second
    // leaves room for the time syncPeer lets pass.
    EXPECT_LE (now - t.timelineStart(), PeerTracker::maxTimelineAgeMicros + 1 * sec);

    syncPeer (t, 6, now, stateOf (800, 0, 6, 100.0, 0.0, now, PeerTracker::maxTimelineAgeMicros), peerAddress);
    EXPECT_EQ (t.timelineId(), 800u) << "beyond the age limit the lower id wins";
    syncPeer (t, 7, now, stateOf (850, 0, 7, 100.0, 0.0, now, kMaxWireMicros), peerAddress);
    EXPECT_EQ (t.timelineId(), 800u) << "a larger forged uptime gains nothing more";

    // Extreme clocks neither overflow nor produce a beat that cannot be played.
    PeerTracker u (20, "me", 1, 700, 120.0, now);
    syncPeer (u, 5, now, stateOf (900, 0, 5, 120.0, kMaxAbsBeat, -kMaxWireMicros, kMaxWireMicros), peerAddress);
    EXPECT_EQ (u.timelineId(), 700u) << "a beat that runs out of range is not adopted";
    // The latest possible time stresses the tracker's time differences; afterwards the beat at an
    // ordinary time must still be finite.
    const auto out = u.tick (std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE (std::isfinite (u.beatAt (now)));
    (void) out;
}

TEST (PeerTrackerLimits, ClampedLocalTempoIsPlayable)
{
    std::int64_t now = 5 * sec;
    PeerTracker t (20, "me", 1, 700, 120.0, now);
    t.setTempo (0.5, now);
    EXPECT_EQ (t.tempo(), kMinPlayTempo);
    // Zero, a negative value and NaN must leave the tempo at the minimum. NaN needs its own case
    // because every ordered comparison with it is false.
    t.setTempo (0.0, now);
    t.setTempo (-5.0, now);
    t.setTempo (std::nan (""), now);
    EXPECT_EQ (t.tempo(), kMinPlayTempo);
}

TEST (PeerTrackerLimits, ReceivedNamesAreSanitised)
{
    PeerTracker t (20, "me", 1, 700, 120.0, 0);
    auto s = stateOf (1, 0, 5, 90.0, 0.0, 0);
    s.name = "Bob\x1B[2J\xE2\x80\xAE";
    t.handleMessage (stateFrom (5, s), peerAddress, 0);
    // The escape byte and the three trailing bytes are gone, while the printable rest of the
    // sequence, "[2J", stays part of the name.
    EXPECT_EQ (t.peers().at (5).name, "Bob[2J");
}
