#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "processor/ParamCache.h"
#include "processor/Parameters.h"

#include <atomic>
#include <memory>
#include <vector>

class BrumvelAudioProcessor : public juce::AudioProcessor,
                              public juce::Timer
{
public:
    /** Tag for the constructor that builds buses, parameters and one engine deck only. */
    struct DeckOnly
    {
    };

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
    bool isOuterProcessor() const noexcept { return deckB != nullptr; }

    /** The real value of a parameter by id (0 when unknown). Safe on any thread. */
    float paramValue (const char* id) const noexcept { return params.get (id); }

    /** Sets a parameter from the message thread inside one host gesture. */
    void setParameterFromUi (const juce::String& id, float realValue);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    bv::ParamCache params;

    double currentSampleRate = 44100.0;
    int preparedBlockSize = 0;

    std::atomic<int> auditionRequest { 0 };
    std::atomic<int> previewSliceRequest { -1 };
    std::atomic<double> hostBpm { 0.0 };
    std::atomic<double> outputLatencySeconds { 0.0 };
    std::atomic<bool> restartSequencer { false };

    std::atomic<bool> cueBeforeMain { false };
    std::atomic<bool> cueOutputActive { false };

    juce::AudioProcessLoadMeasurer loadMeasurer;

    /** Deck B: a second complete processor, null inside deck B itself. */
    std::unique_ptr<BrumvelAudioProcessor> deckB;

private:
    static BusesProperties makeBuses();

    // The per-block driver's stages.
    void renderEngine (float* left, float* right, int n, juce::MidiBuffer& midi);
    void renderCueMix (const float* mainLeft, const float* mainRight, int n);
    float masterGainTarget() const noexcept;

    // Master stage.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> masterGainRamp;

    // Cue path (outer processor only).
    juce::AudioBuffer<float> cueBuffer;
    bool cueActive = false;
    float* cueOut[2] = { nullptr, nullptr };

    juce::HeapBlock<float> monoScratch;
    int monoScratchSize = 0;

    bv::ParamRef pMasterGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumvelAudioProcessor)
};
