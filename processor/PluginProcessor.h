#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/deck/DeckEngine.h"
#include "engine/deck/LiveMixer.h"
#include "engine/effects/CueMix.h"
#include "engine/effects/EffectSettings.h"
#include "engine/effects/Limiter.h"
#include "engine/effects/TubeCompressor.h"
#include "processor/EditorFeed.h"
#include "processor/MidiLearn.h"
#include "processor/ParamTable.h"
#include "processor/Parameters.h"
#include "processor/Presets.h"
#include "processor/Recorder.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace bvtest
{
struct AudioSide;
}

namespace bv
{
class NetworkSync;

/** The normalised values of one deck's sound parameters and its 896 step words. */
struct UndoSnapshot
{
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> values;
    std::vector<uint32_t> patternWords;
};
} // namespace bv

/** The instrument: one deck's engine, its parameters, patterns, samples and
    presets, and (in the outer processor) deck B, the Live mixer, the cue bus,
    MIDI learn, the recorder and the network sync front end. */
class BrumvelAudioProcessor : public juce::AudioProcessor,
                              public juce::Timer,
                              private bv::MidiLearn::ActionSink
{
public:
    /** Tag for the constructor that builds buses, parameters and one engine deck only. */
    struct DeckOnly
    {};

    BrumvelAudioProcessor();
    explicit BrumvelAudioProcessor (DeckOnly);
    ~BrumvelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback() override;

    //==============================================================================
    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    /** The real value of a parameter by id (NaN when unknown). Safe on any thread. */
    float paramValue (const char* id) const noexcept;

    /** Sets a parameter from the message thread inside one host gesture. */
    void setParameterFromUi (const juce::String& id, float realValue);

    /** The parameter state that attachments, the randomiser and presets work on. */
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameterState() const noexcept { return parameters; }
    /** This deck's eight patterns. */
    bv::PatternStore& getPatterns() noexcept { return patterns; }
    const bv::PatternStore& getPatterns() const noexcept { return patterns; }
    /** Deck B: a second complete processor; null inside deck B itself. */
    BrumvelAudioProcessor* getDeckB() noexcept { return deckB.get(); }
    const BrumvelAudioProcessor* getDeckB() const noexcept { return deckB.get(); }

    /** Asks the audio thread for one hit of the track (0..6) in its next block. */
    void requestAudition (int track) noexcept { engine.auditionRequest.fetch_or (1 << track); }
    /** Asks the audio thread to play the slice from its start in its next block. */
    void requestSlicePreview (int slice) noexcept { engine.previewSliceRequest.store (slice); }

    /** True the first time it is asked in the standalone app, whose first editor rolls a
        random sound then; false after that and always in the plug-in. */
    bool claimFirstSoundRoll() noexcept;

    // State ------------------------------------------------------------------------
    juce::ValueTree createStateTree();
    void restoreStateTree (juce::ValueTree tree);

    // Undo -------------------------------------------------------------------------
    void pushUndoSnapshot();
    bool undo();
    static bool isExcludedFromUndo (const juce::String& id);
    size_t getUndoDepth() const noexcept { return undoStack.size(); }
    void clearUndo() { undoStack.clear(); }

    // Presets ----------------------------------------------------------------------
    juce::ValueTree createPresetTree (const juce::String& name) const;
    juce::String createPresetText() const;
    /** Applies a preset tree; returns the sample files it names that are missing. */
    juce::StringArray loadPreset (const juce::ValueTree& tree, bool soundOnly);
    bool isPresetModified() const;
    void markPresetSaved (const juce::String& name);
    juce::String getPresetName() const { return presetName; }
    /** The user preset file that the current preset was loaded from or saved to; empty for a
        factory preset, a restored state or a preset of unknown origin. Every load and save
        forgets it; whoever loaded or saved a user file sets it right after. */
    juce::File getPresetFile() const { return presetFile; }
    void setPresetFile (const juce::File& file) { presetFile = file; }

    // Samples and slicer -------------------------------------------------------------
    /** False, with the slot as it was and the reason in error when given, when the file cannot be read. */
    bool loadSample (int slot, const juce::File& file, juce::String* error = nullptr)
    {
        return samples.loadSample (slot, file, error);
    }
    void resetSampleSlot (int slot) { samples.resetSampleSlot (slot); }
    juce::String getSampleName (int slot) const { return samples.getSampleName (slot); }
    juce::String getSamplePath (int slot) const { return samples.getSamplePath (slot); }
    bool loadSliceSample (const juce::File& file, juce::String* error = nullptr)
    {
        return samples.loadSliceSample (file, error);
    }
    void clearSliceSample() { samples.clearSliceSample(); }
    std::vector<int> getSlicePoints() const { return samples.getSlicePoints(); }
    void setSlicePoints (const std::vector<int>& points) { samples.setSlicePoints (points); }
    bv::SampleBank& getSampleBank() noexcept { return samples; }

    // MIDI learn -------------------------------------------------------------------
    void armMidiLearn (const juce::String& target, int mode, float value) { midiLearn.arm (target, mode, value); }
    void cancelMidiLearn() { midiLearn.cancel(); }
    void commitLearnedMapping() { midiLearn.commit (*this, deckB.get()); }
    void removeMidiMapping (const juce::String& target, int mode, float value)
    {
        midiLearn.remove (target, mode, value, *this, deckB.get());
    }
    juce::String describeMidiMapping (const juce::String& target, int mode, float value) const
    {
        return midiLearn.describe (target, mode, value);
    }
    void clearMidiMap() { midiLearn.clear (*this, deckB.get()); }
    std::vector<bv::MidiMapping> getMidiMap() const { return midiLearn.getMap(); }
    void setMidiMap (std::vector<bv::MidiMapping> map) { midiLearn.setMap (std::move (map), *this, deckB.get()); }
    void rebuildMidiLookup() { midiLearn.rebuild (*this, deckB.get()); }
    bool isMidiLearnArmed() const noexcept { return midiLearn.isArmed(); }
    /** The armed target, mode and value (an empty target when nothing is armed). */
    const bv::MidiMapping& getPendingMidiLearn() const noexcept { return midiLearn.pending(); }
    /** Changes whenever the MIDI map changes. */
    uint32_t getMidiMapChangeCount() const noexcept { return midiLearn.getChangeCount(); }

    // Recorder ---------------------------------------------------------------------
    bool startRecording (const juce::File& file) { return recorder.startRecording (file, currentSampleRate); }
    void stopRecording() { recorder.stopRecording(); }
    bool requestStopRecording() { return recorder.requestStopRecording(); }
    static juce::File createRecordingFile() { return bv::WavRecorder::createRecordingFile(); }
    static juce::File getRecordingsFolder() { return bv::WavRecorder::getRecordingsFolder(); }
    bool isRecordingNow() const noexcept { return recorder.isRecording.load(); }
    int64_t getRecordedSamples() const noexcept { return recorder.recordedSamples.load(); }
    juce::File getRecordingFile() const { return recorder.recordingFile; }
    double getRecordingSampleRate() const noexcept { return recorder.recordingSampleRate; }

    // Live -------------------------------------------------------------------------
    bv::dsp::DeckStripSettings getDeckStripSettings (int deck) const { return liveMixer.getDeckStripSettings (deck); }
    bool isDeckSilent (int deck) const { return liveMixer.isDeckSilent (deck); }
    void requestAutoMix() { liveMixer.autoMix.toggle(); }
    void requestBuildUp() { liveMixer.buildUp.toggle(); }
    int getAutoMixState() const noexcept { return liveMixer.autoMix.state.load(); }
    int getBuildUpState() const noexcept { return liveMixer.buildUp.state.load(); }
    float getAutoMixProgress() const noexcept { return liveMixer.autoMix.progressValue.load(); }
    float getBuildUpProgress() const noexcept { return liveMixer.buildUp.progress.load(); }
    float getAutoMixTarget() const noexcept { return liveMixer.autoMix.target.load(); }
    bool isLiveRunning() const noexcept { return liveMixer.liveRunningShared.load(); }

    // Network sync (standalone only) ---------------------------------------------
    bv::NetworkSync* getNetworkSync() noexcept { return networkSync.get(); }
    const bv::NetworkSync* getNetworkSync() const noexcept { return networkSync.get(); }
    /** Joins or leaves the tempo group with the current "bpm" and stores "kovEnabled"
        as on-and-joined; false without a network sync (plug-in) or when joining failed. */
    bool setKovEnabled (bool on);
    /** Clamps to -100..100 ms, gives it to the network sync and stores "kovOffsetMs";
        does nothing without a network sync (plug-in). */
    void setKovOffsetMs (double ms);
    /** The main / cue order of the standalone's output pairs: true puts the cue first. */
    void setCueBeforeMain (bool on);
    bool isCueBeforeMain() const noexcept { return cueBeforeMain.load(); }
    /** Whether the last block played the cue bus on its own output pair. */
    bool isCueOutputActive() const noexcept { return cueOutputActive.load(); }
    void syncNetworkTempo();

    /** This deck's engine: voices, buses, MIDI routing, sequencer, track mix and sends. */
    bv::DeckEngine& getDeckEngine() noexcept { return engine; }
    const bv::DeckEngine& getDeckEngine() const noexcept { return engine; }

private:
    // What the audio thread publishes is read in one place, the editor's snapshot; the
    // tests' probe sets and reads it directly.
    friend void bv::readEditorSnapshot (BrumvelAudioProcessor&, bv::EditorSnapshot&) noexcept;
    friend struct bvtest::AudioSide;

    juce::AudioProcessorValueTreeState parameters;
    bv::ParamTable params;
    bv::PatternStore patterns;

    juce::AudioFormatManager formatManager;
    bv::SampleBank samples { formatManager };
    bv::DeckEngine engine { params, patterns, samples };
    bv::LiveMixer liveMixer { params }; // mixes deck B in; idle inside deck B

    double currentSampleRate = 44100.0;
    int preparedBlockSize = 0;

    /** Set when the standalone app's first editor has rolled the sound; false at construction. */
    bool initialSoundRandomised = false;

    std::atomic<double> outputLatencySeconds { 0.0 };

    std::atomic<bool> cueBeforeMain { false };
    std::atomic<bool> cueOutputActive { false };

    bv::PositionSource positionSource;

    bv::dsp::TubeCompressor compressor;
    bv::dsp::Limiter limiter;

    juce::AudioProcessLoadMeasurer loadMeasurer;

    /** Deck B: a second complete processor, null inside deck B itself. */
    std::unique_ptr<BrumvelAudioProcessor> deckB;

    static BusesProperties makeBuses();
    static bv::presets::PresetDeck makePresetDeckFor (BrumvelAudioProcessor&);

    bv::TransportPosition getTransportPosition (int numSamples) noexcept;
    /** Runs the audio code once on a throwaway deck, Live mixer and
        the master stage, so the first real block finds it cached (outer processor only). */
    void warmUpAudioCode (double realRate, int maximumBlock);

    void updateCrossfaderGesture();
    float masterGainTarget() const noexcept;

    // MIDI-learn actions (audio thread).
    void autoMixAction() noexcept override { liveMixer.autoMix.toggle(); }
    void buildUpAction() noexcept override { liveMixer.buildUp.toggle(); }
    void recordAction() noexcept override { recorder.recordToggleRequested.store (true); }

    //==============================================================================
    // Master stage.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> masterGainRamp;
    juce::HeapBlock<float> monoScratch;
    int monoScratchSize = 0;

    // Undo and presets.
    std::vector<bv::UndoSnapshot> undoStack;
    juce::String presetName, savedPresetText;
    juce::File presetFile;

    // Live (outer processor): the crossfader gesture of the auto mix.
    bool xfadeGestureActive = false;
    float xfadeLastSent = 0.0f;

    // MIDI learn, cue bus and recorder.
    bv::MidiLearn midiLearn;
    bv::dsp::CueMix cueMix;
    bool cueActive = false;
    float* cueOut[2] = { nullptr, nullptr };
    bv::WavRecorder recorder;

    std::unique_ptr<bv::NetworkSync> networkSync;

    bv::presets::PresetDeck presetDeck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumvelAudioProcessor)
};
