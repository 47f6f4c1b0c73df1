#pragma once

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace bvtest
{
/** Creates the processor as the given client would (standalone or VST3). */
std::unique_ptr<BrumvelAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType client);

inline std::unique_ptr<BrumvelAudioProcessor> makeStandalone()
{
    return makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
}

inline std::unique_ptr<BrumvelAudioProcessor> makePlugin()
{
    return makeProcessor (juce::AudioProcessor::wrapperType_VST3);
}

/** Runs the message loop for roughly the given time, so timers and async calls fire. */
void pumpMessages (int milliseconds);

/** The HOME folder of the running test. */
juce::File testHome();
} // namespace bvtest
