// The deck engine: preparation, the block render with its sub-blocks, event
// dispatch to the voices, the voice render and the track mix.

#include "engine/deck/DeckEngine.h"

#include "engine/ParameterIds.h"
#include "engine/dsp/EachCpu.h"

namespace bv
{
namespace ids = bv::params::ids;

namespace
{
/** The drums render into their buses' left channels; the mix copies them to the right. */
bool isMonoTrack (int t) noexcept
{
    return t == kick || t == snare || t == closedHat || t == openHat;
}
} // namespace

void sizeBus (juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != samples)
        buffer.setSize (channels, samples, false, true, false);
    buffer.clear();
}

DeckEngine::DeckEngine (dsp::ParamReader paramReader, const PatternStore& patternStore, SampleBank& sampleBank)
    : params (paramReader), patterns (patternStore), samples (sampleBank)
{
    reserveEvents (512);
    for (auto& list : heldNotes)
        list.reserve (128);
}

void DeckEngine::prepare (double rate, int blockSize)
{
    sampleRate = rate;
    const int bs = juce::jmax (1, blockSize);

    kickVoice.prepare (sampleRate, bs); // the other voices are prepared by silenceEngine below
    sizeBus (trackBuses, 2 * numTracks, bs);
    sizeBus (sendBuses, 4, bs);
    for (auto& eq : channelEqs)
        eq.prepare (sampleRate);
    reverbSend.prepare (sampleRate);
    delaySend.prepare (sampleRate);
    for (auto* v : { &sliceVoice, &slicePreviewVoice })
    {
        v->setSampleRate (sampleRate);
        v->stop();
    }
    sizeBus (slicePreviewBus, 2, bs);
    sizeBus (kickSideChainBus, 1, bs);
    std::fill (std::begin (busExtent), std::end (busExtent), 0);
    reserveEvents (bs);

    sequencer.restartSequencer.store (false);
    sequencer.reset();
    silenceEngine();
}

void DeckEngine::silenceEngine() noexcept
{
    kickVoice.silence();
    bassVoice.prepare (sampleRate);
    snareVoice.prepare (sampleRate);
    for (auto& h : hatVoices)
        h.prepare (sampleRate);
    for (auto& v : sampleHitVoices)
        v.prepare (sampleRate);
    fmVoice.prepare (sampleRate);
    sliceVoice.stop();
    slicePreviewVoice.stop();
    for (auto& eq : channelEqs)
        eq.clear();
    reverbSend.clear();
    delaySend.clear();
    kickSideChainBus.clear();

    for (auto& list : heldNotes)
        list.clear();
    noteOffCountdown[0] = noteOffCountdown[1] = -1;
    melodicHeld[0] = melodicHeld[1] = false;
    silenced = true;
}

void DeckEngine::reserveEvents (int blockLength)
{
    // Room for every event the sequencer can queue at the highest tempo, kept
    // free of MIDI so that a flood of notes never crowds out a step; the
    // auditions; and the MIDI input, one event a sample (at least 512).
    sequencerEventRoom = (size_t) SequencerClock::maxEventsPerBlock (blockLength, sampleRate);
    const size_t needed = sequencerEventRoom + numTracks + (size_t) std::max (512, blockLength);
    if (voiceEvents.capacity() < needed)
        voiceEvents.reserve (needed);
    eventBlockSize = blockLength;
}

void DeckEngine::ensureBusCapacity (int n) noexcept
{
    // Buses are sized by prepareToPlay; a host that sends a longer block than it
    // announced gets them grown here once.
    if (trackBuses.getNumSamples() < n)
    {
        trackBuses.setSize (2 * numTracks, n, false, false, true);
        std::fill (busExtent, busExtent + previewChannel, n);
    }
    if (sendBuses.getNumSamples() < n)
        sendBuses.setSize (4, n, false, false, true);
    if (kickSideChainBus.getNumSamples() < n)
        kickSideChainBus.setSize (1, n, false, false, true);
    if (slicePreviewBus.getNumSamples() < n)
    {
        slicePreviewBus.setSize (2, n, false, false, true);
        busExtent[previewChannel] = busExtent[previewChannel + 1] = n;
    }
    if (eventBlockSize < n)
        reserveEvents (n);
}

void DeckEngine::updateVoiceSettings (dsp::ParamReader read)
{
    kickSettings = dsp::makeKickSettings (read);
    const float bpm = bassSettings.bpm;
    bassSettings = dsp::makeBassSettings (read);
    bassSettings.bpm = bpm;
    fmSettings = dsp::makeFmSettings (read);
    dsp::updateDrumVoiceSettings (drumSettings, read);

    compressorSettings = dsp::makeCompressorSettings (read);
    limiterSettings = dsp::makeLimiterSettings (read);
    reverbSettings = dsp::makeReverbSettings (read);
    const float delayBpm = delaySettings.bpm;
    delaySettings = dsp::makeDelaySettings (read);
    delaySettings.bpm = delayBpm;
}

void DeckEngine::renderEngine (float* left, float* right, int n, juce::MidiBuffer* midi,
                               const TransportPosition& position) noexcept
{
    silenced = false;
    juce::FloatVectorOperations::clear (left, n);
    juce::FloatVectorOperations::clear (right, n);
    ensureBusCapacity (n);
    // The voices add into their tracks' buses, which start the block silent: only the
    // samples that may hold sound are cleared. The kick's bus is a copy of its side-chain
    // key and the drums' right channels copies of their left ones, each written whole:
    // those are not cleared.
    auto clearHeld = [this] (juce::AudioBuffer<float>& bus, int channel, int extentIndex) {
        if (busExtent[extentIndex] > 0)
            bus.clear (channel, 0, busExtent[extentIndex]);
        busExtent[extentIndex] = 0;
    };
    for (int t = 0; t < numTracks; ++t)
    {
        if (t != kick)
            clearHeld (trackBuses, 2 * t, 2 * t);
        if (! isMonoTrack (t))
            clearHeld (trackBuses, 2 * t + 1, 2 * t + 1);
    }
    for (int ch = 0; ch < 2; ++ch)
        clearHeld (slicePreviewBus, ch, previewChannel + ch);

    const SampleBank::ScopedBlockSamples scopedSamples (samples);
    blockSamples = scopedSamples.get();

    // Slice preview from the editor.
    const int preview = previewSliceRequest.exchange (-1);
    if (preview >= 0 && blockSamples.slice != nullptr)
    {
        int start = 0, end = 0;
        if (samples.getSliceRange (preview, blockSamples.slice, start, end))
            slicePreviewVoice.trigger (start, end, 0.85f, 0.0f);
    }

    updateVoiceSettings (params);
    voiceEvents.clear();

    queueAuditions (auditionRequest.exchange (0));

    if (midi != nullptr)
        routeMidi (*midi, n);

    runSequencer (n, position);

    sortEvents();

    // Sub-blocks split at the events and the automatic note-off points.
    size_t next = 0;
    int j = 0;
    while (j < n)
    {
        while (next < voiceEvents.size() && voiceEvents[next].sampleOffset <= j)
            handleVoiceEvent (voiceEvents[next++]);

        for (int v = 0; v < 2; ++v)
            if (noteOffCountdown[v] == 0)
                releaseMelodic (v);

        int end = next < voiceEvents.size() ? voiceEvents[next].sampleOffset : n;
        for (int v = 0; v < 2; ++v)
            if (noteOffCountdown[v] > 0)
                end = std::min (end, j + noteOffCountdown[v]);
        end = juce::jlimit (j + 1, n, end);

        renderVoices (j, end);

        const int len = end - j;
        for (int v = 0; v < 2; ++v)
            if (noteOffCountdown[v] > 0)
                noteOffCountdown[v] = std::max (0, noteOffCountdown[v] - len);
        j = end;
    }

    mixTracks (left, right, n, position.bpm);
    blockSamples = {};
}

void DeckEngine::queueAuditions (int mask) noexcept
{
    // Each requested track sounds at the block start.
    for (int t = 0; t < numTracks; ++t)
    {
        if ((mask & (1 << t)) == 0)
            continue;
        dsp::VoiceEvent e;
        e.sampleOffset = 0;
        e.track = t;
        e.velocity = 0.85f;
        if (t == bass || t == fm)
        {
            e.type = dsp::VoiceEvent::noteOn;
            e.note = nearestInt (t == bass ? params (ids::bassRoot) : params (ids::fmRoot));
            e.durationSamples = (int) (0.25 * sampleRate);
        }
        else
        {
            e.type = dsp::VoiceEvent::drumHit;
            e.note = 0;
        }
        if (voiceEvents.size() < voiceEvents.capacity())
            voiceEvents.push_back (e);
    }
}

void DeckEngine::sortEvents() noexcept
{
    // A stable insertion sort: the list is short and nearly sorted, and unlike
    // std::stable_sort it needs no scratch memory.
    for (size_t i = 1; i < voiceEvents.size(); ++i)
    {
        const auto e = voiceEvents[i];
        size_t k = i;
        while (k > 0 && voiceEvents[k - 1].sampleOffset > e.sampleOffset)
        {
            voiceEvents[k] = voiceEvents[k - 1];
            --k;
        }
        voiceEvents[k] = e;
    }
}

void DeckEngine::runSequencer (int n, const TransportPosition& position) noexcept
{
    SequencerInput in;
    in.numSamples = n;
    in.sampleRate = sampleRate;
    in.position = position;
    in.swing = params (ids::swing);
    in.pattern = params (ids::pattern);
    in.bassRoot = params (ids::bassRoot);
    in.fmRoot = params (ids::fmRoot);
    in.gate = params (ids::gate);
    in.fmGate = params (ids::fmGate);
    for (int t = 0; t < numTracks; ++t)
    {
        in.mute[(size_t) t] = params (bv::params::muteIds[t]);
        in.solo[(size_t) t] = params (bv::params::soloIds[t]);
    }
    in.roll = buildUpRoll;
    in.bassHeld = melodicHeld[bassIndex];
    in.fmHeld = melodicHeld[fmIndex];
    in.bassHeldFor = noteOffCountdown[bassIndex];
    in.fmHeldFor = noteOffCountdown[fmIndex];

    bassSettings.bpm = (float) position.bpm;
    sequencer.process (in, patterns, voiceEvents);
}

void DeckEngine::releaseMelodic (int which) noexcept
{
    if (which == fmIndex)
        fmVoice.noteOff();
    else
        bassVoice.noteOff();
    noteOffCountdown[which] = -1;
    melodicHeld[which] = false;
}

void DeckEngine::handleVoiceEvent (const dsp::VoiceEvent& e) noexcept
{
    using E = dsp::VoiceEvent;
    switch (e.type)
    {
        case E::drumHit:
        {
            switch (e.track)
            {
                case kick:
                    kickVoice.trigger (e.velocity, e.accent, kickSettings);
                    bassVoice.duckFromKick (e.velocity, e.accent);
                    break;
                case snare:
                    if (drumSettings.useSample[0] && blockSamples.slots[2] != nullptr)
                        sampleHitVoices[0].trigger (e.velocity, e.accent, drumSettings.sampleHits[0]);
                    else
                        snareVoice.trigger (e.velocity, e.accent, drumSettings.snare);
                    break;
                case closedHat:
                case openHat:
                {
                    const int h = e.track == closedHat ? 0 : 1;
                    if (h == 0)
                    {
                        if (hatVoices[1].envelope() > 0.0f)
                            hatVoices[1].choke();
                        sampleHitVoices[2].choke();
                    }
                    if (drumSettings.useSample[(size_t) (1 + h)] && blockSamples.slots[3 + h] != nullptr)
                        sampleHitVoices[1 + h].trigger (e.velocity, e.accent,
                                                        drumSettings.sampleHits[(size_t) (1 + h)]);
                    else
                        hatVoices[h].trigger (e.velocity, e.accent, drumSettings.hats[(size_t) h]);
                    break;
                }
                case slicer:
                {
                    int start = 0, end = 0;
                    if (blockSamples.slice != nullptr && samples.getSliceRange (e.note, blockSamples.slice, start, end))
                    {
                        const float level = params (ids::smpLevel);
                        const float gain = dsp::gainFromDb (level) * e.velocity * (e.accent ? 1.25f : 1.0f);
                        sliceVoice.trigger (start, end, gain, params (ids::smpTune));
                        playingSlice.store (e.note);
                    }
                    break;
                }
                default: break;
            }
            break;
        }
        case E::noteOn:
        {
            const int v = melodicIndexOf (e.track);
            if (v == fmIndex)
                fmVoice.noteOn (e.note, e.velocity, e.accent, e.slide);
            else
                bassVoice.noteOn (e.note, e.velocity, e.accent, e.slide);
            noteOffCountdown[v] = e.durationSamples;
            melodicHeld[v] = true;
            break;
        }
        case E::noteOff: releaseMelodic (melodicIndexOf (e.track)); break;
        case E::allNotesOff:
            // Releases the voices only: the routing emptied the held-note lists
            // when it read the controller (a sequencer restart has none to empty).
            for (int v = 0; v < 2; ++v)
                releaseMelodic (v);
            break;
        default: break;
    }
}

void DeckEngine::renderVoices (int start, int end) noexcept
{
    const int len = end - start;
    auto track = [this, start] (int t, int ch) { return trackBuses.getWritePointer (2 * t + ch, start); };
    // A voice that is not silent may write up to the sub-block's end: both channels of a
    // stereo track, the left one of a drum's.
    auto sounds = [this, end] (int channel, bool silent) {
        if (! silent)
            busExtent[channel] = std::max (busExtent[channel], end);
    };
    auto soundsStereo = [&sounds] (int channel, bool silent) {
        sounds (channel, silent);
        sounds (channel + 1, silent);
    };

    float* key = kickSideChainBus.getWritePointer (0, start);
    auto view = [] (const dsp::SampleData* s) {
        dsp::KickSampleView v;
        if (s != nullptr)
        {
            v.data = s->samples.data();
            v.length = (int) s->samples.size();
            v.sampleRate = s->sampleRate;
        }
        return v;
    };
    kickVoice.render (key, len, kickSettings, view (blockSamples.slots[0]), view (blockSamples.slots[1]));
    juce::FloatVectorOperations::copy (track (kick, 0), key, len);
    sounds (2 * kick, false);

    sounds (2 * snare, snareVoice.isSilent());
    sounds (2 * closedHat, hatVoices[0].isSilent());
    sounds (2 * openHat, hatVoices[1].isSilent());
    for (int h = 0; h < 3; ++h)
        sounds (2 * (snare + h), sampleHitVoices[h].isSilent());
    soundsStereo (2 * bass, bassVoice.isIdle());
    soundsStereo (2 * fm, fmVoice.isIdle());
    soundsStereo (2 * slicer, sliceVoice.isSilent());
    soundsStereo (previewChannel, slicePreviewVoice.isSilent());

    snareVoice.render (track (snare, 0), len, drumSettings.snare);
    hatVoices[0].render (track (closedHat, 0), len, drumSettings.hats[0]);
    hatVoices[1].render (track (openHat, 0), len, drumSettings.hats[1]);
    for (int h = 0; h < 3; ++h)
        sampleHitVoices[h].render (track (snare + h, 0), len, drumSettings.sampleHits[(size_t) h],
                                   blockSamples.slots[2 + h]);

    bassVoice.render (track (bass, 0), track (bass, 1), len, bassSettings);
    fmVoice.render (track (fm, 0), track (fm, 1), len, fmSettings);
    sliceVoice.render (track (slicer, 0), track (slicer, 1), len, blockSamples.slice);

    if (! sliceVoice.isActive())
        playingSlice.store (-1);
    playingSlicePosition.store (sliceVoice.isActive() ? (int) sliceVoice.getPosition() : -1);

    slicePreviewVoice.render (slicePreviewBus.getWritePointer (0, start), slicePreviewBus.getWritePointer (1, start),
                              len, blockSamples.slice);
}

namespace
{
/** out[i] + sources[0][i] + sources[1][i] + ..., added in that order, for every i: the
    same sums as adding each source into out in turn, in one pass over out. */
void sumInto (float* out, const float* const* sources, int count, int n) noexcept
{
    dsp::inLaneGroups (n, [&] (int i, auto lanes) {
        using V = decltype (lanes);
        V sum = dsp::load<V> (out + i);
        for (int k = 0; k < count; ++k)
            sum += dsp::load<V> (sources[k] + i);
        dsp::store (out + i, sum);
    });
}
} // namespace

BV_EACH_CPU void DeckEngine::mixTracks (float* left, float* right, int n, double bpm) noexcept
{
    float* rvbL = sendBuses.getWritePointer (0);
    float* rvbR = sendBuses.getWritePointer (1);
    float* dlyL = sendBuses.getWritePointer (2);
    float* dlyR = sendBuses.getWritePointer (3);

    // The equalisers first, two tracks side by side wherever two are in use.
    int waiting = -1;
    for (int t = 0; t < numTracks; ++t)
    {
        float* l = trackBuses.getWritePointer (2 * t);
        float* r = trackBuses.getWritePointer (2 * t + 1);
        int& extentL = busExtent[2 * t];
        int& extentR = busExtent[2 * t + 1];
        if (isMonoTrack (t) && (extentL > 0 || extentR > 0))
        {
            // The right channel's samples past the block keep what they held.
            juce::FloatVectorOperations::copy (r, l, n);
            extentR = std::max (extentL, extentR > n ? extentR : 0);
        }

        if (! channelEqs[t].beginBlock (params (bv::params::trackParamIds[bv::params::eqLow][t]),
                                        params (bv::params::trackParamIds[bv::params::eqMid][t]),
                                        params (bv::params::trackParamIds[bv::params::eqHigh][t])))
            continue;
        // An equaliser rings on after its input falls silent.
        extentL = std::max (extentL, n);
        extentR = std::max (extentR, n);
        if (waiting < 0)
        {
            waiting = t;
            continue;
        }
        dsp::ChannelEq::filterTogether (channelEqs[waiting], trackBuses.getWritePointer (2 * waiting),
                                        trackBuses.getWritePointer (2 * waiting + 1), channelEqs[t], l, r, n);
        waiting = -1;
    }
    if (waiting >= 0)
        channelEqs[waiting].filter (trackBuses.getWritePointer (2 * waiting),
                                    trackBuses.getWritePointer (2 * waiting + 1), n);

    // The tracks and the slice preview into the mix in one pass, each sample summed in
    // the order of the tracks.
    {
        // A silent bus adds zeros, which change no sum: it is left out.
        const float* sources[2][numTracks + 1];
        int count[2] = { 0, 0 };
        for (int t = 0; t < numTracks; ++t)
            for (int ch = 0; ch < 2; ++ch)
                if (busExtent[2 * t + ch] > 0)
                    sources[ch][count[ch]++] = trackBuses.getReadPointer (2 * t + ch);
        for (int ch = 0; ch < 2; ++ch)
            if (busExtent[previewChannel + ch] > 0)
                sources[ch][count[ch]++] = slicePreviewBus.getReadPointer (ch);
        sumInto (left, sources[0], count[0], n);
        sumInto (right, sources[1], count[1], n);
    }

    // The sends' levels of the tracks that sound. A send that none of them feeds and that
    // holds nothing gives silence: it moves on without its buses.
    float sendLevels[numTracks][2] {};
    bool fed[2] = { false, false };
    for (int t = 0; t < numTracks; ++t)
    {
        if (busExtent[2 * t] == 0 && busExtent[2 * t + 1] == 0)
            continue;
        sendLevels[t][0] = params (bv::params::trackParamIds[bv::params::rvbSend][t]);
        sendLevels[t][1] = params (bv::params::trackParamIds[bv::params::dlySend][t]);
        for (int k = 0; k < 2; ++k)
            fed[k] = fed[k] || sendLevels[t][k] > 0.0001f;
    }
    const bool quiet[2] = { ! fed[0] && reverbSend.isSettled(), ! fed[1] && delaySend.isSettled() };
    for (int ch = 0; ch < 4; ++ch)
        if (! quiet[ch / 2])
            sendBuses.clear (ch, 0, n);

    float* const sendL[2] = { rvbL, dlyL };
    float* const sendR[2] = { rvbR, dlyR };
    for (int t = 0; t < numTracks; ++t)
        for (int k = 0; k < 2; ++k)
            if (sendLevels[t][k] > 0.0001f)
            {
                juce::FloatVectorOperations::addWithMultiply (sendL[k], trackBuses.getReadPointer (2 * t),
                                                              sendLevels[t][k], n);
                juce::FloatVectorOperations::addWithMultiply (sendR[k], trackBuses.getReadPointer (2 * t + 1),
                                                              sendLevels[t][k], n);
            }

    delaySettings.bpm = (float) bpm;
    if (quiet[0])
        reverbSend.passSilence (n, reverbSettings);
    else
        reverbSend.process (rvbL, rvbR, n, reverbSettings);
    if (quiet[1])
        delaySend.passSilence (n, delaySettings);
    else
        delaySend.process (dlyL, dlyR, n, delaySettings);

    // A quiet send's return is zeros, which change no sum.
    const float* returnsL[2];
    const float* returnsR[2];
    int returns = 0;
    for (int k = 0; k < 2; ++k)
        if (! quiet[k])
        {
            returnsL[returns] = sendL[k];
            returnsR[returns++] = sendR[k];
        }
    sumInto (left, returnsL, returns, n);
    sumInto (right, returnsR, returns, n);
}
} // namespace bv
