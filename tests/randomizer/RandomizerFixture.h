#pragma once

// A parameter state built from the real layout (or from the layout with some ids left
// out), a log of every parameter's gestures and value changes, and readers of the values.

#include "processor/Parameters.h"
#include "tools/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rtest
{
/** Owns one parameter tree, as a processor would. */
class StateHost : public bv::tools::BareProcessor
{
public:
    explicit StateHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, "BrumvelState", std::move (layout))
    {}

    StateHost() : StateHost (bv::params::createParameterLayout()) {}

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
