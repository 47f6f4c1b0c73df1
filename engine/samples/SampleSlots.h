#pragma once

// The samples of one deck: the five slots (kick layers A and B, snare, closed and
// open hat), the slicer's loop and its slice points, with the locks that let the
// message thread swap them while the audio thread plays.
//
// Locking:
// - sampleLock (spin lock) guards the six sample pointers. Other threads hold it
//   only for a pointer swap or copy; the audio thread tries it once per block
//   (ScopedBlockSamples) and, when it wins, holds it until the block's render ends.
//   A block that loses the try plays on with the pointers of the last block that won
//   it, so a load never cuts what is sounding.
// - A replaced sample is kept until the audio thread no longer holds it, then
//   released by releaseRetired (after every swap, and from the processor's timer),
//   after every lock is left: the audio thread never frees, allocates or waits for one.
// - sampleInfoLock guards the names and paths (and serialises slice-point stores);
//   the audio thread never takes it. No member takes it together with sampleLock.

#include "engine/samples/SampleData.h"
#include "engine/samples/Slicer.h"
#include "engine/dsp/SpinLock.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace bv
{
namespace dsp
{
/** The built-in kick: 0.7 s at 48 kHz, a 280 Hz to 50 Hz sine sweep with a noise click.
    Made once; every call shares the same samples. */
std::shared_ptr<const SampleData> makeBuiltInKick();

/** Reads at most ten seconds mixed to mono, trims leading near-silence (below 0.001)
    and divides by the peak when that exceeds 1. Null, with the reason in error when
    given, when the file cannot be read (see readAudioFile). */
std::shared_ptr<const SampleData> readSampleFile (juce::AudioFormatManager& formats, const juce::File& file,
                                                  juce::String* error = nullptr);
} // namespace dsp

/** The name a loaded slot sample shows: its file name without the extension. */
juce::String getSampleDisplayName (const juce::File& file);

/** The sample pointers one block renders with: the bank's when the block won the try
    (locked), else those of the last block that won it (none before the first). */
struct BlockSamples
{
    const dsp::SampleData* slots[numSampleSlots] {};
    const dsp::SliceSample* slice = nullptr;
    bool locked = false;
};

class SampleBank
{
public:
    /** Starts with the built-in kick in both kick layers and everything else empty.
        The format manager must outlive the bank. */
    explicit SampleBank (juce::AudioFormatManager& formats);

    //==============================================================================
    // Slots (message thread)

    /** Reads the file into the slot. False, with the slot left as it was and the reason
        in error when given, when the slot index is out of range or the file cannot be read. */
    bool loadSample (int slot, const juce::File& file, juce::String* error = nullptr);

    /** Swaps in new data (may be null) with its name and path; the old sample is
        released once the audio thread has left it. Out-of-range slots are ignored. */
    void installSample (int slot, std::shared_ptr<const dsp::SampleData> data, const juce::String& name,
                        const juce::String& path);

    /** Kick layers get a fresh built-in kick named "Built-in Kick"; the other slots become empty. */
    void resetSampleSlot (int slot);

    /** Slot clamped to 0..4. */
    std::shared_ptr<const dsp::SampleData> getSample (int slot) const;
    juce::String getSampleName (int slot) const;
    juce::String getSamplePath (int slot) const;

    //==============================================================================
    // Slicer (message thread)

    /** Reads the loop, installs it and slices it (transients, else 8 equal slices).
        False, with the slicer left as it was and the reason in error when given, when
        the file cannot be read. */
    bool loadSliceSample (const juce::File& file, juce::String* error = nullptr);

    /** No loop, empty name and path, no slice points. */
    void clearSliceSample();

    std::shared_ptr<const dsp::SliceSample> getSliceSample() const;
    juce::String getSliceSampleName() const;
    juce::String getSliceSamplePath() const;

    std::vector<int> getSlicePoints() const { return slices.getPoints(); }

    /** Normalises the points against the current loop's length (see normaliseSlicePoints)
        and stores them; with no loop loaded the list becomes empty. */
    void setSlicePoints (const std::vector<int>& points);

    const SliceList& getSliceList() const noexcept { return slices; }

    //==============================================================================
    /** The five slot paths and the slicer's path, read together under the info lock. */
    struct Paths
    {
        juce::String slots[numSampleSlots];
        juce::String slicer;
    };
    Paths getPaths() const;

    //==============================================================================
    // Audio thread

    /** One try of the sample lock. When won, fills the pointers and keeps the lock
        until endBlock; when lost, gives the pointers of the last block that won it.
        Never waits. */
    BlockSamples beginBlock() noexcept;
    void endBlock (const BlockSamples& block) noexcept;

    /** Takes the samples for one block's render and gives them back at scope end. */
    class ScopedBlockSamples
    {
    public:
        explicit ScopedBlockSamples (SampleBank& b) noexcept : bank (b), block (b.beginBlock()) {}
        ~ScopedBlockSamples() noexcept { bank.endBlock (block); }
        const BlockSamples& get() const noexcept { return block; }
        ScopedBlockSamples (const ScopedBlockSamples&) = delete;
        ScopedBlockSamples& operator= (const ScopedBlockSamples&) = delete;

    private:
        SampleBank& bank;
        BlockSamples block;
    };

    /** The range of slice index within the given loop (the block's slice pointer):
        from its point to the next one or the end, both clamped to the loop. True when
        the slice is playable (start + 4 < end). Lock-free; safe on the audio thread. */
    bool getSliceRange (int index, const dsp::SliceSample* sample, int& start, int& end) const noexcept;

    /** Frees the replaced samples that the audio thread no longer holds. Takes the sample
        lock only while a replaced sample waits. Message thread (or a loading thread). */
    void releaseRetired();

    //==============================================================================
    mutable SpinLock sampleLock;
    juce::CriticalSection sampleInfoLock;

private:
    /** Swaps data into target, hands the replaced sample to the retired list and releases
        what the audio thread no longer holds. */
    template <typename Sample>
    void swapIn (std::shared_ptr<const Sample>& target, std::shared_ptr<const Sample> data);

    void installSliceSample (std::shared_ptr<const dsp::SliceSample> data, const juce::String& name,
                             const juce::String& path, const std::vector<int>& points);

    juce::AudioFormatManager& formatManager;

    std::shared_ptr<const dsp::SampleData> slotSamples[numSampleSlots];
    juce::String slotNames[numSampleSlots], slotPaths[numSampleSlots];

    std::shared_ptr<const dsp::SliceSample> sliceSample;
    juce::String sliceName, slicePath;
    SliceList slices;

    // The pointers of the last block that won the try: written by the audio thread
    // only while it holds sampleLock, read by other threads only while they hold it.
    BlockSamples heldByAudio;
    // Replaced samples that heldByAudio may still point at (at most one a pointer).
    // Guarded by retiredLock, which is taken before sampleLock and never by the audio thread.
    juce::CriticalSection retiredLock;
    std::vector<std::shared_ptr<const void>> retired;

    JUCE_DECLARE_NON_COPYABLE (SampleBank)
};
} // namespace bv
