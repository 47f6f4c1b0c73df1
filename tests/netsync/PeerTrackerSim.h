/*
 * Runs several trackers in one thread on a simulated microsecond clock, without sockets or
 * sleeping. Whatever a tracker returns goes through send, which encodes it and queues one datagram
 * per receiver; run delivers the datagrams in time order, and deliver decodes each one and sends
 * the tracker's replies the same way. Trackers are given their local time, now plus their offset,
 * while the queue works in the common time. The free functions after the class build messages with
 * chosen stamps for tests that drive one tracker by hand.
 */
#pragma once

// The simulated network and message builders of the peer tracker tests.
#include "netsync/PeerTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <queue>

namespace bvtest::sim
{
using namespace bv::kov;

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

    // Works in whole ticks: each pass delivers what is due up to the next tick, then ticks the
    // online nodes. A duration that is no multiple of tickPeriod overshoots, so 25 ms with 10 ms
    // ticks advances now by 30 ms. Datagrams due later stay queued for the next call.
    void run (std::int64_t duration, std::int64_t tickPeriod = 10 * ms)
    {
        const auto end = now + duration;
        while (now < end)
        {
            const auto nextTick = now + tickPeriod;
            while (! queue.empty() && queue.top().at <= nextTick)
            {
                // Copied and popped before delivery, because replies are pushed into the same
                // queue. A reply due by nextTick is still handled in this pass.
                auto d = queue.top();
                queue.pop();
                // Keeps the clock from running backwards when a test has itself moved now past an
                // arrival time.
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
        // Each message is a copy, so forge alters what is sent and leaves the caller's list as it
        // was.
        for (auto m : messages)
        {
            if (auto* state = std::get_if<StateMessage> (&m.message.payload); state != nullptr && sender.forge)
                sender.forge (*state);
            const auto bytes = encodeMessage (m.message);
            for (int to = 0; to < int (nodes.size()); ++to)
            {
                // A group message goes to every node, the sender included, so trackers also hear
                // themselves. A destination that matches no node is dropped without notice.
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
        // Reversed, since priority_queue keeps the greatest element on top and the earliest
        // datagram must come out first.
        bool operator<(const Datagram& o) const { return at > o.at; }
    };

    void deliver (const Datagram& d)
    {
        auto& target = nodes[size_t (d.to)];
        // Checked on arrival: a datagram in flight to a node that goes offline is lost, while one
        // that node had already sent still arrives.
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

inline Message stateFrom (std::uint64_t sender, StateMessage s)
{
    Message m;
    m.sender = sender;
    m.payload = std::move (s);
    return m;
}

inline Message pongFrom (std::uint64_t sender, std::uint32_t seq, std::int64_t pingAt, std::int64_t replyAt)
{
    Message m;
    m.sender = sender;
    m.payload = PongMessage { seq, pingAt, replyAt };
    return m;
}

inline StateMessage stateOf (std::uint64_t timeline, std::uint64_t version, std::uint64_t owner, double tempo,
                             double beat, std::int64_t at, std::int64_t uptime = 0)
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

inline int countPings (const std::vector<OutgoingMessage>& out)
{
    int n = 0;
    for (auto& m : out)
        n += std::holds_alternative<PingMessage> (m.message.payload) ? 1 : 0;
    return n;
}

/** Makes the peer synced with a zero clock offset by answering three pings. */
inline void syncPeer (PeerTracker& t, std::uint64_t peer, std::int64_t& now, const StateMessage& state, Endpoint from)
{
    t.handleMessage (stateFrom (peer, state), from, now);
    for (int i = 0; i < 3; ++i)
    {
        // The caller's now moves on with each round, 180.3 ms over all three, so later stamps must
        // be taken from it afresh.
        now += 60 * ms;
        // The reply stamp lies in the middle of the round trip: a ping stamped 5000000 is answered
        // at 5000050 and the pong lands at 5000100, which gives an offset of zero.
        for (auto& m : t.tick (now))
            if (auto* ping = std::get_if<PingMessage> (&m.message.payload))
                t.handleMessage (pongFrom (peer, ping->sequence, ping->sentMicros, ping->sentMicros + 50), from,
                                 now + 100);
        now += 100;
    }
}

inline const Endpoint peerAddress { 0xC0A80114u, 5555 }; // 192.168.1.20
} // namespace bvtest::sim
