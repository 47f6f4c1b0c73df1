#include "PluginProcessor.h"

#include "editor/PluginEditor.h"

BrumvelAudioProcessor::BusesProperties BrumvelAudioProcessor::makeBuses()
{
    // The client kind is recorded by the wrapper before the processor is made.
    const bool standalone = juce::PluginHostType::getPluginLoadedAs() == wrapperType_Standalone;
    return BusesProperties()
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Cue", juce::AudioChannelSet::stereo(), standalone);
}

BrumvelAudioProcessor::BrumvelAudioProcessor (DeckOnly)
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, nullptr, "BrumvelState", bv::params::createParameterLayout())
{
}

BrumvelAudioProcessor::BrumvelAudioProcessor()
    : BrumvelAudioProcessor (DeckOnly {})
{
    deckB = std::make_unique<BrumvelAudioProcessor> (DeckOnly {});
    startTimer (33);
}

BrumvelAudioProcessor::~BrumvelAudioProcessor()
{
    stopTimer();
}

const juce::String BrumvelAudioProcessor::getName() const { return "Velmora"; }

void BrumvelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
}

void BrumvelAudioProcessor::releaseResources() {}

void BrumvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

double BrumvelAudioProcessor::getTailLengthSeconds() const { return 3.0; }
bool BrumvelAudioProcessor::acceptsMidi() const { return true; }
bool BrumvelAudioProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* BrumvelAudioProcessor::createEditor() { return new BrumvelAudioProcessorEditor (*this); }
bool BrumvelAudioProcessor::hasEditor() const { return true; }
int BrumvelAudioProcessor::getNumPrograms() { return 1; }
int BrumvelAudioProcessor::getCurrentProgram() { return 0; }
void BrumvelAudioProcessor::setCurrentProgram (int) {}
const juce::String BrumvelAudioProcessor::getProgramName (int) { return "Default"; }
void BrumvelAudioProcessor::changeProgramName (int, const juce::String&) {}

void BrumvelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void BrumvelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool BrumvelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty())
        return false;
    if (layouts.outputBuses.isEmpty())
        return false;
    const auto main = layouts.outputBuses.getReference (0);
    if (main != juce::AudioChannelSet::stereo() && main != juce::AudioChannelSet::mono())
        return false;
    for (int i = 1; i < layouts.outputBuses.size(); ++i)
    {
        const auto& bus = layouts.outputBuses.getReference (i);
        if (! bus.isDisabled() && bus != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void BrumvelAudioProcessor::timerCallback() {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrumvelAudioProcessor();
}
