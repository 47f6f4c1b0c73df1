#pragma once

// The seven tracks of a deck, numbered as the pattern store, the voices, the
// channel strips and the parameters number them.

#include <algorithm>

namespace bv
{
/** Track numbering shared by the engine, the processor and the editor. */
enum Track : int
{
    kick = 0,
    bass = 1,
    snare = 2,
    closedHat = 3,
    openHat = 4,
    fm = 5,
    slicer = 6,
    numTracks = 7
};

/** "kick", "bass", "snare", "chh", "ohh", "fm", "smp"; the track clamped to 0..6.
    Parameter ids and the stored patterns are keyed by it. */
inline const char* trackKey (int track) noexcept
{
    static constexpr const char* keys[] = { "kick", "bass", "snare", "chh", "ohh", "fm", "smp" };
    return keys[std::clamp (track, 0, numTracks - 1)];
}

/** "KICK", "BASS", "SNARE", "CL HAT", "OP HAT", "FM", "SAMPLE"; the track clamped to 0..6.
    The parameters' names and the step grid's rows read it. */
inline const char* trackDisplayName (int track) noexcept
{
    static constexpr const char* names[] = { "KICK", "BASS", "SNARE", "CL HAT", "OP HAT", "FM", "SAMPLE" };
    return names[std::clamp (track, 0, numTracks - 1)];
}

/** "Kick", "Bass", "Snare", "CH", "OH", "FM", "Smpl"; the track clamped to 0..6. The short
    captions of the deck panels' mute buttons. */
inline const char* trackShortName (int track) noexcept
{
    static constexpr const char* names[] = { "Kick", "Bass", "Snare", "CH", "OH", "FM", "Smpl" };
    return names[std::clamp (track, 0, numTracks - 1)];
}
} // namespace bv
