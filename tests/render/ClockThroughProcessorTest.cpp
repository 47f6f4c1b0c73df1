// The step clock as the processor plays it: internal clock timing with swing,
// the published step and pattern, block-size independence, the host's play
// head, the reported latency, determinism and oversized host blocks.

#include "RenderRig.h"
#include "support/AudioSide.h"

using namespace rendertest;

namespace
{
constexpr double fs = 48000.0;
constexpr double defaultBpm = 134.0;
constexpr double swingBeats = 0.3 * 0.125; // default swing 0.3 of an eighth of a beat

double samplesPerBeat (double bpm)
{
    return 60.0 / bpm * fs;
}

/** Where the first hit of step s of the first bar must land. */
int stepSample (int s)
{
    const double beat = s * 0.25 + (s % 2 == 1 ? swingBeats : 0.0);
    return (int) std::floor (beat * samplesPerBeat (defaultBpm));
}

std::unique_ptr<BrumvelAudioProcessor> runningStandalone()
{
    auto p = bvtest::makeStandalone();
    setParam (*p, "run", 1.0f);
    return p;
}

std::vector<bv::dsp::VoiceEvent> hitsOf (const std::vector<bv::dsp::VoiceEvent>& events, int track)
{
    std::vector<bv::dsp::VoiceEvent> out;
    for (const auto& e : events)
        if (e.track == track && (e.type == bv::dsp::VoiceEvent::drumHit || e.type == bv::dsp::VoiceEvent::noteOn))
            out.push_back (e);
    return out;
}
} // namespace

TEST (ClockThroughProcessor, OneBarOfTheDefaultBankLandsOnTheSwungSteps)
{
    Rig rig (runningStandalone(), fs, 512);
    std::vector<int> published;
    const int bar = (int) std::floor (4.0 * samplesPerBeat (defaultBpm));
    rig.render (bar, {}, {}, [&] (int, int) {
        const int s = rig->getDeckEngine().sequencer.currentStep.load();
        if (published.empty() || published.back() != s)
            published.push_back (s);
    });

    // Pattern 1: kick on every beat, the bass on the off-beats and the sixteenth after.
    std::vector<int> kicks, bass;
    for (const auto& e : hitsOf (rig.events, bv::kick))
        kicks.push_back (e.sampleOffset);
    for (const auto& e : hitsOf (rig.events, bv::bass))
        bass.push_back (e.sampleOffset);

    EXPECT_EQ (kicks, (std::vector<int> { stepSample (0), stepSample (4), stepSample (8), stepSample (12) }));
    std::vector<int> expectedBass;
    for (int s : { 2, 3, 6, 7, 10, 11, 14, 15 })
        expectedBass.push_back (stepSample (s));
    EXPECT_EQ (bass, expectedBass);

    // A step is 5373.13 samples; odd sixteenths are 806 samples late.
    EXPECT_NEAR (stepSample (4) / 4.0, 5373.13, 0.5);
    EXPECT_EQ (stepSample (3) - 3 * 5373, 806);

    std::vector<int> steps;
    for (int s = 0; s < 16; ++s)
        steps.push_back (s);
    EXPECT_EQ (published, steps);
}

TEST (ClockThroughProcessor, PatternChangesWaitForStepZero)
{
    Rig rig (runningStandalone(), fs, 256);
    const int bar = (int) std::floor (4.0 * samplesPerBeat (defaultBpm));
    std::vector<std::pair<int, int>> stepAndPattern;
    bool asked = false;
    rig.render (
        2 * bar, {},
        [&] (int, int) {
            if (! asked && rig->getDeckEngine().sequencer.currentStep.load() == 5)
            {
                setParam (*rig, "pattern", 2.0f);
                asked = true;
            }
        },
        [&] (int, int) {
            const std::pair<int, int> now { rig->getDeckEngine().sequencer.currentStep.load(),
                                            rig->getDeckEngine().sequencer.playingPattern.load() };
            if (stepAndPattern.empty() || stepAndPattern.back() != now)
                stepAndPattern.push_back (now);
        });
    ASSERT_TRUE (asked);

    // The first bar plays pattern 1 to its end; the change lands on step 0 of the second.
    int firstChange = -1;
    for (size_t i = 0; i < stepAndPattern.size(); ++i)
        if (stepAndPattern[i].second == 1)
        {
            firstChange = (int) i;
            break;
        }
    ASSERT_GE (firstChange, 0);
    EXPECT_EQ (stepAndPattern[(size_t) firstChange].first, 0);
    EXPECT_EQ (stepAndPattern[(size_t) firstChange - 1], (std::pair<int, int> { 15, 0 }));

    // The second bar's kicks follow pattern 2 (steps 0, 3, 6, 10, 12).
    std::vector<int> kicks;
    for (const auto& e : hitsOf (rig.events, bv::kick))
        if (e.sampleOffset >= stepSample (16) - 1)
            kicks.push_back (e.sampleOffset - stepSample (16));
    ASSERT_EQ (kicks.size(), 5u);
    EXPECT_NEAR (kicks[1], stepSample (3), 1);
    EXPECT_NEAR (kicks[3], stepSample (10), 1);
}

TEST (ClockThroughProcessor, BlockSizeChangesNoEventAndNoTrackThatRendersPerSample)
{
    // The events and the kick track are bit-identical at every block size. The
    // other voices legitimately depend on where the sub-blocks begin: the bass
    // refreshes its filter every 8 samples counted from each render call, and the
    // FM, snare and hat voices notice that they fell silent only at the start of a
    // call, so their noise and feedback state moves on by a different count.
    // The bass and FM are compared by their largest difference, the noisy drums by level.
    const int total = (int) (2.2 * 4.0 * samplesPerBeat (defaultBpm));
    std::vector<Rig> rigs;
    for (int blockSize : { 64, 512, 1024 })
    {
        rigs.emplace_back (runningStandalone(), fs, blockSize);
        setParam (*rigs.back(), "mute_snare", 0.0f);
        setParam (*rigs.back(), "pattern", 2.0f); // pattern 2 has the FM line
        rigs.back().captureTracks = true;
        rigs.back().render (total);
    }

    auto key = [] (const std::vector<bv::dsp::VoiceEvent>& events) {
        std::vector<std::tuple<int, int, int, int, float, bool, bool, int>> k;
        for (const auto& e : events)
            k.emplace_back (e.sampleOffset, e.type, e.track, e.note, e.velocity, e.accent, e.slide, e.durationSamples);
        return k;
    };
    const auto& reference = rigs[0];
    ASSERT_GT (reference.events.size(), 40u);
    for (size_t k = 1; k < rigs.size(); ++k)
    {
        const auto& rig = rigs[k];
        EXPECT_EQ (key (rig.events), key (reference.events)) << "block " << rig.block;
        for (int t : { (int) bv::kick })
        {
            ASSERT_GT (peak (reference.tracks[(size_t) t]), 0.01f) << t;
            EXPECT_EQ (firstDifference (reference.tracks[(size_t) t], rig.tracks[(size_t) t]), (size_t) total)
                << "track " << t << " block " << rig.block;
        }

        for (int t : { (int) bv::bass, (int) bv::fm })
        {
            float diff = 0.0f;
            for (size_t i = 0; i < (size_t) total; ++i)
                diff = std::max (diff, std::abs (reference.tracks[(size_t) t][i] - rig.tracks[(size_t) t][i]));
            // The FM voice keeps its modulator feedback and filter state from before it fell silent.
            const float allowed = t == bv::fm ? 0.05f : 0.01f;
            EXPECT_LT (diff, allowed * peak (reference.tracks[(size_t) t])) << "track " << t << " block " << rig.block;
        }

        // Each snare and hat hit keeps its level within 1.5 dB.
        const size_t step = (size_t) (0.25 * samplesPerBeat (defaultBpm));
        for (int t : { (int) bv::snare, (int) bv::closedHat, (int) bv::openHat })
            for (size_t from = 0; from + step <= (size_t) total; from += step)
            {
                const double a = rms (reference.tracks[(size_t) t], from, from + step);
                const double b = rms (rig.tracks[(size_t) t], from, from + step);
                if (a > 1e-3)
                {
                    EXPECT_NEAR (20.0 * std::log10 (b / a), 0.0, 1.5) << "track " << t << " at " << from;
                }
            }
    }
}

TEST (ClockThroughProcessor, HostPlayHeadDrivesPositionAndTempo)
{
    Rig rig (bvtest::makePlugin(), fs, 500);
    TestPlayHead head;
    head.bpm = 150.0;
    head.ppq = 7.8; // within step 31, the last step of the second bar
    rig->setPlayHead (&head);
    setParam (*rig, "hostSync", 1.0f);
    setParam (*rig, "run", 0.0f);

    const double beatsPerBlock = 500 * head.bpm / 60.0 / fs;
    rig.render (500 * 60, {}, {}, [&] (int, int) { head.ppq += beatsPerBlock; });

    EXPECT_DOUBLE_EQ (bvtest::AudioSide::positionSource (*rig).hostBpm.load(), 150.0);
    // The kicks of the next bar fall on the host's beats 8 and 9 at the host's tempo.
    const auto kicks = hitsOf (rig.events, bv::kick);
    ASSERT_GE (kicks.size(), 2u);
    const double beat = 60.0 / head.bpm * fs;
    EXPECT_NEAR (kicks[0].sampleOffset, 0.2 * beat, 1.0);
    EXPECT_NEAR (kicks[1].sampleOffset - kicks[0].sampleOffset, beat, 1.0);
    // The internal clock is not advanced by a host-driven block.
    EXPECT_DOUBLE_EQ (bvtest::AudioSide::positionSource (*rig).getInternalPosition(), 0.0);

    // A stopped host with "run" off plays nothing.
    head.playing = false;
    rig.clearMeasurements();
    rig.render (480 * 4);
    EXPECT_TRUE (rig.events.empty() || hitsOf (rig.events, bv::kick).empty());
    EXPECT_EQ (rig->getDeckEngine().sequencer.currentStep.load(), -1);
    rig->setPlayHead (nullptr);
}

TEST (ClockThroughProcessor, HostTempoIsClampedTo20To400)
{
    struct Case
    {
        double hostBpm, played;
    };
    for (const auto c : { Case { 500.0, 400.0 }, Case { 10.0, 20.0 }, Case { 250.0, 250.0 } })
    {
        Rig rig (bvtest::makePlugin(), fs, 512);
        TestPlayHead head;
        head.bpm = c.hostBpm;
        head.ppq = 0.0;
        rig->setPlayHead (&head);
        setParam (*rig, "hostSync", 1.0f);

        // The second kick of the bar comes one beat after the first at the played tempo.
        const int total = (int) (1.2 * samplesPerBeat (c.played));
        rig.render (total, {}, {}, [&] (int, int) { head.ppq += 512 * c.played / 60.0 / fs; });
        const auto kicks = hitsOf (rig.events, bv::kick);
        ASSERT_EQ (kicks.size(), 2u) << c.hostBpm;
        EXPECT_NEAR (kicks[1].sampleOffset - kicks[0].sampleOffset, samplesPerBeat (c.played), 1.0) << c.hostBpm;
        rig->setPlayHead (nullptr);
    }
}

TEST (ClockThroughProcessor, KickOnsetComesOutAtTheReportedLatency)
{
    Rig rig (bvtest::makeStandalone(), fs, 512);
    const int latency = (int) std::lround (bvtest::AudioSide::compressor (*rig).getLatencyInSamples())
                        + bvtest::AudioSide::limiter (*rig).getLatencySamples();
    EXPECT_EQ (rig->getLatencySamples(), latency);
    EXPECT_GT (latency, 0);

    // A kick with a hard click, struck at the first sample; the dry kick starts there.
    // With the compressor and limiter off the master chain only delays.
    setParam (*rig, "kA_click", 1.0f);
    setParam (*rig, "compOn", 0.0f);
    setParam (*rig, "limOn", 0.0f);
    rig.render (4096, { noteOn (0, 0, 1, 36, 127) });

    // The output onset: where the rendered signal best lines up with the dry kick,
    // which the key buffer of the first block holds.
    std::vector<float> dry;
    {
        Rig reference (bvtest::makeStandalone(), fs, 4096);
        setParam (*reference, "kA_click", 1.0f);
        reference.render (4096, { noteOn (0, 0, 1, 36, 127) });
        const auto& buses = Access::trackBuses (*reference);
        dry.assign (buses.getReadPointer (0), buses.getReadPointer (0) + 2048);
    }
    int bestLag = -1;
    double best = -1.0;
    for (int lag = 0; lag < 1024; ++lag)
    {
        double c = 0.0;
        for (size_t i = 0; i < 2048; ++i)
            c += (double) dry[i] * rig.left[i + (size_t) lag];
        if (c > best)
        {
            best = c;
            bestLag = lag;
        }
    }
    EXPECT_NEAR (bestLag, latency, 1);

    // Nothing comes out before the delayed onset but the filters' small pre-ringing.
    EXPECT_LT (rms (rig.left, 0, (size_t) latency - 8),
               0.05 * rms (rig.left, (size_t) latency, (size_t) latency + 512));
}

TEST (ClockThroughProcessor, TwoFreshProcessorsRenderTheSame)
{
    const int total = (int) (4.0 * samplesPerBeat (defaultBpm)) * 2;
    Rig a (runningStandalone(), fs, 512);
    Rig b (runningStandalone(), fs, 512);
    a.render (total, { noteOn (3, 17, 2, 60, 100), noteOff (40, 3, 2, 60) });
    b.render (total, { noteOn (3, 17, 2, 60, 100), noteOff (40, 3, 2, 60) });
    ASSERT_GT (peak (a.left), 0.1f);
    EXPECT_TRUE (a.left == b.left);
    EXPECT_TRUE (a.right == b.right);
}

TEST (ClockThroughProcessor, BlockLongerThanPreparedIsClean)
{
    // Prepared for 512, then the host sends 2048 samples at once.
    const std::vector<TimedMidi> midi { noteOn (0, 1500, 1, 36, 127), noteOn (0, 1900, 2, 60, 100) };
    Rig big (runningStandalone(), fs, 2048, 512);
    big.captureTracks = true;
    big.render (20 * 2048, midi);
    EXPECT_TRUE (allFinite (big.left) && allFinite (big.right));
    EXPECT_GT (peak (big.left), 0.1f);
    EXPECT_LE (peak (big.left), 1.0f);

    // The same audio as four prepared-size blocks: the kick and FM tracks match exactly.
    Rig reference (runningStandalone(), fs, 512);
    reference.captureTracks = true;
    reference.render (20 * 2048, { noteOn (2, 1500 - 1024, 1, 36, 127), noteOn (3, 1900 - 1536, 2, 60, 100) });
    for (int t : { (int) bv::kick, (int) bv::fm })
    {
        ASSERT_GT (peak (reference.tracks[(size_t) t]), 0.01f);
        EXPECT_EQ (firstDifference (big.tracks[(size_t) t], reference.tracks[(size_t) t]),
                   big.tracks[(size_t) t].size())
            << "track " << t;
    }
}

TEST (ClockThroughProcessor, HostPositionThatIsNoNumberPlaysNothing)
{
    // A host may report a position of not-a-number while playing: it cannot be
    // placed on the step grid, so the block plays as stopped and a running
    // build-up ends, as it does when the transport stops.
    auto p = bvtest::makePlugin();
    TestPlayHead head;
    head.bpm = 120.0;
    p->setPlayHead (&head);
    setParam (*p, "hostSync", 1.0f);
    setParam (*p, "run", 0.0f);
    p->setRateAndBufferSizeDetails (fs, 512);
    p->prepareToPlay (fs, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    p->requestBuildUp();
    for (int b = 0; b < 8; ++b)
    {
        p->processBlock (buffer, midi);
        head.ppq += 512 * head.bpm / 60.0 / fs;
    }
    ASSERT_EQ (p->getBuildUpState(), (int) bv::buildUpRunning);

    head.ppq = std::numeric_limits<double>::quiet_NaN();
    for (int b = 0; b < 4; ++b)
        p->processBlock (buffer, midi);
    EXPECT_EQ (p->getBuildUpState(), (int) bv::buildUpIdle);
    EXPECT_EQ (p->getDeckEngine().sequencer.currentStep.load(), -1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    p->setPlayHead (nullptr);
}
