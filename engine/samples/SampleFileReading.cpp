#include "engine/samples/SampleFileReading.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace bv::dsp
{
ReadAudio readAudioFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds, int maxChannels)
{
    ReadAudio result;
    if (! file.existsAsFile())
        return result;

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples < 1)
        return result;

    // A damaged header can claim any rate and length: keep the count in range
    // before anything is allocated.
    const double limit = std::floor (reader->sampleRate * maxSeconds);
    if (! (limit >= 1.0))
        return result;
    const double count = std::min (limit, (double) reader->lengthInSamples);
    if (count > (double) INT_MAX)
        return result;

    const int numSamples = (int) count;
    const int channels = std::clamp ((int) reader->numChannels, 1, maxChannels);

    try
    {
        result.buffer.setSize (channels, numSamples);
    }
    catch (const std::bad_alloc&)
    {
        result.buffer.setSize (0, 0);
        return result;
    }

    // Readers fill what they cannot decode with zeros. Some (MP3) only estimate their
    // length and report the zero-filled end as a failed read, so the result is not
    // a reason to reject the file.
    reader->read (result.buffer.getArrayOfWritePointers(), channels, 0, numSamples);

    result.sampleRate = reader->sampleRate;
    return result;
}
} // namespace bv::dsp
