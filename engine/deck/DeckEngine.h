#pragma once

// One deck's sound: the voices, the track and send buses, the MIDI routing and
// step sequencer that feed them with events, the dispatch of those events in
// sub-blocks, and the track mix through the channel strips and send effects.

#include "engine/Track.h"
#include "engine/dsp/ParamReader.h"
#include "engine/effects/ChannelEq.h"
#include "engine/effects/EffectSettings.h"
#include "engine/effects/ReverbSend.h"
#include "engine/effects/TempoDelay.h"
#include "engine/samples/SampleSlots.h"
#include "engine/sequencing/PatternStore.h"
#include "engine/sequencing/Sequencer.h"
#include "engine/voices/BassVoice.h"
#include "engine/voices/DrumSettings.h"
#include "engine/voices/FmVoice.h"
#include "engine/voices/HatVoice.h"
#include "engine/voices/KickVoice.h"
#include "engine/voices/SampleHitVoice.h"
#include "engine/voices/SliceVoice.h"
#include "engine/voices/SnareVoice.h"
#include "engine/voices/VoiceEvent.h"
#include "engine/voices/VoiceSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace bv
{
/** Sizes a buffer to channels x samples (allocating only when that changes) and clears it. */
void sizeBus (juce::AudioBuffer<float>& buffer, int channels, int samples);

/** The engine of one deck. The owner gives it the deck's parameters, patterns and
    samples, prepares it on the message thread and renders it block by block on the
    audio thread, which it never makes allocate, lock or wait. */
class DeckEngine
{
public:
    /** `params` reads a parameter's real value by id and must outlive the engine,
        as must the pattern store and the sample bank. */
    DeckEngine (dsp::ParamReader params, const PatternStore& patterns, SampleBank& samples);

    /** Sizes the buses for blocks of blockSize, resets the sequencer and silences the deck. */
    void prepare (double sampleRate, int blockSize);

    /** As a freshly prepared deck starts: no voice sounding or holding a note, and
        no tail left in the filters and send effects. */
    void silenceEngine() noexcept;

    /** True from silenceEngine until the next render: silencing again would change nothing. */
    bool isSilenced() const noexcept { return silenced; }

    /** Renders one block of n samples into the stereo pair, with the MIDI input
        (null for none) and the block's transport position. */
    void renderEngine (float* left, float* right, int n, juce::MidiBuffer* midi,
                       const TransportPosition& position) noexcept;

    /** Fills the voice, drum and effect settings of this block from `read`. */
    void updateVoiceSettings (dsp::ParamReader read);

    /** The kick's dry output of the last block: the compressor's side-chain key. */
    const float* getKickKey() const noexcept { return kickSideChainBus.getReadPointer (0); }

    const dsp::CompressorSettings& getCompressorSettings() const noexcept { return compressorSettings; }
    const dsp::LimiterSettings& getLimiterSettings() const noexcept { return limiterSettings; }

    // A look inside the last block's render.
    const std::vector<dsp::VoiceEvent>& getEvents() const noexcept { return voiceEvents; }
    const juce::AudioBuffer<float>& getTrackBuses() const noexcept { return trackBuses; }
    const juce::AudioBuffer<float>& getSlicePreviewBus() const noexcept { return slicePreviewBus; }
    const dsp::BassVoice& getBassVoice() const noexcept { return bassVoice; }
    const dsp::FmVoice& getFmVoice() const noexcept { return fmVoice; }
    /** The held MIDI notes of the bass (0) or the FM voice (1), most recent last. */
    const std::vector<int>& getHeldNotes (int which) const noexcept { return heldNotes[which]; }

    //==============================================================================
    /** Editor requests, taken once per block: bit t auditions track t; a slice index to preview. */
    std::atomic<int> auditionRequest { 0 };
    std::atomic<int> previewSliceRequest { -1 };
    /** Published for the slicer view: the slice playing on the slicer track and its position (-1 none). */
    std::atomic<int> playingSlice { -1 };
    std::atomic<int> playingSlicePosition { -1 };

    SequencerClock sequencer;
    /** The build-up's snare roll, set by the Live mixer before each block. */
    BuildUpRoll buildUpRoll;

private:
    static constexpr int bassIndex = 0; // melodic voice indices
    static constexpr int fmIndex = 1;
    static int melodicIndexOf (int track) noexcept { return track == fm ? fmIndex : bassIndex; }
    static int nearestInt (float v) noexcept { return (int) std::lrint (v); }

    void routeMidi (juce::MidiBuffer& midi, int n) noexcept;
    /** A melodic note-on of the bass or FM track (e.track), or its note-off. */
    void playMelodicNote (dsp::VoiceEvent& e, int number, int velocityByte) noexcept;
    void releaseMelodicNote (dsp::VoiceEvent& e, int number) noexcept;
    /** Queues a MIDI event, keeping the room the sequencer's events need. */
    void pushMidiEvent (const dsp::VoiceEvent& e) noexcept;
    void runSequencer (int n, const TransportPosition& position) noexcept;
    void queueAuditions (int mask) noexcept;
    void sortEvents() noexcept;
    void handleVoiceEvent (const dsp::VoiceEvent& e) noexcept;
    void renderVoices (int start, int end) noexcept;
    void mixTracks (float* left, float* right, int n, double bpm) noexcept;
    void releaseMelodic (int which) noexcept;
    void ensureBusCapacity (int n) noexcept;
    void reserveEvents (int blockLength);

    dsp::ParamReader params;
    const PatternStore& patterns;
    SampleBank& samples;
    double sampleRate = 44100.0;

    // Voices and their settings.
    dsp::KickVoice kickVoice;
    dsp::BassVoice bassVoice;
    dsp::SnareVoice snareVoice;
    dsp::HatVoice hatVoices[2]; // closed, open
    dsp::SampleHitVoice sampleHitVoices[3]; // snare, closed hat, open hat
    dsp::FmVoice fmVoice;
    dsp::SliceVoice sliceVoice, slicePreviewVoice;

    dsp::KickSettings kickSettings;
    dsp::BassSettings bassSettings;
    dsp::DrumVoiceSettings drumSettings;
    dsp::FmSettings fmSettings;
    dsp::CompressorSettings compressorSettings;
    dsp::DelaySettings delaySettings;
    dsp::ReverbSettings reverbSettings;
    dsp::LimiterSettings limiterSettings;

    // Buses.
    juce::AudioBuffer<float> trackBuses; // 14 channels: track t on 2t, 2t + 1
    juce::AudioBuffer<float> sendBuses; // reverb L/R, delay L/R
    juce::AudioBuffer<float> kickSideChainBus;
    juce::AudioBuffer<float> slicePreviewBus;
    // How many leading samples of each track channel (then the slice preview's two) may
    // hold sound: a silent voice's bus stays zeros, so it is neither cleared nor mixed.
    static constexpr int previewChannel = 2 * numTracks;
    int busExtent[2 * numTracks + 2] {};
    dsp::ChannelEq channelEqs[numTracks];
    dsp::ReverbSend reverbSend;
    dsp::TempoDelay delaySend;

    BlockSamples blockSamples;

    // Event dispatch.
    std::vector<dsp::VoiceEvent> voiceEvents;
    size_t sequencerEventRoom = 0; // the part of the list's capacity kept for the sequencer
    int eventBlockSize = 0; // the block length the list is reserved for
    std::vector<int> heldNotes[2]; // bass, FM
    int noteOffCountdown[2] = { -1, -1 };
    bool melodicHeld[2] = { false, false };
    bool silenced = false;

    JUCE_DECLARE_NON_COPYABLE (DeckEngine)
};
} // namespace bv
