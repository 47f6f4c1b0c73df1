#include "TestHelpers.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace bvtest
{
std::unique_ptr<BrumvelAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType client)
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = client;
    juce::AudioProcessor::setTypeOfNextNewPlugin (client);
    auto* created = createPluginFilter();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return std::unique_ptr<BrumvelAudioProcessor> (dynamic_cast<BrumvelAudioProcessor*> (created));
}
} // namespace bvtest
