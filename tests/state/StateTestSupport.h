#pragma once

// Helpers for driving the real processor: state blocks, parameters by id,
// rendering blocks and sample files written into the test's HOME.

#include "support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>
#include <vector>

namespace statetest
{
inline juce::MemoryBlock stateOf (BrumvelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restore (BrumvelAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** The XML text of a state block (without checking the header). */
inline juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    if (block.getSize() <= 9)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

inline juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    if (auto xml = juce::parseXML (xmlTextOf (block)))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

inline juce::MemoryBlock blockOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

inline juce::RangedAudioParameter& param (BrumvelAudioProcessor& p, const juce::String& id)
{
    auto* r = p.getParameterState().getParameter (id);
    jassert (r != nullptr);
    return *r;
}

inline float value (BrumvelAudioProcessor& p, const juce::String& id)
{
    return p.paramValue (id.toRawUTF8());
}

inline void set (BrumvelAudioProcessor& p, const juce::String& id, float realValue)
{
    p.setParameterFromUi (id, realValue);
}

/** The normalised values of every parameter, in the processor's order. */
inline std::vector<float> allValues (BrumvelAudioProcessor& p)
{
    std::vector<float> v;
    for (auto* q : p.getParameters())
        v.push_back (q->getValue());
    return v;
}

inline std::vector<uint32_t> allWords (const bv::PatternStore& s)
{
    std::vector<uint32_t> w;
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
        w.push_back (s.getWordAt (i));
    return w;
}

/** A mono or stereo 16-bit WAV file of decaying sine bursts under the test HOME. */
inline juce::File writeWav (const juce::String& name, int channels = 1, int length = 24000, double rate = 48000.0)
{
    auto file = bvtest::testHome().getChildFile (name);
    file.deleteFile();
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const int local = i % 6000;
            buffer.setSample (c, i, (float) (0.8 * std::exp (-local / 600.0) * std::sin (local * 0.05 * (c + 1))));
        }
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned) channels, 16, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

/** Renders blocks through processBlock with the channel count the bus layout asks for. */
struct Renderer
{
    BrumvelAudioProcessor& p;
    int blockSize;
    juce::AudioBuffer<float> buffer;

    Renderer (BrumvelAudioProcessor& processor, double rate = 48000.0, int size = 480) : p (processor), blockSize (size)
    {
        p.setRateAndBufferSizeDetails (rate, size);
        p.prepareToPlay (rate, size);
        buffer.setSize (juce::jmax (2, p.getTotalNumOutputChannels()), size);
    }

    void block (juce::MidiBuffer& midi)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    void block()
    {
        juce::MidiBuffer none;
        block (none);
    }

    void send (const juce::MidiMessage& m)
    {
        juce::MidiBuffer midi;
        midi.addEvent (m, 0);
        block (midi);
    }
};
} // namespace statetest
