/*
 * Gives tests a plug-in to work on, either the built VST3 through JUCE's hosting or a processor
 * made directly by the plug-in's factory function, plus a WAV reader and settings options.
 */
#include "TestHelpers.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace bvtest
{
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (double rate, int block)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, VELMORA_VST3_PATH);
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription (*found[0], rate, block, error);
}

std::unique_ptr<BrumvelAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType client)
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = client;
    // The AudioProcessor constructor takes its wrapper type from this setting, so it must come
    // before the factory call.
    juce::AudioProcessor::setTypeOfNextNewPlugin (client);
    auto* created = createPluginFilter();
    // Cleared again so that a processor created later does not inherit this client's type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return std::unique_ptr<BrumvelAudioProcessor> (dynamic_cast<BrumvelAudioProcessor*> (created));
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    // JUCE's reader takes no null stream.
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return nullptr;
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and true has it deleted even when the data is no WAV.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
}

juce::PropertiesFile::Options juceSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    options.ignoreCaseOfKeyNames = false;
    options.processLock = nullptr;
    return options;
}
} // namespace bvtest
