#pragma once

// One member of the network tempo group on its own thread, with the timeline it
// publishes for the audio thread.

#include "netsync/KovSocket.h"
#include "netsync/PeerTracker.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bv::kov
{
/** The standard group every node joins unless told otherwise. */
inline constexpr std::uint16_t standardPort = 20850;
inline constexpr char standardGroup[] = "239.255.69.83";

struct SyncNodeConfig
{
    std::string name = "KOV";
    double tempo = 120.0;
    std::uint16_t port = standardPort;
    std::string group = standardGroup;
};

/** Tempo and beat position at a time of the steady clock. */
struct Timeline
{
    double tempo = 120.0;
    double beat = 0.0;
    std::int64_t timeMicros = 0;
};

/** A timeline handed from one writer to lock-free readers through a sequence
    counter that is odd while the writer changes the three values. */
class PublishedTimeline
{
public:
    /** Reads a bounded read makes before it gives up. */
    static constexpr int maxReadAttempts = 16;

    /** Writer side; one writer at a time. */
    void publish (const Timeline& t) noexcept;

    /** A whole copy, waiting for a writer that is mid-update (message thread). */
    Timeline read() const noexcept;

    /** A whole copy into out in at most maxReadAttempts reads. False, leaving out as
        it was (the caller's last good copy), while the writer stays mid-update.
        Allocation-free and bounded: for the audio thread. */
    bool tryRead (Timeline& out) const noexcept;

protected:
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<double> tempo { 120.0 };
    std::atomic<double> beat { 0.0 };
    std::atomic<std::int64_t> timeMicros { 0 };
};

/** One member of the network tempo group: two UDP sockets, a worker thread that
    receives, answers and announces, and the shared timeline published for the
    audio thread without locking. */
class SyncNode
{
public:
    explicit SyncNode (SyncNodeConfig config);
    virtual ~SyncNode();

    /** Joins the group and starts the worker; true when running afterwards. */
    bool start();

    /** Says goodbye to the group, joins the worker and closes the sockets. */
    void stop();

    bool isRunning() const noexcept { return running.load(); }

    /** A local tempo change; ignored unless bpm > 0. */
    void setTempo (double bpm);

    /** setTempo for a running node that has adopted no peer's timeline since it
        started, so that its tempo is no other member's; false, changing nothing,
        once it follows a peer or while it is stopped. */
    bool setTempoIfNotFollowing (double bpm);

    /** Lock-free read of the published timeline, waiting out a writer that is
        mid-update (message thread). */
    Timeline getTimeline() const noexcept { return published.read(); }

    /** The bounded read for the audio thread: see PublishedTimeline::tryRead. */
    bool tryGetTimeline (Timeline& lastGood) const noexcept { return published.tryRead (lastGood); }

    std::string getStatus() const;
    std::vector<std::string> getPeerNames() const;
    std::vector<std::string> getPeerReport() const;

    std::atomic<int> syncedPeerCount { 0 };
    std::atomic<int> unsyncedPeerCount { 0 };

protected:
    /** Starts the worker thread running run(); false with an error text when the
        system cannot create it. */
    virtual bool launchWorker (std::string& error);

    /** The worker loop, until a stop is requested. */
    void run();

private:
    void publishTimeline (const Timeline& t) noexcept { published.publish (t); }
    void publishFromTracker();
    void sendOutgoing (const std::vector<OutgoingMessage>& messages);
    void closeSockets();

    struct State;
    std::unique_ptr<State> state;
    std::atomic<bool> running { false };

    PublishedTimeline published;

    SyncNode (const SyncNode&) = delete;
    SyncNode& operator= (const SyncNode&) = delete;
};
} // namespace bv::kov
