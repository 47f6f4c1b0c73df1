// Tests that open sockets. They run only inside the private network namespace that
// run-in-private-network.sh makes (loopback only); anywhere else they skip.
#include "netsync/NetworkSync.h"
#include "netsync/PrivateNetwork.h"
#include "netsync/SocketHelpers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace bv::kov;
using bv::NetworkSync;
using bvtest::GroupListener;
using bvtest::waitFor;

namespace
{
// A skip in SetUp keeps the test body from running, so outside the private namespace no test of
// this fixture opens a socket.
class SocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! bvtest::inPrivateNetwork())
            GTEST_SKIP() << "needs a private network namespace (run through run-in-private-network.sh)";
    }
};

SyncNodeConfig config (const std::string& name, double tempo = 120.0)
{
    SyncNodeConfig c;
    c.name = name;
    c.tempo = tempo;
    return c;
}

void sleepMs (int ms)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

// Carries the node's timeline snapshot forward to the present, so the beat also moves on a stopped
// node. At 120 BPM a snapshot of beat 4 that is 250 ms old gives 4.5.
double beatNow (const SyncNode& node)
{
    const auto t = node.getTimeline();
    return bv::timelineBeatAt (t.tempo, t.beat, t.timeMicros, (double) nowMicros());
}

// Makes only the worker launch fail, so start gets as far as it can without a thread and must then
// undo what it has opened.
class FailingThreadNode : public SyncNode
{
public:
    using SyncNode::SyncNode;

protected:
    bool launchWorker (std::string& error) override
    {
        error = "Resource temporarily unavailable";
        return false;
    }
};
} // namespace

TEST_F (SocketTest, TwoNodesShareOneTimelineAndTempo)
{
    SyncNode a (config ("alpha", 128.0));
    SyncNode b (config ("beta", 90.0));
    ASSERT_TRUE (a.start()) << a.getStatus();
    EXPECT_TRUE (a.start()) << "starting again while running";
    // Gives a the older timeline and also time to hear its own group messages, which must not
    // count as a peer.
    sleepMs (300);
    EXPECT_EQ (a.syncedPeerCount.load(), 0) << "own announcements come back and are ignored";
    EXPECT_TRUE (a.getPeerReport().empty());

    ASSERT_TRUE (b.start()) << b.getStatus();
    const bool together = waitFor (
        [&] {
            return a.syncedPeerCount == 1 && b.syncedPeerCount == 1 && b.getTimeline().tempo == 128.0
                   && std::abs (beatNow (a) - beatNow (b)) < 0.01;
        },
        1000);
    EXPECT_TRUE (together) << "beats " << beatNow (a) << " and " << beatNow (b) << ", tempo " << b.getTimeline().tempo;
    // The head start of 300 ms at 128 BPM is 0.64 beat, so b is past 0.5 as soon as it has taken
    // over the timeline.
    EXPECT_GT (beatNow (b), 0.5) << "the newcomer took the older timeline";
    EXPECT_EQ (b.getPeerNames(), std::vector<std::string> { "alpha" });
    EXPECT_EQ (a.getPeerNames(), std::vector<std::string> { "beta" });
    EXPECT_FALSE (b.setTempoIfNotFollowing (99.0)) << "b follows the group's tempo";
    EXPECT_EQ (b.getTimeline().tempo, 128.0);

    a.setTempo (100.0);
    EXPECT_TRUE (waitFor ([&] { return b.getTimeline().tempo == 100.0; }, 500));
    // Unlike setTempoIfNotFollowing, setTempo also works on a node that follows, and the change
    // must travel back to a.
    b.setTempo (132.0);
    EXPECT_TRUE (waitFor ([&] { return a.getTimeline().tempo == 132.0; }, 500));
    EXPECT_TRUE (waitFor ([&] { return std::abs (beatNow (a) - beatNow (b)) < 0.01; }, 500));

    GroupListener listener;
    // Takes in the announcements already on their way, so that the next receive starts just before
    // the stop.
    listener.receive (50);
    a.stop();
    EXPECT_FALSE (a.isRunning());
    int byes = 0;
    for (auto& [m, from] : listener.receive (150))
        byes += std::holds_alternative<ByeMessage> (m.payload) ? 1 : 0;
    // Exactly one bye is expected: none would leave b waiting for the silence timeout, and more
    // would mean that stop repeats itself.
    EXPECT_EQ (byes, 1);
    EXPECT_TRUE (waitFor ([&] { return b.syncedPeerCount == 0 && b.getPeerNames().empty(); }, 500))
        << "the bye drops the peer well before the silence timeout";

    // A stopped node keeps its last timeline, with the tempo that b had set. Its time stamp must
    // not change over the 20 ms sleep, which would show a worker still running.
    const auto last = a.getTimeline();
    EXPECT_EQ (last.tempo, 132.0);
    sleepMs (20);
    EXPECT_EQ (a.getTimeline().timeMicros, last.timeMicros) << "a stopped node's timeline stays put";
    EXPECT_GT (beatNow (a), last.beat) << "and its beat still advances with the clock";
}

TEST_F (SocketTest, AHeldPortFailsTheStart)
{
    int plain = ::socket (AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE (plain, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons (20850);
    // A plain bind without address reuse holds the port for this socket alone, so both the node
    // and the front end must fail to bind it.
    ASSERT_EQ (::bind (plain, reinterpret_cast<sockaddr*> (&local), sizeof local), 0);

    SyncNode node (config ("n"));
    EXPECT_FALSE (node.start());
    EXPECT_FALSE (node.isRunning());
    EXPECT_TRUE (juce::String (node.getStatus()).startsWith ("bind port 20850: ")) << node.getStatus();

    NetworkSync sync (config ("front"));
    EXPECT_FALSE (sync.setEnabled (true, 128.0));
    EXPECT_FALSE (sync.enabled.load());
    EXPECT_TRUE (sync.getStatusText().startsWith ("bind port 20850: ")) << sync.getStatusText();

    ::close (plain);
    // The same node object is started again after its failure, so a failed start must leave
    // nothing behind that blocks the next one.
    EXPECT_TRUE (node.start()) << node.getStatus();
    EXPECT_TRUE (node.getStatus().empty()) << "a good start clears the old error";
}

TEST_F (SocketTest, BadGroupAndMissingThreadLeaveTheNodeStopped)
{
    auto bad = config ("n");
    // The address has three parts instead of four, so start must refuse it and name it in the
    // status.
    bad.group = "239.255.69";
    SyncNode node (bad);
    EXPECT_FALSE (node.start());
    EXPECT_EQ (node.getStatus(), "bad multicast group 239.255.69");

    FailingThreadNode failing (config ("f"));
    EXPECT_FALSE (failing.start());
    EXPECT_FALSE (failing.isRunning());
    EXPECT_EQ (failing.getStatus(), "thread: Resource temporarily unavailable");
    EXPECT_TRUE (failing.getPeerNames().empty());
    // Stopping a node that did not start must return normally, with no worker to wait for.
    failing.stop();

    // Its sockets were closed: the group port can be held exclusively again.
    int plain = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons (20850);
    // This bind asks for sole use of the port, so it would fail if the node had left its group
    // socket open.
    EXPECT_EQ (::bind (plain, reinterpret_cast<sockaddr*> (&local), sizeof local), 0);
    ::close (plain);
}

TEST_F (SocketTest, PingsFromAppsAreAnsweredAndJunkIsIgnored)
{
    SyncNode node (config ("n"));
    // Opened before the node starts, so that its first announcements are heard.
    GroupListener listener;
    ASSERT_TRUE (node.start()) << node.getStatus();

    std::uint16_t nodePort = 0;
    // The node's unicast port is not known in advance, so it is taken from the announced state. A
    // port of 0 after the loop means that no announcement came.
    for (auto& [m, from] : listener.receive (300))
        if (auto* s = std::get_if<StateMessage> (&m.payload))
            nodePort = s->port;
    ASSERT_NE (nodePort, 0);

    SocketHandle app = invalidSocket;
    std::string status;
    ASSERT_TRUE (openUnicastSocket (app, status)) << status;
    const Endpoint target { 0x7F000001u, nodePort };

    // Junk and truncated datagrams first: the node must go on answering.
    const std::vector<std::uint8_t> junk[] = { {}, { 'K', 'O', 'V', '1' }, std::vector<std::uint8_t> (1400, 0xFF) };
    // The three inputs are an empty datagram, a bare four-byte one and 1400 bytes of 0xFF: nothing
    // to read, too little to read, and a long one with no valid start.
    for (auto& j : junk)
        sendDatagram (app, j.data(), j.size(), target);
    auto truncatedState = encodeMessage ({ 42, StateMessage {} });
    // Cutting one byte off a valid state checks the far end of decoding, where everything but the
    // last byte is right.
    truncatedState.resize (truncatedState.size() - 1);
    sendDatagram (app, truncatedState.data(), truncatedState.size(), target);

    const auto ping = encodeMessage ({ 4242, PingMessage { 7, 1234 } });
    ASSERT_TRUE (sendDatagram (app, ping.data(), ping.size(), target));
    std::optional<PongMessage> pong;
    // The result of waitFor is not needed, because the pong itself is checked right after. Each
    // poll waits up to 5 ms and reads at most one datagram.
    waitFor (
        [&] {
            if (pollSockets (app, invalidSocket, 5) == invalidSocket)
                return false;
            std::uint8_t buffer[kMaxDatagramBytes];
            Endpoint from;
            const auto n = receiveDatagram (app, buffer, sizeof buffer, from);
            // A failed receive is turned into a length of 0, so a negative count does not become a
            // huge size.
            if (auto m = decodeMessage (buffer, n > 0 ? static_cast<std::size_t> (n) : 0))
                if (auto* p = std::get_if<PongMessage> (&m->payload))
                    pong = *p;
            return pong.has_value();
        },
        500);
    ASSERT_TRUE (pong);
    EXPECT_EQ (pong->sequence, 7u);
    EXPECT_EQ (pong->pingMicros, 1234);
    EXPECT_TRUE (
        waitFor ([&] { return node.getPeerReport() == std::vector<std::string> { "app at 127.0.0.1" }; }, 200));
    // An app that only pings counts as unsynced, although it has sent no state.
    EXPECT_EQ (node.unsyncedPeerCount.load(), 1);
    closeSocket (app);
}

TEST_F (SocketTest, FrontEndAdoptsTheGroupTempoThenPushesLocalChanges)
{
    auto makeBpm = [] {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "bpm", 1 }, "Tempo", juce::NormalisableRange<float> (60.0f, 200.0f, 0.1f), 134.0f);
    };
    auto bpmA = makeBpm();
    auto bpmB = makeBpm();
    NetworkSync a (config ("A"));
    NetworkSync b (config ("B"));

    // Joined at 120, then "bpm" changes before the first exchange (a session
    // restored after the start): alone in the group, the parameter's tempo stands.
    ASSERT_TRUE (a.setEnabled (true, 120.0)) << a.getStatusText();
    EXPECT_TRUE (a.enabled.load());
    // The parameter moves away from the tempo of the join before the first syncTempo. With no peer
    // to adopt from, that call must hand 128 to the node instead of setting the parameter back to
    // 120.
    bpmA->setValueNotifyingHost (bpmA->convertTo0to1 (128.0f));
    a.syncTempo (*bpmA);
    EXPECT_FLOAT_EQ (bpmA->get(), 128.0f) << "alone in the group, the restored tempo stays";
    EXPECT_EQ (a.node->getTimeline().tempo, 128.0) << "and becomes the node's";
    sleepMs (100);
    // After 100 ms at 128 BPM the beat has gained about 0.21. A restart would begin a new timeline
    // and fall behind this value.
    const double beatBefore = beatNow (*a.node);
    EXPECT_TRUE (a.setEnabled (true, 128.0));
    EXPECT_GE (beatNow (*a.node), beatBefore) << "enabling twice does not restart";

    bpmB->setValueNotifyingHost (bpmB->convertTo0to1 (90.0f));
    ASSERT_TRUE (b.setEnabled (true, 90.0)) << b.getStatusText();
    const bool adopted = waitFor (
        [&] {
            // Both front ends are polled in each round, so a wrong push from b would also reach
            // the parameter of a and be seen below.
            b.syncTempo (*bpmB);
            a.syncTempo (*bpmA);
            return bpmB->get() == 128.0f;
        },
        1000);
    EXPECT_TRUE (adopted) << bpmB->get();
    EXPECT_EQ (a.node->getTimeline().tempo, 128.0) << "the newcomer's own tempo never reached the group";
    EXPECT_FLOAT_EQ (bpmA->get(), 128.0f);

    bpmB->setValueNotifyingHost (bpmB->convertTo0to1 (140.0f));
    EXPECT_TRUE (waitFor (
        [&] {
            b.syncTempo (*bpmB);
            a.syncTempo (*bpmA);
            // Compared with a small tolerance, because the parameter stores the tempo scaled to 0
            // to 1 and the conversion back may round.
            return std::abs (bpmA->get() - 140.0f) < 1e-3f;
        },
        500))
        << bpmA->get();

    EXPECT_TRUE (a.setEnabled (false, 0.0));
    EXPECT_FALSE (a.enabled.load());
    EXPECT_FALSE (a.node->isRunning());
}
