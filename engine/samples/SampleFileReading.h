#pragma once

// Reading the start of an audio file through the processor's format manager,
// shared by the sample slots and the slicer.

#include <juce_audio_formats/juce_audio_formats.h>

namespace bv::dsp
{
/** The most channels a sample file may have. Everything is mixed to mono or stereo, so
    more is no sample of ours; and a frame larger than a reader's buffer would stall it. */
constexpr int maxSampleFileChannels = 8;

/** The sample rates a sample file may have: anything else is a damaged header. */
constexpr double minSampleFileRate = 1000.0, maxSampleFileRate = 768000.0;

/** The most sample values one load reads: sixty seconds of stereo at 192 kHz, a mono
    file counting as two channels. Imported pack samples are bounded by the same amount. */
constexpr juce::int64 maxSampleFileValues = (juce::int64) 60 * 192000 * 2;

/** The reason given when the memory for a sample cannot be had. */
inline const char* const sampleMemoryError = "there is not enough memory to load it";

struct ReadAudio
{
    juce::AudioBuffer<float> buffer; // no samples when the file could not be read
    double sampleRate = 0.0;
    juce::String error; // why the file was refused, as the rest of "Could not load x: ..."
};

/** Reads at most maxSeconds from the start of the file and at most maxChannels
    channels (one for a file that reports none), with every value that is not finite
    replaced by 0; of a WAV or AIFF file, no more frames than its size can hold, whatever
    its header claims. Gives an empty buffer and an error when the path is no regular file,
    no reader can be made, the file has more than maxSampleFileChannels channels, a sample
    rate outside minSampleFileRate to maxSampleFileRate or no samples, or more than
    maxSampleFileValues would be read. Each refusal comes before anything is allocated or
    read. */
ReadAudio readAudioFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds, int maxChannels);
} // namespace bv::dsp
