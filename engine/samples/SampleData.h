#pragma once

// Sample buffers that voices play: the mono buffers of the five sample slots
// and the one- or two-channel buffer of the slicer. Both are immutable once
// installed and shared through std::shared_ptr, so a buffer replaced while a
// voice plays it lives on until its last holder lets go.

#include <vector>

namespace bv
{
namespace dsp
{
/** A mono sample of one slot. */
struct SampleData
{
    std::vector<float> samples;
    double sampleRate = 44100.0;

    int getNumSamples() const noexcept { return (int) samples.size(); }
};

/** The slicer's sample: left and right always have the same length (a mono file fills both). */
struct SliceSample
{
    std::vector<float> left, right;
    double sampleRate = 44100.0;

    int getNumFrames() const noexcept { return (int) left.size(); }
};
} // namespace dsp

/** The five sample slots. */
enum SampleSlot : int
{
    sampleSlotKickA = 0,
    sampleSlotKickB = 1,
    sampleSlotSnare = 2,
    sampleSlotClosedHat = 3,
    sampleSlotOpenHat = 4
};

constexpr int numSampleSlots = 5;

/** The key that names a slot in the stored state and in presets; out-of-range indices clamp. */
inline const char* getSampleSlotKey (int slot) noexcept
{
    static const char* const keys[numSampleSlots] = { "a", "b", "snare", "ch", "oh" };
    return keys[slot < 0 ? 0 : (slot > numSampleSlots - 1 ? numSampleSlots - 1 : slot)];
}
} // namespace bv
