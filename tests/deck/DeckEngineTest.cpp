// The deck engine on its own: how its MIDI input becomes voice events (drum
// notes, the two monophonic melodic voices, slices, the all-notes-off
// controllers), the held-note lists, and a render that never allocates.

#include "engine/deck/DeckEngine.h"
#include "engine/ParameterIds.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace
{
using E = bv::dsp::VoiceEvent;
constexpr double fs = 48000.0;
constexpr int blockSize = 256;

/** An engine on a parameter map (unset ids read 0), a pattern store with no steps and empty samples. */
struct Deck
{
    Deck()
    {
        values[bv::params::ids::kickNote] = 36.0f;
        values[bv::params::ids::snNote] = 38.0f;
        values[bv::params::ids::chNote] = 42.0f;
        values[bv::params::ids::ohNote] = 46.0f;
        values[bv::params::ids::smpNote] = 36.0f;
        for (int p = 0; p < 8; ++p)
            patterns.clearTrack (p, -1);
        engine.prepare (fs, blockSize);
    }

    /** Renders one stopped block with the given messages at their offsets. */
    const std::vector<E>& render (const std::vector<std::pair<int, juce::MidiMessage>>& messages)
    {
        juce::MidiBuffer midi;
        for (const auto& [offset, m] : messages)
            midi.addEvent (m, offset);
        engine.renderEngine (left.data(), right.data(), blockSize, &midi, {});
        return engine.getEvents();
    }

    std::map<std::string, float> values;
    std::function<float (const char*)> read = [this] (const char* id) {
        const auto it = values.find (id);
        return it != values.end() ? it->second : 0.0f;
    };
    bv::PatternStore patterns;
    juce::AudioFormatManager formats;
    bv::SampleBank samples { formats };
    bv::DeckEngine engine { read, patterns, samples };
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
};

juce::MidiMessage on (int channel, int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage off (int channel, int note)
{
    return juce::MidiMessage::noteOff (channel, note);
}

juce::MidiMessage cc (int channel, int number)
{
    return juce::MidiMessage::controllerEvent (channel, number, 0);
}
} // namespace

TEST (DeckMidiRouting, EachNoteOnBecomesOneEventOnItsTrack)
{
    struct Case
    {
        int channel, note, velocity;
        int type, track, eventNote;
    };
    const Case cases[] = {
        { 1, 36, 100, E::drumHit, bv::kick, 0 },
        { 1, 38, 100, E::drumHit, bv::snare, 0 },
        { 10, 42, 100, E::drumHit, bv::closedHat, 0 },
        { 1, 46, 100, E::drumHit, bv::openHat, 0 },
        { 1, 50, 100, E::noteOn, bv::bass, 50 },
        { 16, 60, 100, E::noteOn, bv::bass, 60 },
        // Channel 2 plays every note, drum notes too, on the FM synthesiser.
        { 2, 36, 100, E::noteOn, bv::fm, 36 },
        { 2, 70, 127, E::noteOn, bv::fm, 70 },
        // Channel 3: slices 0..63 from "smpNote" up.
        { 3, 36, 100, E::drumHit, bv::slicer, 0 },
        { 3, 99, 120, E::drumHit, bv::slicer, 63 },
    };
    for (const auto& c : cases)
    {
        Deck deck;
        const auto& events = deck.render ({ { 7, on (c.channel, c.note, c.velocity) } });
        ASSERT_EQ (events.size(), 1u) << c.channel << "/" << c.note;
        const auto& e = events.front();
        EXPECT_EQ (e.type, c.type) << c.channel << "/" << c.note;
        EXPECT_EQ (e.track, c.track) << c.channel << "/" << c.note;
        if (c.type == E::noteOn || c.track == bv::slicer)
            EXPECT_EQ (e.note, c.eventNote) << c.channel << "/" << c.note;
        EXPECT_EQ (e.sampleOffset, 7);
        EXPECT_FLOAT_EQ (e.velocity, c.velocity / 127.0f);
        EXPECT_EQ (e.accent, c.velocity >= 120);
        EXPECT_FALSE (e.slide);
        EXPECT_EQ (e.durationSamples, -1);
    }
}

TEST (DeckMidiRouting, IgnoredMessagesMakeNoEvent)
{
    const std::vector<std::pair<const char*, juce::MidiMessage>> cases = {
        { "slice below smpNote", on (3, 35) },         { "slice 64", on (3, 100) },
        { "note-off on channel 3", off (3, 40) },      { "all notes off on channel 3", cc (3, 123) },
        { "all sound off on channel 3", cc (3, 120) }, { "other controller", cc (1, 121) },
        { "note-off of a drum", off (1, 36) },         { "note-off never held", off (1, 50) },
        { "velocity 0 of a drum", on (1, 38, 0) },     { "program change", juce::MidiMessage::programChange (1, 5) },
    };
    for (const auto& [what, message] : cases)
    {
        Deck deck;
        EXPECT_TRUE (deck.render ({ { 0, message } }).empty()) << what;
    }
}

TEST (DeckMidiRouting, MelodicVoicesKeepLastNotePriority)
{
    Deck deck;
    auto events = deck.render ({ { 0, on (1, 40) }, { 5, on (1, 45) } });
    ASSERT_EQ (events.size(), 2u);
    EXPECT_FALSE (events[0].slide);
    EXPECT_TRUE (events[1].slide); // played while 40 is held
    EXPECT_EQ (deck.engine.getHeldNotes (0), (std::vector<int> { 40, 45 }));

    // Releasing the older note changes nothing; releasing the newest glides back at velocity 0.8.
    EXPECT_TRUE (deck.render ({ { 0, off (1, 40) } }).empty());
    deck.render ({ { 0, on (1, 40) } });
    events = deck.render ({ { 3, off (1, 40) } });
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].type, E::noteOn);
    EXPECT_EQ (events[0].note, 45);
    EXPECT_FLOAT_EQ (events[0].velocity, 0.8f);
    EXPECT_TRUE (events[0].slide);
    EXPECT_TRUE (deck.engine.getBassVoice().isGateOn());

    // The last held note's note-off (or a velocity-0 note-on) releases the voice.
    events = deck.render ({ { 9, on (1, 45, 0) } });
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].type, E::noteOff);
    EXPECT_EQ (events[0].track, bv::bass);
    EXPECT_TRUE (deck.engine.getHeldNotes (0).empty());
    EXPECT_FALSE (deck.engine.getBassVoice().isGateOn());

    // The FM voice keeps its own list, on channel 2 only.
    deck.render ({ { 0, on (2, 60) }, { 1, on (1, 50) } });
    EXPECT_EQ (deck.engine.getHeldNotes (1), std::vector<int> { 60 });
    EXPECT_EQ (deck.engine.getHeldNotes (0), std::vector<int> { 50 });
}

TEST (DeckMidiRouting, AllNotesOffEmptiesTheListsInMidiOrder)
{
    for (int number : { 120, 123 })
    {
        Deck deck;
        deck.render ({ { 0, on (1, 50) }, { 0, on (2, 60) } });
        // A note after the controller in the same block is held and starts fresh.
        const auto& events = deck.render ({ { 10, cc (4, number) }, { 20, on (1, 52) } });
        ASSERT_EQ (events.size(), 2u);
        EXPECT_EQ (events[0].type, E::allNotesOff);
        EXPECT_EQ (events[1].type, E::noteOn);
        EXPECT_FALSE (events[1].slide);
        EXPECT_EQ (deck.engine.getHeldNotes (0), std::vector<int> { 52 });
        EXPECT_TRUE (deck.engine.getHeldNotes (1).empty());
        EXPECT_FALSE (deck.engine.getFmVoice().isGateOn());
        EXPECT_TRUE (deck.engine.getBassVoice().isGateOn());
    }
}

TEST (DeckMidiRouting, HeldNoteIsReleasedAfterADrumTakesItsNumber)
{
    // A bass note is held, then a drum's note number moves onto it: its note-off
    // still releases the bass, and the next note-on of that number is the drum.
    Deck deck;
    deck.render ({ { 0, on (1, 50) } });
    deck.values[bv::params::ids::snNote] = 50.0f;
    auto events = deck.render ({ { 0, off (1, 50) } });
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].type, E::noteOff);
    EXPECT_TRUE (deck.engine.getHeldNotes (0).empty());

    events = deck.render ({ { 0, on (1, 50) } });
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].type, E::drumHit);
    EXPECT_EQ (events[0].track, bv::snare);
}

TEST (DeckMidiRouting, OffsetsAreClampedAndKeepBufferOrder)
{
    Deck deck;
    const auto& events = deck.render ({ { 900, on (1, 36) }, { 3, on (1, 38) }, { 3, on (1, 42) } });
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].track, bv::snare);
    EXPECT_EQ (events[1].track, bv::closedHat); // same offset: buffer order kept
    EXPECT_EQ (events[2].track, bv::kick);
    EXPECT_EQ (events[2].sampleOffset, blockSize - 1);
}

TEST (DeckEngine, RenderWithAFloodOfMidiDoesNotAllocate)
{
    Deck deck;
    deck.values[bv::params::ids::run] = 1.0f;
    juce::MidiBuffer midi;
    for (int i = 0; i < blockSize; ++i)
        midi.addEvent (on (1 + i % 3, 30 + i % 40), i);
    deck.engine.auditionRequest.store (0x7f);
    deck.engine.previewSliceRequest.store (0);

    bvtest::AllocationCounter counter;
    for (int block = 0; block < 50; ++block)
    {
        bv::TransportPosition position;
        position.playing = true;
        position.internalClock = true;
        position.bpm = 174.0;
        position.ppqPosition = block * blockSize * 174.0 / 60.0 / fs;
        deck.engine.renderEngine (deck.left.data(), deck.right.data(), blockSize, &midi, position);
    }
    EXPECT_EQ (counter.count(), 0);
}
