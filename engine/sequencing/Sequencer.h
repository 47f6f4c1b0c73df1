#pragma once

// Where the music is (the position source: network timeline, host play head or
// the engine's own clock) and the per-block step sequencer that turns the
// steps of the pattern store falling inside a block into voice events.
// Both run on the audio thread, allocate nothing and take no lock.

#include "engine/sequencing/NetworkBeat.h"
#include "engine/sequencing/PatternStore.h"
#include "engine/voices/VoiceEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace bv
{
/** The position of one block. */
struct TransportPosition
{
    bool playing = false;
    bool internalClock = false; // the engine's own clock or the network timeline: advanced after the block
    double ppqPosition = 0.0; // quarter notes at the first sample of the block
    double bpm = 120.0; // always 20..400
};

/** The build-up's snare roll for one block; inactive unless the build-up runs. */
struct BuildUpRoll
{
    bool active = false;
    double stepBeats = 1.0; // roll interval in quarter notes
    double startBeat = 0.0;
    double endBeat = 0.0;
    float velocity = 0.0f; // 0..1
};

/** The highest tempo the engine plays at. */
constexpr double maxTempo = 400.0;

/** Lowest and highest tempo the engine plays at; 120 for a tempo that is no number. */
double clampTempo (double bpm) noexcept;

/** Beat of global sixteenth g: g / 4, plus the swing offset on odd sixteenths. */
double swungStepBeat (int64_t g, double swingOffsetBeats) noexcept;

/** What the host's play head said for this block. */
struct HostClockInput
{
    bool hasPlayHead = false;
    bool isPlaying = false;
    std::optional<double> bpm;
    std::optional<double> ppqPosition;
};

/** The parameter values and clock sources of one block. */
struct PositionSourceInput
{
    int numSamples = 0;
    double sampleRate = 44100.0;
    float run = 0.0f; // "run"
    float hostSync = 0.0f; // "hostSync"
    float bpm = 120.0f; // "bpm"
    bool sequencerRunning = false; // deck A's sequencer
    const NetworkClockInput* network = nullptr; // only while the network sync exists and is enabled
    HostClockInput host; // left empty in the standalone application
};

/** Chooses the block's position: network timeline, else host play head, else
    the internal clock while "run" is on. Owns the internal clock position and
    the pending bar-line start of a network start. */
class PositionSource
{
public:
    TransportPosition getPosition (const PositionSourceInput& in) noexcept;

    /** After deck A's render: moves the internal clock past the block when the
        position came from it (or from the network timeline). */
    void advance (const TransportPosition& position, int numSamples, double sampleRate) noexcept;

    double getInternalPosition() const noexcept { return internalPosition; }
    double getPendingStartBeat() const noexcept { return pendingStartBeat; }

    /** Last tempo the host reported (0 before any); read by the editor. */
    std::atomic<double> hostBpm { 0.0 };

private:
    double internalPosition = 0.0;
    double pendingStartBeat = std::numeric_limits<double>::quiet_NaN();
};

//==============================================================================
/** The parameter values and voice state one deck's sequencer reads per block. */
struct SequencerInput
{
    int numSamples = 0;
    double sampleRate = 44100.0;
    TransportPosition position;
    float swing = 0.0f; // "swing", 0..0.75
    float pattern = 1.0f; // "pattern", 1..8
    float bassRoot = 36.0f;
    float fmRoot = 48.0f;
    float gate = 0.6f; // "gate"
    float fmGate = 0.6f; // "fmGate"
    std::array<float, 7> mute {}; // "mute_" + track key
    std::array<float, 7> solo {}; // "solo_" + track key
    BuildUpRoll roll;
    bool bassHeld = false; // the bass voice holds a note started by an event
    bool fmHeld = false;
    int bassHeldFor = -1; // samples until that note's automatic release; -1 none
    int fmHeldFor = -1;
};

/** One deck's step sequencer. */
class SequencerClock
{
public:
    /** Appends this block's step events to the list (the caller clears it and
        sorts it by offset afterwards). Events beyond the list's reserved
        capacity are dropped, so the call never allocates. */
    void process (const SequencerInput& in, const PatternStore& store, std::vector<dsp::VoiceEvent>& events) noexcept;

    bool isRunning() const noexcept { return running; }

    /** The most events one call can append for a block of numSamples, at the
        highest tempo with every step, repeat and roll hit sounding. */
    static int maxEventsPerBlock (int numSamples, double sampleRate) noexcept;

    /** Back to stopped with no step played (the engine is being prepared). */
    void reset() noexcept;

    /** True when any solo is on and this track's is not, or, with no solo, when it is muted. */
    static bool isTrackSilenced (const SequencerInput& in, int track) noexcept;

    // Published for the message thread.
    std::atomic<int> currentStep { -1 }; // 0..15, -1 when stopped
    std::atomic<int> playingPattern { 0 }; // 0..7
    std::atomic<bool> sequencerRunning { false };

    /** Set from another part of the engine to restart from the first step
        (all notes off); taken by the next block. */
    std::atomic<bool> restartSequencer { false };

private:
    static constexpr int64_t none = std::numeric_limits<int64_t>::min();

    struct MelodicState
    {
        bool legatoPending = false;
        int64_t noteEnd = none;
        // A note sent without duration because it ties into the next step.
        int64_t tieStart = none;
        int64_t tieEnd = none;
    };

    /** Timing of the block being sequenced. */
    struct Block
    {
        double ppq = 0.0;
        double beatsPerSample = 0.0;
        double end = 0.0;
        double swingOffset = 0.0;
        int numSamples = 0;
        int selectedPattern = 0;

        int offsetOf (double beat) const noexcept;
    };

    void stop (const SequencerInput& in, int selected, std::vector<dsp::VoiceEvent>& events) noexcept;
    void queueRoll (const BuildUpRoll& roll, const Block& block, std::vector<dsp::VoiceEvent>& events) const noexcept;
    void fireStep (const SequencerInput& in, const PatternStore& store, const Block& block, int64_t g, double beat,
                   std::vector<dsp::VoiceEvent>& events) noexcept;
    void addRepeatEvents (const SequencerInput& in, const PatternStore& store, const Block& block, int64_t g,
                          double beat, std::vector<dsp::VoiceEvent>& events) const noexcept;

    bool running = false;
    int64_t lastStep = none;
    int currentPattern = 0;
    std::array<MelodicState, 2> melodic {};
};
} // namespace bv
