#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/Parameters.h"

#include <atomic>
#include <memory>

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

    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    juce::AudioProcessorValueTreeState parameters;

    double currentSampleRate = 44100.0;

    /** Deck B: a second complete processor, null inside deck B itself. */
    std::unique_ptr<BrumvelAudioProcessor> deckB;

private:
    static BusesProperties makeBuses();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumvelAudioProcessor)
};
