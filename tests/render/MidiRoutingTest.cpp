// MIDI input as the processor routes it: which voice each message sounds on,
// accents, releases by note-off and by controllers, automatic note-offs across
// blocks, last-note priority, and tied sequencer notes that lose their successor.

#include "RenderRig.h"

using namespace rendertest;

namespace
{
constexpr double fs = 48000.0;
constexpr int none = -1;

void setNormalised (BrumvelAudioProcessor& p, const juce::String& id, float normalised)
{
    auto* param = p.getParameterState().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (normalised);
}

/** Eight slices of 0.1 s, slice k a sine of 300 + 100 k Hz. */
void loadToneLoop (BrumvelAudioProcessor& p)
{
    std::vector<float> loop;
    for (int k = 0; k < 8; ++k)
    {
        const auto tone = sine (300.0 + 100.0 * k, 0.1, fs, 0.5f);
        loop.insert (loop.end(), tone.begin(), tone.end());
    }
    const auto file = writeWav (bvtest::testHome().getChildFile ("tones.wav"), { loop }, fs);
    ASSERT_TRUE (p.loadSliceSample (file));
    p.setSlicePoints (bv::dsp::makeEqualSlices ((int) loop.size(), 8));
    ASSERT_EQ (p.getSlicePoints().size(), 8u);
}

/** Which tracks carry sound, as a bit mask (energy above a small floor). */
int soundingTracks (const Rig& rig)
{
    int mask = 0;
    for (int t = 0; t < bv::numTracks; ++t)
        if (rig.trackEnergy[(size_t) t] > 1e-6)
            mask |= 1 << t;
    return mask;
}

std::string trackList (int mask)
{
    std::string s;
    for (int t = 0; t < bv::numTracks; ++t)
        if ((mask & (1 << t)) != 0)
            s += std::string (bv::trackKey (t)) + " ";
    return s.empty() ? "none" : s;
}
} // namespace

TEST (MidiRouting, EachMessageSoundsOnItsVoice)
{
    struct Case
    {
        int channel, note, velocity, track;
    };
    const Case cases[] = {
        { 1, 36, 100, bv::kick },
        { 1, 38, 100, bv::snare },
        { 1, 42, 100, bv::closedHat },
        { 1, 46, 100, bv::openHat },
        { 1, 50, 100, bv::bass },
        { 10, 36, 100, bv::kick },
        { 16, 60, 100, bv::bass },
        // Channel 2: every note plays the FM synthesiser, drum notes too.
        { 2, 36, 100, bv::fm },
        { 2, 42, 100, bv::fm },
        { 2, 60, 100, bv::fm },
        // Channel 3: slices from "smpNote" (36) up; nothing else.
        { 3, 36, 100, bv::slicer },
        { 3, 43, 100, bv::slicer },
        { 3, 35, 100, none },
        { 3, 44, 100, none },
        { 3, 100, 100, none },
        // A note-on with velocity 0 is a note-off.
        { 1, 50, 0, none },
        { 2, 60, 0, none },
        { 1, 36, 0, none },
    };

    for (const auto& c : cases)
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        loadToneLoop (*rig);
        rig.render (12000, { noteOn (0, 5, c.channel, c.note, c.velocity) });
        const int expected = c.track == none ? 0 : 1 << c.track;
        EXPECT_EQ (trackList (soundingTracks (rig)), trackList (expected))
            << "channel " << c.channel << " note " << c.note << " velocity " << c.velocity;
    }
}

TEST (MidiRouting, ChannelThreeNotesPlayTheirSlices)
{
    for (int slice : { 0, 3, 7 })
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        loadToneLoop (*rig);
        rig.captureTracks = true;
        int playing = -2;
        rig.render (4800, { noteOn (0, 0, 3, 36 + slice, 100) }, {}, [&] (int index, int) {
            if (index == 0)
                playing = rig->getDeckEngine().playingSlice.load();
        });
        const auto& out = rig.tracks[bv::slicer];
        EXPECT_GT (toneFraction (out, 200, 4600, 300.0 + 100.0 * slice, fs), 0.8) << slice;
        EXPECT_EQ (playing, slice);
    }
}

TEST (MidiRouting, VelocityFrom120IsAnAccent)
{
    // Below 120 the accent amount changes nothing; from 120 it does.
    struct Case
    {
        int channel, note, track;
        const char* accentParam;
    };
    for (const auto& c : { Case { 1, 36, bv::kick, "kickAccent" }, Case { 1, 42, bv::closedHat, "hatAccent" },
                           Case { 1, 50, bv::bass, "bassAccent" }, Case { 2, 60, bv::fm, "fmAccent" } })
    {
        for (int velocity : { 119, 120 })
        {
            double energy[2] {};
            for (int a = 0; a < 2; ++a)
            {
                Rig rig (bvtest::makeStandalone(), fs, 512);
                setNormalised (*rig, c.accentParam, (float) a);
                rig.render (6000, { noteOn (0, 0, c.channel, c.note, velocity) });
                energy[a] = rig.trackEnergy[(size_t) c.track];
            }
            ASSERT_GT (energy[0], 1e-6) << c.accentParam;
            if (velocity < 120)
                EXPECT_EQ (energy[0], energy[1]) << c.accentParam;
            else
                EXPECT_GT (energy[1], energy[0] * 1.1) << c.accentParam;
        }
    }

    // A slice has no accent amount: an accent plays it 1.25 times louder.
    double level[2] {};
    for (int k = 0; k < 2; ++k)
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        loadToneLoop (*rig);
        rig.render (4000, { noteOn (0, 0, 3, 36, k == 0 ? 119 : 120) });
        level[k] = std::sqrt (rig.trackEnergy[bv::slicer]);
    }
    EXPECT_NEAR (level[1] / level[0], 1.25 * 120.0 / 119.0, 1e-3);
}

TEST (MidiRouting, NoteOffReleasesWhatItsNoteOnStarted)
{
    // On channel 2 the drum note numbers play the FM synthesiser, so their note-offs
    // must release it; on the other channels a drum note's note-off is ignored.
    struct Case
    {
        int channel, note, track;
    };
    for (const auto& c : { Case { 2, 36, bv::fm }, Case { 2, 38, bv::fm }, Case { 2, 46, bv::fm },
                           Case { 2, 70, bv::fm }, Case { 1, 50, bv::bass } })
    {
        for (bool release : { false, true })
        {
            Rig rig (bvtest::makeStandalone(), fs, 512);
            rig.captureTracks = true;
            std::vector<TimedMidi> midi { noteOn (0, 0, c.channel, c.note, 100) };
            if (release)
                midi.push_back (noteOff (10, 100, c.channel, c.note));
            rig.render (48000, midi);
            const double tail = rms (rig.tracks[(size_t) c.track], 36000, 48000);
            if (release)
                EXPECT_LT (tail, 1e-5) << "channel " << c.channel << " note " << c.note;
            else
                EXPECT_GT (tail, 1e-3) << "channel " << c.channel << " note " << c.note;
            EXPECT_EQ (Access::heldNotes (*rig, c.track == bv::fm ? 1 : 0).empty(), release);
        }
    }

    // A drum note's note-off on channel 1 leaves the kick ringing exactly as without it.
    Rig withOff (bvtest::makeStandalone(), fs, 512);
    Rig without (bvtest::makeStandalone(), fs, 512);
    withOff.render (8000, { noteOn (0, 0, 1, 36, 100), noteOff (1, 0, 1, 36) });
    without.render (8000, { noteOn (0, 0, 1, 36, 100) });
    EXPECT_TRUE (withOff.left == without.left);
}

TEST (MidiRouting, HeldNoteIsReleasedAfterADrumIsMappedToItsNumber)
{
    // A bass note is held; then a drum's note number is moved onto it (a knob
    // move or a preset load). Its note-off still releases the bass, and a drum
    // hit of the same number after the release still plays the drum.
    for (const char* id : { "kickNote", "snNote", "chNote", "ohNote" })
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        rig.captureTracks = true;
        rig.render (48000, { noteOn (0, 0, 1, 50, 100), noteOff (10, 100, 1, 50) }, [&] (int block, int) {
            if (block == 5)
                setParam (*rig, id, 50.0f);
        });
        EXPECT_LT (rms (rig.tracks[(size_t) bv::bass], 36000, 48000), 1e-5) << id;
        EXPECT_TRUE (Access::heldNotes (*rig, 0).empty()) << id;

        rig.clearMeasurements();
        rig.render (4800, { noteOn (rig.blockCount, 0, 1, 50, 100) });
        EXPECT_LT (rig.trackEnergy[(size_t) bv::bass], 1e-9) << id;
        EXPECT_EQ (rig.events.size(), 1u) << id;
        EXPECT_EQ (rig.events.front().type, (int) bv::dsp::VoiceEvent::drumHit) << id;
    }
}

TEST (MidiRouting, Controllers120And123ReleaseBothMelodicVoicesButNotOnChannel3)
{
    struct Case
    {
        int channel, number;
        bool releases;
    };
    for (const auto& c : { Case { 1, 123, true }, Case { 1, 120, true }, Case { 5, 123, true }, Case { 2, 120, true },
                           Case { 3, 123, false }, Case { 3, 120, false }, Case { 1, 121, false } })
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        rig.captureTracks = true;
        rig.render (48000,
                    { noteOn (0, 0, 1, 50, 100), noteOn (0, 0, 2, 60, 100), controller (10, 7, c.channel, c.number) });
        for (int t : { (int) bv::bass, (int) bv::fm })
        {
            const double tail = rms (rig.tracks[(size_t) t], 36000, 48000);
            if (c.releases)
                EXPECT_LT (tail, 1e-5) << "cc " << c.number << " channel " << c.channel << " track " << t;
            else
                EXPECT_GT (tail, 1e-3) << "cc " << c.number << " channel " << c.channel << " track " << t;
        }
        EXPECT_EQ (Access::heldNotes (*rig, 0).empty() && Access::heldNotes (*rig, 1).empty(), c.releases);
    }
}

TEST (MidiRouting, NotePlayedAfterAllNotesOffInTheSameBlockCanBeReleased)
{
    // Controller 123 at offset 10, then a new note at offset 20 of the same block:
    // the new note is held, and its note-off in a later block releases it.
    struct Case
    {
        int channel, note, track;
    };
    for (const auto& c : { Case { 1, 50, bv::bass }, Case { 2, 60, bv::fm } })
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        rig.captureTracks = true;
        rig.render (48000, { noteOn (0, 0, c.channel, c.note - 2, 100), controller (4, 10, 1, 123),
                             noteOn (4, 20, c.channel, c.note, 100), noteOff (10, 0, c.channel, c.note) });
        EXPECT_LT (rms (rig.tracks[(size_t) c.track], 36000, 48000), 1e-5) << "track " << c.track;
        EXPECT_TRUE (Access::heldNotes (*rig, c.track == bv::fm ? 1 : 0).empty());

        // The note after the release starts fresh, not as a legato of a forgotten note.
        const auto it = std::find_if (rig.events.begin(), rig.events.end(), [] (const bv::dsp::VoiceEvent& e) {
            return e.type == bv::dsp::VoiceEvent::noteOn && e.sampleOffset == 4 * 512 + 20;
        });
        ASSERT_NE (it, rig.events.end());
        EXPECT_FALSE (it->slide);
    }
}

TEST (MidiRouting, ReleasingTheNewestHeldNoteGlidesBackToTheOlder)
{
    Rig rig (bvtest::makeStandalone(), fs, 512);
    setParam (*rig, "subLevel", 0.0f);
    rig.captureTracks = true;
    rig.render (48000, { noteOn (0, 0, 1, 40, 100), noteOn (10, 0, 1, 45, 100), noteOff (50, 0, 1, 45) });

    const auto& bass = rig.tracks[bv::bass];
    EXPECT_NEAR (pitchOf (bass, 15000, 24000, fs, 60.0, 150.0), 110.0, 2.0); // note 45
    EXPECT_NEAR (pitchOf (bass, 36000, 48000, fs, 60.0, 150.0), 82.41, 1.5); // back to note 40

    // The return is a legato note-on of the older note at velocity 0.8.
    const auto it = std::find_if (rig.events.begin(), rig.events.end(),
                                  [] (const bv::dsp::VoiceEvent& e) { return e.sampleOffset == 50 * 512; });
    ASSERT_NE (it, rig.events.end());
    EXPECT_EQ (it->type, bv::dsp::VoiceEvent::noteOn);
    EXPECT_EQ (it->note, 40);
    EXPECT_FLOAT_EQ (it->velocity, 0.8f);
    EXPECT_TRUE (it->slide);
    EXPECT_TRUE (Access::bass (*rig).isGateOn());
    EXPECT_EQ (Access::heldNotes (*rig, 0), std::vector<int> { 40 });

    // Releasing the older, no longer newest, note first changes nothing.
    Rig other (bvtest::makeStandalone(), fs, 512);
    other.render (8192, { noteOn (0, 0, 1, 40, 100), noteOn (2, 0, 1, 45, 100), noteOff (4, 0, 1, 40) });
    EXPECT_TRUE (Access::bass (*other).isGateOn());
    EXPECT_NEAR (Access::bass (*other).getTargetNote(), 45.0f, 1e-6);
}

namespace
{
/** A host at 360 BPM (a sixteenth is 2000 samples) whose first step falls 10.5 samples into the block. */
class FixedTempoHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (360.0);
        info.setPpqPosition (ppq);
        return info;
    }
    double ppq = 0.0;
};

Rig sequencedBassRig (float gate, FixedTempoHead& head)
{
    Rig rig (bvtest::makePlugin(), fs, 64);
    clearAllPatterns (*rig);
    putStep (*rig, 0, bv::bass, 0);
    setParam (*rig, "gate", gate);
    setParam (*rig, "swing", 0.0f);
    setParam (*rig, "hostSync", 1.0f);
    rig->setPlayHead (&head);
    rig.captureTracks = true;
    return rig;
}
} // namespace

TEST (MidiRouting, AutomaticNoteOffLandsInTheNextBlock)
{
    // A note on at offset 10 lasting 100 samples in a 64-sample block ends at
    // offset 46 of the next block: up to there the short and a long note agree.
    const double beatsPerSample = 360.0 / 60.0 / fs;
    std::vector<float> bass[2];
    for (int k = 0; k < 2; ++k)
    {
        FixedTempoHead head;
        head.ppq = -10.5 * beatsPerSample;
        auto rig = sequencedBassRig (k == 0 ? 0.0f : 1.0f, head);
        rig.render (64 * 8, {}, {}, [&] (int, int) { head.ppq += 64 * beatsPerSample; });
        ASSERT_FALSE (rig.events.empty());
        EXPECT_EQ (rig.events[0].sampleOffset, 10);
        EXPECT_EQ (rig.events[0].durationSamples, k == 0 ? 100 : 2000);
        bass[k] = rig.tracks[bv::bass];
        EXPECT_EQ (Access::bass (*rig).isGateOn(), k == 1);
        rig->setPlayHead (nullptr);
    }
    EXPECT_EQ (firstDifference (bass[0], bass[1]), (size_t) (64 + 46));
}

TEST (MidiRouting, TiedNoteWhoseNextStepDoesNotSoundIsReleased)
{
    // Step 0 slides into an "on" step 1; then step 1 stops sounding before it plays.
    enum How
    {
        muted,
        editedOff,
        soloedAway,
        plays
    };
    for (const auto how : { muted, editedOff, soloedAway, plays })
    {
        Rig rig (bvtest::makeStandalone(), fs, 256);
        clearAllPatterns (*rig);
        putStep (*rig, 0, bv::bass, 0, 0, true);
        putStep (*rig, 0, bv::bass, 1, 0, false);
        putStep (*rig, 0, bv::kick, 8);
        setParam (*rig, "run", 1.0f);
        rig.captureTracks = true;
        bool changed = false;
        const int bar = (int) (4.0 * 60.0 / 134.0 * fs);
        rig.render (bar, {}, [&] (int, int) {
            if (changed || rig->getDeckEngine().sequencer.currentStep.load() != 0)
                return;
            changed = true;
            if (how == muted)
                setParam (*rig, "mute_bass", 1.0f);
            else if (how == editedOff)
                rig->getPatterns().clearTrack (0, bv::bass);
            else if (how == soloedAway)
                setParam (*rig, "solo_kick", 1.0f);
        });
        ASSERT_TRUE (changed);

        // The first note has no duration of its own (it ties into step 1).
        const auto first = std::find_if (rig.events.begin(), rig.events.end(),
                                         [] (const bv::dsp::VoiceEvent& e) { return e.track == bv::bass; });
        ASSERT_NE (first, rig.events.end());
        EXPECT_EQ (first->durationSamples, -1);

        // From the middle of the bar the bass is silent: the note did not drone.
        const auto& bass = rig.tracks[bv::bass];
        EXPECT_GT (rms (bass, 0, 4000), 1e-2) << how;
        EXPECT_LT (rms (bass, (size_t) bar / 2, (size_t) bar), 1e-5) << how;
        EXPECT_FALSE (Access::bass (*rig).isGateOn()) << how;
    }
}
