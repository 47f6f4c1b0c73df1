#pragma once

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace bvtest
{
/** The built VST3 bundle loaded through JUCE's VST3 hosting; null when it is not there. */
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double rate = 48000.0, int block = 512);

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

/** A reader of the WAV file; null when it is not there (yet) or is no WAV. */
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file);
} // namespace bvtest
