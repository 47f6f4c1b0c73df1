#pragma once

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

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

/** Every parameter's normalised value, in the host's order. */
inline std::vector<float> parameterValues (juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

/** Every parameter set to one normalised value, as a host would send it. */
inline void setEveryParameter (juce::AudioProcessor& p, float normalised)
{
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (normalised);
}

/** The values parameterValues gave, set back. */
inline void restoreParameters (juce::AudioProcessor& p, const std::vector<float>& values)
{
    auto params = p.getParameters();
    for (int i = 0; i < params.size(); ++i)
        params[i]->setValueNotifyingHost (values[(size_t) i]);
}

/** The options with which JUCE's own PropertiesFile reads the settings file as it is written
    (XML, saved only when asked, case-sensitive keys, no process lock): the file stays one that
    JUCE takes as it always did. */
juce::PropertiesFile::Options juceSettingsOptions();

/** A reader of the WAV file; null when it is not there (yet) or is no WAV. */
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file);
} // namespace bvtest
