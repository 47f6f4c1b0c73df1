#pragma once

// What one member knows of the others: peers by address, clock offsets from
// ping round trips, and which timeline the group follows. No sockets, threads or
// clocks, so every rule can be tested with made-up times.

#include "netsync/KovMessage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bv::kov
{
/** An IPv4 address and UDP port, both in host byte order. */
struct Endpoint
{
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    bool operator== (const Endpoint& o) const { return address == o.address && port == o.port; }
    bool operator!= (const Endpoint& o) const { return ! (*this == o); }
};

struct PeerSample
{
    std::int64_t roundTripMicros = 0;
    std::int64_t offsetMicros = 0; // peer clock minus own clock
    std::int64_t timeMicros = 0;
};

struct Peer
{
    std::string name; // made safe to show
    Endpoint address;
    std::int64_t lastSeen = 0;
    std::int64_t firstSeen = 0;
    bool hasState = false;
    StateMessage state;
    std::int64_t stateTime = 0;
    std::vector<PeerSample> samples;
    std::uint32_t pingSequence = 0;
    std::int64_t lastPingTime = 0;
    int pingCount = 0;
    int unansweredPings = 0;
};

struct AppEntry
{
    Endpoint address;
    std::int64_t lastSeen = 0;
};

struct OutgoingMessage
{
    bool toGroup = false;
    Endpoint destination;
    Message message;
};

/** The protocol logic of one group member, free of sockets, threads and clocks:
    every call is given the current time in microseconds. Not thread-safe. */
class PeerTracker
{
public:
    /** Table limits: a flood of made-up senders cannot grow memory without bound. */
    static constexpr std::size_t maxPeers = 64;
    static constexpr std::size_t maxApps = 64;
    static constexpr std::size_t maxSamplesPerPeer = 64;

    /** Pings a peer may have outstanding without any pong; each state it sends
        allows one more. So a single datagram naming a third party's address can
        draw at most this many pings towards it. */
    static constexpr int maxUnansweredPings = 3;

    /** Timeline ages beyond this count as equally old, so a made-up uptime cannot
        outrank a real long-running group by more than the id tie-break. */
    static constexpr std::int64_t maxTimelineAgeMicros = std::int64_t (7) * 24 * 3600 * 1000000;

    /** Most tempo changes a real member can be ahead of this node on the shared
        timeline, or can have made on a timeline this node would join (days of
        changes at the tempo exchange's rate). A state beyond it is not followed,
        so a made-up version cannot exhaust the counter and freeze the tempo. */
    static constexpr std::uint64_t maxVersionStep = std::uint64_t (1) << 24;

    static constexpr std::int64_t freshSampleMicros = 4000000;
    static constexpr std::int64_t peerTimeoutMicros = 2000000;
    static constexpr std::int64_t announceIntervalMicros = 250000;
    static constexpr std::int64_t fastPingIntervalMicros = 50000;
    static constexpr std::int64_t slowPingIntervalMicros = 250000;
    static constexpr std::int64_t reportAfterMicros = 1500000;
    static constexpr std::int64_t sameAgeMicros = 1000;

    PeerTracker (std::uint64_t ownNodeId, std::string name, std::uint16_t port, std::uint64_t timelineId, double tempo,
                 std::int64_t now);

    std::vector<OutgoingMessage> handleMessage (const Message& message, Endpoint source, std::int64_t now);
    std::vector<OutgoingMessage> tick (std::int64_t now);
    void setTempo (double bpm, std::int64_t now);

    int countSyncedPeers() const;
    std::vector<std::string> getPeerNames() const;
    std::vector<std::string> describePeers() const;

    Message makeByeMessage() const;

    /** True once a peer's timeline was adopted: from then on the tempo is the group's. */
    bool hasAdoptedPeerTimeline() const { return adoptedPeerTimeline; }

    std::uint64_t nodeId() const { return ownId; }
    std::uint64_t timelineId() const { return ownTimelineId; }
    std::uint64_t timelineVersion() const { return version; }
    std::uint64_t timelineOwner() const { return owner; }
    std::int64_t timelineStart() const { return startTime; }
    double tempo() const { return ownTempo; }
    double beat() const { return ownBeat; }
    std::int64_t time() const { return ownTime; }

    const std::map<std::uint64_t, Peer>& peers() const { return peerTable; }

    /** The own beat at the given time. */
    double beatAt (std::int64_t t) const;

private:
    int freshSampleCount (const Peer& peer) const;
    bool isSynced (const Peer& peer) const;
    bool isFollowable (const Peer& peer) const;
    bool isPlausibleVersion (const StateMessage& s) const;
    bool evictStalestUnsyncedPeer();
    std::int64_t offsetEstimate (const Peer& peer) const;
    void followPeer (std::uint64_t sender, std::int64_t now);
    std::uint64_t findReference() const;
    bool sameTimelineAsOwn (const StateMessage& s) const;
    double peerBeatAt (const Peer& peer, std::int64_t now) const;
    std::int64_t ownAge (std::int64_t now) const;

    std::uint64_t ownId;
    std::string ownName;
    std::uint16_t ownPort;

    std::uint64_t ownTimelineId;
    std::int64_t startTime;
    std::uint64_t version = 0;
    std::uint64_t owner;
    double ownTempo;
    double ownBeat = 0.0;
    std::int64_t ownTime;

    std::int64_t lastAnnounce = 0;
    bool announceNow = true;
    bool adoptedPeerTimeline = false;

    std::map<std::uint64_t, Peer> peerTable;
    std::map<std::uint64_t, AppEntry> apps;
    std::int64_t currentTime = 0;
};

/** 64-bit arithmetic that saturates instead of overflowing. */
std::int64_t addSaturated (std::int64_t a, std::int64_t b);
std::int64_t subSaturated (std::int64_t a, std::int64_t b);

/** Clamps a tempo to the range the position source plays (NaN gives the lower end). */
double clampPlayTempo (double bpm);

/** Dotted decimal text of an IPv4 address in host byte order. */
std::string formatAddress (std::uint32_t address);
} // namespace bv::kov
