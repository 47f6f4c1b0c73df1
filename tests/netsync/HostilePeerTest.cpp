// Peers that announce what no real member could: the group must keep its tempo
// and beat, and go on as one once they leave.
#include "netsync/PeerTrackerSim.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace bvtest::sim;

namespace
{
/** Three members at 120 BPM; a hostile member joins, announces what forge makes of
    its state, and leaves. The group must keep its tempo and beat throughout and take
    a member's tempo change once the hostile member is gone. */
void expectGroupSurvives (const std::function<void (StateMessage&)>& forge, bool rejectedOnTheWire)
{
    SimNetwork net;
    const int a = net.add (1, 7, 120.0);
    const int b = net.add (2, 7, 120.0);
    const int c = net.add (3, 7, 120.0);
    net.run (1 * sec);
    const double startBeat = net.beatOf (a);
    const auto startTime = net.now;
    auto expectedBeat = [&] { return startBeat + double (net.now - startTime) * 120.0 / 60.0e6; };

    const int h = net.add (4, 8, 120.0);
    net.nodes[size_t (h)].forge = forge;
    for (int step = 0; step < 8; ++step)
    {
        net.run (250 * ms);
        for (int i : { a, b, c })
        {
            ASSERT_EQ (net.tracker (i).tempo(), 120.0) << "member " << i << " step " << step;
            ASSERT_NEAR (net.beatOf (i), expectedBeat(), 0.01) << "member " << i << " step " << step;
        }
    }
    // Its states are either dropped on the wire (it never joins the table) or it
    // is a synced member that nobody follows.
    EXPECT_EQ (net.rejected > 0, rejectedOnTheWire);
    EXPECT_EQ (net.tracker (a).countSyncedPeers(), rejectedOnTheWire ? 2 : 3);

    net.nodes[size_t (h)].online = false;
    net.run (2500 * ms);
    net.tracker (b).setTempo (130.0, net.localTime (b));
    net.run (500 * ms);
    for (int i : { a, b, c })
    {
        EXPECT_EQ (net.tracker (i).tempo(), 130.0) << "member " << i;
        EXPECT_EQ (net.tracker (i).timelineOwner(), 2u) << "member " << i;
        EXPECT_NEAR (net.beatOf (i), net.beatOf (b), 0.01) << "member " << i;
    }
}

} // namespace

TEST (PeerTrackerGroup, AHostilePeerCannotTakeTheGroupOver)
{
    // A tempo change that could only be played clamped.
    expectGroupSurvives ([] (StateMessage& s) { s.timelineVersion += 1, s.tempo = 9999.0; }, false);
    // A version that ends the counter.
    expectGroupSurvives ([] (StateMessage& s) { s.timelineVersion = ~std::uint64_t (0), s.tempo = 60.0; }, false);
    // A beat beyond what the sequencer plays.
    expectGroupSurvives ([] (StateMessage& s) { s.timelineVersion += 1, s.beat = 5.0e9; }, true);
}

TEST (PeerTrackerGroup, MadeUpPeersInAFullTableDoNotLockANewcomerOut)
{
    SimNetwork net;
    const int a = net.add (1, 7, 120.0);
    const int b = net.add (2, 7, 120.0);
    net.run (1 * sec);

    // As many made-up senders as the table holds, each announcing twice a second.
    auto flood = [&] {
        for (std::uint32_t i = 0; i < PeerTracker::maxPeers; ++i)
            net.inject (stateFrom (1000 + i, stateOf (5000 + i, 0, 1000 + i, 90.0, 0.0, net.now)),
                        { 0xC0A80000u + i, 7000 });
    };
    flood();
    net.run (500 * ms);
    flood();
    const int c = net.add (3, 9, 90.0);
    for (int round = 0; round < 6; ++round)
    {
        net.run (500 * ms);
        flood();
    }
    for (int i : { a, b })
        EXPECT_EQ (net.tracker (i).countSyncedPeers(), 2) << "member " << i;
    EXPECT_EQ (net.tracker (c).timelineId(), 7u) << "the newcomer joined the group";
    EXPECT_EQ (net.tracker (c).tempo(), 120.0);
    EXPECT_NEAR (net.beatOf (c), net.beatOf (a), 0.01);

    // Once the made-up senders fall silent the group goes on as one.
    net.run (2500 * ms);
    EXPECT_EQ (net.tracker (a).peers().size(), 2u);
    net.tracker (c).setTempo (100.0, net.localTime (c));
    net.run (500 * ms);
    for (int i : { a, b, c })
        EXPECT_EQ (net.tracker (i).tempo(), 100.0) << "member " << i;
}

TEST (PeerTrackerLimits, OnlyPlayableStatesOfRealMembersAreFollowed)
{
    constexpr auto maxVersion = std::numeric_limits<std::uint64_t>::max();
    const struct
    {
        const char* what;
        std::uint64_t timeline, version;
        double tempo, beat;
        bool followed;
    } cases[] = {
        { "an older timeline", 1, 0, 400.0, 0.0, true },
        { "a tempo change on the own timeline", 700, 1, 20.0, 0.0, true },
        { "a beat near the limit", 1, 0, 120.0, kMaxAbsBeat - 1.0e6, true },
        { "the largest version jump", 700, PeerTracker::maxVersionStep, 130.0, 0.0, true },
        { "a joined timeline's largest version", 1, PeerTracker::maxVersionStep, 130.0, 0.0, true },
        { "a beat past the limit", 1, 0, 120.0, 5.0e9, false },
        { "an exhausted version on the own timeline", 700, maxVersion, 60.0, 0.0, false },
        { "a version jump no member makes", 700, PeerTracker::maxVersionStep + 1, 60.0, 0.0, false },
        { "an older timeline with an exhausted version", 1, maxVersion, 60.0, 0.0, false },
        { "a tempo above the playable range", 1, 0, 9999.0, 0.0, false },
        { "a tempo just above it", 1, 0, 400.5, 0.0, false },
        { "a tempo below it", 1, 0, 19.9, 0.0, false },
    };
    for (auto& c : cases)
    {
        std::int64_t now = 5 * sec;
        PeerTracker t (20, "me", 1, 700, 120.0, now);
        syncPeer (t, 5, now, stateOf (c.timeline, c.version, 5, c.tempo, c.beat, now, 60 * sec), peerAddress);
        ASSERT_EQ (t.countSyncedPeers(), 1) << c.what;
        if (c.followed)
        {
            EXPECT_EQ (t.timelineId(), c.timeline) << c.what;
            EXPECT_EQ (t.tempo(), c.tempo) << c.what;
            EXPECT_EQ (t.timelineOwner(), 5u) << c.what;
            continue;
        }
        EXPECT_EQ (t.timelineId(), 700u) << c.what;
        EXPECT_EQ (t.timelineOwner(), 20u) << c.what;
        EXPECT_EQ (t.tempo(), 120.0) << c.what;
        EXPECT_NEAR (t.beatAt (now), double (now - 5 * sec) * 120.0 / 60.0e6, 1e-9) << c.what;

        // The own changes still count on from the own version, not the made-up one.
        t.setTempo (125.0, now);
        EXPECT_EQ (t.timelineVersion(), 1u) << c.what;
    }
}

TEST (PeerTrackerLimits, AFullTableDropsTheStalestUnsyncedPeerForANewcomer)
{
    std::int64_t now = 5 * sec;
    PeerTracker t (20, "me", 1, 700, 120.0, now);
    syncPeer (t, 5, now, stateOf (1, 0, 5, 120.0, 0.0, now, 60 * sec), peerAddress);
    auto announce = [&] (std::uint64_t id) {
        now += 1 * ms;
        t.handleMessage (stateFrom (id, stateOf (id, 0, id, 90.0, 0.0, now)), peerAddress, now);
    };
    for (std::uint64_t id = 100; t.peers().size() < PeerTracker::maxPeers; ++id)
        announce (id);
    const auto stalest = t.peers().upper_bound (5)->first;
    const auto peerSeenLater = std::next (t.peers().upper_bound (5))->first;

    announce (9);
    EXPECT_EQ (t.peers().size(), PeerTracker::maxPeers);
    EXPECT_EQ (t.peers().count (9), 1u) << "the newcomer is in";
    EXPECT_EQ (t.peers().count (stalest), 0u);
    EXPECT_EQ (t.peers().count (peerSeenLater), 1u);
    EXPECT_EQ (t.peers().count (5), 1u) << "a synced peer is never dropped for a newcomer, however stale";
}
