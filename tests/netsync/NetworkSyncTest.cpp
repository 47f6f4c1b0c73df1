// The front end's parts that need no sockets: the node stays stopped throughout.
#include "netsync/NetworkSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using bv::NetworkSync;
using bv::kov::SyncNode;
using bv::kov::Timeline;

namespace
{
std::unique_ptr<juce::AudioParameterFloat> makeBpm (float value)
{
    auto p = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "bpm", 1 }, "Tempo",
                                                          juce::NormalisableRange<float> (60.0f, 200.0f, 0.1f), 134.0f);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    return p;
}

float valueOf (const juce::AudioParameterFloat& p) { return p.get(); }

bool isValidUtf8 (const std::string& s) { return bv::kov::sanitiseName (s) == s; }
} // namespace

TEST (NetworkSyncName, PeerNameFollowsTheHostName)
{
    EXPECT_EQ (NetworkSync::makePeerName ("studio"), "Velmora (studio)");
    EXPECT_EQ (NetworkSync::makePeerName (""), "Velmora");

    const auto longName = NetworkSync::makePeerName (juce::String::repeatedString ("h", 40));
    EXPECT_EQ (longName.length(), 32);
    EXPECT_TRUE (longName.startsWith ("Velmora ("));
    EXPECT_FALSE (longName.containsChar (')'));

    // Two-byte characters: 32 characters would be too many bytes; the cut keeps whole ones.
    const auto wide = NetworkSync::makePeerName (juce::String::repeatedString (juce::String::fromUTF8 ("\xC3\xA9"), 30));
    const std::string utf8 = wide.toStdString();
    EXPECT_LE (utf8.size(), bv::kov::kMaxNameBytes);
    EXPECT_TRUE (isValidUtf8 (utf8));
    EXPECT_TRUE (wide.startsWith ("Velmora (\xC3\xA9"));
}

TEST (NetworkSyncPosition, TimelineIsEvaluatedAtTheGivenTime)
{
    const Timeline t { 120.0, 8.0, 1000000 };
    auto p = NetworkSync::evaluate (t, 1500000);
    EXPECT_TRUE (p.valid);
    EXPECT_DOUBLE_EQ (p.beat, 9.0);
    EXPECT_EQ (p.bpm, 120.0);

    EXPECT_EQ (NetworkSync::evaluate ({ 1000.0, 0.0, 0 }, 0).bpm, 400.0);
    EXPECT_EQ (NetworkSync::evaluate ({ 5.0, 0.0, 0 }, 0).bpm, 20.0);
}

TEST (NetworkSyncPosition, UnplayableTimelinesAreNotValid)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Timeline cases[] = {
        { 120.0, 1e300, 0 },
        { 120.0, -1e300, 0 },
        { 120.0, nan, 0 },
        { 120.0, inf, 0 },
        { 120.0, 5.0e9, 0 },
        { 400.0, bv::kov::kMaxAbsBeat, 123456789 - 1000000 }, // grown past the limit
        { nan, 0.0, 0 },
        { 1e300, 0.0, 0 },
        { 120.0, 0.0, std::numeric_limits<std::int64_t>::min() },
    };
    for (auto& t : cases)
    {
        const auto p = NetworkSync::evaluate (t, 123456789);
        EXPECT_FALSE (p.valid) << t.tempo << " " << t.beat << " " << t.timeMicros;
        EXPECT_TRUE (p.bpm >= 20.0 && p.bpm <= 400.0);
    }
}

TEST (NetworkSyncPosition, OffsetMovesThePositionLater)
{
    NetworkSync sync (bv::kov::SyncNodeConfig {});
    const auto now = bv::kov::nowMicros();
    const auto timeline = sync.node->getTimeline();
    sync.offsetMs = 50.0;
    const auto p = sync.positionAt (now, 0.010);
    ASSERT_TRUE (p.valid);
    EXPECT_DOUBLE_EQ (p.beat, NetworkSync::evaluate (timeline, now + 10000 - 50000).beat);

    sync.offsetMs = -100.0;
    EXPECT_DOUBLE_EQ (sync.positionAt (now, 0.0).beat, NetworkSync::evaluate (timeline, now + 100000).beat);
    EXPECT_TRUE (sync.positionAt (now, std::numeric_limits<double>::quiet_NaN()).valid);
}

TEST (NetworkSyncTempo, GroupTempoIsAdoptedFirstThenLocalChangesArePushed)
{
    NetworkSync sync (bv::kov::SyncNodeConfig {});
    auto bpm = makeBpm (90.0f);

    sync.syncTempo (*bpm);
    EXPECT_FLOAT_EQ (valueOf (*bpm), 120.0f) << "the group's tempo wins the first exchange";
    EXPECT_EQ (sync.node->getTimeline().tempo, 120.0);
    sync.syncTempo (*bpm);
    EXPECT_EQ (sync.node->getTimeline().tempo, 120.0);

    bpm->setValueNotifyingHost (bpm->convertTo0to1 (140.0f));
    sync.syncTempo (*bpm);
    EXPECT_NEAR (sync.node->getTimeline().tempo, 140.0, 1e-4) << "a local change goes to the group";
    EXPECT_NEAR (valueOf (*bpm), 140.0f, 1e-4);

    sync.node->setTempo (100.04); // as if a peer changed the group's tempo
    sync.syncTempo (*bpm);
    EXPECT_NEAR (valueOf (*bpm), 100.0f, 1e-4) << "snapped to the parameter's steps";
    sync.syncTempo (*bpm);
    sync.syncTempo (*bpm);
    EXPECT_EQ (sync.node->getTimeline().tempo, 100.04) << "the adopted tempo is not pushed back";
}

TEST (NetworkSyncTempo, ExchangeReturnsWhatToWrite)
{
    NetworkSync sync (bv::kov::SyncNodeConfig {});
    const juce::NormalisableRange<float> range (60.0f, 200.0f, 0.1f);
    auto first = sync.exchangeTempo (90.0f, range);
    ASSERT_TRUE (first);
    EXPECT_FLOAT_EQ (*first, 120.0f);
    EXPECT_FALSE (sync.exchangeTempo (*first, range));
    EXPECT_FALSE (sync.exchangeTempo (150.0f, range));
    EXPECT_EQ (sync.node->getTimeline().tempo, 150.0);
    EXPECT_FALSE (sync.exchangeTempo (150.0f, range));
}

TEST (SyncNodeStopped, TempoChangesRebaseTheTimeline)
{
    SyncNode node (bv::kov::SyncNodeConfig {});
    EXPECT_FALSE (node.isRunning());
    const auto first = node.getTimeline();
    EXPECT_EQ (first.tempo, 120.0);
    EXPECT_EQ (first.beat, 0.0);

    node.setTempo (0.0);
    node.setTempo (-5.0);
    node.setTempo (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (node.getTimeline().timeMicros, first.timeMicros);
    EXPECT_EQ (node.getTimeline().tempo, 120.0);

    node.setTempo (90.0);
    const auto after = node.getTimeline();
    EXPECT_EQ (after.tempo, 90.0);
    EXPECT_GE (after.timeMicros, first.timeMicros);
    EXPECT_NEAR (after.beat, NetworkSync::evaluate (first, after.timeMicros).beat, 1e-12)
        << "the position runs on through the change";

    node.stop(); // a node that never ran: nothing happens
    EXPECT_TRUE (node.getStatus().empty());
    EXPECT_TRUE (node.getPeerNames().empty());
    EXPECT_TRUE (node.getPeerReport().empty());
}

TEST (SyncNodeTimeline, ABoundedReadKeepsTheLastGoodCopyWhileTheWriterIsMidUpdate)
{
    // A writer that stops between the two counter steps (the worker thread
    // pre-empted mid-update) must not hold the audio thread.
    struct StalledWriter : bv::kov::PublishedTimeline
    {
        void stallMidUpdate() { sequence.fetch_add (1); }
        void finishUpdate() { sequence.fetch_add (1); }
    };
    StalledWriter published;
    published.publish ({ 128.0, 4.0, 1000 });
    Timeline lastGood;
    ASSERT_TRUE (published.tryRead (lastGood));

    published.stallMidUpdate();
    Timeline read = lastGood;
    EXPECT_FALSE (published.tryRead (read));
    EXPECT_EQ (read.tempo, 128.0);
    EXPECT_EQ (read.beat, 4.0);
    EXPECT_EQ (read.timeMicros, 1000);

    published.finishUpdate();
    published.publish ({ 90.0, 8.0, 2000 });
    ASSERT_TRUE (published.tryRead (read));
    EXPECT_EQ (read.tempo, 90.0);
}

TEST (SyncNodeTimeline, ReadsUnderAWriterAreNeverTorn)
{
    bv::kov::PublishedTimeline published;
    published.publish ({ 1.0, 1.0, 1 });
    std::atomic<bool> done { false };
    std::thread writer ([&]
                        {
                            for (int k = 2; ! done.load(); ++k)
                                published.publish ({ double (k), double (k), k });
                        });
    int whole = 0;
    for (int i = 0; i < 200000; ++i)
    {
        Timeline t;
        if (! published.tryRead (t))
            continue;
        ++whole;
        ASSERT_TRUE (t.tempo == t.beat && t.beat == double (t.timeMicros)) << t.tempo << " " << t.beat << " " << t.timeMicros;
    }
    const auto waited = published.read();
    done.store (true);
    writer.join();
    EXPECT_GT (whole, 0);
    EXPECT_EQ (waited.tempo, waited.beat);
}
