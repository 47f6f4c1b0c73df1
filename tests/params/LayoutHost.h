#pragma once

#include "processor/Parameters.h"
#include "tools/BareProcessor.h"

namespace bvtest
{
/** Holds one parameter tree built from the layout, as a processor would. */
class LayoutHost : public bv::tools::BareProcessor
{
public:
    LayoutHost() : state (*this, nullptr, "BrumvelState", bv::params::createParameterLayout()) {}

    juce::AudioProcessorValueTreeState state;
};
} // namespace bvtest
