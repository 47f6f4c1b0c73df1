#pragma once

// One deck's parameter state, pattern store and preset baseline on a bare
// processor, for programs and tests that work on presets without the engine.

#include "engine/PatternStore.h"
#include "processor/Parameters.h"
#include "processor/Presets.h"

namespace bv::tools
{
class BareDeck : public juce::AudioProcessor
{
public:
    explicit BareDeck (juce::AudioProcessorValueTreeState::ParameterLayout layout = bv::params::createParameterLayout())
        : parameters (*this, nullptr, "BrumvelState", std::move (layout))
    {
    }

    const juce::String getName() const override { return "deck"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters;
    bv::PatternStore patterns;
    juce::String presetName, savedPresetText;
};
} // namespace bv::tools
