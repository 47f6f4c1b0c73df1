// The front end's parts that need no sockets: the node stays stopped throughout.
#include "netsync/NetworkSync.h"

#include "engine/sequencing/Sequencer.h"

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
    // The host-facing setter takes a value normalised to 0..1, so the BPM has to be converted
    // first. The range also snaps to steps of 0.1, which the tempo tests rely on.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    return p;
}

float valueOf (const juce::AudioParameterFloat& p)
{
    return p.get();
}

bool isValidUtf8 (const std::string& s)
{
    // Sanitising replaces malformed bytes, so text that comes back unchanged had none. Control
    // characters are dropped as well, so this is stricter than a pure UTF-8 check.
    return bv::kov::sanitiseName (s) == s;
}
} // namespace

TEST (NetworkSyncName, PeerNameFollowsTheHostName)
{
    EXPECT_EQ (NetworkSync::makePeerName ("studio"), "Velmora (studio)");
    EXPECT_EQ (NetworkSync::makePeerName (""), "Velmora");

    // The prefix with its bracket takes 9 characters, which leaves 23 of the 40 letters and no
    // room for the closing bracket.
    const auto longName = NetworkSync::makePeerName (juce::String::repeatedString ("h", 40));
    EXPECT_EQ (longName.length(), 32);
    EXPECT_TRUE (longName.startsWith ("Velmora ("));
    EXPECT_FALSE (longName.containsChar (')'));

    // Two-byte characters: 32 characters would be too many bytes; the cut keeps whole ones.
    const auto wide =
        NetworkSync::makePeerName (juce::String::repeatedString (juce::String::fromUTF8 ("\xC3\xA9"), 30));
    // Uncut, this name would be 9 + 30 * 2 + 1 = 70 bytes. Within 32 bytes, 11 two-byte characters
    // fit (31 bytes); a twelfth would have to be split.
    const std::string utf8 = wide.toStdString();
    EXPECT_LE (utf8.size(), bv::kov::kMaxNameBytes);
    EXPECT_TRUE (isValidUtf8 (utf8));
    EXPECT_TRUE (wide.startsWith ("Velmora (\xC3\xA9"));
}

TEST (NetworkSyncPosition, TimelineIsEvaluatedAtTheGivenTime)
{
    // Half a second at 120 BPM is one beat, so 8 becomes 9. The second case looks two seconds back
    // at 90 BPM, three beats before -2.
    EXPECT_DOUBLE_EQ (bv::timelineBeatAt (120.0, 8.0, 1000000, 1500000.0), 9.0);
    EXPECT_DOUBLE_EQ (bv::timelineBeatAt (90.0, -2.0, 4000000, 2000000.0), -5.0);
}

TEST (NetworkSyncPosition, UnplayableTimelinesAreNotPlayed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each timeline is evaluated at 123456789 microseconds. The 400 BPM case starts on the limit
    // one second earlier and has run about 6.7 beats past it, so checking the stored beat alone
    // would not be enough.
    const Timeline cases[] = {
        { 120.0, 1e300, 0 },
        { 120.0, -1e300, 0 },
        { 120.0, nan, 0 },
        { 120.0, inf, 0 },
        { 120.0, 5.0e9, 0 },
        { 400.0, bv::maxPlayableBeat, 123456789 - 1000000 }, // grown past the limit
        { nan, 0.0, 0 },
        { 1e300, 0.0, 0 },
        { 120.0, 0.0, std::numeric_limits<std::int64_t>::min() },
    };
    for (auto& t : cases)
        EXPECT_FALSE (bv::isBeatPlayable (bv::timelineBeatAt (t.tempo, t.beat, t.timeMicros, 123456789.0)))
            << t.tempo << " " << t.beat << " " << t.timeMicros;
    // The largest beat accepted from the wire, after 1000 seconds at 400 BPM, is some 6667 beats
    // further on and must still be playable. The two limits need at least that much distance.
    EXPECT_TRUE (bv::isBeatPlayable (bv::timelineBeatAt (400.0, bv::kov::kMaxAbsBeat, 0, 1.0e9)));
}

TEST (NetworkSyncPosition, BlockAndLatencyMoveThePositionAheadAndTheOffsetLater)
{
    NetworkSync sync (bv::kov::SyncNodeConfig {});
    const auto now = bv::kov::nowMicros();
    // With the node stopped and no tempo set, the timeline stays as it is, so one copy serves as
    // the reference for each case.
    const auto timeline = sync.node->getTimeline();
    const auto beatAt = [&] (double micros) {
        return bv::timelineBeatAt (timeline.tempo, timeline.beat, timeline.timeMicros, micros);
    };

    struct Case
    {
        double offsetMs;
        int block;
        // The expected lead is block length plus latency minus offset, at 48 kHz: 4800 samples are
        // 100 ms, and 20 ms of latency make 120000 microseconds. A NaN latency also cancels the 10
        // ms of its block.
        double latency, aheadMicros;
    };
    const Case cases[] = {
        { 50.0, 480, 0.0, 10000 - 50000 }, // 10 ms block, 50 ms later
        { -100.0, 0, 0.0, 100000 },
        { 0.0, 4800, 0.02, 120000 },
        { 0.0, 480, std::numeric_limits<double>::quiet_NaN(), 0 }, // no lead at all
        { 0.0, 0, 60.0, 10000000 }, // held at 10 s
    };
    for (const auto& c : cases)
    {
        sync.offsetMs = c.offsetMs;
        const auto net = sync.clockInputForAudio (now, c.block, c.latency);
        EXPECT_EQ (net.offsetMs, c.offsetMs);
        EXPECT_DOUBLE_EQ (bv::networkBeat (net, 48000.0), beatAt ((double) now + c.aheadMicros)) << c.aheadMicros;
    }
}

TEST (NetworkSyncPosition, TheAudioPathPlaysTheNetworkBeat)
{
    // Once the sequencer runs, the position source places each block exactly there.
    NetworkSync sync (bv::kov::SyncNodeConfig {});
    sync.offsetMs = 30.0;
    bv::PositionSource source;
    bv::PositionSourceInput in;
    in.numSamples = 512;
    in.sampleRate = 48000.0;
    in.run = 1.0f;
    in.sequencerRunning = true;
    for (int block = 0; block < 3; ++block)
    {
        // 512 samples at 48 kHz last about 10667 microseconds, so successive calls look like
        // consecutive audio blocks without waiting for them.
        const auto net = sync.clockInputForAudio (bv::kov::nowMicros() + block * 10667, 512, 0.008);
        // The input holds a pointer to a local of this round, so it has to be set again for each
        // block before getPosition reads it.
        in.network = &net;
        const auto pos = source.getPosition (in);
        EXPECT_TRUE (pos.playing);
        EXPECT_EQ (pos.ppqPosition, bv::networkBeat (net, 48000.0));
        EXPECT_EQ (pos.bpm, bv::clampTempo (net.tempo));
    }
}

TEST (NetworkSyncTempo, GroupTempoIsAdoptedFirstThenLocalChangesArePushed)
{
    NetworkSync sync (bv::kov::SyncNodeConfig {});
    auto bpm = makeBpm (90.0f);

    sync.syncTempo (*bpm);
    EXPECT_FLOAT_EQ (valueOf (*bpm), 120.0f) << "the group's tempo wins the first exchange";
    EXPECT_EQ (sync.node->getTimeline().tempo, 120.0);
    // An exchange with nothing changed on either side must leave the group's tempo alone.
    sync.syncTempo (*bpm);
    EXPECT_EQ (sync.node->getTimeline().tempo, 120.0);

    bpm->setValueNotifyingHost (bpm->convertTo0to1 (140.0f));
    sync.syncTempo (*bpm);
    EXPECT_NEAR (sync.node->getTimeline().tempo, 140.0, 1e-4) << "a local change goes to the group";
    EXPECT_NEAR (valueOf (*bpm), 140.0f, 1e-4);

    sync.node->setTempo (100.04); // as if a peer changed the group's tempo
    sync.syncTempo (*bpm);
    EXPECT_NEAR (valueOf (*bpm), 100.0f, 1e-4) << "snapped to the parameter's steps";
    // The parameter now shows 100.0 while the group runs at 100.04. Taking that rounding gap for a
    // local change would pull the group to 100.0, so two more exchanges check that nothing is
    // sent.
    sync.syncTempo (*bpm);
    sync.syncTempo (*bpm);
    EXPECT_EQ (sync.node->getTimeline().tempo, 100.04) << "the adopted tempo is not pushed back";
}

TEST (NetworkSyncTempo, ExchangeReturnsWhatToWrite)
{
    NetworkSync sync (bv::kov::SyncNodeConfig {});
    const juce::NormalisableRange<float> range (60.0f, 200.0f, 0.1f);
    // The result is the value to write to the parameter, or empty if there is nothing to write. A
    // changed input such as 150 goes to the node and gives an empty result.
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

    // A tempo that is zero, negative or NaN must be ignored completely. The unchanged start time
    // shows that the timeline was not even rebased.
    node.setTempo (0.0);
    node.setTempo (-5.0);
    node.setTempo (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (node.getTimeline().timeMicros, first.timeMicros);
    EXPECT_EQ (node.getTimeline().tempo, 120.0);

    node.setTempo (90.0);
    const auto after = node.getTimeline();
    EXPECT_EQ (after.tempo, 90.0);
    EXPECT_GE (after.timeMicros, first.timeMicros);
    // The new timeline has to start at the beat the old one had reached at that moment; keeping
    // the old beat with a new start time would make the position jump.
    EXPECT_NEAR (after.beat, bv::timelineBeatAt (first.tempo, first.beat, first.timeMicros, (double) after.timeMicros),
                 1e-12)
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
        // A publish steps the counter twice, before and after writing. One extra step therefore
        // leaves it as if a write were in progress, and finishUpdate() restores the balance
        // without touching the data.
        void stallMidUpdate() { sequence.fetch_add (1); }
        void finishUpdate() { sequence.fetch_add (1); }
    };
    StalledWriter published;
    published.publish ({ 128.0, 4.0, 1000 });
    Timeline lastGood;
    ASSERT_TRUE (published.tryRead (lastGood));

    published.stallMidUpdate();
    // Starts from the good copy so that the checks below can tell whether a failed read wrote to
    // its argument.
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
    // Published before the writer starts, so that even the first read finds three equal fields.
    published.publish ({ 1.0, 1.0, 1 });
    std::atomic<bool> done { false };
    // Every publish carries the same number in its three fields, so a read that mixes two
    // publishes shows up as fields that differ.
    std::thread writer ([&] {
        for (int k = 2; ! done.load(); ++k)
            published.publish ({ double (k), double (k), k });
    });
    int whole = 0;
    for (int i = 0; i < 200000; ++i)
    {
        Timeline t;
        if (! published.tryRead (t))
        {
            // On a busy machine the writer may have been stopped halfway through a
            // publish: let it finish, or no read of this time slice can succeed.
            std::this_thread::yield();
            continue;
        }
        // Failed reads are allowed, so successes are counted; without the final check on this
        // number the test could pass having compared nothing.
        ++whole;
        ASSERT_TRUE (t.tempo == t.beat && t.beat == double (t.timeMicros))
            << t.tempo << " " << t.beat << " " << t.timeMicros;
    }
    // The waiting read is made while the writer still runs, so it has to cope with updates in
    // progress too. Stopping the writer first would take that away.
    const auto waited = published.read();
    done.store (true);
    writer.join();
    EXPECT_GT (whole, 0);
    EXPECT_EQ (waited.tempo, waited.beat);
}
