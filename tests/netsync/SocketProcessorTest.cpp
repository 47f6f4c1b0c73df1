// The standalone processor in a tempo group, inside the private network namespace
// that run-in-private-network.sh makes; anywhere else these tests skip.
#include "netsync/NetworkSync.h"
#include "netsync/PrivateNetwork.h"
#include "netsync/SocketHelpers.h"
#include "netsync/SyncNode.h"
#include "processor/Settings.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
using bvtest::waitFor;

// Fields not set here, such as the group, keep their defaults, so the peer meets the processor in
// the same group.
bv::kov::SyncNodeConfig peerConfig (double tempo)
{
    bv::kov::SyncNodeConfig c;
    c.name = "Peer";
    c.tempo = tempo;
    return c;
}
} // namespace

TEST (SocketTestProcessor, JoinsTheGroupAdoptsItsTempoThenPlaysInItsBars)
{
    if (! bvtest::inPrivateNetwork())
        GTEST_SKIP() << "needs a private network namespace (run through run-in-private-network.sh)";

    // The peer joins first, so its timeline is the older one and its 150 BPM must win over the
    // processor's 120.
    bv::NetworkSync peer (peerConfig (150.0));
    ASSERT_TRUE (peer.setEnabled (true, 150.0)) << peer.getStatusText();

    auto p = bvtest::makeStandalone();
    ASSERT_NE (p->getNetworkSync(), nullptr);
    EXPECT_FALSE (p->getNetworkSync()->enabled.load()) << "off until the setting says otherwise";
    p->setParameterFromUi ("bpm", 120.0f);
    ASSERT_TRUE (p->setKovEnabled (true)) << p->getNetworkSync()->getStatusText();
    EXPECT_TRUE (bv::settings::getBool ("kovEnabled", false));

    // Joining adopts the group's tempo first.
    EXPECT_TRUE (waitFor (
        [&] {
            // The timer callback is called by hand, as it carries the tempo between the parameter
            // and the node. The wait must end before the next change, or 100 BPM could be taken
            // for a tempo from before the join.
            p->timerCallback();
            return std::abs (p->paramValue ("bpm") - 150.0f) < 0.05f;
        },
        2000))
        << p->paramValue ("bpm");

    // A local change is pushed to the group after that.
    p->setParameterFromUi ("bpm", 100.0f);
    EXPECT_TRUE (waitFor (
        [&] {
            p->timerCallback();
            return std::abs (peer.node->getTimeline().tempo - 100.0) < 0.05;
        },
        2000))
        << peer.node->getTimeline().tempo;

    // With "run" on, the sequencer starts on one of the group's bar lines and
    // then follows the group's beat.
    constexpr double rate = 48000.0;
    // A block of 480 samples at 48 kHz lasts 10 ms. The 9 ms sleeps below keep the audio near real
    // time, which matters because the group's beat follows the real clock.
    constexpr int block = 480;
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    p->setParameterFromUi ("run", 1.0f);
    juce::AudioBuffer<float> buffer (4, block);
    juce::MidiBuffer midi;
    bool started = false;
    // 400 blocks are about 4 s, more than one bar, so a bar line is sure to come up within the
    // loop.
    for (int i = 0; i < 400 && ! started; ++i) // 100 BPM: a bar is 2.4 s
    {
        p->processBlock (buffer, midi);
        // Running may already be set while the start waits for the bar line: the first
        // step played is what counts.
        started = p->getDeckEngine().sequencer.currentStep.load() >= 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (9));
    }
    ASSERT_TRUE (started);
    EXPECT_EQ (p->getDeckEngine().sequencer.currentStep.load(), 0) << "the start waits for a bar line";

    for (int i = 0; i < 20; ++i)
    {
        p->processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (9));
    }
    // The expected step comes from the peer's timeline and not from the processor, so the two
    // sides are compared independently.
    const auto timeline = peer.node->getTimeline();
    const double beat =
        bv::timelineBeatAt (timeline.tempo, timeline.beat, timeline.timeMicros, (double) bv::kov::nowMicros());
    // There are four steps to a beat and 16 to a bar: beat 5.3 gives 21.2, floored to 21, which is
    // step 5.
    const int expectedStep = (int) std::fmod (std::floor (beat * 4.0), 16.0);
    const int step = p->getDeckEngine().sequencer.currentStep.load();
    // The distance is taken both ways round the bar, so step 15 against an expected 0 gives 15 and
    // 1, and the smaller counts. One step of slack is needed because the last block ran shortly
    // before the beat was read.
    EXPECT_LE (std::min ((step - expectedStep + 16) % 16, (expectedStep - step + 16) % 16), 1)
        << "step " << step << " beat " << beat;

    EXPECT_TRUE (p->setKovEnabled (false));
    EXPECT_FALSE (p->getNetworkSync()->enabled.load());
    // The fallback is the opposite of the expected value, so a missing setting would fail here
    // instead of passing unnoticed.
    EXPECT_FALSE (bv::settings::getBool ("kovEnabled", true));
}

TEST (SocketTestProcessor, TheStoredSettingsStartAndPlaceTheSync)
{
    if (! bvtest::inPrivateNetwork())
        GTEST_SKIP() << "needs a private network namespace (run through run-in-private-network.sh)";

    // Both settings must be written before makeStandalone, because the processor reads them while
    // it is built. The stored offset of 250 ms comes back as 100, so it is limited on the way.
    bv::settings::setBool ("kovEnabled", true);
    bv::settings::setDouble ("kovOffsetMs", 250.0);
    auto p = bvtest::makeStandalone();
    ASSERT_NE (p->getNetworkSync(), nullptr);
    EXPECT_TRUE (p->getNetworkSync()->enabled.load()) << p->getNetworkSync()->getStatusText();
    EXPECT_DOUBLE_EQ (p->getNetworkSync()->offsetMs.load(), 100.0);

    // The plug-in never makes the sync.
    auto plugin = bvtest::makePlugin();
    EXPECT_EQ (plugin->getNetworkSync(), nullptr);
}

TEST (SocketTestProcessor, ASessionRestoredAfterTheStartKeepsItsTempoWhileAlone)
{
    if (! bvtest::inPrivateNetwork())
        GTEST_SKIP() << "needs a private network namespace (run through run-in-private-network.sh)";

    // The session saved at 90 BPM.
    juce::MemoryBlock session;
    {
        auto saved = bvtest::makePlugin();
        saved->setParameterFromUi ("bpm", 90.0f);
        saved->getStateInformation (session);
    }

    // The standalone application joins the group while it is built, before the
    // holder restores the session.
    bv::settings::setBool ("kovEnabled", true);
    auto p = bvtest::makeStandalone();
    ASSERT_TRUE (p->getNetworkSync()->enabled.load()) << p->getNetworkSync()->getStatusText();
    // Restoring comes after the join, so the node is already running with another tempo when the
    // parameter changes to 90.
    p->setStateInformation (session.getData(), (int) session.getSize());
    ASSERT_FLOAT_EQ (p->paramValue ("bpm"), 90.0f);

    // About a third of a second of timer callbacks gives a wrong adoption time to show: the node's
    // tempo from the join must not overwrite the restored one.
    for (int i = 0; i < 10; ++i)
    {
        p->timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (33));
    }
    EXPECT_FLOAT_EQ (p->paramValue ("bpm"), 90.0f) << "alone in the group, the restored tempo stands";

    // Opened only after the callbacks, so it hears what the node announces once the restored tempo
    // should have reached it.
    bvtest::GroupListener listener;
    std::vector<double> announced;
    for (auto& [m, from] : listener.receive (600))
        if (auto* s = std::get_if<bv::kov::StateMessage> (&m.payload))
            announced.push_back (s->tempo);
    ASSERT_FALSE (announced.empty());
    for (double tempo : announced)
        EXPECT_EQ (tempo, 90.0);
}

TEST (SocketTestProcessor, AFailedJoinIsStoredAsOff)
{
    if (! bvtest::inPrivateNetwork())
        GTEST_SKIP() << "needs a private network namespace (run through run-in-private-network.sh)";

    // Another program holds the group port exclusively.
    const int plain = ::socket (AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE (plain, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons (bv::NetworkSync::groupPort);
    ASSERT_EQ (::bind (plain, reinterpret_cast<sockaddr*> (&local), sizeof local), 0);

    auto p = bvtest::makeStandalone();
    // Stored as on just before the attempt, so the false read at the end must have been written by
    // the failed call.
    bv::settings::setBool ("kovEnabled", true);
    EXPECT_FALSE (p->setKovEnabled (true));
    EXPECT_FALSE (p->getNetworkSync()->enabled.load());
    EXPECT_FALSE (bv::settings::getBool ("kovEnabled", true));
    ::close (plain);
}
