#include "engine/sequencing/Sequencer.h"

#include <cmath>

namespace bv
{
namespace
{
constexpr int drumTracks[] = { 0, 2, 3, 4, 6 }; // kick, snare, both hats, slicer
constexpr int melodicTracks[] = { 1, 5 }; // bass, FM

void push (std::vector<dsp::VoiceEvent>& events, const dsp::VoiceEvent& e) noexcept
{
    if (events.size() < events.capacity())
        events.push_back (e);
}

dsp::VoiceEvent makeEvent (int type, int offset, int track, int note, float velocity, bool accent) noexcept
{
    dsp::VoiceEvent e;
    e.type = type;
    e.sampleOffset = offset;
    e.track = track;
    e.note = note;
    e.velocity = velocity;
    e.accent = accent;
    return e;
}

int patternStepOf (int64_t g) noexcept
{
    return (int) (((g % 16) + 16) % 16);
}

double nextBarLine (double beat) noexcept
{
    return 4.0 * std::ceil (beat / 4.0 - 1e-9);
}

bool rollCovers (const BuildUpRoll& roll, double beat) noexcept
{
    return roll.active && roll.startBeat <= beat && beat < roll.endBeat;
}

/** Whether a melodic voice holds a note at an offset of this block. The event
        queued last at or before the offset decides, as it does when dispatched;
        with none, the voice's state at the block start (released heldFor samples
        in, when it has an automatic note off). So a step sees the same voice
        whether the note before it started in this block or in an earlier one. */
bool isHeldAt (const std::vector<dsp::VoiceEvent>& events, int track, int offset, bool heldAtStart,
               int heldFor) noexcept
{
    bool held = heldAtStart && (heldFor < 0 || offset <= heldFor);
    int decidedAt = -1;
    for (const auto& e : events)
    {
        if (e.sampleOffset > offset || e.sampleOffset < decidedAt)
            continue;
        if (e.type == dsp::VoiceEvent::allNotesOff)
            held = false;
        else if (e.track != track || (e.type != dsp::VoiceEvent::noteOn && e.type != dsp::VoiceEvent::noteOff))
            continue;
        else
            held = e.type == dsp::VoiceEvent::noteOn
                   && (e.durationSamples < 0 || offset <= e.sampleOffset + e.durationSamples);
        decidedAt = e.sampleOffset;
    }
    return held;
}
} // namespace

double clampTempo (double bpm) noexcept
{
    // A tempo that is no number (a host may send one) would carry into every clock,
    // delay and sweep that counts beats: it plays at the default tempo instead.
    if (std::isnan (bpm))
        return 120.0;
    return juce::jlimit (20.0, maxTempo, bpm);
}

double swungStepBeat (int64_t g, double swingOffsetBeats) noexcept
{
    return (double) g * 0.25 + ((g % 2) != 0 ? swingOffsetBeats : 0.0);
}

//==============================================================================
TransportPosition PositionSource::getPosition (const PositionSourceInput& in) noexcept
{
    TransportPosition pos;
    const double fs = in.sampleRate > 0.0 ? in.sampleRate : 44100.0;

    if (in.network != nullptr)
    {
        const auto& net = *in.network;
        pos.bpm = clampTempo (std::isfinite (net.tempo) ? net.tempo : (double) in.bpm);

        const double beat = networkBeat (net, fs);

        // Whatever a peer sends, only a finite beat in the playable range is followed.
        if (isBeatPlayable (beat) && in.run > 0.5f)
        {
            if (! in.sequencerRunning)
            {
                // Start on the group's next bar line. A pending bar line that the
                // timeline has jumped past, or that lies more than a bar ahead
                // after a jump back, is found again.
                const double blockBeats = in.numSamples * pos.bpm / 60.0 / fs;
                if (std::isnan (pendingStartBeat) || pendingStartBeat + blockBeats < beat
                    || pendingStartBeat > beat + 4.0 + 1e-9)
                    pendingStartBeat = nextBarLine (beat);

                if (! (pendingStartBeat < beat + blockBeats))
                    return pos;
            }

            pos.playing = true;
            pos.internalClock = true;
            pos.ppqPosition = beat;
        }

        pendingStartBeat = std::numeric_limits<double>::quiet_NaN();
        return pos;
    }

    double bpm = in.bpm;
    if (in.host.hasPlayHead && in.host.bpm.has_value() && *in.host.bpm > 0.0)
    {
        hostBpm.exchange (*in.host.bpm);
        bpm = *in.host.bpm;
    }

    if (in.hostSync > 0.5f && in.host.hasPlayHead && in.host.isPlaying)
    {
        pos.playing = true;
        pos.internalClock = false;
        pos.ppqPosition = in.host.ppqPosition.value_or (0.0);
        if (in.host.bpm.has_value() && std::isfinite (*in.host.bpm))
            bpm = *in.host.bpm;
    }
    else if (in.run > 0.5f)
    {
        if (! in.sequencerRunning)
            internalPosition = 0.0;
        pos.playing = true;
        pos.internalClock = true;
        pos.ppqPosition = internalPosition;
    }

    pos.bpm = clampTempo (bpm);
    return pos;
}

void PositionSource::advance (const TransportPosition& position, int numSamples, double sampleRate) noexcept
{
    if (position.internalClock && sampleRate > 0.0)
        internalPosition = position.ppqPosition + numSamples * position.bpm / 60.0 / sampleRate;
}

//==============================================================================
bool SequencerClock::isTrackSilenced (const SequencerInput& in, int track) noexcept
{
    if (track < 0 || track >= PatternStore::numTracks)
        return true;

    bool anySolo = false;
    for (auto s : in.solo)
        anySolo = anySolo || s > 0.5f;

    return anySolo ? ! (in.solo[(size_t) track] > 0.5f) : in.mute[(size_t) track] > 0.5f;
}

int SequencerClock::maxEventsPerBlock (int numSamples, double sampleRate) noexcept
{
    if (numSamples <= 0 || ! (sampleRate > 0.0))
        return 0;
    // Every examined step (those of the block, the one before it and the one at
    // its end) can fire five drum hits with three repeats each and one event per
    // melodic track; the build-up roll hits at most every thirty-second note; a
    // restart and a stop add three.
    const double beats = numSamples * maxTempo / 60.0 / sampleRate;
    const int steps = (int) std::ceil (beats * 4.0) + 3;
    const int rollHits = (int) std::ceil (beats / 0.125) + 1;
    return steps * (5 * 4 + 2) + rollHits + 3;
}

void SequencerClock::reset() noexcept
{
    running = false;
    lastStep = none;
    melodic = {};
    currentStep.store (-1);
    sequencerRunning.store (false);
}

void SequencerClock::stop (const SequencerInput& in, int selected, std::vector<dsp::VoiceEvent>& events) noexcept
{
    if (running)
    {
        if (in.bassHeld)
            push (events, makeEvent (dsp::VoiceEvent::noteOff, 0, 1, 0, 0.0f, false));
        if (in.fmHeld)
            push (events, makeEvent (dsp::VoiceEvent::noteOff, 0, 5, 0, 0.0f, false));
    }

    running = false;
    lastStep = none;
    currentPattern = selected;
    melodic = {};
    playingPattern.exchange (selected);
    currentStep.exchange (-1);
    sequencerRunning.exchange (false);
}

int SequencerClock::Block::offsetOf (double beat) const noexcept
{
    // Whole samples after the block start, within 0..n-1.
    const double samples = (beat - ppq) / beatsPerSample;
    if (! (samples > 0.0))
        return 0;
    return samples >= (double) (numSamples - 1) ? numSamples - 1 : (int) samples;
}

void SequencerClock::process (const SequencerInput& in, const PatternStore& store,
                              std::vector<dsp::VoiceEvent>& events) noexcept
{
    if (in.numSamples <= 0 || ! (in.sampleRate > 0.0))
        return;

    if (restartSequencer.exchange (false))
    {
        running = false;
        push (events, makeEvent (dsp::VoiceEvent::allNotesOff, 0, 0, 0, 1.0f, false));
    }

    Block block;
    block.numSamples = in.numSamples;
    block.selectedPattern = juce::jlimit (0, 7, juce::roundToInt (in.pattern) - 1);
    block.ppq = in.position.ppqPosition;
    block.beatsPerSample = in.position.bpm / 60.0 / in.sampleRate;
    block.end = block.ppq + in.numSamples * block.beatsPerSample;
    block.swingOffset = (double) in.swing * 0.25 * 0.5;

    // A position that the step index cannot express is not played.
    if (! in.position.playing || ! isBeatPlayable (block.ppq) || ! isBeatPlayable (block.end)
        || ! (block.beatsPerSample > 0.0))
    {
        stop (in, block.selectedPattern, events);
        return;
    }

    if (! running)
    {
        currentPattern = block.selectedPattern;
        lastStep = none;
        melodic = {};
        running = true;
        sequencerRunning.exchange (true);
    }

    queueRoll (in.roll, block, events);

    // The step before the block is examined too: swing can push it into the block.
    const auto firstStep = (int64_t) std::floor (block.ppq * 4.0) - 1;
    const auto lastExamined = (int64_t) std::floor (block.end * 4.0);
    for (int64_t g = firstStep; g <= lastExamined; ++g)
    {
        const double beat = swungStepBeat (g, block.swingOffset);
        if (block.ppq <= beat && beat < block.end && g != lastStep)
        {
            lastStep = g;
            fireStep (in, store, block, g, beat, events);
        }
        addRepeatEvents (in, store, block, g, beat, events);
    }
}

void SequencerClock::queueRoll (const BuildUpRoll& roll, const Block& block,
                                std::vector<dsp::VoiceEvent>& events) const noexcept
{
    if (! roll.active || ! (roll.stepBeats > 0.0) || ! isBeatPlayable (roll.startBeat))
        return;

    const double rollEnd = juce::jmin (roll.endBeat, block.end);
    const double first = std::ceil ((juce::jmax (roll.startBeat, block.ppq) - roll.startBeat) / roll.stepBeats - 1e-9);
    for (double k = first; events.size() < events.capacity(); k += 1.0)
    {
        const double hit = roll.startBeat + k * roll.stepBeats;
        if (! (hit < rollEnd))
            break;
        push (events, makeEvent (dsp::VoiceEvent::drumHit, block.offsetOf (hit), 2, 0, roll.velocity, false));
    }
}

void SequencerClock::fireStep (const SequencerInput& in, const PatternStore& store, const Block& block, int64_t g,
                               double beat, std::vector<dsp::VoiceEvent>& events) noexcept
{
    const int s = patternStepOf (g);
    if (s == 0)
        currentPattern = block.selectedPattern; // pattern changes wait for the first step
    playingPattern.exchange (currentPattern);
    currentStep.exchange (s);

    const int offset = block.offsetOf (beat);

    for (int track : drumTracks)
    {
        const auto step = PatternStore::unpackStep (store.getWord (currentPattern, track, s));
        if (! step.on || isTrackSilenced (in, track) || (track == 2 && rollCovers (in.roll, beat)))
            continue;
        push (events, makeEvent (dsp::VoiceEvent::drumHit, offset, track, step.note, (float) step.velocity / 127.0f,
                                 step.accent));
    }

    for (int k = 0; k < 2; ++k)
    {
        const int track = melodicTracks[k];
        auto& m = melodic[(size_t) k];
        const auto step = PatternStore::unpackStep (store.getWord (currentPattern, track, s));

        if (step.on && ! isTrackSilenced (in, track))
        {
            const int length = store.getNoteLength (currentPattern, track, s);
            const int e = s + length;
            // Past the pattern end the tie looks into the pattern that plays next.
            const auto after = PatternStore::unpackStep (
                store.getWord (e >= 16 ? block.selectedPattern : currentPattern, track, e % 16));
            const float root = k == 0 ? in.bassRoot : in.fmRoot;
            const float gate = k == 0 ? in.gate : in.fmGate;

            auto ev = makeEvent (dsp::VoiceEvent::noteOn, offset, track,
                                 juce::jlimit (0, 127, step.note + juce::roundToInt (root)),
                                 (float) step.velocity / 127.0f, step.accent);
            ev.slide = m.legatoPending
                       && isHeldAt (events, track, offset, k == 0 ? in.bassHeld : in.fmHeld,
                                    k == 0 ? in.bassHeldFor : in.fmHeldFor);

            const bool tied = step.slide && after.on;
            if (! tied)
            {
                const double samples = (swungStepBeat (g + length, block.swingOffset) - beat) / block.beatsPerSample;
                ev.durationSamples = juce::jmax (1, (int) (juce::jmax (gate, 0.05f) * samples));
            }
            push (events, ev);

            m.legatoPending = step.slide;
            m.noteEnd = g + length;
            m.tieStart = tied ? g : none;
            m.tieEnd = tied ? g + length : none;
            continue;
        }

        if (m.noteEnd == none || g >= m.noteEnd || g < m.noteEnd - 16)
            m.legatoPending = false;

        // A tied note has no duration of its own: when the step it ties into does
        // not sound (muted, soloed away, switched off, another pattern), or the
        // position has left the note, it is released here.
        if (m.tieEnd != none && (g >= m.tieEnd || g <= m.tieStart))
        {
            push (events, makeEvent (dsp::VoiceEvent::noteOff, offset, track, 0, 0.0f, false));
            m.tieStart = m.tieEnd = none;
            m.legatoPending = false;
        }
    }
}

void SequencerClock::addRepeatEvents (const SequencerInput& in, const PatternStore& store, const Block& block,
                                      int64_t g, double beat, std::vector<dsp::VoiceEvent>& events) const noexcept
{
    const double next = swungStepBeat (g + 1, block.swingOffset);
    if (block.ppq >= next || beat >= block.end)
        return;

    const int s = patternStepOf (g);
    for (int track : drumTracks)
    {
        if (isTrackSilenced (in, track))
            continue;
        const auto step = PatternStore::unpackStep (store.getWord (currentPattern, track, s));
        if (! step.on || step.repeats <= 1)
            continue;

        for (int j = 1; j < step.repeats; ++j)
        {
            const double f = beat + j * (next - beat) / step.repeats;
            if (block.ppq <= f && f < block.end && ! (track == 2 && rollCovers (in.roll, f)))
                push (events, makeEvent (dsp::VoiceEvent::drumHit, block.offsetOf (f), track, step.note,
                                         (float) step.velocity / 127.0f, step.accent));
        }
    }
}
} // namespace bv
