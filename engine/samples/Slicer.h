#pragma once

// The slicer's cutting: the list of slice start points shared with the audio
// thread, equal slicing, transient detection, and reading a loop file.

#include "engine/samples/SampleData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

namespace bv
{
/** Up to 64 slice start points, readable by the audio thread without a lock.
    Slice i runs from point i to point i + 1, the last one to the end of the sample.
    A reader may see a list mid-update for one block, so it must clamp what it reads
    to the sample (see SampleBank::getSliceRange). */
struct SliceList
{
    static constexpr int maxSlices = 64;

    std::atomic<int> points[maxSlices] {};
    std::atomic<int> count { 0 };
    std::atomic<int> changeCounter { 0 };

    /** Stores an already normalised list: each point, then the count, then bumps the counter. */
    void store (const std::vector<int>& normalised) noexcept;

    /** A copy of the first count points. */
    std::vector<int> getPoints() const;

    int getCount() const noexcept;
    int getChangeCount() const noexcept { return changeCounter.load(); }
};

/** Sorts, removes duplicates, drops every point below 0 or at or past sampleLength,
    puts 0 first when anything is left and keeps at most 64 points. */
std::vector<int> normaliseSlicePoints (std::vector<int> points, int sampleLength);

/** Slice points as stored text: decimal numbers joined by single spaces. */
juce::String formatSlicePoints (const std::vector<int>& points);

/** Splits stored text at spaces and converts each non-empty token as C's atol does
    (leading blanks and a sign, digits up to the first other character, 0 without digits),
    saturating at the int range. The result still needs normalising. */
std::vector<int> parseSlicePoints (const juce::String& text);

namespace dsp
{
/** count (clamped to 1..64) equal slices of length samples: point i = i x length / count. */
std::vector<int> makeEqualSlices (int length, int count);

/** Transient points of a loop (always starting with 0, at most 64, ascending).
    sensitivity 0..1 sets the rise threshold from 12 dB down to 3 dB. */
std::vector<int> detectSlices (const SliceSample& sample, float sensitivity);

/** Reads at most sixty seconds of up to two channels (a mono file fills both),
    divided by its peak when that exceeds 1. Null, with the reason in error when given,
    when the file cannot be read (see readAudioFile). */
std::shared_ptr<const SliceSample> readSliceFile (juce::AudioFormatManager& formats, const juce::File& file,
                                                  juce::String* error = nullptr);

/** The slice points a freshly loaded loop gets: its transients, or 8 equal slices
    when detection finds fewer than two points. */
std::vector<int> makeInitialSlices (const SliceSample& sample);
} // namespace dsp
} // namespace bv
