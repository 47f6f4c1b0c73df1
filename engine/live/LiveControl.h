#pragma once

// Bar-aligned Live automation: the build-up run (which drives the snare roll of
// both decks and the master sweep) and the auto mix (a crossfader sweep to the
// other deck). Requests and states are atomics shared with the message thread;
// the per-block updates run on the audio thread.

#include "engine/sequencing/Sequencer.h"

#include <atomic>

namespace bv
{
enum BuildUpState : int
{
    buildUpIdle = 0,
    buildUpArmed = 1,
    buildUpRunning = 2
};

enum AutoMixState : int
{
    autoMixIdle = 0,
    autoMixArmed = 1,
    autoMixRunning = 2,
    autoMixDone = 3
};

/** Next bar line (four quarter notes) at or after a beat. */
double nextBarLine (double beat) noexcept;

class BuildUpControl
{
public:
    std::atomic<int> request { 0 }; // 0 none, 1 start, 2 cancel
    std::atomic<int> state { buildUpIdle };
    std::atomic<float> progress { 0.0f };

    double startBeat = 0.0;
    double lengthBeats = 0.0;
    float blockProgress[2] = { 0.0f, 0.0f };
    BuildUpRoll roll; // the snare roll both decks' sequencers play this block

    /** One block: n samples at fs starting at `beat` with `bpm`; `barsIndex` is "liveBuildBars". */
    void update (int n, double fs, bool playing, double beat, double bpm, int barsIndex) noexcept;

    /** A toggle as the Live panel and the MIDI action make it. */
    void toggle() noexcept { request.store (state.load() != buildUpIdle ? 2 : 1); }
};

class AutoMixControl
{
public:
    std::atomic<int> request { 0 }; // 0 none, 1 start, 2 cancel
    std::atomic<int> state { autoMixIdle };
    std::atomic<float> value { 0.0f };
    std::atomic<float> progressValue { 0.0f };
    std::atomic<float> target { 1.0f };

    float from = 0.0f;
    double elapsedBeats = 0.0;
    double lengthBeats = 32.0;

    /** One block; x is the current "liveXfade"; returns the crossfader position to use. */
    float update (int n, double fs, bool playing, double beat, double bpm, float x, int barsIndex) noexcept;

    void toggle() noexcept { request.store (state.load() != autoMixIdle ? 2 : 1); }
};
} // namespace bv
