#pragma once

// Test files written with JUCE's own writers into the test's fresh HOME.

#include "support/TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace samplestest
{
enum class Format
{
    wav,
    aiff,
    flac
};

inline const char* extensionOf (Format f)
{
    switch (f)
    {
        case Format::aiff: return ".aiff";
        case Format::flac: return ".flac";
        case Format::wav: break;
    }
    return ".wav";
}

/** Writes buffer as a file of the given format and bit depth (32 = float WAV). */
inline juce::File writeAudio (const juce::String& name, Format format, const juce::AudioBuffer<float>& buffer,
                              double rate, int bits = 16)
{
    auto file = bvtest::testHome().getChildFile (name);
    file.deleteFile();

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::AudioFormat* af = format == Format::aiff   ? (juce::AudioFormat*) &aiff
                            : format == Format::flac ? (juce::AudioFormat*) &flac
                                                     : (juce::AudioFormat*) &wav;

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        af->createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

/** A buffer whose sample i of channel c is f (c, i). */
inline juce::AudioBuffer<float> makeBuffer (int channels, int length, const std::function<float (int, int)>& f)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, f (c, i));
    return b;
}

inline juce::File testDataFile (const char* name)
{
    return juce::File (VELMORA_TEST_DATA_DIR).getChildFile (name);
}

/** A format manager as the processor has it. */
struct Formats
{
    Formats() { manager.registerBasicFormats(); }
    juce::AudioFormatManager manager;
};
} // namespace samplestest
