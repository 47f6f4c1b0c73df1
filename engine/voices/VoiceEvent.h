#pragma once

namespace bv::dsp
{
/** One engine event of a block: a drum hit, a note on or off, or a release of
    both melodic voices. Sorted by offset before the deck render dispatches it. */
struct VoiceEvent
{
    enum Type : int
    {
        drumHit = 0,
        noteOn = 1,
        noteOff = 2,
        allNotesOff = 3
    };

    int sampleOffset = 0; // 0..n-1 within the block
    int type = drumHit;
    int track = 0; // bv::Track
    int note = 0; // MIDI note, or the slice index on the slicer track
    float velocity = 0.0f; // 0..1
    bool accent = false;
    bool slide = false; // legato into the sounding note
    int durationSamples = -1; // samples until the automatic note off of a note on; -1 none
};
} // namespace bv::dsp
