// One deck's engine for one block: the position source, MIDI routing, the step
// sequencer, event dispatch in sub-blocks, the voices and the track mixer.

#include "PluginProcessor.h"

#include "processor/PlayHeadReader.h"
#include "netsync/NetworkSync.h"
#include "netsync/SyncNode.h"

namespace ids = bv::params::ids;

namespace
{
// Note parameters arrive as floats; lrint rounds to the nearest whole number instead of cutting
// off, so 35.9999 gives 36.
int nearestInt (float v) noexcept
{
    return (int) std::lrint (v);
}

// Places of the two melodic voices in heldNotes, noteOffCountdown and melodicHeld.
constexpr int bassIndex = 0;
constexpr int fmIndex = 1;

int melodicIndexOf (int track) noexcept
{
    return track == bv::fm ? fmIndex : bassIndex;
}
} // namespace

// Gathers the settings and one outside clock for positionSource, which returns the block's
// position. An enabled network sync comes first; only without it, and only in the plug-in, is the
// host's play head read. The standalone without a sync passes neither.
bv::TransportPosition BrumvelAudioProcessor::getTransportPosition (int numSamples) noexcept
{
    bv::PositionSourceInput in;
    in.numSamples = numSamples;
    in.sampleRate = currentSampleRate;
    in.run = params (ids::run);
    in.hostSync = params (ids::hostSync);
    in.bpm = params (ids::bpm);
    in.sequencerRunning = sequencer.isRunning();

    // Declared outside the if because in.network points to it until getPosition has run.
    bv::NetworkClockInput net;
    if (networkSync != nullptr && networkSync->enabled.load() && networkSync->node != nullptr)
    {
        const auto& timeline = networkSync->readTimelineForAudio();
        net.tempo = timeline.tempo;
        net.beat = timeline.beat;
        net.timeMicros = timeline.timeMicros;
        net.nowMicros = bv::kov::nowMicros();
        net.preparedBlockSize = preparedBlockSize;
        net.outputLatencySeconds = outputLatencySeconds.load();
        net.offsetMs = networkSync->offsetMs.load();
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

// The buses only grow, and growing discards their contents, so this has to run before the block
// writes to them. Each track has two channels, and the four send channels are reverb left and
// right, then delay left and right.
void BrumvelAudioProcessor::ensureBusCapacity (int n) noexcept
{
    // Buses are sized by prepareToPlay; a host that sends a longer block than it
    // announced gets them grown here once.
    if (trackBuses.getNumSamples() < n)
        trackBuses.setSize (2 * bv::numTracks, n, false, false, true);
    if (sendBuses.getNumSamples() < n)
        sendBuses.setSize (4, n, false, false, true);
    if (kickSideChainBus.getNumSamples() < n)
        kickSideChainBus.setSize (1, n, false, false, true);
    if (slicePreviewBus.getNumSamples() < n)
        slicePreviewBus.setSize (2, n, false, false, true);
    if (eventBlockSize < n)
        reserveEvents (n);
}

// Reads the voice and effect settings afresh from the parameters, except the tempo of the bass and
// the delay. That comes from the transport: it is carried over here, then runSequencer sets it for
// the bass and mixTracks for the delay.
void BrumvelAudioProcessor::updateVoiceSettings (bv::dsp::ParamReader read)
{
    kickSettings = bv::dsp::makeKickSettings (read);
    const float bpm = bassSettings.bpm;
    bassSettings = bv::dsp::makeBassSettings (read);
    bassSettings.bpm = bpm;
    fmSettings = bv::dsp::makeFmSettings (read);
    bv::dsp::updateDrumVoiceSettings (drumSettings, read);

    compressorSettings = bv::dsp::makeCompressorSettings (read);
    limiterSettings = bv::dsp::makeLimiterSettings (read);
    reverbSettings = bv::dsp::makeReverbSettings (read);
    const float delayBpm = delaySettings.bpm;
    delaySettings = bv::dsp::makeDelaySettings (read);
    delaySettings.bpm = delayBpm;
}

// Collects the block's events first, from the editor, MIDI and the sequencer in that order, sorts
// them by sample, then renders the voices between them and mixes the tracks. The settings are read
// before the first event is handled because the triggers use them. midi may be null, in which case
// only the editor and the sequencer play.
void BrumvelAudioProcessor::renderEngine (float* left, float* right, int n, juce::MidiBuffer* midi,
                                          const bv::TransportPosition& position) noexcept
{
    // mixTracks adds to these, so they must start at zero.
    juce::FloatVectorOperations::clear (left, n);
    juce::FloatVectorOperations::clear (right, n);
    ensureBusCapacity (n);
    trackBuses.clear (0, n);
    slicePreviewBus.clear (0, n);

    const bv::SampleBank::ScopedBlockSamples scopedSamples (samples);
    blockSamples = scopedSamples.get();

    // Slice preview from the editor.
    const int preview = previewSliceRequest.exchange (-1);
    // The exchange takes a request once and leaves -1, so a preview is not struck again in the
    // next block.
    if (preview >= 0 && blockSamples.slice != nullptr)
    {
        int start = 0, end = 0;
        if (samples.getSliceRange (preview, blockSamples.slice, start, end))
            slicePreviewVoice.trigger (start, end, 0.85f, 0.0f);
    }

    updateVoiceSettings (params);
    voiceEvents.clear();

    // Auditions from the editor.
    if (const int mask = auditionRequest.exchange (0); mask != 0)
    {
        for (int t = 0; t < bv::numTracks; ++t)
        {
            if ((mask & (1 << t)) == 0)
                continue;
            bv::dsp::VoiceEvent e;
            e.sampleOffset = 0;
            e.track = t;
            e.velocity = 0.85f;
            if (t == bv::bass || t == bv::fm)
            {
                e.type = bv::dsp::VoiceEvent::noteOn;
                e.note = nearestInt (t == bv::bass ? params (ids::bassRoot) : params (ids::fmRoot));
                // An audition has no note-off of its own; the countdown ends it after a quarter of
                // a second, 12000 samples at 48 kHz.
                e.durationSamples = (int) (0.25 * currentSampleRate);
            }
            else
            {
                e.type = bv::dsp::VoiceEvent::drumHit;
                e.note = 0;
            }
            // Staying within the capacity keeps push_back from allocating on the audio thread; an
            // event beyond it is dropped.
            if (voiceEvents.size() < voiceEvents.capacity())
                voiceEvents.push_back (e);
        }
    }

    if (midi != nullptr)
        routeMidi (*midi, n);

    runSequencer (n, position);

    // A stable insertion sort: the list is short and nearly sorted, and unlike
    // std::stable_sort it needs no scratch memory.
    for (size_t i = 1; i < voiceEvents.size(); ++i)
    {
        // Offsets 0, 64, 32 become 0, 32, 64. Only a strictly later event is moved, so events at
        // the same offset keep the order in which they were collected.
        const auto e = voiceEvents[i];
        size_t k = i;
        while (k > 0 && voiceEvents[k - 1].sampleOffset > e.sampleOffset)
        {
            voiceEvents[k] = voiceEvents[k - 1];
            --k;
        }
        voiceEvents[k] = e;
    }

    // Sub-blocks split at the events and the automatic note-off points.
    size_t next = 0;
    // Example with n = 128, an event at 64 and a countdown of 40: the voices render 0 to 40, the
    // note is released, then 40 to 64, the event is handled, then 64 to 128.
    int j = 0;
    while (j < n)
    {
        while (next < voiceEvents.size() && voiceEvents[next].sampleOffset <= j)
            handleVoiceEvent (voiceEvents[next++]);

        // Runs after the events at this sample, so a new note that starts right where the last one
        // ends replaces its countdown and the voice is not released between them.
        for (int v = 0; v < 2; ++v)
            if (noteOffCountdown[v] == 0)
                releaseMelodic (v);

        int end = next < voiceEvents.size() ? voiceEvents[next].sampleOffset : n;
        for (int v = 0; v < 2; ++v)
            if (noteOffCountdown[v] > 0)
                end = std::min (end, j + noteOffCountdown[v]);
        // At least one sample is rendered each time round, so j moves on and the loop ends.
        end = juce::jlimit (j + 1, n, end);

        renderVoices (j, end);

        const int len = end - j;
        // Counts down to 0 but not below, as -1 means no release is pending. A countdown that
        // reaches 0 at the block's end is released at the first sample of the next block.
        for (int v = 0; v < 2; ++v)
            if (noteOffCountdown[v] > 0)
                noteOffCountdown[v] = std::max (0, noteOffCountdown[v] - len);
        j = end;
    }

    mixTracks (left, right, n, position.bpm);
    // Cleared while scopedSamples still exists, so no sample pointer outlives the block.
    blockSamples = {};
}

// Turns raw MIDI into voice events. Channel 3 plays slices, channel 2 the FM voice, and every
// other channel the drums on their own notes and the bass on the rest. For the two melodic voices
// the held notes decide whether a note slides and what sounds after a release.
void BrumvelAudioProcessor::routeMidi (juce::MidiBuffer& midi, int n) noexcept
{
    const int kickNote = nearestInt (params (ids::kickNote));
    const int snNote = nearestInt (params (ids::snNote));
    const int chNote = nearestInt (params (ids::chNote));
    const int ohNote = nearestInt (params (ids::ohNote));
    const int smpNote = nearestInt (params (ids::smpNote));

    auto push = [this] (const bv::dsp::VoiceEvent& e)
    {
        // Leaves sequencerEventRoom places free, so a flood of MIDI cannot push out the
        // sequencer's events; what does not fit is dropped.
        if (voiceEvents.size() + sequencerEventRoom < voiceEvents.capacity())
            voiceEvents.push_back (e);
    };

    for (const auto metadata : midi)
    {
        const auto* raw = metadata.data;
        // The code below reads three bytes; shorter messages such as program changes are skipped.
        if (metadata.numBytes < 3)
            continue;
        // A first byte of 0x99 splits into status 0x90, a note-on, and channel 10.
        const int status = raw[0] & 0xf0;
        const int channel = (raw[0] & 0x0f) + 1;
        const int number = raw[1] & 0x7f;
        const int velocityByte = raw[2] & 0x7f;
        const int offset = juce::jlimit (0, n - 1, metadata.samplePosition);

        bv::dsp::VoiceEvent e;
        e.sampleOffset = offset;

        if (channel == 3)
        {
            // Only note-ons from "smpNote" upward, as slices 0..63.
            const int d = number - smpNote;
            // With smpNote at 36, note 40 plays slice 4, and notes below 36 do nothing.
            if (status == 0x90 && velocityByte > 0 && d >= 0 && d < 64)
            {
                e.type = bv::dsp::VoiceEvent::drumHit;
                e.track = bv::slicer;
                e.note = d;
                e.velocity = (float) velocityByte / 127.0f;
                e.accent = velocityByte >= 120;
                push (e);
            }
            continue;
        }

        if (status == 0xb0)
        {
            // Controllers 123 and 120 are MIDI's all notes off and all sound off. On any channel
            // but 3 either one ends both melodic voices.
            if (number == 123 || number == 120)
            {
                // The held-note lists follow the MIDI order, so they are emptied
                // here: a note that comes later in this block is held, and its
                // note-off still finds it.
                for (auto& list : heldNotes)
                    list.clear();
                e.type = bv::dsp::VoiceEvent::allNotesOff;
                e.velocity = 1.0f;
                push (e);
            }
            continue;
        }

        const bool noteOn = status == 0x90 && velocityByte > 0;
        // A note-on with velocity 0 is a note-off by the MIDI standard.
        const bool noteOff = status == 0x80 || (status == 0x90 && velocityByte == 0);
        if (! noteOn && ! noteOff)
            continue;

        // Drum notes hit drums on every channel but 2, where every note plays the FM synthesiser.
        int drumTrack = -1;
        if (channel != 2)
        {
            if (number == kickNote)
                drumTrack = bv::kick;
            else if (number == snNote)
                drumTrack = bv::snare;
            else if (number == chNote)
                drumTrack = bv::closedHat;
            else if (number == ohNote)
                drumTrack = bv::openHat;
        }

        const int track = channel == 2 ? bv::fm : bv::bass;
        auto& held = heldNotes[melodicIndexOf (track)];

        if (drumTrack >= 0)
        {
            if (noteOn)
            {
                e.type = bv::dsp::VoiceEvent::drumHit;
                e.track = drumTrack;
                e.velocity = (float) velocityByte / 127.0f;
                e.accent = velocityByte >= 120;
                push (e);
                continue;
            }
            // A note-off acts on what its note-on did: the note-off of a drum hit
            // lets the drum ring on, but a melodic note held since before a drum
            // was mapped to its number is released below.
            if (std::find (held.begin(), held.end(), number) == held.end())
                continue;
        }

        e.track = track;

        if (noteOn)
        {
            e.type = bv::dsp::VoiceEvent::noteOn;
            e.note = number;
            e.velocity = (float) velocityByte / 127.0f;
            e.accent = velocityByte >= 120;
            // Read before the list is changed: a note slides when the list already holds one.
            e.slide = ! held.empty();
            // Taking the number out first keeps it in the list only once, and a repeated note
            // becomes the newest.
            held.erase (std::remove (held.begin(), held.end(), number), held.end());
            if (held.size() < held.capacity())
                held.push_back (number);
            push (e);
            continue;
        }

        const auto it = std::find (held.begin(), held.end(), number);
        if (it == held.end())
            continue;
        // The newest held note is the one that sounds. With 40 then 43 held, letting go of 40
        // changes nothing, while letting go of 43 slides back to 40 at velocity 0.8.
        const bool wasNewest = (it == held.end() - 1);
        held.erase (it);
        if (! wasNewest)
            continue;
        if (held.empty())
        {
            e.type = bv::dsp::VoiceEvent::noteOff;
        }
        else
        {
            e.type = bv::dsp::VoiceEvent::noteOn;
            e.note = held.back();
            e.velocity = 0.8f;
            e.slide = true;
        }
        push (e);
    }
}

// Hands the sequencer the block's position, the pattern settings, and the voice state as it stands
// at the block's start, since none of this block's events has been handled yet.
void BrumvelAudioProcessor::runSequencer (int n, const bv::TransportPosition& position) noexcept
{
    bv::SequencerInput in;
    in.numSamples = n;
    in.sampleRate = currentSampleRate;
    in.position = position;
    in.swing = params (ids::swing);
    in.pattern = params (ids::pattern);
    in.bassRoot = params (ids::bassRoot);
    in.fmRoot = params (ids::fmRoot);
    in.gate = params (ids::gate);
    in.fmGate = params (ids::fmGate);
    for (int t = 0; t < bv::numTracks; ++t)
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

// Marks the note as ended as well as releasing it. Without the -1, a countdown of 0 would release
// the voice again at every sub-block.
void BrumvelAudioProcessor::releaseMelodic (int which) noexcept
{
    if (which == fmIndex)
        fmVoice.noteOff();
    else
        bassVoice.noteOff();
    noteOffCountdown[which] = -1;
    melodicHeld[which] = false;
}

void BrumvelAudioProcessor::handleVoiceEvent (const bv::dsp::VoiceEvent& e) noexcept
{
    using E = bv::dsp::VoiceEvent;
    switch (e.type)
    {
        case E::drumHit:
        {
            switch (e.track)
            {
                case bv::kick:
                    kickVoice.trigger (e.velocity, e.accent, kickSettings);
                    bassVoice.duckFromKick (e.velocity, e.accent);
                    break;
                case bv::snare:
                    // The kick uses slots 0 and 1, so the snare's sample is slot 2. Without a
                    // loaded sample the synthesised drum plays, even when the sample is switched
                    // on.
                    if (drumSettings.useSample[0] && blockSamples.slots[2] != nullptr)
                        sampleHitVoices[0].trigger (e.velocity, e.accent, drumSettings.sampleHits[0]);
                    else
                        snareVoice.trigger (e.velocity, e.accent, drumSettings.snare);
                    break;
                case bv::closedHat:
                case bv::openHat:
                {
                    const int h = e.track == bv::closedHat ? 0 : 1;
                    // A closed hat cuts off a ringing open hat, both the synthesised and the
                    // sampled one; an open hat leaves the closed one alone.
                    if (h == 0)
                    {
                        if (hatVoices[1].envelope() > 0.0f)
                            hatVoices[1].choke();
                        sampleHitVoices[2].choke();
                    }
                    if (drumSettings.useSample[(size_t) (1 + h)] && blockSamples.slots[3 + h] != nullptr)
                        sampleHitVoices[1 + h].trigger (e.velocity, e.accent, drumSettings.sampleHits[(size_t) (1 + h)]);
                    else
                        hatVoices[h].trigger (e.velocity, e.accent, drumSettings.hats[(size_t) h]);
                    break;
                }
                case bv::slicer:
                {
                    int start = 0, end = 0;
                    if (blockSamples.slice != nullptr && samples.getSliceRange (e.note, blockSamples.slice, start, end))
                    {
                        const float level = params (ids::smpLevel);
                        const float gain = bv::dsp::gainFromDb (level)
                                         * e.velocity * (e.accent ? 1.25f : 1.0f);
                        sliceVoice.trigger (start, end, gain, params (ids::smpTune));
                        playingSlice.store (e.note);
                    }
                    break;
                }
                default:
                    break;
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
        case E::noteOff:
            releaseMelodic (melodicIndexOf (e.track));
            break;
        case E::allNotesOff:
            // Releases the voices only: the routing emptied the held-note lists
            // when it read the controller (a sequencer restart has none to empty).
            for (int v = 0; v < 2; ++v)
                releaseMelodic (v);
            break;
        default:
            break;
    }
}

// Renders samples start to end of each voice onto its track's bus. The events due at start have
// been handled by then, and no event falls inside the range, so each voice can be rendered in one
// go.
void BrumvelAudioProcessor::renderVoices (int start, int end) noexcept
{
    const int len = end - start;
    auto track = [this, start] (int t, int ch) { return trackBuses.getWritePointer (2 * t + ch, start); };

    float* key = kickSideChainBus.getWritePointer (0, start);
    auto view = [] (const bv::dsp::SampleData* s)
    {
        bv::dsp::KickSampleView v;
        if (s != nullptr)
        {
            v.data = s->samples.data();
            v.length = (int) s->samples.size();
            v.sampleRate = s->sampleRate;
        }
        return v;
    };
    // The kick is rendered onto the side-chain bus and then copied, so the key keeps the plain
    // kick while mixTracks equalises the track's copy.
    kickVoice.render (key, len, kickSettings, view (blockSamples.slots[0]), view (blockSamples.slots[1]));
    juce::FloatVectorOperations::copy (track (bv::kick, 0), key, len);

    snareVoice.render (track (bv::snare, 0), len, drumSettings.snare);
    hatVoices[0].render (track (bv::closedHat, 0), len, drumSettings.hats[0]);
    hatVoices[1].render (track (bv::openHat, 0), len, drumSettings.hats[1]);
    // Sample hits 0 to 2 share the buses of the snare, the closed hat and the open hat, which must
    // stay three tracks in a row.
    for (int h = 0; h < 3; ++h)
        sampleHitVoices[h].render (track (bv::snare + h, 0), len, drumSettings.sampleHits[(size_t) h], blockSamples.slots[2 + h]);

    bassVoice.render (track (bv::bass, 0), track (bv::bass, 1), len, bassSettings);
    fmVoice.render (track (bv::fm, 0), track (bv::fm, 1), len, fmSettings);
    sliceVoice.render (track (bv::slicer, 0), track (bv::slicer, 1), len, blockSamples.slice);

    if (! sliceVoice.isActive())
        playingSlice.store (-1);
    playingSlicePosition.store (sliceVoice.isActive() ? (int) sliceVoice.getPosition() : -1);

    slicePreviewVoice.render (slicePreviewBus.getWritePointer (0, start), slicePreviewBus.getWritePointer (1, start), len,
                              blockSamples.slice);
}

void BrumvelAudioProcessor::mixTracks (float* left, float* right, int n, double bpm) noexcept
{
    sendBuses.clear (0, n);
    float* rvbL = sendBuses.getWritePointer (0);
    float* rvbR = sendBuses.getWritePointer (1);
    float* dlyL = sendBuses.getWritePointer (2);
    float* dlyR = sendBuses.getWritePointer (3);

    for (int t = 0; t < bv::numTracks; ++t)
    {
        float* l = trackBuses.getWritePointer (2 * t);
        float* r = trackBuses.getWritePointer (2 * t + 1);
        // These voices fill only the left channel; the copy has to come before the equaliser,
        // which works on both.
        if (t == bv::kick || t == bv::snare || t == bv::closedHat || t == bv::openHat)
            juce::FloatVectorOperations::copy (r, l, n);

        channelEqs[t].process (l, r, n, params (bv::params::trackParamIds[bv::params::eqLow][t]), params (bv::params::trackParamIds[bv::params::eqMid][t]), params (bv::params::trackParamIds[bv::params::eqHigh][t]));
        juce::FloatVectorOperations::add (left, l, n);
        juce::FloatVectorOperations::add (right, r, n);

        // The sends are taken after the equaliser and come on top of the dry signal already added;
        // amounts of 0.0001 or less count as off.
        const float rs = params (bv::params::trackParamIds[bv::params::rvbSend][t]);
        if (rs > 0.0001f)
        {
            juce::FloatVectorOperations::addWithMultiply (rvbL, l, rs, n);
            juce::FloatVectorOperations::addWithMultiply (rvbR, r, rs, n);
        }
        const float ds = params (bv::params::trackParamIds[bv::params::dlySend][t]);
        if (ds > 0.0001f)
        {
            juce::FloatVectorOperations::addWithMultiply (dlyL, l, ds, n);
            juce::FloatVectorOperations::addWithMultiply (dlyR, r, ds, n);
        }
    }

    juce::FloatVectorOperations::add (left, slicePreviewBus.getReadPointer (0), n);
    juce::FloatVectorOperations::add (right, slicePreviewBus.getReadPointer (1), n);

    // Both effects run even when no track sends to them, so tails from earlier blocks can ring
    // out. They work in place, so the send buses hold the effect signal when they are added below.
    reverbSend.process (rvbL, rvbR, n, reverbSettings);
    delaySettings.bpm = (float) bpm;
    delaySend.process (dlyL, dlyR, n, delaySettings);

    juce::FloatVectorOperations::add (left, rvbL, n);
    juce::FloatVectorOperations::add (right, rvbR, n);
    juce::FloatVectorOperations::add (left, dlyL, n);
    juce::FloatVectorOperations::add (right, dlyR, n);
}
