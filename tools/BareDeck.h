#pragma once

// One deck's parameter state, pattern store and preset baseline on a bare
// processor, for programs and tests that work on presets without the engine.

#include "engine/sequencing/PatternStore.h"
#include "processor/Parameters.h"
#include "processor/Presets.h"
#include "tools/BareProcessor.h"

namespace bv::tools
{
class BareDeck : public bv::tools::BareProcessor
{
public:
    explicit BareDeck (juce::AudioProcessorValueTreeState::ParameterLayout layout = bv::params::createParameterLayout())
        : parameters (*this, nullptr, "BrumvelState", std::move (layout))
    {}

    juce::AudioProcessorValueTreeState parameters;
    bv::PatternStore patterns;
    juce::String presetName, savedPresetText;
};
} // namespace bv::tools
