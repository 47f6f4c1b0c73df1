// The sync node's worker: receive, answer, announce, and publish the timeline.
#include "netsync/SyncNode.h"

#include <system_error>

namespace bv::kov
{
namespace
{
constexpr double microsPerMinute = 60000000.0;
// Longest wait for a datagram in one loop pass; stopRequest and tick get their turn between waits,
// so a larger value delays both.
constexpr int pollTimeoutMs = 10;
} // namespace

// The mutex guards tracker, status and localTempo, which callers and the worker share. The sockets
// and groupDestination are set before the worker starts and are not covered by it.
struct SyncNode::State
{
    explicit State (SyncNodeConfig c) : config (std::move (c)), localTempo (clampPlayTempo (config.tempo)) {}

    SyncNodeConfig config;
    Endpoint groupDestination;
    SocketHandle multicastSocket = invalidSocket;
    SocketHandle unicastSocket = invalidSocket;
    // Null while the node is stopped; the public calls test it under the mutex to tell the two
    // cases apart.
    std::unique_ptr<PeerTracker> tracker;
    mutable std::mutex mutex;
    std::thread worker;
    std::atomic<bool> stopRequest { false };
    std::string status;
    // Tempo to use without a tracker: it seeds the next one in start and takes over the last one's
    // tempo in stop.
    double localTempo;
};

SyncNode::SyncNode (SyncNodeConfig config) : state (std::make_unique<State> (std::move (config)))
{
    publishTimeline ({ state->localTempo, 0.0, nowMicros() });
}

SyncNode::~SyncNode()
{
    stop();
}

// Needs one writer at a time, since the counter is loaded and stored in separate steps; after
// construction each caller holds state->mutex. One publish takes the counter from, say, 4 to 5
// while the values change and to 6 when they are whole.
void PublishedTimeline::publish (const Timeline& t) noexcept
{
    // All accesses are sequentially consistent, so a reader that sees any new
    // value also sees the counter move and tries again.
    const auto s = sequence.load();
    sequence.store (s + 1);
    tempo.store (t.tempo);
    beat.store (t.beat);
    timeMicros.store (t.timeMicros);
    sequence.store (s + 2);
}

bool PublishedTimeline::tryRead (Timeline& out) const noexcept
{
    // An odd counter uses up an attempt without waiting, which keeps the loop bounded. The same
    // even counter before and after the three loads means they belong to one publish, and only
    // then is out written.
    for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
    {
        const auto before = sequence.load();
        if ((before & 1u) != 0)
            continue;
        const Timeline t { tempo.load(), beat.load(), timeMicros.load() };
        if (sequence.load() == before)
        {
            out = t;
            return true;
        }
    }
    return false;
}

Timeline PublishedTimeline::read() const noexcept
{
    Timeline t;
    while (! tryRead (t))
        std::this_thread::yield();
    return t;
}

// The caller must hold state->mutex, and the tracker must exist.
void SyncNode::publishFromTracker()
{
    auto& tracker = *state->tracker;
    publishTimeline ({ tracker.tempo(), tracker.beat(), tracker.time() });
    syncedPeerCount.store (tracker.countSyncedPeers());
    unsyncedPeerCount.store (static_cast<int> (tracker.describePeers().size()));
}

void SyncNode::closeSockets()
{
    closeSocket (state->multicastSocket);
    closeSocket (state->unicastSocket);
}

// The tracker has to exist before the worker starts, as run dereferences it without a test. The
// socket steps are judged by status alone: any text there closes the sockets and ends the start.
bool SyncNode::start()
{
    if (running.load())
        return true;

    auto& s = *state;
    std::string status;
    std::uint32_t groupAddress = 0;
    if (! parseIpv4 (s.config.group, groupAddress))
        status = "bad multicast group " + s.config.group;
    else if (openMulticastSocket (s.multicastSocket, s.config.group, s.config.port, status))
        openUnicastSocket (s.unicastSocket, status);

    {
        std::lock_guard<std::mutex> lock (s.mutex);
        s.status = status;
    }
    if (! status.empty())
    {
        closeSockets();
        return false;
    }

    s.groupDestination = { groupAddress, s.config.port };

    {
        std::lock_guard<std::mutex> lock (s.mutex);
        const auto now = nowMicros();
        const auto port = getLocalPort (s.unicastSocket);
        const auto timelineId = makeRandomId();
        const auto nodeId = makeRandomId();
        s.tracker = std::make_unique<PeerTracker> (nodeId, s.config.name, port, timelineId, s.localTempo, now);
        publishFromTracker();
    }

    // A previous stop left this true, and the worker would leave its loop at once if it were not
    // cleared before the launch.
    s.stopRequest.store (false);
    std::string error;
    if (! launchWorker (error))
    {
        // Without a worker the node is not running: say why and stay stopped.
        {
            std::lock_guard<std::mutex> lock (s.mutex);
            s.status = "thread: " + error;
            s.tracker.reset();
        }
        closeSockets();
        syncedPeerCount.store (0);
        unsyncedPeerCount.store (0);
        return false;
    }
    running.store (true);
    return true;
}

bool SyncNode::launchWorker (std::string& error)
{
    try
    {
        state->worker = std::thread ([this] { run(); });
        return true;
    }
    catch (const std::system_error& e)
    {
        error = e.what();
        return false;
    }
}

// The worker is joined before the mutex is taken, because it locks the same mutex on each pass and
// could otherwise never finish. The sockets close last, since the goodbye still needs one.
void SyncNode::stop()
{
    if (! running.load())
        return;

    auto& s = *state;
    s.stopRequest.store (true);
    if (s.worker.joinable() && s.worker.get_id() != std::this_thread::get_id())
        s.worker.join();

    {
        std::lock_guard<std::mutex> lock (s.mutex);
        if (s.tracker != nullptr)
        {
            const auto bye = encodeMessage (s.tracker->makeByeMessage());
            sendDatagram (s.unicastSocket, bye.data(), bye.size(), s.groupDestination);
            // Keeps the tempo reached with the group, so a stopped node and the next start go on
            // from it.
            s.localTempo = s.tracker->tempo();
            publishTimeline ({ s.tracker->tempo(), s.tracker->beat(), s.tracker->time() });
            s.tracker.reset();
        }
    }

    closeSockets();
    running.store (false);
    syncedPeerCount.store (0);
    unsyncedPeerCount.store (0);
}

void SyncNode::setTempo (double bpm)
{
    // Written this way round to turn away NaN as well as zero and negative values.
    if (! (bpm > 0.0))
        return;

    auto& s = *state;
    std::lock_guard<std::mutex> lock (s.mutex);
    const auto now = nowMicros();
    if (s.tracker != nullptr)
    {
        s.tracker->setTempo (bpm, now);
        publishFromTracker();
        return;
    }

    // Without a tracker the beat is carried forward at the old tempo, so the change causes no
    // jump. Beat 8 published 500000 microseconds ago at 120 BPM gives 8 + 500000 * 120 / 60000000
    // = 9, and the new tempo starts from there.
    const auto old = getTimeline();
    s.localTempo = clampPlayTempo (bpm);
    const double beat =
        old.beat + static_cast<double> (subSaturated (now, old.timeMicros)) * old.tempo / microsPerMinute;
    publishTimeline ({ s.localTempo, beat, now });
}

bool SyncNode::setTempoIfNotFollowing (double bpm)
{
    if (! (bpm > 0.0))
        return false;

    auto& s = *state;
    std::lock_guard<std::mutex> lock (s.mutex);
    // Test and change share one lock, so the worker cannot adopt a peer's timeline between them.
    if (s.tracker == nullptr || s.tracker->hasAdoptedPeerTimeline())
        return false;
    s.tracker->setTempo (bpm, nowMicros());
    publishFromTracker();
    return true;
}

std::string SyncNode::getStatus() const
{
    std::lock_guard<std::mutex> lock (state->mutex);
    return state->status;
}

std::vector<std::string> SyncNode::getPeerNames() const
{
    std::lock_guard<std::mutex> lock (state->mutex);
    return state->tracker != nullptr ? state->tracker->getPeerNames() : std::vector<std::string> {};
}

std::vector<std::string> SyncNode::getPeerReport() const
{
    std::lock_guard<std::mutex> lock (state->mutex);
    return state->tracker != nullptr ? state->tracker->describePeers() : std::vector<std::string> {};
}

// The worker calls this without the mutex, so a send does not hold up setTempo or the getters.
void SyncNode::sendOutgoing (const std::vector<OutgoingMessage>& messages)
{
    for (auto& m : messages)
    {
        const auto bytes = encodeMessage (m.message);
        sendDatagram (state->unicastSocket, bytes.data(), bytes.size(),
                      m.toGroup ? state->groupDestination : m.destination);
    }
}

// Each pass handles at most one datagram and then ticks, so steady traffic cannot starve the
// tracker's timed work. An empty or undecodable datagram is dropped without a reply.
void SyncNode::run()
{
    auto& s = *state;
    std::uint8_t buffer[kMaxDatagramBytes];

    while (! s.stopRequest.load())
    {
        const auto ready = pollSockets (s.multicastSocket, s.unicastSocket, pollTimeoutMs);
        if (ready != invalidSocket)
        {
            Endpoint source;
            const auto length = receiveDatagram (ready, buffer, sizeof buffer, source);
            if (length > 0)
            {
                if (auto message = decodeMessage (buffer, static_cast<std::size_t> (length)))
                {
                    std::vector<OutgoingMessage> replies;
                    {
                        std::lock_guard<std::mutex> lock (s.mutex);
                        replies = s.tracker->handleMessage (*message, source, nowMicros());
                        publishFromTracker();
                    }
                    sendOutgoing (replies);
                }
            }
        }

        std::vector<OutgoingMessage> outgoing;
        {
            std::lock_guard<std::mutex> lock (s.mutex);
            outgoing = s.tracker->tick (nowMicros());
            publishFromTracker();
        }
        sendOutgoing (outgoing);
    }
}
} // namespace bv::kov
