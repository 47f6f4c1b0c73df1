#pragma once

// A processor driven block by block the way a host drives it, with both decks
// reduced to the few hits a test asks for, and everything it outputs kept.

#include "support/Signal.h"
#include "support/TestHelpers.h"
#include "support/AudioSide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace livetest
{
using bvtest::peak;
using bvtest::rms;

constexpr double fs = 48000.0;
constexpr double bpm = 120.0;
constexpr double samplesPerBeat = fs * 60.0 / bpm; // 24000
constexpr int fadeSamples = 1440; // floor (0.03 fs)

inline void setParam (BrumvelAudioProcessor& p, const juce::String& id, float value)
{
    auto* param = p.getParameterState().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Empties every pattern of a deck and closes its reverb and delay sends. */
inline void silenceDeck (BrumvelAudioProcessor& p)
{
    for (int pattern = 0; pattern < bv::PatternStore::numPatterns; ++pattern)
        for (int t = 0; t < bv::numTracks; ++t)
            p.getPatterns().clearTrack (pattern, t);
    for (int t = 0; t < bv::numTracks; ++t)
    {
        setParam (p, bv::params::trackParamId ("rvbSend", t), 0.0f);
        setParam (p, bv::params::trackParamId ("dlySend", t), 0.0f);
    }
}

/** Puts hits on the given sixteenth steps of one track in every pattern. */
inline void addHits (BrumvelAudioProcessor& p, int track, std::initializer_list<int> steps)
{
    for (int pattern = 0; pattern < bv::PatternStore::numPatterns; ++pattern)
        for (int s : steps)
        {
            bv::Step step;
            step.on = true;
            p.getPatterns().setStep (pattern, track, s, step);
        }
}

struct Rig
{
    explicit Rig (bool standalone = true, int samplesPerBlock = 512)
        : p (standalone ? bvtest::makeStandalone() : bvtest::makePlugin()), blockSize (samplesPerBlock)
    {
        silenceDeck (*p);
        silenceDeck (*p->getDeckB());
        // Compressor and limiter off keep the master chain linear (filters and delay only).
        set ("compOn", 0.0f);
        set ("limOn", 0.0f);
        set ("bpm", (float) bpm);
        set ("run", 1.0f);
        set ("liveXfCurve", 2.0f); // Cut: both decks at full level in the middle
        set ("liveXfade", 0.5f);
    }

    void set (const juce::String& id, float value) { setParam (*p, id, value); }
    void setB (const juce::String& id, float value) { setParam (*p->getDeckB(), id, value); }

    void prepare()
    {
        p->setRateAndBufferSizeDetails (fs, blockSize);
        p->prepareToPlay (fs, blockSize);
        buffer.setSize (4, blockSize);
    }

    /** One block with the given MIDI input; the per-block deck peaks are read and reset
        as the Live panel does. */
    void block (juce::MidiBuffer midi = {})
    {
        buffer.clear();
        p->processBlock (buffer, midi);
        for (int ch = 0; ch < 4; ++ch)
            out[ch].insert (out[ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        for (int d = 0; d < 2; ++d)
            peaks[d].push_back (bvtest::AudioSide::liveMixer (*p).deckPeaks[d].exchange (0.0f));
        gainReduction.push_back (bvtest::AudioSide::compressor (*p).gainReductionDb.load());
        ++blocks;
    }

    void run (int count)
    {
        for (int i = 0; i < count; ++i)
            block();
    }

    /** Runs until the next block would start at or after the given beat. */
    void runToBeat (double beat)
    {
        while (startBeatOf (blocks) + 1e-12 < beat)
            block();
    }

    double startBeatOf (int blockIndex) const { return blockIndex * blockSize / samplesPerBeat; }
    int64_t samples() const { return (int64_t) blocks * blockSize; }

    std::unique_ptr<BrumvelAudioProcessor> p;
    int blockSize;
    juce::AudioBuffer<float> buffer;
    std::vector<float> out[4];
    std::vector<float> peaks[2];
    std::vector<float> gainReduction;
    int blocks = 0;
};

inline float maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min ({ to, a.size(), b.size() }); ++i)
        m = std::max (m, std::abs (a[i] - b[i]));
    return m;
}
} // namespace livetest
