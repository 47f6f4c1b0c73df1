#include "engine/samples/SampleFileReading.h"

#include "engine/files/OutsideFile.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace bv::dsp
{
namespace
{
/** Whether the reader's samples lie in the file as plain frames of its channels and bit
    depth, so that the file's size bounds how many it can hold. Compressed formats can
    hold far more than their size in frames. */
bool holdsPlainFrames (const juce::AudioFormatReader& reader)
{
    static const juce::String wav = juce::WavAudioFormat().getFormatName();
    static const juce::String aiff = juce::AiffAudioFormat().getFormatName();
    return reader.getFormatName() == wav || reader.getFormatName() == aiff;
}

ReadAudio refusal (const juce::String& why)
{
    ReadAudio result;
    result.error = why;
    return result;
}
} // namespace

ReadAudio readAudioFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds, int maxChannels)
{
    if (! file.existsAsFile())
        return refusal ("the file is missing");
    // A named pipe would hold the reader up until a writer came; a device never ends.
    if (! isRegularFile (file))
        return refusal ("it is not a regular file");

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return refusal ("it is not an audio file that can be read");

    // A damaged or hostile header can claim any channel count, rate and length: all of
    // it is checked before anything is allocated or read.
    const auto fileChannels = (juce::int64) reader->numChannels;
    if (fileChannels > maxSampleFileChannels)
        return refusal ("it has " + juce::String (fileChannels) + " channels, and at most "
                        + juce::String (maxSampleFileChannels) + " can be loaded");

    const double rate = reader->sampleRate;
    if (! (rate >= minSampleFileRate && rate <= maxSampleFileRate))
        return refusal (! (std::abs (rate) < 1.0e15) ? juce::String ("it has no valid sample rate")
                                                     : "its sample rate (" + juce::String ((juce::int64) rate)
                                                           + " Hz) is outside " + juce::String ((int) minSampleFileRate)
                                                           + " to " + juce::String ((int) maxSampleFileRate) + " Hz");

    double wanted = std::min (std::floor (reader->sampleRate * maxSeconds), (double) reader->lengthInSamples);

    // A header may claim more frames than follow it: a recording cut short by a crash, or
    // a header that lies. What the file's size can hold is read; the rest never existed.
    if (holdsPlainFrames (*reader))
    {
        const double frameBytes = std::max (1.0, std::ceil ((double) fileChannels * reader->bitsPerSample / 8.0));
        wanted = std::min (wanted, std::floor ((double) file.getSize() / frameBytes));
    }

    if (! (wanted >= 1.0))
        return refusal ("it holds no audio");

    // A mono file counts as two channels: the slicer plays it on both.
    const int channels = std::clamp ((int) fileChannels, 1, maxChannels);
    if (wanted * std::max (channels, 2) > (double) maxSampleFileValues)
        return refusal ("it is longer than can be loaded (at most 60 seconds of stereo at 192 kHz)");

    const int numSamples = (int) wanted;
    ReadAudio result;
    try
    {
        // Zeroed: a reader that cannot decode its bit depth writes nothing, which reads as silence.
        result.buffer.setSize (channels, numSamples, false, true);
    }
    catch (const std::bad_alloc&)
    {
        return refusal (sampleMemoryError);
    }

    // Readers fill what they cannot decode with zeros. Some (MP3) only estimate their
    // length and report the zero-filled end as a failed read, so the result is not
    // a reason to reject the file.
    reader->read (result.buffer.getArrayOfWritePointers(), channels, 0, numSamples);

    // A float file may hold NaN or infinity, which would stay in every filter the
    // sample passes through: those values play as silence.
    for (int ch = 0; ch < channels; ++ch)
    {
        float* d = result.buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (d[i]))
                d[i] = 0.0f;
    }

    result.sampleRate = reader->sampleRate;
    return result;
}
} // namespace bv::dsp
