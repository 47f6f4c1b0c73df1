#pragma once

// Everything the editor shows of the audio thread, read in one pass from the
// processor's atomics. The editor's timer takes one snapshot per tick and the editor
// and the Live tab's panels draw from it. Only the MIDI-learn overlay and the settings
// panel ask the processor themselves (whether learning is armed, whether the cue plays).

#include <cstdint>

class BrumvelAudioProcessor;

namespace bv
{
/** What one deck's render last published. */
struct DeckFeed
{
    bool present = false; // deck B exists only in the outer processor
    bool sequencerRunning = false;
    int currentStep = -1; // 0..15, -1 when stopped
    int playingPattern = 0; // 0..7
    int playingSlice = -1; // the slice the slicer voice plays, -1 for none
    int playingSlicePosition = -1;
    double hostBpm = 0.0; // 0 before the host reported a tempo
    float gainReductionDb = 0.0f;
    float compressorInputPeak = 0.0f;
    float compressorOutputPeak = 0.0f;
};

/** Plain values, copied from the audio side; safe to keep and compare. */
struct EditorSnapshot
{
    DeckFeed decks[2];
    float load = 0.0f; // share of the block period the last blocks took

    // Live mixer, auto-mix, build-up and cue bus.
    bool liveRunning = false;
    bool deckASilent = false; // Live is on and deck A cannot be heard
    // Each deck's loudest sample since the last snapshot while Live runs; 0 while it does not.
    float deckPeaks[2] = { 0.0f, 0.0f };
    int autoMixState = 0;
    float autoMixProgress = 0.0f;
    float autoMixTarget = 1.0f; // above 0.5: the crossfader moves to deck B
    int buildUpState = 0;
    float buildUpProgress = 0.0f;
    bool cueOutputActive = false;
    bool cueBeforeMain = false;

    // Recorder and MIDI learn.
    bool recording = false;
    std::int64_t recordedSamples = 0;
    double recordedSeconds = 0.0; // 0 until a recording has a sample rate
    bool midiLearnArmed = false;

    // Network tempo group ("Link"); the counts are 0 when it is off or absent.
    bool linkEnabled = false;
    int syncedPeers = 0;
    int unsyncedPeers = 0;
};

/** Fills `out` from the processor's published atomics and takes the deck peaks back
    to 0, so that each snapshot shows the peaks since the one before. Message thread. */
void readEditorSnapshot (BrumvelAudioProcessor& processor, EditorSnapshot& out) noexcept;
} // namespace bv
