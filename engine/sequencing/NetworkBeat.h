#pragma once

// The network group's beat as the audio thread plays it: the one place where a
// timeline (tempo, beat at a time of the steady clock) becomes a position.

#include <cstdint>

namespace bv
{
/** Positions whose magnitude exceeds this many quarter notes are not played:
    beyond it a step index would lose precision (and, far beyond, overflow). */
constexpr double maxPlayableBeat = 2147483648.0;

/** False for a beat beyond maxPlayableBeat either way, and for NaN. */
bool isBeatPlayable (double beat) noexcept;

/** The network group's timeline as read for one block, with the local timing. */
struct NetworkClockInput
{
    double tempo = 120.0; // timeline tempo, BPM
    double beat = 0.0; // beat at timeMicros
    int64_t timeMicros = 0; // steady clock, microseconds
    int64_t nowMicros = 0; // steady clock now
    int preparedBlockSize = 0; // block size announced at preparation
    double outputLatencySeconds = 0.0;
    double offsetMs = 0.0; // user offset, -100..100
};

/** The beat of a timeline at a time of its steady clock, in floating point: a
    time that comes from the group cannot overflow it. Not checked for playability. */
double timelineBeatAt (double tempo, double beat, int64_t timeMicros, double atMicros) noexcept;

/** The group's beat for the block that starts now: the timeline read at now plus
    the lead until the block is heard (the prepared block and the output latency),
    less the user's offset (a positive offset plays later). A lead that is no
    number counts as 0, and it is held within 10 s either way. Check the result
    with isBeatPlayable. */
double networkBeat (const NetworkClockInput& net, double sampleRate) noexcept;
} // namespace bv
