#pragma once

// A parameter state built from the real layout (or from the layout with some ids left
// out), a log of every parameter's gestures and value changes, and readers of the values.

#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rtest
{
/** Owns one parameter tree, as a processor would. */
class StateHost : public juce::AudioProcessor
{
public:
    explicit StateHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "BrumvelState", std::move (layout))
    {
    }

    StateHost() : StateHost (bv::params::createParameterLayout()) {}

    const juce::String getName() const override { return "StateHost"; }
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

    /** Every parameter with its id, in layout order. */
    std::vector<juce::RangedAudioParameter*> ranged() const
    {
        std::vector<juce::RangedAudioParameter*> out;
        for (auto* p : getParameters())
            out.push_back (dynamic_cast<juce::RangedAudioParameter*> (p));
        return out;
    }

    /** Real values by id. */
    std::map<std::string, float> values() const
    {
        std::map<std::string, float> out;
        for (auto* p : ranged())
            out[p->getParameterID().toStdString()] = p->convertFrom0to1 (p->getValue());
        return out;
    }

    float value (const std::string& id) const
    {
        auto* p = state.getParameter (id);
        return p == nullptr ? -12345.0f : p->convertFrom0to1 (p->getValue());
    }

    juce::AudioProcessorValueTreeState state;
};

/** The real layout without the given ids (same kinds, ranges and defaults). */
juce::AudioProcessorValueTreeState::ParameterLayout layoutWithout (const std::set<std::string>& leftOut);

/** Records, per parameter id, 'b' and 'e' for gesture begin and end and 'v' for a value change. */
class EventLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit EventLog (StateHost& h);
    ~EventLog() override;

    std::map<std::string, std::string> events; // only ids that saw anything

private:
    void parameterValueChanged (int index, float) override;
    void parameterGestureChanged (int index, bool starting) override;

    StateHost& host;
};

/** A digest of every value (six significant digits) in layout order. */
std::string digest (const StateHost& host);
} // namespace rtest
