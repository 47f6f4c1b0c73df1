// The deck's MIDI input as voice events: drum notes, the two monophonic
// melodic voices with last-note priority, slices on channel 3 and the
// all-notes-off controllers.

#include "engine/deck/DeckEngine.h"

#include "engine/ParameterIds.h"

namespace bv
{
namespace ids = bv::params::ids;

void DeckEngine::routeMidi (juce::MidiBuffer& midi, int n) noexcept
{
    const int kickNote = nearestInt (params (ids::kickNote));
    const int snNote = nearestInt (params (ids::snNote));
    const int chNote = nearestInt (params (ids::chNote));
    const int ohNote = nearestInt (params (ids::ohNote));
    const int smpNote = nearestInt (params (ids::smpNote));

    auto push = [this] (const dsp::VoiceEvent& e) {
        if (voiceEvents.size() + sequencerEventRoom < voiceEvents.capacity())
            voiceEvents.push_back (e);
    };

    for (const auto metadata : midi)
    {
        const auto* raw = metadata.data;
        if (metadata.numBytes < 3)
            continue;
        const int status = raw[0] & 0xf0;
        const int channel = (raw[0] & 0x0f) + 1;
        const int number = raw[1] & 0x7f;
        const int velocityByte = raw[2] & 0x7f;
        const int offset = juce::jlimit (0, n - 1, metadata.samplePosition);

        dsp::VoiceEvent e;
        e.sampleOffset = offset;

        if (channel == 3)
        {
            // Only note-ons from "smpNote" upward, as slices 0..63.
            const int d = number - smpNote;
            if (status == 0x90 && velocityByte > 0 && d >= 0 && d < 64)
            {
                e.type = dsp::VoiceEvent::drumHit;
                e.track = slicer;
                e.note = d;
                e.velocity = (float) velocityByte / 127.0f;
                e.accent = velocityByte >= 120;
                push (e);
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
                push (e);
            }
            continue;
        }

        const bool noteOn = status == 0x90 && velocityByte > 0;
        const bool noteOff = status == 0x80 || (status == 0x90 && velocityByte == 0);
        if (! noteOn && ! noteOff)
            continue;

        // Drum notes hit drums on every channel but 2, where every note plays the FM synthesiser.
        int drumTrack = -1;
        if (channel != 2)
        {
            if (number == kickNote)
                drumTrack = kick;
            else if (number == snNote)
                drumTrack = snare;
            else if (number == chNote)
                drumTrack = closedHat;
            else if (number == ohNote)
                drumTrack = openHat;
        }

        const int track = channel == 2 ? fm : bass;
        auto& held = heldNotes[melodicIndexOf (track)];

        if (drumTrack >= 0)
        {
            if (noteOn)
            {
                e.type = dsp::VoiceEvent::drumHit;
                e.track = drumTrack;
                e.velocity = (float) velocityByte / 127.0f;
                e.accent = velocityByte >= 120;
                push (e);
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
        {
            e.type = dsp::VoiceEvent::noteOn;
            e.note = number;
            e.velocity = (float) velocityByte / 127.0f;
            e.accent = velocityByte >= 120;
            e.slide = ! held.empty();
            held.erase (std::remove (held.begin(), held.end(), number), held.end());
            if (held.size() < held.capacity())
                held.push_back (number);
            push (e);
            continue;
        }

        const auto it = std::find (held.begin(), held.end(), number);
        if (it == held.end())
            continue;
        const bool wasNewest = (it == held.end() - 1);
        held.erase (it);
        if (! wasNewest)
            continue;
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
        push (e);
    }
}
} // namespace bv
