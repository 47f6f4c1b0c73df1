#include "netsync/PeerTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <queue>

using namespace bv::kov;

namespace
{
constexpr std::int64_t ms = 1000;
constexpr std::int64_t sec = 1000000;

/** Several trackers on a simulated network: each has its own clock offset, every
    datagram goes through encode and decode and arrives after a per-link delay. */
class SimNetwork
{
public:
    struct Node
    {
        std::unique_ptr<PeerTracker> tracker;
        std::int64_t clockOffset = 0;
        Endpoint address;
        bool online = true;
        // A hostile node: a real tracker (it answers pings) whose announcements are rewritten.
        std::function<void (StateMessage&)> forge;
    };

    int add (std::uint64_t id, std::uint64_t timeline, double tempo, std::int64_t clockOffset = 0)
    {
        const int index = static_cast<int> (nodes.size());
        Node n;
        n.clockOffset = clockOffset;
        n.address = { 0x0A000001u + static_cast<std::uint32_t> (index), static_cast<std::uint16_t> (40000 + index) };
        n.tracker = std::make_unique<PeerTracker> (id, "node" + std::to_string (index), n.address.port, timeline, tempo,
                                                   now + clockOffset);
        nodes.push_back (std::move (n));
        return index;
    }

    std::int64_t localTime (int i) const { return now + nodes[size_t (i)].clockOffset; }
    PeerTracker& tracker (int i) { return *nodes[size_t (i)].tracker; }
    double beatOf (int i) { return tracker (i).beatAt (localTime (i)); }

    /** One-way delay from a to b; symmetric unless set otherwise. */
    std::function<std::int64_t (int, int)> delay = [] (int a, int b) { return (1 + (a + b) % 3) * ms; };

    void run (std::int64_t duration, std::int64_t tickPeriod = 10 * ms)
    {
        const auto end = now + duration;
        while (now < end)
        {
            const auto nextTick = now + tickPeriod;
            while (! queue.empty() && queue.top().at <= nextTick)
            {
                auto d = queue.top();
                queue.pop();
                now = std::max (now, d.at);
                deliver (d);
            }
            now = nextTick;
            for (int i = 0; i < int (nodes.size()); ++i)
                if (nodes[size_t (i)].online)
                    send (i, tracker (i).tick (localTime (i)));
        }
    }

    void send (int from, const std::vector<OutgoingMessage>& messages)
    {
        auto& sender = nodes[size_t (from)];
        for (auto m : messages)
        {
            if (auto* state = std::get_if<StateMessage> (&m.message.payload); state != nullptr && sender.forge)
                sender.forge (*state);
            const auto bytes = encodeMessage (m.message);
            for (int to = 0; to < int (nodes.size()); ++to)
            {
                const bool addressed = m.toGroup || m.destination == nodes[size_t (to)].address;
                // Datagrams from a node leave its unicast socket: source is its address and port.
                if (addressed)
                    queue.push ({ now + delay (from, to), sender.address, to, bytes, bool (sender.forge) });
            }
        }
    }

    /** A datagram from outside the simulated nodes, heard by all of them at once. */
    void inject (const Message& message, Endpoint source)
    {
        const auto bytes = encodeMessage (message);
        for (int to = 0; to < int (nodes.size()); ++to)
            queue.push ({ now, source, to, bytes, true });
    }

    std::int64_t now = 10 * sec;
    std::vector<Node> nodes;
    int rejected = 0; // made-up datagrams that decoding dropped

private:
    struct Datagram
    {
        std::int64_t at;
        Endpoint source;
        int to;
        std::vector<std::uint8_t> bytes;
        bool madeUp;
        bool operator< (const Datagram& o) const { return at > o.at; }
    };

    void deliver (const Datagram& d)
    {
        auto& target = nodes[size_t (d.to)];
        if (! target.online)
            return;
        auto message = decodeMessage (d.bytes.data(), d.bytes.size());
        if (! message)
        {
            ASSERT_TRUE (d.madeUp) << "a real node's datagram was rejected";
            ++rejected;
            return;
        }
        send (d.to, target.tracker->handleMessage (*message, d.source, localTime (d.to)));
    }

    std::priority_queue<Datagram> queue;
};

Message stateFrom (std::uint64_t sender, StateMessage s)
{
    Message m;
    m.sender = sender;
    m.payload = std::move (s);
    return m;
}

Message pongFrom (std::uint64_t sender, std::uint32_t seq, std::int64_t pingAt, std::int64_t replyAt)
{
    Message m;
    m.sender = sender;
    m.payload = PongMessage { seq, pingAt, replyAt };
    return m;
}

StateMessage stateOf (std::uint64_t timeline, std::uint64_t version, std::uint64_t owner, double tempo, double beat,
                      std::int64_t at, std::int64_t uptime = 0)
{
    StateMessage s;
    s.port = 4000;
    s.name = "peer";
    s.timelineId = timeline;
    s.uptimeMicros = uptime;
    s.timelineVersion = version;
    s.timelineOwner = owner;
    s.tempo = tempo;
    s.beat = beat;
    s.timeMicros = at;
    s.sentMicros = at;
    return s;
}

int countPings (const std::vector<OutgoingMessage>& out)
{
    int n = 0;
    for (auto& m : out)
        n += std::holds_alternative<PingMessage> (m.message.payload) ? 1 : 0;
    return n;
}

/** Makes the peer synced with a zero clock offset by answering three pings. */
void syncPeer (PeerTracker& t, std::uint64_t peer, std::int64_t& now, const StateMessage& state, Endpoint from)
{
    t.handleMessage (stateFrom (peer, state), from, now);
    for (int i = 0; i < 3; ++i)
    {
        now += 60 * ms;
        for (auto& m : t.tick (now))
            if (auto* ping = std::get_if<PingMessage> (&m.message.payload))
                t.handleMessage (pongFrom (peer, ping->sequence, ping->sentMicros, ping->sentMicros + 50), from, now + 100);
        now += 100;
    }
}

const Endpoint peerAddress { 0xC0A80114u, 5555 }; // 192.168.1.20
} // namespace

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
    net.delay = [] (int a, int b) { return (2 + 3 * ((a + b) % 2)) * ms; };
    const int a = net.add (10, 1, 120.0, 123456);
    net.run (200 * ms);
    const int b = net.add (20, 2, 140.0, -987654);
    const int c = net.add (30, 3, 95.0, 42);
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
    const int a = net.add (1, 7, 120.0);
    const int b = net.add (2, 7, 120.0);
    const int c = net.add (3, 7, 120.0);
    net.run (1 * sec);
    ASSERT_EQ (net.tracker (b).countSyncedPeers(), 2);

    const double before = net.beatOf (b);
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
    net.tracker (a).setTempo (111.0, net.localTime (a));
    net.tracker (b).setTempo (99.0, net.localTime (b));
    net.run (500 * ms);
    for (int i : { a, b })
    {
        EXPECT_EQ (net.tracker (i).tempo(), 111.0);
        EXPECT_EQ (net.tracker (i).timelineOwner(), 5u);
    }
}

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
    auto flood = [&]
    {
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

TEST (PeerTrackerGroup, ByeAndSilenceRemovePeers)
{
    SimNetwork net;
    const int a = net.add (1, 7, 120.0);
    const int b = net.add (2, 8, 120.0);
    const int c = net.add (3, 9, 120.0);
    net.run (1 * sec);
    ASSERT_EQ (net.tracker (a).countSyncedPeers(), 2);

    net.send (b, { OutgoingMessage { true, {}, net.tracker (b).makeByeMessage() } });
    net.nodes[size_t (b)].online = false;
    net.run (50 * ms);
    EXPECT_EQ (net.tracker (a).peers().count (2), 0u);
    EXPECT_EQ (net.tracker (a).countSyncedPeers(), 1);

    net.nodes[size_t (c)].online = false; // leaves without a word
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

    auto stateAhead = [&] (double by)
    {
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
    t.handleMessage (stateFrom (5, stateOf (1, 0, 5, 90.0, 0.0, now, 60 * sec)), peerAddress, now);
    for (int i = 0; i < 2; ++i)
        t.handleMessage (pongFrom (5, 1, now, now), peerAddress, now + 10);
    EXPECT_EQ (t.countSyncedPeers(), 0);
    EXPECT_EQ (t.timelineId(), 700u);
    t.handleMessage (stateFrom (5, stateOf (1, 0, 5, 90.0, 0.0, now + 1 * sec, 61 * sec)), peerAddress, now + 1 * sec);
    EXPECT_EQ (t.timelineId(), 700u);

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
    for (int i = 0; i < 5; ++i)
        t.handleMessage (pongFrom (5, 1, now + 1, now), peerAddress, now);
    EXPECT_TRUE (t.peers().at (5).samples.empty());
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

    t.handleMessage (stateFrom (77, stateOf (1, 0, 77, 90.0, 0.0, now)), peerAddress, now);
    EXPECT_TRUE (t.describePeers().empty());

    t.handleMessage (ping, { 0x0A000002u, 9 }, now);
    EXPECT_TRUE (t.describePeers().empty()) << "a peer with state is not an app";
}

TEST (PeerTracker, OwnMessagesAreIgnored)
{
    PeerTracker t (20, "me", 1, 700, 120.0, 0);
    t.handleMessage (stateFrom (20, stateOf (1, 9, 1, 90.0, 0.0, 0, 60 * sec)), peerAddress, 10);
    EXPECT_TRUE (t.peers().empty());
}

TEST (PeerTrackerLimits, TablesAreCapped)
{
    const std::int64_t now = 5 * sec;
    PeerTracker t (1, "me", 1, 700, 120.0, now);
    for (std::uint64_t id = 100; id < 100 + 3 * PeerTracker::maxPeers; ++id)
    {
        t.handleMessage (stateFrom (id, stateOf (id, 0, id, 90.0, 0.0, now)), peerAddress, now);
        Message ping;
        ping.sender = id + 100000;
        ping.payload = PingMessage { 1, now };
        EXPECT_EQ (t.handleMessage (ping, peerAddress, now).size(), 1u) << "pings are always answered";
    }
    EXPECT_EQ (t.peers().size(), PeerTracker::maxPeers);
    t.tick (now + 2 * sec);
    EXPECT_EQ (t.describePeers().size(), PeerTracker::maxPeers + PeerTracker::maxApps);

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
    EXPECT_LE (now - t.timelineStart(), PeerTracker::maxTimelineAgeMicros + 1 * sec);

    syncPeer (t, 6, now, stateOf (800, 0, 6, 100.0, 0.0, now, PeerTracker::maxTimelineAgeMicros), peerAddress);
    EXPECT_EQ (t.timelineId(), 800u) << "beyond the age limit the lower id wins";
    syncPeer (t, 7, now, stateOf (850, 0, 7, 100.0, 0.0, now, kMaxWireMicros), peerAddress);
    EXPECT_EQ (t.timelineId(), 800u) << "a larger forged uptime gains nothing more";

    // Extreme clocks neither overflow nor produce a beat that cannot be played.
    PeerTracker u (20, "me", 1, 700, 120.0, now);
    syncPeer (u, 5, now, stateOf (900, 0, 5, 120.0, kMaxAbsBeat, -kMaxWireMicros, kMaxWireMicros), peerAddress);
    EXPECT_EQ (u.timelineId(), 700u) << "a beat that runs out of range is not adopted";
    const auto out = u.tick (std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE (std::isfinite (u.beatAt (now)));
    (void) out;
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
    for (std::uint64_t id = 100; t.peers().size() < PeerTracker::maxPeers; ++id)
        t.handleMessage (stateFrom (id, stateOf (id, 0, id, 90.0, 0.0, now)), peerAddress, now += 1 * ms);
    const auto stalest = t.peers().upper_bound (5)->first;
    const auto peerSeenLater = std::next (t.peers().upper_bound (5))->first;

    t.handleMessage (stateFrom (9, stateOf (9, 0, 9, 90.0, 0.0, now)), peerAddress, now += 1 * ms);
    EXPECT_EQ (t.peers().size(), PeerTracker::maxPeers);
    EXPECT_EQ (t.peers().count (9), 1u) << "the newcomer is in";
    EXPECT_EQ (t.peers().count (stalest), 0u);
    EXPECT_EQ (t.peers().count (peerSeenLater), 1u);
    EXPECT_EQ (t.peers().count (5), 1u) << "a synced peer is never dropped for a newcomer, however stale";
}

TEST (PeerTrackerLimits, ClampedLocalTempoIsPlayable)
{
    std::int64_t now = 5 * sec;
    PeerTracker t (20, "me", 1, 700, 120.0, now);
    t.setTempo (0.5, now);
    EXPECT_EQ (t.tempo(), kMinPlayTempo);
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
    EXPECT_EQ (t.peers().at (5).name, "Bob[2J");
}
