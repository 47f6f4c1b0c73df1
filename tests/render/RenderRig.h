#pragma once

// Rendering the whole processor block by block, with a look inside one deck's
// render (the block's events, the track buses, the melodic voices) and a few
// measurements of the rendered signal.

#include "support/Signal.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace rendertest
{
/** The per-deck render state of a processor, read through its deck engine. */
struct Access
{
    static const std::vector<bv::dsp::VoiceEvent>& events (const BrumvelAudioProcessor& p)
    {
        return p.getDeckEngine().getEvents();
    }
    static const juce::AudioBuffer<float>& trackBuses (const BrumvelAudioProcessor& p)
    {
        return p.getDeckEngine().getTrackBuses();
    }
    static const bv::dsp::BassVoice& bass (const BrumvelAudioProcessor& p) { return p.getDeckEngine().getBassVoice(); }
    static const bv::dsp::FmVoice& fm (const BrumvelAudioProcessor& p) { return p.getDeckEngine().getFmVoice(); }
    static const juce::AudioBuffer<float>& slicePreview (const BrumvelAudioProcessor& p)
    {
        return p.getDeckEngine().getSlicePreviewBus();
    }
    static const std::vector<int>& heldNotes (const BrumvelAudioProcessor& p, int which)
    {
        return p.getDeckEngine().getHeldNotes (which);
    }
};
} // namespace rendertest

namespace rendertest
{
using bvtest::firstDifference;
using bvtest::peak;
using bvtest::rms;

inline void setParam (BrumvelAudioProcessor& p, const juce::String& id, float realValue)
{
    auto* param = p.getParameterState().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

/** One MIDI message at a sample offset of a given block. */
struct TimedMidi
{
    int block = 0;
    int offset = 0;
    juce::MidiMessage message;
};

inline TimedMidi noteOn (int block, int offset, int channel, int note, int velocity)
{
    return { block, offset, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

inline TimedMidi noteOff (int block, int offset, int channel, int note)
{
    return { block, offset, juce::MidiMessage::noteOff (channel, note) };
}

inline TimedMidi controller (int block, int offset, int channel, int number)
{
    return { block, offset, juce::MidiMessage::controllerEvent (channel, number, 0) };
}

/** A prepared processor rendered block by block, keeping the stereo output,
    the energy of each track bus and every block's events (with absolute offsets). */
class Rig
{
public:
    /** Prepares for preparedBlock samples (the block size when not given) and renders blockSize at a time. */
    explicit Rig (std::unique_ptr<BrumvelAudioProcessor> processor, double sampleRate = 48000.0, int blockSize = 512,
                  int preparedBlock = 0)
        : proc (std::move (processor)), fs (sampleRate), block (blockSize)
    {
        const int prepared = preparedBlock > 0 ? preparedBlock : block;
        proc->setRateAndBufferSizeDetails (fs, prepared);
        proc->prepareToPlay (fs, prepared);
    }

    BrumvelAudioProcessor& operator*() { return *proc; }
    BrumvelAudioProcessor* operator->() { return proc.get(); }

    /** Renders numBlocks blocks of the rig's block size (the last may be given shorter
        through totalSamples), feeding the MIDI of each block. */
    void render (int totalSamples, const std::vector<TimedMidi>& midi = {},
                 const std::function<void (int blockIndex, int startSample)>& beforeBlock = {},
                 const std::function<void (int blockIndex, int startSample)>& afterBlock = {})
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midiBuffer;
        for (int start = 0; start < totalSamples; start += block)
        {
            const int n = std::min (block, totalSamples - start);
            const int index = blockCount;
            if (beforeBlock)
                beforeBlock (index, rendered);
            buffer.setSize (2, n, false, false, true);
            midiBuffer.clear();
            for (const auto& m : midi)
                if (m.block == index)
                    midiBuffer.addEvent (m.message, m.offset);

            proc->processBlock (buffer, midiBuffer);

            for (const auto& e : Access::events (*proc))
            {
                auto copy = e;
                copy.sampleOffset += rendered;
                events.push_back (copy);
            }
            const auto& buses = Access::trackBuses (*proc);
            for (int t = 0; t < bv::numTracks; ++t)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float* d = buses.getReadPointer (2 * t + ch);
                    for (int i = 0; i < n; ++i)
                        trackEnergy[(size_t) t] += (double) d[i] * d[i];
                    if (captureTracks && ch == 0)
                        tracks[(size_t) t].insert (tracks[(size_t) t].end(), d, d + n);
                }
            for (int i = 0; i < n; ++i)
            {
                left.push_back (buffer.getSample (0, i));
                right.push_back (buffer.getSample (1, i));
            }
            if (afterBlock)
                afterBlock (index, rendered);
            rendered += n;
            ++blockCount;
        }
    }

    void clearMeasurements()
    {
        left.clear();
        right.clear();
        events.clear();
        trackEnergy.fill (0.0);
        for (auto& t : tracks)
            t.clear();
    }

    std::unique_ptr<BrumvelAudioProcessor> proc;
    double fs;
    int block;
    int rendered = 0;
    int blockCount = 0;

    std::vector<float> left, right;
    std::vector<bv::dsp::VoiceEvent> events;
    std::array<double, bv::numTracks> trackEnergy {};

    /** When set, the left channel of every track bus is kept too. */
    bool captureTracks = false;
    std::array<std::vector<float>, bv::numTracks> tracks;
};

/** A play head that reports a fixed tempo and a position advanced by the test. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        return info;
    }

    bool playing = true;
    double bpm = 120.0;
    double ppq = 0.0;
};

//==============================================================================
inline bool allFinite (const std::vector<float>& x)
{
    for (float v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}

/** Fraction of the energy of x[from, to) that lies at frequency hz (Goertzel, Hann window). */
inline double toneFraction (const std::vector<float>& x, size_t from, size_t to, double hz, double fs)
{
    to = std::min (to, x.size());
    const size_t len = to - from;
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / fs;
    double s1 = 0.0, s2 = 0.0, energy = 0.0;
    for (size_t i = 0; i < len; ++i)
    {
        const double win = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) len);
        const double v = x[from + i] * win;
        energy += v * v;
        const double s0 = v + 2.0 * std::cos (w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2;
    // A Hann-windowed sine of windowed energy E gives a Goertzel power of about E * len / 3.
    return energy > 0.0 ? power / (energy * (double) len / 3.0) : 0.0;
}

/** Fundamental by autocorrelation, searched between minHz and maxHz. */
inline double pitchOf (const std::vector<float>& x, size_t from, size_t to, double fs, double minHz, double maxHz)
{
    to = std::min (to, x.size());
    const int maxLag = (int) (fs / minHz), minLag = (int) (fs / maxHz);
    double best = -1.0;
    int bestLag = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double c = 0.0, e = 0.0;
        for (size_t i = from; i + (size_t) lag < to; ++i)
        {
            c += (double) x[i] * x[i + (size_t) lag];
            e += (double) x[i + (size_t) lag] * x[i + (size_t) lag];
        }
        const double r = e > 0.0 ? c / std::sqrt (e) : 0.0;
        if (r > best)
        {
            best = r;
            bestLag = lag;
        }
    }
    return fs / bestLag;
}

/** Writes a mono or stereo 24-bit WAV file. */
inline juce::File writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate)
{
    file.deleteFile();
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());
    for (int ch = 0; ch < (int) channels.size(); ++ch)
        buffer.copyFrom (ch, 0, channels[(size_t) ch].data(), (int) channels[(size_t) ch].size());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) channels.size(), 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

/** Seconds of a sine at hz and the given level, with a 1 ms fade at both ends. */
inline std::vector<float> sine (double hz, double seconds, double fs, float level)
{
    const int n = (int) (seconds * fs);
    const int fade = (int) (0.001 * fs);
    std::vector<float> s ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const float env = (float) std::min ({ 1.0, (double) i / fade, (double) (n - 1 - i) / fade });
        s[(size_t) i] = level * env * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / fs);
    }
    return s;
}

/** Clears every step of every pattern, so only what a test sets plays. */
inline void clearAllPatterns (BrumvelAudioProcessor& p)
{
    for (int pattern = 0; pattern < 8; ++pattern)
        p.getPatterns().clearTrack (pattern, -1);
}

inline void putStep (BrumvelAudioProcessor& p, int pattern, int track, int step, int note = 0, bool slide = false,
                     int length = 1, int velocity = 100)
{
    bv::Step s;
    s.on = true;
    s.velocity = velocity;
    s.note = note;
    s.slide = slide;
    s.length = length;
    p.getPatterns().setStep (pattern, track, step, s);
}
} // namespace rendertest
