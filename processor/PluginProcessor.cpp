#include "PluginProcessor.h"

#include "netsync/NetworkSync.h"
#include "netsync/SyncNode.h"
#include "processor/Settings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace ids = bv::params::ids;

//==============================================================================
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
      parameters (*this, nullptr, "BrumvelState", bv::params::createParameterLayout()),
      params (*this),
      presetDeck (makePresetDeckFor (*this))
{
    formatManager.registerBasicFormats();

    for (int slot = 0; slot < bv::numSampleSlots; ++slot)
        samples.resetSampleSlot (slot);

    // Every per-block settings builder reads once through the checking reader: an
    // id the layout does not have throws here, before any block is rendered.
    const auto checked = [this] (const char* id) { return params.checked (id); };
    updateVoiceSettings (checked);
    juce::ignoreUnused (bv::dsp::makeDeckStripSettings (checked, 0), bv::dsp::makeDeckStripSettings (checked, 1),
                        bv::dsp::makeXYPadSettings (checked, 120.0));

    reserveEvents (512);
    for (auto& list : heldNotes)
        list.reserve (128);
}

BrumvelAudioProcessor::BrumvelAudioProcessor()
    : BrumvelAudioProcessor (DeckOnly {})
{
    deckB = std::make_unique<BrumvelAudioProcessor> (DeckOnly {});

    const auto factory = bv::presets::listFactoryPresets();
    if (factory.size() >= 2)
    {
        const auto tree = bv::presets::loadListedPreset (factory[1]);
        if (tree.isValid())
            deckB->loadPreset (tree, false);
    }
    deckB->clearUndo();

    // The MIDI-learn lookup starts empty but must know deck B for "B:" targets.
    rebuildMidiLookup();

    if (isStandalone())
    {
        networkSync = std::make_unique<bv::NetworkSync>();
        networkSync->offsetMs.store (bv::settings::readKovOffsetMs());
        cueBeforeMain.store (bv::settings::getBool ("cueBeforeMain", false));
        if (bv::settings::getBool ("kovEnabled", false) && ! networkSync->enabled.load())
            networkSync->setEnabled (true, (double) paramValue (ids::bpm));
    }

    startTimer (33);
}

BrumvelAudioProcessor::~BrumvelAudioProcessor()
{
    stopTimer();
    recorder.stopRecording();
    networkSync.reset();
}

float BrumvelAudioProcessor::paramValue (const char* id) const noexcept
{
    return params (id);
}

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
    return bv::dsp::gainFromDb (params (ids::masterGain));
}

//==============================================================================
const juce::String BrumvelAudioProcessor::getName() const { return "Velmora"; }

void BrumvelAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    currentSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    const int bs = preparedBlockSize;

    kickVoice.prepare (sampleRate, bs); // the other voices are prepared by silenceEngine below

    compressor.prepare (sampleRate, bs);

    auto sizeBuffer = [bs] (juce::AudioBuffer<float>& b, int channels)
    {
        if (b.getNumChannels() != channels || b.getNumSamples() != bs)
            b.setSize (channels, bs, false, true, false);
        b.clear();
    };
    sizeBuffer (trackBuses, 2 * bv::numTracks);
    sizeBuffer (sendBuses, 4);

    for (auto& eq : channelEqs)
        eq.prepare (sampleRate);
    reverbSend.prepare (sampleRate);
    delaySend.prepare (sampleRate);
    for (auto* v : { &sliceVoice, &slicePreviewVoice })
    {
        v->setSampleRate (sampleRate);
        v->stop();
    }
    sizeBuffer (slicePreviewBus, 2);
    limiter.prepare (sampleRate);
    sizeBuffer (kickSideChainBus, 1);
    reserveEvents (bs);

    const int latency = (int) std::lround (compressor.getLatencyInSamples()) + limiter.getLatencySamples();
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    masterGainRamp.reset ((int) std::floor (0.02 * sampleRate));
    masterGainRamp.setCurrentAndTargetValue (masterGainTarget());

    monoScratch.allocate ((size_t) bs, true);
    monoScratchSize = bs;

    sequencer.restartSequencer.store (false);
    sequencer.reset();
    silenceEngine();

    loadMeasurer.reset (sampleRate, maximumBlockSize);

    if (deckB == nullptr)
        return;

    deckB->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    deckB->prepareToPlay (sampleRate, maximumBlockSize);

    for (auto& strip : deckStrips)
        strip.prepare (sampleRate);
    sizeBuffer (liveMixBuffer, 5);
    xyPad.prepare (sampleRate, bs);
    buildUpFilter.prepare (sampleRate);

    cueMix.prepare (sampleRate, bs, limiter.getLatencySamples(), params (ids::liveCueMix), params (ids::liveCueLevel));

    const bool liveOn = (params (ids::liveOn) > 0.5f);
    liveFade.reset ((int) std::floor (0.03 * sampleRate));
    liveFade.setCurrentAndTargetValue (liveOn ? 1.0f : 0.0f);
    liveRunning = liveOn;
    liveRunningShared.store (liveOn);
}

void BrumvelAudioProcessor::silenceEngine() noexcept
{
    // As a freshly prepared deck starts: no voice sounding or holding a note,
    // and no tail left in the filters and send effects.
    kickVoice.silence();
    bassVoice.prepare (currentSampleRate);
    snareVoice.prepare (currentSampleRate);
    for (auto& h : hatVoices)
        h.prepare (currentSampleRate);
    for (auto& v : sampleHitVoices)
        v.prepare (currentSampleRate);
    fmVoice.prepare (currentSampleRate);
    sliceVoice.stop();
    slicePreviewVoice.stop();
    for (auto& eq : channelEqs)
        eq.clear();
    reverbSend.clear();
    delaySend.clear();

    for (auto& list : heldNotes)
        list.clear();
    noteOffCountdown[0] = noteOffCountdown[1] = -1;
    melodicHeld[0] = melodicHeld[1] = false;
}

void BrumvelAudioProcessor::reserveEvents (int blockLength)
{
    // Room for every event the sequencer can queue at the highest tempo, kept
    // free of MIDI so that a flood of notes never crowds out a step; the
    // auditions; and the MIDI input, one event a sample (at least 512).
    sequencerEventRoom = (size_t) bv::SequencerClock::maxEventsPerBlock (blockLength, currentSampleRate);
    const size_t needed = sequencerEventRoom + bv::numTracks + (size_t) std::max (512, blockLength);
    if (voiceEvents.capacity() < needed)
        voiceEvents.reserve (needed);
    eventBlockSize = blockLength;
}

void BrumvelAudioProcessor::releaseResources()
{
    recorder.requestStopRecording();
}

//==============================================================================
void BrumvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    buffer.clear();
    if (n == 0)
        return; // no time budget to measure against: the load reading would become NaN

    juce::AudioProcessLoadMeasurer::ScopedTimer loadTimer (loadMeasurer, n);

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
        if (cueBus != nullptr && cueBus->isEnabled() && cueBus->getNumberOfChannels() == 2 && cueMix.canRender (n))
        {
            const int c = mainChannels;
            if (c + 1 < buffer.getNumChannels())
            {
                cueActive = true;
                cueOut[0] = buffer.getWritePointer (c);
                cueOut[1] = buffer.getWritePointer (c + 1);
                cueMix.beginBlock (n);
            }
        }
    }
    cueOutputActive.store (cueActive);

    if (right == nullptr)
    {
        // A one-channel main output renders the stereo mix into a scratch
        // channel, sized at preparation (grown only for an unannounced larger block).
        if (monoScratchSize < n)
        {
            monoScratch.allocate ((size_t) n, true);
            monoScratchSize = n;
        }
        juce::FloatVectorOperations::clear (monoScratch.get(), n);
        right = monoScratch.get();
    }

    const auto position = getTransportPosition (n);

    if (deckB != nullptr)
    {
        midiLearn.process (midi, *this);
        updateBuildUp (n, position);
    }

    renderEngine (left, right, n, &midi, position);

    positionSource.advance (position, n, currentSampleRate);

    const float* sideChain = kickSideChainBus.getReadPointer (0);
    if (deckB != nullptr)
    {
        crossfaderValue = updateAutoMix (n, position);
        const bool liveWasRunning = liveRunning;
        sideChain = renderLiveMix (left, right, n, position);
        // Outside the Live mix the pad acts only in blocks where the mix ran in
        // neither part of the block, and never on deck B.
        if (! liveWasRunning && ! liveRunning && bv::dsp::roundIndex (params (ids::liveFxTarget)) != 1)
            processXYPad (left, right, n, position);

        liveBeat = (position.playing ? position.ppqPosition : liveBeat) + n * position.bpm / 60.0 / currentSampleRate;

        buildUpFilter.process (left, right, n, buildUp.state.load() == bv::buildUpRunning,
                               buildUp.blockProgress[0], buildUp.blockProgress[1]);
    }

    compressor.process (left, right, n, compressorSettings, params (ids::compScKick) > 0.5f ? sideChain : nullptr);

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

    limiter.process (left, right, n, limiterSettings);

    if (m == 1)
    {
        juce::FloatVectorOperations::add (left, right, n);
        juce::FloatVectorOperations::multiply (left, 0.5f, n);
    }
    const float* mainRight = m == 1 ? left : right;

    if (cueActive)
        cueMix.render (left, mainRight, cueOut[0], cueOut[1], n, params (ids::liveCueMix), params (ids::liveCueLevel));

    recorder.recordBlock (left, mainRight, n);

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

//==============================================================================
double BrumvelAudioProcessor::getTailLengthSeconds() const { return 3.0; }
bool BrumvelAudioProcessor::acceptsMidi() const { return true; }
bool BrumvelAudioProcessor::producesMidi() const { return false; }
bool BrumvelAudioProcessor::hasEditor() const { return true; }
int BrumvelAudioProcessor::getNumPrograms() { return 1; }
int BrumvelAudioProcessor::getCurrentProgram() { return 0; }
void BrumvelAudioProcessor::setCurrentProgram (int) {}
const juce::String BrumvelAudioProcessor::getProgramName (int) { return "Default"; }
void BrumvelAudioProcessor::changeProgramName (int, const juce::String&) {}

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

//==============================================================================
void BrumvelAudioProcessor::timerCallback()
{
    updateCrossfaderGesture();
    commitLearnedMapping();
    midiLearn.flushNotifications();
    syncNetworkTempo();

    if (recorder.recordStopRequested.exchange (false))
        recorder.stopRecording();

    if (recorder.recordToggleRequested.exchange (false) && isStandalone())
    {
        if (recorder.isRecording.load())
            recorder.stopRecording();
        else
            recorder.startRecording (createRecordingFile(), currentSampleRate);
    }
}

void BrumvelAudioProcessor::syncNetworkTempo()
{
    if (networkSync == nullptr)
        return;

    juce::AudioIODevice* device = nullptr;
    if (juce::JUCEApplicationBase::isStandaloneApp())
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            device = holder->deviceManager.getCurrentAudioDevice();
    outputLatencySeconds.store (bv::NetworkSync::getOutputLatencySeconds (device));

    if (networkSync->enabled.load())
        if (auto* bpm = parameters.getParameter (ids::bpm))
            networkSync->syncTempo (*bpm);
}

bool BrumvelAudioProcessor::setKovEnabled (bool on)
{
    if (networkSync == nullptr)
        return false;
    const bool ok = networkSync->setEnabled (on, (double) paramValue (ids::bpm));
    // A start that failed is stored as off, so the next launch does not retry it.
    bv::settings::setBool ("kovEnabled", on && ok);
    return ok;
}

void BrumvelAudioProcessor::setKovOffsetMs (double ms)
{
    // The plug-in has no network front end and keeps the standalone's offset as it is.
    if (networkSync == nullptr)
        return;
    networkSync->offsetMs.store (bv::settings::clampKovOffsetMs (ms));
    bv::settings::setDouble ("kovOffsetMs", networkSync->offsetMs.load());
}

void BrumvelAudioProcessor::setCueBeforeMain (bool on)
{
    cueBeforeMain.store (on);
    // Only the standalone reads the order back; a plug-in keeps it in memory.
    if (isStandalone())
        bv::settings::setBool ("cueBeforeMain", on);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrumvelAudioProcessor();
}
