// Peer table, clock-offset estimates and the choice of the group's timeline.
#include "netsync/PeerTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bv::kov
{
namespace
{
// Converts elapsed time to beats: 500,000 microseconds at 120 BPM give 500,000 * 120 / 60,000,000
// = 1 beat.
constexpr double microsPerMinute = 60000000.0;

bool isFiniteBeat (double b)
{
    return std::isfinite (b) && std::abs (b) <= kMaxAbsBeat;
}

/** Addresses a ping may go to: a single host, not "any", multicast or broadcast. */
bool isPingableAddress (std::uint32_t address)
{
    return address != 0 && address < 0xE0000000u;
}
} // namespace

// A sum can only overflow when both operands have the same sign, so the sign of b tells which
// limit was passed.
std::int64_t addSaturated (std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_add_overflow (a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

// A difference can only overflow when the signs differ, so a negative b means the true result lies
// above the maximum.
std::int64_t subSaturated (std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_sub_overflow (a, b, &r))
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

double clampPlayTempo (double bpm)
{
    // The negated test also sends NaN to the minimum. 10 becomes 20, and 500 becomes 400.
    if (! (bpm >= kMinPlayTempo))
        return kMinPlayTempo;
    return std::min (bpm, kMaxPlayTempo);
}

std::string formatAddress (std::uint32_t address)
{
    return std::to_string ((address >> 24) & 0xFF) + "." + std::to_string ((address >> 16) & 0xFF) + "."
           + std::to_string ((address >> 8) & 0xFF) + "." + std::to_string (address & 0xFF);
}

// A new tracker owns its own timeline, whose age counts from now. The tempo is clamped here as in
// setTempo, and followPeer adopts only tempos already in range, so ownTempo stays playable.
PeerTracker::PeerTracker (std::uint64_t ownNodeId, std::string name, std::uint16_t port, std::uint64_t timeline,
                          double tempo, std::int64_t now)
    : ownId (ownNodeId), ownName (std::move (name)), ownPort (port), ownTimelineId (timeline), startTime (now),
      owner (ownNodeId), ownTempo (clampPlayTempo (tempo)), ownTime (now)
{}

// The timeline is a straight line through the anchor (ownTime, ownBeat). With beat 8 anchored at
// 1,000,000 and 120 BPM, time 2,500,000 gives 8 + 3 = 11. Times before the anchor work too.
double PeerTracker::beatAt (std::int64_t t) const
{
    return static_cast<double> (subSaturated (t, ownTime)) * ownTempo / microsPerMinute + ownBeat;
}

// Freshness is measured against currentTime, which handleMessage and tick set. Old samples are
// removed only when a pong arrives, so they must be filtered out here.
int PeerTracker::freshSampleCount (const Peer& peer) const
{
    int n = 0;
    for (auto& s : peer.samples)
        if (subSaturated (currentTime, s.timeMicros) <= freshSampleMicros)
            ++n;
    return n;
}

bool PeerTracker::isSynced (const Peer& peer) const
{
    return peer.hasState && freshSampleCount (peer) >= 3;
}

// The limit keeps an absurdly high version from beating every later change. For our own timeline
// the comparison comes before the unsigned subtraction, which would otherwise wrap for a peer that
// is behind.
bool PeerTracker::isPlausibleVersion (const StateMessage& s) const
{
    if (s.timelineId != ownTimelineId)
        return s.timelineVersion <= maxVersionStep;
    return s.timelineVersion <= version || s.timelineVersion - version <= maxVersionStep;
}

bool PeerTracker::isFollowable (const Peer& peer) const
{
    // A tempo outside the playable range could only be followed clamped, and then
    // members on the same version would disagree about the tempo: such a peer is
    // not followed at all, nor is one whose version no real member could reach.
    const auto& s = peer.state;
    return isSynced (peer) && clampPlayTempo (s.tempo) == s.tempo && isPlausibleVersion (s);
}

// Synced peers are never evicted. When all are synced this returns false, and handleMessage turns
// the newcomer away.
bool PeerTracker::evictStalestUnsyncedPeer()
{
    auto stalest = peerTable.end();
    for (auto it = peerTable.begin(); it != peerTable.end(); ++it)
        if (! isSynced (it->second) && (stalest == peerTable.end() || it->second.lastSeen < stalest->second.lastSeen))
            stalest = it;
    if (stalest == peerTable.end())
        return false;
    peerTable.erase (stalest);
    return true;
}

// Peer clock minus own clock, from the fresh sample with the shortest round trip, since the error
// of a midpoint estimate is at most half the round trip. followPeer asks only after isFollowable,
// which guarantees fresh samples; the 0 is for a peer without any.
std::int64_t PeerTracker::offsetEstimate (const Peer& peer) const
{
    const PeerSample* best = nullptr;
    for (auto& s : peer.samples)
        if (subSaturated (currentTime, s.timeMicros) <= freshSampleMicros
            && (best == nullptr || s.roundTripMicros < best->roundTripMicros))
            best = &s;
    return best != nullptr ? best->offsetMicros : 0;
}

double PeerTracker::peerBeatAt (const Peer& peer, std::int64_t now) const
{
    // The offset moves now onto the peer's clock. With now 10,000,000, offset 2,000,000 and a
    // state stamped 11,500,000, 500,000 microseconds have elapsed: one beat at 120 BPM.
    const auto elapsed = subSaturated (addSaturated (now, offsetEstimate (peer)), peer.state.timeMicros);
    return static_cast<double> (elapsed) * peer.state.tempo / microsPerMinute + peer.state.beat;
}

std::int64_t PeerTracker::ownAge (std::int64_t now) const
{
    return std::clamp<std::int64_t> (subSaturated (now, startTime), 0, maxTimelineAgeMicros);
}

bool PeerTracker::sameTimelineAsOwn (const StateMessage& s) const
{
    return s.timelineId == ownTimelineId && s.timelineVersion == version && s.timelineOwner == owner;
}

std::vector<OutgoingMessage> PeerTracker::handleMessage (const Message& message, Endpoint source, std::int64_t now)
{
    // Must come first, because every freshness test below reads currentTime.
    currentTime = now;
    std::vector<OutgoingMessage> out;
    const auto sender = message.sender;
    // Multicast loopback returns our own datagrams; without this check the node would become its
    // own peer.
    if (sender == ownId)
        return out;

    if (auto* state = std::get_if<StateMessage> (&message.payload))
    {
        auto it = peerTable.find (sender);
        if (it == peerTable.end())
        {
            // A full table makes room: senders that never became synced (made-up
            // ids among them) must not lock real newcomers out of the group.
            if (peerTable.size() >= maxPeers && ! evictStalestUnsyncedPeer())
                return out;
            it = peerTable.emplace (sender, Peer {}).first;
        }
        auto& peer = it->second;
        const bool hadState = peer.hasState;
        if (! hadState)
            peer.firstSeen = now;
        // apps holds senders known only by their pings. One that announces a state is a peer and
        // must not be listed twice.
        apps.erase (sender);
        peer.name = sanitiseName (state->name);
        // The host comes from the datagram but the port from the message, as that is where the
        // peer wants its pings. tick skips a peer that announces port 0.
        peer.address = { source.address, state->port };
        peer.lastSeen = now;
        peer.hasState = true;
        peer.state = *state;
        peer.stateTime = now;
        if (! hadState)
        {
            // Zero means never pinged, so the next tick pings the newcomer at once. Announcing now
            // spares it the wait for our regular state.
            peer.lastPingTime = 0;
            announceNow = true;
        }
        // Each state allows one more ping to a peer that has not answered yet.
        peer.unansweredPings = std::min (peer.unansweredPings, maxUnansweredPings - 1);
        followPeer (sender, now);
    }
    else if (auto* ping = std::get_if<PingMessage> (&message.payload))
    {
        auto peer = peerTable.find (sender);
        if (peer == peerTable.end() || ! peer->second.hasState)
        {
            auto app = apps.find (sender);
            if (app != apps.end())
                app->second = { source, now };
            else if (apps.size() < maxApps)
                apps.emplace (sender, AppEntry { source, now });
        }
        // Every ping is answered, even when the apps table is full. Returning the ping's own send
        // time lets the sender work out the round trip without keeping a list of pings.
        OutgoingMessage reply;
        reply.toGroup = false;
        reply.destination = source;
        reply.message.sender = ownId;
        reply.message.payload = PongMessage { ping->sequence, ping->sentMicros, now };
        out.push_back (std::move (reply));
    }
    else if (auto* pong = std::get_if<PongMessage> (&message.payload))
    {
        auto it = peerTable.find (sender);
        // A pong that claims a ping from the future would give a negative round trip, which
        // offsetEstimate would prefer to every real sample.
        if (it == peerTable.end() || pong->pingMicros > now)
            return out;
        auto& peer = it->second;
        PeerSample sample;
        sample.roundTripMicros = subSaturated (now, pong->pingMicros);
        // Assumes the peer replied halfway through the round trip. Ping sent at 1,000,000, pong
        // received at 1,004,000 and reply stamped 5,002,500 give midpoint 1,002,000 and offset
        // 4,000,500.
        sample.offsetMicros = subSaturated (pong->replyMicros, addSaturated (pong->pingMicros, now) / 2);
        sample.timeMicros = now;
        peer.samples.push_back (sample);
        peer.samples.erase (std::remove_if (peer.samples.begin(), peer.samples.end(),
                                            [now] (const PeerSample& s) {
                                                return subSaturated (now, s.timeMicros) > freshSampleMicros;
                                            }),
                            peer.samples.end());
        // Samples are appended in order of arrival, so cutting from the front drops the oldest.
        if (peer.samples.size() > maxSamplesPerPeer)
            peer.samples.erase (peer.samples.begin(),
                                peer.samples.begin()
                                    + static_cast<std::ptrdiff_t> (peer.samples.size() - maxSamplesPerPeer));
        peer.lastSeen = std::max (peer.lastSeen, now);
        peer.unansweredPings = 0;
        // This pong may be the one that makes the peer synced, so its last state is judged again
        // without waiting for the next.
        if (peer.hasState)
            followPeer (sender, now);
    }
    else
    {
        // Only a bye reaches this branch. The sender is forgotten at once instead of after the
        // timeout.
        peerTable.erase (sender);
        apps.erase (sender);
    }
    return out;
}

// Picks the one member whose beat the others track: the timeline's owner while it is present,
// otherwise the smallest id. If owner 7 has left and we are 5 with peers 3 and 9, the answer is 3;
// member 3 gets its own id and so tracks nobody.
std::uint64_t PeerTracker::findReference() const
{
    bool ownerConsidered = false;
    std::uint64_t smallest = ownId;
    for (auto& [id, peer] : peerTable)
    {
        if (! isFollowable (peer) || ! sameTimelineAsOwn (peer.state))
            continue;
        if (id == owner)
            ownerConsidered = true;
        smallest = std::min (smallest, id);
    }
    if (ownerConsidered || owner == ownId)
        return owner;
    return smallest;
}

void PeerTracker::followPeer (std::uint64_t sender, std::int64_t now)
{
    auto it = peerTable.find (sender);
    if (it == peerTable.end() || ! isFollowable (it->second))
        return;
    const auto& peer = it->second;
    const auto& s = peer.state;
    const auto peerUptime = std::clamp<std::int64_t> (s.uptimeMicros, 0, maxTimelineAgeMicros);

    bool adopt = false;
    if (s.timelineId == ownTimelineId)
    {
        // The higher version wins, and a tie goes to the lower owner id. If members 3 and 9 both
        // raise version 4 to 5 at the same moment, everyone settles on the change by 3.
        adopt = s.timelineVersion > version || (s.timelineVersion == version && s.timelineOwner < owner);
    }
    else
    {
        // The announced uptime is carried forward to now: 60 seconds received 2 seconds ago count
        // as 62.
        const auto peerAge = std::clamp<std::int64_t> (subSaturated (addSaturated (now, peerUptime), peer.stateTime), 0,
                                                       maxTimelineAgeMicros);
        const auto myAge = ownAge (now);
        const auto gap = peerAge > myAge ? peerAge - myAge : myAge - peerAge;
        // The older timeline wins. Ages that are nearly equal could be ranked differently by each
        // side because of measuring error, so there the smaller timeline id decides and both reach
        // the same answer.
        adopt = gap <= sameAgeMicros ? s.timelineId < ownTimelineId : peerAge > myAge;
    }

    if (adopt)
    {
        const double newBeat = peerBeatAt (peer, now);
        // Checked before any field is written, so a refused beat leaves the current timeline
        // whole.
        if (! isFiniteBeat (newBeat))
            return;
        ownTimelineId = s.timelineId;
        version = s.timelineVersion;
        owner = s.timelineOwner;
        // Backdated so that the adopted timeline keeps its age. Counting from now would make it
        // look young, and it would lose to timelines it should beat.
        startTime = subSaturated (peer.stateTime, peerUptime);
        ownTempo = s.tempo;
        ownBeat = newBeat;
        ownTime = now;
        announceNow = true;
        adoptedPeerTimeline = true;
        return;
    }

    // Only a state that has just arrived from the reference corrects the beat. The last test stops
    // later pongs from applying the same state again.
    if (! sameTimelineAsOwn (s) || findReference() != sender || peer.stateTime != now)
        return;

    const double peerBeat = peerBeatAt (peer, now);
    if (! isFiniteBeat (peerBeat))
        return;
    const double myBeat = beatAt (now);
    const double gap = peerBeat - myBeat;
    // Gaps above 0.05 beat are jumped; smaller ones close by a quarter per state to smooth out
    // jitter. A gap of 0.04 moves the beat by 0.01 and leaves 0.03.
    ownBeat = std::abs (gap) > 0.05 ? peerBeat : myBeat + 0.25 * gap;
    ownTime = now;
}

void PeerTracker::setTempo (double bpm, std::int64_t now)
{
    if (! (bpm > 0.0))
        return;
    bpm = clampPlayTempo (bpm);
    // Compared after clamping, so asking for 450 while already at 400 does not create a new
    // version.
    if (bpm == ownTempo)
        return;

    // The new version must exceed every plausible one heard on this timeline, synced peer or not,
    // or the change could lose. With our version at 4 and a peer announcing 6, the change becomes
    // 7.
    std::uint64_t highest = version;
    for (auto& [id, peer] : peerTable)
        if (peer.hasState && peer.state.timelineId == ownTimelineId && isPlausibleVersion (peer.state))
            highest = std::max (highest, peer.state.timelineVersion);

    // The anchor moves to now while ownTempo still holds the old tempo, and the beat is computed
    // before ownTime changes. In any other order the new tempo would apply to time already played
    // and the beat would jump.
    ownBeat = beatAt (now);
    ownTime = now;
    // Stays at the maximum, because wrapping to 0 would make this change lose to every other
    // version.
    version = highest == std::numeric_limits<std::uint64_t>::max() ? highest : highest + 1;
    owner = ownId;
    ownTempo = bpm;
    announceNow = true;
}

std::vector<OutgoingMessage> PeerTracker::tick (std::int64_t now)
{
    currentTime = now;
    std::vector<OutgoingMessage> out;

    // Silent peers go before the ping loop, so none is sent to them. erase returns the next
    // iterator, which keeps the loop valid.
    for (auto it = peerTable.begin(); it != peerTable.end();)
        it = subSaturated (now, it->second.lastSeen) > peerTimeoutMicros ? peerTable.erase (it) : std::next (it);
    for (auto it = apps.begin(); it != apps.end();)
        it = subSaturated (now, it->second.lastSeen) > peerTimeoutMicros ? apps.erase (it) : std::next (it);

    for (auto& [id, peer] : peerTable)
    {
        if (peer.address.port == 0 || ! isPingableAddress (peer.address.address))
            continue;
        // A peer that does not answer stops receiving pings until a pong clears the count or a new
        // state allows one more.
        if (peer.unansweredPings >= maxUnansweredPings)
            continue;
        // The first three pings go at the fast interval because isSynced needs three fresh
        // samples.
        const auto interval = peer.pingCount < 3 ? fastPingIntervalMicros : slowPingIntervalMicros;
        if (peer.lastPingTime != 0 && subSaturated (now, peer.lastPingTime) < interval)
            continue;
        ++peer.pingSequence;
        OutgoingMessage ping;
        ping.toGroup = false;
        ping.destination = peer.address;
        ping.message.sender = ownId;
        ping.message.payload = PingMessage { peer.pingSequence, now };
        out.push_back (std::move (ping));
        peer.lastPingTime = now;
        peer.pingCount = peer.pingCount < std::numeric_limits<int>::max() ? peer.pingCount + 1 : peer.pingCount;
        ++peer.unansweredPings;
    }

    // announceNow collects all changes since the last tick into a single state message.
    if (announceNow || subSaturated (now, lastAnnounce) >= announceIntervalMicros)
    {
        StateMessage s;
        s.port = ownPort;
        s.name = ownName;
        s.timelineId = ownTimelineId;
        s.uptimeMicros = subSaturated (now, startTime);
        s.timelineVersion = version;
        s.timelineOwner = owner;
        s.tempo = ownTempo;
        // Beat and time are taken at the same instant, which lets a receiver extend the line from
        // this point as peerBeatAt does.
        s.beat = beatAt (now);
        s.timeMicros = now;
        s.sentMicros = now;
        OutgoingMessage state;
        state.toGroup = true;
        state.message.sender = ownId;
        state.message.payload = std::move (s);
        out.push_back (std::move (state));
        lastAnnounce = now;
        announceNow = false;
    }
    return out;
}

int PeerTracker::countSyncedPeers() const
{
    int n = 0;
    for (auto& [id, peer] : peerTable)
        if (isSynced (peer))
            ++n;
    return n;
}

std::vector<std::string> PeerTracker::getPeerNames() const
{
    std::vector<std::string> names;
    for (auto& [id, peer] : peerTable)
        if (isSynced (peer))
            names.push_back (peer.name);
    return names;
}

std::vector<std::string> PeerTracker::describePeers() const
{
    std::vector<std::string> lines;
    // The delay leaves a newcomer time to collect its samples before it is reported as heard but
    // not synced.
    for (auto& [id, peer] : peerTable)
        if (peer.hasState && ! isSynced (peer) && subSaturated (currentTime, peer.firstSeen) >= reportAfterMicros)
            lines.push_back (peer.name);
    for (auto& [id, app] : apps)
        lines.push_back ("app at " + formatAddress (app.address.address));
    return lines;
}

Message PeerTracker::makeByeMessage() const
{
    Message m;
    m.sender = ownId;
    m.payload = ByeMessage {};
    return m;
}
} // namespace bv::kov
