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

    /** Lock-free, allocation-free read of the published timeline (audio thread). */
    Timeline getTimeline() const noexcept;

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
    void publishTimeline (const Timeline& t) noexcept;
    void publishFromTracker();
    void sendOutgoing (const std::vector<OutgoingMessage>& messages);
    void closeSockets();

    struct State;
    std::unique_ptr<State> state;
    std::atomic<bool> running { false };

    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<double> publishedTempo { 120.0 };
    std::atomic<double> publishedBeat { 0.0 };
    std::atomic<std::int64_t> publishedTime { 0 };

    SyncNode (const SyncNode&) = delete;
    SyncNode& operator= (const SyncNode&) = delete;
};
} // namespace bv::kov
