// Blocks longer than a step: the sequencer queues the same events, slides
// included, whatever the host's block size, and no event is lost to the
// event list's capacity at the highest tempo or under a flood of MIDI.

#include "RenderRig.h"

using namespace rendertest;

namespace
{
using Key = std::tuple<int, int, int, int, float, bool, bool, int>;

Key keyOf (const bv::dsp::VoiceEvent& e)
{
    return { e.sampleOffset, e.type, e.track, e.note, e.velocity, e.accent, e.slide, e.durationSamples };
}

/** Where two runs' events first differ, as text (empty when they are the same).
    Offsets may differ by one sample: the block start position is a sum of
    block lengths in beats, whose rounding depends on the block size. */
std::string firstMismatch (const std::vector<bv::dsp::VoiceEvent>& a, const std::vector<bv::dsp::VoiceEvent>& b)
{
    auto text = [] (const std::vector<bv::dsp::VoiceEvent>& events, size_t i) {
        if (i >= events.size())
            return std::string ("none");
        const auto& e = events[i];
        return "at " + std::to_string (e.sampleOffset) + " type " + std::to_string (e.type) + " track "
               + std::to_string (e.track) + " note " + std::to_string (e.note) + " slide " + std::to_string (e.slide)
               + " duration " + std::to_string (e.durationSamples);
    };
    for (size_t i = 0; i < std::max (a.size(), b.size()); ++i)
    {
        if (i < a.size() && i < b.size())
        {
            auto ka = keyOf (a[i]), kb = keyOf (b[i]);
            const int drift = std::abs (std::get<0> (ka) - std::get<0> (kb));
            std::get<0> (ka) = std::get<0> (kb) = 0;
            if (ka == kb && drift <= 1)
                continue;
        }
        return "event " + std::to_string (i) + ": " + text (a, i) + " against " + text (b, i);
    }
    return {};
}

int countSlides (const std::vector<bv::dsp::VoiceEvent>& events)
{
    return (int) std::count_if (events.begin(), events.end(),
                                [] (const auto& e) { return e.type == bv::dsp::VoiceEvent::noteOn && e.slide; });
}

/** Bass and FM lines with tied slides, a slide over a longer note, a slide whose
    next step is off (released by its gate) and a slide into the next bar. */
void putSlideLines (BrumvelAudioProcessor& p)
{
    clearAllPatterns (p);
    for (int track : { (int) bv::bass, (int) bv::fm })
    {
        putStep (p, 0, track, 0, 0, true);
        putStep (p, 0, track, 1, 3);
        putStep (p, 0, track, 2, 5, true);
        putStep (p, 0, track, 3, 7, true);
        putStep (p, 0, track, 4, 0);
        putStep (p, 0, track, 6, 12, true, 2);
        putStep (p, 0, track, 8, 10);
        putStep (p, 0, track, 10, 3, true);
        putStep (p, 0, track, 12, 0);
        putStep (p, 0, track, 15, -2, true);
    }
    putStep (p, 0, bv::kick, 0);
    putStep (p, 0, bv::kick, 8);
}

} // namespace

TEST (LongBlocks, SlidesAndEveryOtherEventDoNotDependOnTheBlockSize)
{
    struct Case
    {
        float bpm, swing;
    };
    constexpr double fs = 48000.0;
    for (const auto& c : { Case { 134.0f, 0.3f }, Case { 170.0f, 0.75f } })
    {
        const int total = (int) (2.5 * 4.0 * 60.0 / c.bpm * fs);
        std::vector<std::vector<bv::dsp::VoiceEvent>> runs;
        for (int blockSize : { 512, 4096, 8192, 16384 })
        {
            Rig rig (bvtest::makeStandalone(), fs, blockSize);
            putSlideLines (*rig);
            setParam (*rig, "bpm", c.bpm);
            setParam (*rig, "swing", c.swing);
            setParam (*rig, "run", 1.0f);
            rig.render (total);
            runs.push_back (rig.events);
        }

        // Per bar and track: 0 into 1, 2 into 3 into 4, 6 into 8 and 15 into the
        // next bar's 0 glide; 10 into 12 does not (its next step is off).
        ASSERT_GE (countSlides (runs[0]), 2 * 2 * 5) << c.bpm;
        for (size_t k = 1; k < runs.size(); ++k)
        {
            EXPECT_EQ (countSlides (runs[k]), countSlides (runs[0])) << c.bpm << " BPM, run " << k;
            EXPECT_EQ (firstMismatch (runs[k], runs[0]), "") << c.bpm << " BPM, run " << k;
        }
    }
}

TEST (LongBlocks, NoStepEventIsLostAtTheHighestTempo)
{
    // 400 BPM from the host, every step of every track on and every drum step
    // repeated four times: a block of 65536 samples at 44.1 kHz holds almost ten
    // beats, some nine hundred events.
    constexpr double fs = 44100.0;
    constexpr double bpm = 400.0;
    const int total = 3 * 65536;
    std::vector<std::vector<bv::dsp::VoiceEvent>> runs;
    for (int blockSize : { 512, 65536 })
    {
        TestPlayHead head;
        head.bpm = bpm;
        Rig rig (bvtest::makePlugin(), fs, blockSize);
        rig->setPlayHead (&head);
        clearAllPatterns (*rig);
        for (int t = 0; t < bv::numTracks; ++t)
            for (int s = 0; s < 16; ++s)
            {
                bv::Step step;
                step.on = true;
                step.repeats = 4;
                rig->getPatterns().setStep (0, t, s, step);
            }
        setParam (*rig, "hostSync", 1.0f);
        setParam (*rig, "mute_snare", 0.0f); // muted in a fresh instance
        rig.render (total, {}, [&] (int, int start) { head.ppq = start * bpm / 60.0 / fs; });
        rig->setPlayHead (nullptr);
        runs.push_back (rig.events);
    }

    // Every sixteenth of the 3 x 9.9 beats: five drums with four hits each, two notes.
    const auto steps = (size_t) std::floor (total * bpm / 60.0 / fs * 4.0);
    EXPECT_GE (runs[0].size(), steps * 22);
    EXPECT_EQ (firstMismatch (runs[1], runs[0]), "");
}

TEST (LongBlocks, AFloodOfMidiDoesNotCrowdOutTheSteps)
{
    Rig rig (bvtest::makeStandalone(), 48000.0, 512);
    clearAllPatterns (*rig);
    putStep (*rig, 0, bv::kick, 0);
    setParam (*rig, "run", 1.0f);

    std::vector<TimedMidi> midi;
    for (int i = 0; i < 2000; ++i)
        midi.push_back (noteOn (0, i % 512, 1, 38, 100)); // snare hits
    rig.render (512, midi);

    const auto kicks =
        std::count_if (rig.events.begin(), rig.events.end(), [] (const auto& e) { return e.track == bv::kick; });
    const auto snares =
        std::count_if (rig.events.begin(), rig.events.end(), [] (const auto& e) { return e.track == bv::snare; });
    EXPECT_EQ (kicks, 1);
    EXPECT_GE (snares, 512);
}
