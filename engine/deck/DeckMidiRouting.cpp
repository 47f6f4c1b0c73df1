// The deck's MIDI input as voice events: drum notes, the two monophonic
// melodic voices with last-note priority, slices on channel 3 and the
// all-notes-off controllers.

#include "engine/deck/DeckEngine.h"

#include "engine/ParameterIds.h"

namespace bv
{
namespace ids = bv::params::ids;

namespace
{
/** The note numbers the deck's drums and first slice answer to, read once a block. */
struct DrumNotes
{
    int kick, snare, closedHat, openHat, firstSlice;

    /** The drum track a note hits, or -1: drum notes hit drums on every channel but 2,
        where every note plays the FM synthesiser. */
    int trackOf (int number, int channel) const noexcept
    {
        if (channel == 2)
            return -1;
        if (number == kick)
            return bv::kick;
        if (number == snare)
            return bv::snare;
        if (number == closedHat)
            return bv::closedHat;
        if (number == openHat)
            return bv::openHat;
        return -1;
    }
};

/** A hit's velocity and accent from its MIDI velocity. */
void setVelocity (dsp::VoiceEvent& e, int velocityByte) noexcept
{
    e.velocity = (float) velocityByte / 127.0f;
    e.accent = velocityByte >= 120;
}
} // namespace

void DeckEngine::pushMidiEvent (const dsp::VoiceEvent& e) noexcept
{
    if (voiceEvents.size() + sequencerEventRoom < voiceEvents.capacity())
        voiceEvents.push_back (e);
}

void DeckEngine::routeMidi (juce::MidiBuffer& midi, int n) noexcept
{
    const DrumNotes drums { nearestInt (params (ids::kickNote)), nearestInt (params (ids::snNote)),
                            nearestInt (params (ids::chNote)), nearestInt (params (ids::ohNote)),
                            nearestInt (params (ids::smpNote)) };

    for (const auto metadata : midi)
    {
        const auto* raw = metadata.data;
        if (metadata.numBytes < 3)
            continue;
        const int status = raw[0] & 0xf0;
        const int channel = (raw[0] & 0x0f) + 1;
        const int number = raw[1] & 0x7f;
        const int velocityByte = raw[2] & 0x7f;

        dsp::VoiceEvent e;
        e.sampleOffset = juce::jlimit (0, n - 1, metadata.samplePosition);

        if (channel == 3)
        {
            // Only note-ons from "smpNote" upward, as slices 0..63.
            const int d = number - drums.firstSlice;
            if (status == 0x90 && velocityByte > 0 && d >= 0 && d < 64)
            {
                e.type = dsp::VoiceEvent::drumHit;
                e.track = slicer;
                e.note = d;
                setVelocity (e, velocityByte);
                pushMidiEvent (e);
            }
            continue;
        }

        if (status == 0xb0)
        {
            if (number == 123 || number == 120)
            {
                // The held-note lists follow the MIDI order, so they are emptied
                // here: a note that comes later in this block is held, and its
                // note-off still finds it.
                for (auto& list : heldNotes)
                    list.clear();
                e.type = dsp::VoiceEvent::allNotesOff;
                e.velocity = 1.0f;
                pushMidiEvent (e);
            }
            continue;
        }

        const bool noteOn = status == 0x90 && velocityByte > 0;
        const bool noteOff = status == 0x80 || (status == 0x90 && velocityByte == 0);
        if (! noteOn && ! noteOff)
            continue;

        const int drumTrack = drums.trackOf (number, channel);
        const int track = channel == 2 ? fm : bass;
        const auto& held = heldNotes[melodicIndexOf (track)];

        if (drumTrack >= 0)
        {
            if (noteOn)
            {
                e.type = dsp::VoiceEvent::drumHit;
                e.track = drumTrack;
                setVelocity (e, velocityByte);
                pushMidiEvent (e);
                continue;
            }
            // A note-off acts on what its note-on did: the note-off of a drum hit
            // lets the drum ring on, but a melodic note held since before a drum
            // was mapped to its number is released below.
            if (std::find (held.begin(), held.end(), number) == held.end())
                continue;
        }

        e.track = track;
        if (noteOn)
            playMelodicNote (e, number, velocityByte);
        else
            releaseMelodicNote (e, number);
    }
}

void DeckEngine::playMelodicNote (dsp::VoiceEvent& e, int number, int velocityByte) noexcept
{
    // Last-note priority: the new note sounds, sliding from one still held.
    auto& held = heldNotes[melodicIndexOf (e.track)];
    e.type = dsp::VoiceEvent::noteOn;
    e.note = number;
    setVelocity (e, velocityByte);
    e.slide = ! held.empty();
    held.erase (std::remove (held.begin(), held.end(), number), held.end());
    if (held.size() < held.capacity())
        held.push_back (number);
    pushMidiEvent (e);
}

void DeckEngine::releaseMelodicNote (dsp::VoiceEvent& e, int number) noexcept
{
    // Releasing the newest note goes back to the one held before it, or ends the note.
    auto& held = heldNotes[melodicIndexOf (e.track)];
    const auto it = std::find (held.begin(), held.end(), number);
    if (it == held.end())
        return;
    const bool wasNewest = (it == held.end() - 1);
    held.erase (it);
    if (! wasNewest)
        return;
    if (held.empty())
    {
        e.type = dsp::VoiceEvent::noteOff;
    }
    else
    {
        e.type = dsp::VoiceEvent::noteOn;
        e.note = held.back();
        e.velocity = 0.8f;
        e.slide = true;
    }
    pushMidiEvent (e);
}
} // namespace bv
