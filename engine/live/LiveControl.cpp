/*
 * Advances two small state machines once per block from the song position. Each update takes the
 * pending request first, waits in the armed state until a bar line falls inside the block if the
 * transport plays, then derives its output from progress over a length in beats. The build-up
 * measures from a fixed start beat and ends when the transport stops; the auto mix adds up elapsed
 * beats and runs on without it.
 */
#include "engine/live/LiveControl.h"

#include <algorithm>
#include <cmath>

namespace bv
{
double nextBarLine (double beat) noexcept
{
    // The tolerance keeps a beat that rounding left a hair past a bar line on that line:
    // 8.000000001 gives 8, while 8.1 gives 12.
    return 4.0 * std::ceil (beat / 4.0 - 1e-9);
}

namespace
{
int clampIndex (int i) noexcept
{
    return std::clamp (i, 0, 3);
}
} // namespace

void BuildUpControl::update (int n, double fs, bool playing, double beat, double bpm, int barsIndex) noexcept
{
    roll.active = false;
    blockProgress[0] = blockProgress[1] = 0.0f;

    switch (request.exchange (0))
    {
        case 1:
            if (state.load() == buildUpIdle)
                state.store (buildUpArmed);
            break;
        case 2: state.store (buildUpIdle); break;
        default: break;
    }

    if (! playing)
    {
        if (state.load() == buildUpRunning)
            state.store (buildUpIdle);
        progress.store (0.0f);
        return;
    }

    const double blockEnd = beat + n * bpm / 60.0 / fs;

    if (state.load() == buildUpArmed)
    {
        const double bar = nextBarLine (beat);
        if (! (bar < blockEnd))
            return;
        startBeat = bar;
        // 2, 4, 8 or 16 bars: index 1 gives 4 * (2 << 1) = 16 beats.
        lengthBeats = 4.0 * (double) (2 << clampIndex (barsIndex));
        state.store (buildUpRunning);
    }

    if (state.load() != buildUpRunning)
        return;

    if (beat >= startBeat + lengthBeats)
    {
        state.store (buildUpIdle);
        progress.store (0.0f);
        return;
    }

    const float p0 = (float) std::clamp ((beat - startBeat) / lengthBeats, 0.0, 1.0);
    const float p1 = (float) std::clamp ((blockEnd - startBeat) / lengthBeats, 0.0, 1.0);
    blockProgress[0] = p0;
    blockProgress[1] = p1;
    progress.store (p0);

    static constexpr double steps[] = { 1.0, 0.5, 0.25, 0.125 };
    roll.active = true;
    // The step halves at each quarter of the run: progress 0.3 gives index 1, half a beat. The min
    // keeps a progress rounded up to 1 inside the table.
    roll.stepBeats = steps[std::min (3, (int) (4.0f * p0))];
    roll.startBeat = startBeat;
    roll.endBeat = startBeat + lengthBeats;
    roll.velocity = 0.45f + 0.5f * p0;
}

float AutoMixControl::update (int n, double fs, bool playing, double beat, double bpm, float x, int barsIndex) noexcept
{
    bool startedThisBlock = false;
    switch (request.exchange (0))
    {
        case 1:
            from = x;
            target.store (x < 0.5f ? 1.0f : 0.0f);
            elapsedBeats = 0.0;
            lengthBeats = 4.0 * (double) (4 << clampIndex (barsIndex));
            progressValue.store (0.0f);
            value.store (x);
            state.store (autoMixArmed);
            break;
        case 2: state.store (autoMixIdle); break;
        default: break;
    }

    const double blockBeats = n * bpm / 60.0 / fs;

    if (state.load() == autoMixArmed)
    {
        if (playing)
        {
            const double bar = nextBarLine (beat);
            const double blockEnd = beat + blockBeats;
            if (blockEnd > bar)
            {
                // Only the part past the bar line counts: a block from 7.99 to 8.01 starts with
                // 0.01 beats elapsed. startedThisBlock keeps the whole block from being added on
                // top.
                elapsedBeats = blockEnd - bar;
                state.store (autoMixRunning);
                startedThisBlock = true;
            }
            else
            {
                return from;
            }
        }
        else
        {
            elapsedBeats = 0.0;
            state.store (autoMixRunning);
            startedThisBlock = true;
        }
    }

    const int s = state.load();
    if (s == autoMixRunning)
    {
        if (! startedThisBlock)
            elapsedBeats += blockBeats;
        const float f = (float) std::clamp (elapsedBeats / lengthBeats, 0.0, 1.0);
        const float t = target.load();
        const float v = from + (t - from) * f;
        value.store (v);
        progressValue.store (f);
        if (f >= 1.0f)
            state.store (autoMixDone);
        return v;
    }
    // A finished mix holds its target, whatever x says, until the next request.
    if (s == autoMixDone)
        return target.load();
    return x;
}
} // namespace bv
