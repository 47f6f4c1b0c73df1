#include "PluginProcessor.h"

#include "netsync/NetworkSync.h"
#include "netsync/SyncNode.h"
#include "processor/PlayHeadReader.h"
#include "processor/Settings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace ids = bv::params::ids;

namespace
{
/** True when no sample is an infinity or no number: x - x is +0 for every finite x. */
bool allFinite (const float* x, int n) noexcept
{
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        const float d = x[i] - x[i];
        uint32_t b;
        std::memcpy (&b, &d, sizeof (b));
        bits |= b;
    }
    return bits == 0;
}

/** After a part of the block: when any of the channels it wrote (null ones left out)
    holds a value that is no number or infinite, its stages are reset and those channels
    are silenced; false then. A stage that kept such a value in its state (a filter, a
    delay line, a smoother) would give it back in every later block; reset, it plays
    again with the next block. One scan of each channel per block. */
template <typename Reset>
bool keepFinite (std::initializer_list<float*> channels, int n, Reset&& reset) noexcept
{
    bool finite = true;
    for (const float* c : channels)
        finite = finite && (c == nullptr || allFinite (c, n));
    if (finite)
        return true;
    reset();
    for (float* c : channels)
        if (c != nullptr)
            juce::FloatVectorOperations::clear (c, n);
    return false;
}
} // namespace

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
const juce::String BrumvelAudioProcessor::getName() const
{
    return "Velmora";
}

void BrumvelAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    currentSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (1, maximumBlockSize);
    const int bs = preparedBlockSize;

    engine.prepare (sampleRate, bs);
    compressor.prepare (sampleRate, bs);
    limiter.prepare (sampleRate);

    const int latency = (int) std::lround (compressor.getLatencyInSamples()) + limiter.getLatencySamples();
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    masterGainRamp.reset ((int) std::floor (0.02 * sampleRate));
    masterGainRamp.setCurrentAndTargetValue (masterGainTarget());

    monoScratch.allocate ((size_t) bs, true);
    monoScratchSize = bs;

    loadMeasurer.reset (sampleRate, maximumBlockSize);

    if (deckB != nullptr)
    {
        deckB->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        deckB->prepareToPlay (sampleRate, maximumBlockSize);

        liveMixer.prepare (sampleRate, bs);
        cueMix.prepare (sampleRate, bs, limiter.getLatencySamples(), params (ids::liveCueMix),
                        params (ids::liveCueLevel));
    }

    warmUpAudioCode (sampleRate, bs);

    // The first block reads every parameter (deck B's too in Live): have them in the cache,
    // not scattered over the heap.
    if (deckB != nullptr)
        deckB->params.touch();
    params.touch();
}

void BrumvelAudioProcessor::releaseResources()
{
    recorder.requestStopRecording();
}

//==============================================================================
bv::TransportPosition BrumvelAudioProcessor::getTransportPosition (int numSamples) noexcept
{
    bv::PositionSourceInput in;
    in.numSamples = numSamples;
    in.sampleRate = currentSampleRate;
    in.run = params (ids::run);
    in.hostSync = params (ids::hostSync);
    in.bpm = params (ids::bpm);
    in.sequencerRunning = engine.sequencer.isRunning();

    bv::NetworkClockInput net;
    if (networkSync != nullptr && networkSync->enabled.load() && networkSync->node != nullptr)
    {
        net = networkSync->clockInputForAudio (bv::kov::nowMicros(), preparedBlockSize, outputLatencySeconds.load());
        in.network = &net;
    }
    else if (! isStandalone())
    {
        in.host = bv::readPlayHead (getPlayHead());
    }

    auto position = positionSource.getPosition (in);
    // A host may report a position that is no number: nothing can be placed on
    // it (the build-up would even pick its roll step from a NaN progress), so
    // the block plays as stopped.
    if (! std::isfinite (position.ppqPosition))
    {
        position.playing = false;
        position.internalClock = false;
        position.ppqPosition = 0.0;
    }
    return position;
}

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
        liveMixer.updateBuildUp (n, position, engine);
    }

    engine.renderEngine (left, right, n, &midi, position);

    positionSource.advance (position, n, currentSampleRate);

    const float* sideChain = engine.getKickKey();
    float* cueLeft = cueActive ? cueMix.getCueLeft() : nullptr;
    float* cueRight = cueActive ? cueMix.getCueRight() : nullptr;
    if (deckB != nullptr)
        sideChain = liveMixer.process (left, right, n, position, engine, deckB->engine, cueLeft, cueRight);

    // The decks and the Live mix: where their sum holds a value that is no number, both
    // decks and the mixer start again. The kick's key goes with the mix; a silenced mix
    // keys the compressor with its own silence.
    if (! keepFinite ({ left, right, cueLeft, cueRight }, n, [this] {
            engine.silenceEngine();
            if (deckB != nullptr)
                liveMixer.reset (deckB->engine);
        }))
        sideChain = nullptr;

    compressor.process (left, right, n, engine.getCompressorSettings(),
                        params (ids::compScKick) > 0.5f ? sideChain : nullptr);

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
    else if (const float g = masterGainRamp.getTargetValue(); g != 1.0f) // at unity the mix passes as it is
    {
        juce::FloatVectorOperations::multiply (left, g, n);
        juce::FloatVectorOperations::multiply (right, g, n);
    }

    limiter.process (left, right, n, engine.getLimiterSettings());

    if (m == 1)
    {
        juce::FloatVectorOperations::add (left, right, n);
        juce::FloatVectorOperations::multiply (left, 0.5f, n);
    }
    const float* mainRight = m == 1 ? left : right;

    if (cueActive)
        cueMix.render (left, mainRight, cueOut[0], cueOut[1], n, params (ids::liveCueMix), params (ids::liveCueLevel));

    // The master stage, from the compressor to the cue mix: what the host is handed.
    keepFinite ({ left, right, cueActive ? cueOut[0] : nullptr, cueActive ? cueOut[1] : nullptr }, n, [this] {
        compressor.reset();
        limiter.reset();
        cueMix.reset (params (ids::liveCueMix), params (ids::liveCueLevel));
    });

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
double BrumvelAudioProcessor::getTailLengthSeconds() const
{
    return 3.0;
}
bool BrumvelAudioProcessor::acceptsMidi() const
{
    return true;
}
bool BrumvelAudioProcessor::producesMidi() const
{
    return false;
}
bool BrumvelAudioProcessor::hasEditor() const
{
    return true;
}
int BrumvelAudioProcessor::getNumPrograms()
{
    return 1;
}
int BrumvelAudioProcessor::getCurrentProgram()
{
    return 0;
}
void BrumvelAudioProcessor::setCurrentProgram (int)
{}
const juce::String BrumvelAudioProcessor::getProgramName (int)
{
    return "Default";
}
void BrumvelAudioProcessor::changeProgramName (int, const juce::String&)
{}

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

void BrumvelAudioProcessor::updateCrossfaderGesture()
{
    auto* p = parameters.getParameter (ids::liveXfade);
    if (p == nullptr)
        return;

    // A cancel the audio thread has not taken yet counts as idle: reopening the
    // gesture now would write the auto mix over the crossfader the user just moved.
    const int state = liveMixer.autoMix.state.load();
    if (state == bv::autoMixIdle || liveMixer.autoMix.request.load() == 2)
    {
        if (xfadeGestureActive)
        {
            p->endChangeGesture();
            xfadeGestureActive = false;
        }
        return;
    }

    if (! xfadeGestureActive)
    {
        p->beginChangeGesture();
        xfadeGestureActive = true;
        xfadeLastSent = p->getValue();
    }
    else if (std::abs (p->getValue() - xfadeLastSent) > 0.005f)
    {
        // The user or the host moved the crossfader: the auto mix gives way.
        liveMixer.autoMix.request.store (2);
        int done = bv::autoMixDone;
        liveMixer.autoMix.state.compare_exchange_strong (done, bv::autoMixIdle);
        p->endChangeGesture();
        xfadeGestureActive = false;
        return;
    }

    if (state == bv::autoMixArmed)
        return;

    const float value = state == bv::autoMixDone ? liveMixer.autoMix.target.load() : liveMixer.autoMix.value.load();
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    xfadeLastSent = p->getValue();

    if (state == bv::autoMixDone)
    {
        int done = bv::autoMixDone;
        liveMixer.autoMix.state.compare_exchange_strong (done, bv::autoMixIdle);
        p->endChangeGesture();
        xfadeGestureActive = false;
    }
}

//==============================================================================
void BrumvelAudioProcessor::timerCallback()
{
    updateCrossfaderGesture();
    commitLearnedMapping();
    midiLearn.flushNotifications();
    syncNetworkTempo();

    // A sample a load replaced is freed once no block holds it, not only at the next load.
    samples.releaseRetired();
    if (deckB != nullptr)
        deckB->samples.releaseRetired();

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

bool BrumvelAudioProcessor::claimFirstSoundRoll() noexcept
{
    if (! isStandalone() || initialSoundRandomised)
        return false;
    initialSoundRandomised = true;
    return true;
}
