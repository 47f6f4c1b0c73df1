#pragma once

// Reading the start of an audio file through the processor's format manager,
// shared by the sample slots and the slicer.

#include <juce_audio_formats/juce_audio_formats.h>

namespace bv::dsp
{
struct ReadAudio
{
    juce::AudioBuffer<float> buffer; // no samples when the file could not be read
    double sampleRate = 0.0;
};

/** Reads at most maxSeconds from the start of the file and at most maxChannels
    channels (one for a file that reports none). Gives an empty buffer when no
    reader can be made, the file holds no samples, or it claims more than fits. */
ReadAudio readAudioFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds, int maxChannels);
} // namespace bv::dsp
