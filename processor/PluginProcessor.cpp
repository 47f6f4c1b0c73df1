#include "PluginProcessor.h"

#include "editor/PluginEditor.h"

namespace
{
float dbToGainOrSilence (float db) noexcept
{
    return db <= -96.0f ? 0.0f : std::pow (10.0f, 0.05f * db);
}
} // namespace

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
    params.build (*this);
    pMasterGain = params.ref ("masterGain");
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

void BrumvelAudioProcessor::setParameterFromUi (const juce::String& id, float realValue)
{
    if (auto* p = parameters.getParameter (id))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
        p->endChangeGesture();
    }
}

float BrumvelAudioProcessor::masterGainTarget() const noexcept
{
    return pMasterGain ? dbToGainOrSilence (pMasterGain.get()) : 1.0f;
}

void BrumvelAudioProcessor::prepareToPlay (double sampleRate, int blockSize)
{
    currentSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, blockSize);

    masterGainRamp.reset ((int) std::floor (0.02 * sampleRate));
    masterGainRamp.setCurrentAndTargetValue (masterGainTarget());

    monoScratch.allocate ((size_t) preparedBlockSize, true);
    monoScratchSize = preparedBlockSize;

    loadMeasurer.reset (sampleRate, blockSize);

    if (deckB == nullptr)
        return;

    deckB->setRateAndBufferSizeDetails (sampleRate, blockSize);
    deckB->prepareToPlay (sampleRate, blockSize);

    cueBuffer.setSize (2, preparedBlockSize, false, true, false);
}

void BrumvelAudioProcessor::releaseResources() {}

void BrumvelAudioProcessor::renderEngine (float*, float*, int, juce::MidiBuffer&) {}

void BrumvelAudioProcessor::renderCueMix (const float* mainLeft, const float* mainRight, int n)
{
    juce::ignoreUnused (mainLeft, mainRight, n);
}

void BrumvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    juce::AudioProcessLoadMeasurer::ScopedTimer loadTimer (loadMeasurer, n);

    buffer.clear();
    if (n == 0)
        return;

    const int mainChannels = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 2;
    const int m = juce::jmin (mainChannels, buffer.getNumChannels());
    if (m <= 0)
    {
        midi.clear();
        return;
    }

    float* left = buffer.getWritePointer (0);
    float* right = m >= 2 ? buffer.getWritePointer (1) : nullptr;

    // Cue routing: the cue pair follows the main bus in the buffer.
    cueActive = false;
    if (deckB != nullptr && getBusCount (false) > 1)
    {
        auto* cueBus = getBus (false, 1);
        if (cueBus != nullptr && cueBus->isEnabled() && cueBus->getNumberOfChannels() == 2
            && cueBuffer.getNumSamples() >= n)
        {
            const int c = mainChannels;
            if (c + 1 < buffer.getNumChannels())
            {
                cueActive = true;
                cueOut[0] = buffer.getWritePointer (c);
                cueOut[1] = buffer.getWritePointer (c + 1);
                cueBuffer.clear (0, n);
            }
        }
    }
    cueOutputActive.store (cueActive);

    if (right == nullptr)
    {
        // A one-channel main output renders the stereo mix into a scratch channel.
        if (monoScratchSize < n)
        {
            monoScratch.allocate ((size_t) n, true);
            monoScratchSize = n;
        }
        juce::FloatVectorOperations::clear (monoScratch.get(), n);
        right = monoScratch.get();
    }

    renderEngine (left, right, n, midi);

    // Master gain.
    const float target = masterGainTarget();
    if (target != masterGainRamp.getTargetValue())
        masterGainRamp.setTargetValue (target);
    if (masterGainRamp.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = masterGainRamp.getNextValue();
            left[i] *= g;
            right[i] *= g;
        }
    }
    else
    {
        const float g = masterGainRamp.getTargetValue();
        juce::FloatVectorOperations::multiply (left, g, n);
        juce::FloatVectorOperations::multiply (right, g, n);
    }

    if (m == 1)
    {
        juce::FloatVectorOperations::add (left, right, n);
        juce::FloatVectorOperations::multiply (left, 0.5f, n);
    }
    const float* mainRight = m == 1 ? left : right;

    if (cueActive)
        renderCueMix (left, mainRight, n);

    if (cueActive && m == 2 && cueBeforeMain.load (std::memory_order_relaxed))
    {
        for (int i = 0; i < n; ++i)
        {
            std::swap (left[i], cueOut[0][i]);
            std::swap (right[i], cueOut[1][i]);
        }
    }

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
