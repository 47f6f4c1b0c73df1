/*
 * Turns a timeline reading into the beat to play: the block's time is moved by its lead, then read
 * off the straight line that tempo and beat define.
 */
#include "engine/sequencing/NetworkBeat.h"

#include <algorithm>
#include <cmath>

namespace bv
{
namespace
{
constexpr double maxLeadSeconds = 10.0;
}

bool isBeatPlayable (double beat) noexcept
{
    return std::abs (beat) <= maxPlayableBeat; // false for NaN
}

double timelineBeatAt (double tempo, double beat, int64_t timeMicros, double atMicros) noexcept
{
    // At 120 BPM, 500000 microseconds after timeMicros adds one beat.
    return (atMicros - (double) timeMicros) * tempo / 60000000.0 + beat;
}

double networkBeat (const NetworkClockInput& net, double sampleRate) noexcept
{
    double lead = (double) net.preparedBlockSize / sampleRate + net.outputLatencySeconds - net.offsetMs / 1000.0;
    // A sample rate of 0 ends up here, as infinity or NaN.
    if (! std::isfinite (lead))
        lead = 0.0;
    lead = std::clamp (lead, -maxLeadSeconds, maxLeadSeconds);
    const double t = (double) net.nowMicros + std::trunc (lead * 1000000.0);
    return timelineBeatAt (net.tempo, net.beat, net.timeMicros, t);
}
} // namespace bv
