/*
 * Reads, installs and hands out the samples of one deck. A load reads and prepares its file before
 * it takes any lock; the install step then swaps the pointer under sampleLock, puts the replaced
 * sample on the retired list and, with that lock left, writes name and path under sampleInfoLock.
 * On the audio thread, beginBlock copies the current raw pointers into heldByAudio and its result
 * must go back through endBlock. releaseRetired compares the retired samples with that copy to
 * decide which can be let go.
 */
#include "engine/samples/SampleSlots.h"

#include "engine/samples/BuiltInKickTable.h"
#include "engine/samples/SampleFileReading.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace bv
{
namespace dsp
{
std::shared_ptr<const SampleData> makeBuiltInKick()
{
    // Made once and shared: every kick slot of every deck that resets, and every
    // preset that names no kick sample, holds the same unchanging samples.
    static const std::shared_ptr<const SampleData> kick = [] {
        // Runs on the first call; C++ makes other threads that call at the same moment wait until
        // it has finished.
        auto k = std::make_shared<SampleData>();
        k->sampleRate = builtInKickRate;
        k->samples.assign (builtInKickSamples(), builtInKickSamples() + builtInKickLength);
        return k;
    }();
    return kick;
}

std::shared_ptr<const SampleData> readSampleFile (juce::AudioFormatManager& formats, const juce::File& file,
                                                  juce::String* error)
{
    constexpr double maxSeconds = 10.0;
    // Asks for every channel a file may have, so that the mixdown below is the mean of the whole
    // file and not of its first channels.
    auto audio = readAudioFile (formats, file, maxSeconds, maxSampleFileChannels);
    // Copied on success as well, when it is empty, so a message left in the caller's string by an
    // earlier load is cleared.
    if (error != nullptr)
        *error = audio.error;
    const int n = audio.buffer.getNumSamples();
    if (n < 1)
        return nullptr;

    auto data = std::make_shared<SampleData>();
    try
    {
        data->samples.assign ((size_t) n, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        if (error != nullptr)
            *error = sampleMemoryError;
        return nullptr;
    }
    data->sampleRate = audio.sampleRate;

    // The mean of the channels, summed in double so that loud float files cannot
    // overflow (for one or two channels this is exactly the float mean).
    auto& s = data->samples;
    const int channels = audio.buffer.getNumChannels();
    const auto* const* src = audio.buffer.getArrayOfReadPointers();
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (int ch = 0; ch < channels; ++ch)
            sum += src[ch][i];
        // channels is at least 1 here: readAudioFile clamps it so, and an empty buffer has already
        // returned. Channels of 0.5 and -0.1 give 0.2.
        s[(size_t) i] = (float) (sum / channels);
    }

    // Leading near-silence goes; a file that never gets loud enough stays whole.
    const auto first = std::find_if (s.begin(), s.end(), [] (float v) { return std::abs (v) >= 0.001f; });
    // If sample 480 is the first to reach 0.001, it becomes sample 0. Erasing up to end() would
    // leave an empty sample, hence the second test.
    if (first != s.begin() && first != s.end())
        s.erase (s.begin(), first);

    float peak = 0.0f;
    for (float v : s)
        peak = std::max (peak, std::abs (v));
    // Only loud mixes are scaled: a peak of 2 halves every value, a peak of 0.5 changes nothing.
    // The trim ran first, so its threshold applies to the level before this division.
    if (peak > 1.0f)
        for (auto& v : s)
            v /= peak;

    return data;
}
} // namespace dsp

juce::String getSampleDisplayName (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

//==============================================================================
SampleBank::SampleBank (juce::AudioFormatManager& formats) : formatManager (formats)
{
    for (int slot = 0; slot < numSampleSlots; ++slot)
        resetSampleSlot (slot);
}

bool SampleBank::loadSample (int slot, const juce::File& file, juce::String* error)
{
    if (slot < 0 || slot >= numSampleSlots)
        return false;

    // The slow part happens with no lock held and the slot untouched, so the old sample plays on
    // and a failed read changes nothing.
    auto data = dsp::readSampleFile (formatManager, file, error);
    if (data == nullptr)
        return false;

    installSample (slot, std::move (data), getSampleDisplayName (file), file.getFullPathName());
    return true;
}

void SampleBank::installSample (int slot, std::shared_ptr<const dsp::SampleData> data, const juce::String& name,
                                const juce::String& path)
{
    if (slot < 0 || slot >= numSampleSlots)
        return;

    // swapIn has left sampleLock by the time it returns, so the two locks are never nested here.
    swapIn (slotSamples[slot], std::move (data));
    const juce::ScopedLock sl (sampleInfoLock);
    slotNames[slot] = name;
    slotPaths[slot] = path;
}

template <typename Sample>
void SampleBank::swapIn (std::shared_ptr<const Sample>& target, std::shared_ptr<const Sample> data)
{
    {
        const SpinLock::ScopedLock sl (sampleLock);
        // data now holds the replaced sample, so it cannot be freed while the spin lock is held.
        std::swap (target, data);
    }
    if (data != nullptr)
    {
        const juce::ScopedLock rl (retiredLock);
        retired.push_back (std::move (data));
    }
    releaseRetired();
}

void SampleBank::releaseRetired()
{
    std::vector<std::shared_ptr<const void>> released;
    {
        const juce::ScopedLock rl (retiredLock);
        // Leaves before touching sampleLock, so a call with nothing retired does not make the
        // audio thread lose its try.
        if (retired.empty())
            return;

        BlockSamples held;
        {
            // A block that won the lock keeps it until endBlock, so this may wait for a render to
            // finish.
            const SpinLock::ScopedLock sl (sampleLock);
            held = heldByAudio;
        }

        // The audio thread only ever takes pointers that are current, which retired ones
        // are not: one it did not hold just now, it will never hold again.
        const auto isHeld = [&held] (const std::shared_ptr<const void>& r) {
            // Only addresses are compared. The shared built-in kick can be retired from one slot
            // while the other still plays it; dropping its entry then gives up one reference, not
            // the samples.
            const void* p = r.get();
            return p == held.slice
                   || std::find (std::begin (held.slots), std::end (held.slots), p) != std::end (held.slots);
        };
        // Held samples move to the front and the rest form the tail: of A, B and C with only B
        // held, A and C are released and B waits for a later call.
        const auto firstFree = std::partition (retired.begin(), retired.end(), isHeld);
        released.assign (std::make_move_iterator (firstFree), std::make_move_iterator (retired.end()));
        retired.erase (firstFree, retired.end());
    }
    // The replaced samples the audio thread has left are freed here, outside every lock.
}

void SampleBank::resetSampleSlot (int slot)
{
    // An index outside the slots needs no check here, as installSample ignores it.
    if (slot == sampleSlotKickA || slot == sampleSlotKickB)
        installSample (slot, dsp::makeBuiltInKick(), "Built-in Kick", {});
    else
        installSample (slot, nullptr, {}, {});
}

std::shared_ptr<const dsp::SampleData> SampleBank::getSample (int slot) const
{
    slot = std::clamp (slot, 0, numSampleSlots - 1);
    const SpinLock::ScopedLock sl (sampleLock);
    // The caller gets its own reference, so the sample stays valid after the lock is left, even if
    // a load replaces it.
    return slotSamples[slot];
}

juce::String SampleBank::getSampleName (int slot) const
{
    slot = std::clamp (slot, 0, numSampleSlots - 1);
    const juce::ScopedLock sl (sampleInfoLock);
    return slotNames[slot];
}

juce::String SampleBank::getSamplePath (int slot) const
{
    slot = std::clamp (slot, 0, numSampleSlots - 1);
    const juce::ScopedLock sl (sampleInfoLock);
    return slotPaths[slot];
}

SampleBank::Paths SampleBank::getPaths() const
{
    Paths paths;
    const juce::ScopedLock sl (sampleInfoLock);
    for (int slot = 0; slot < numSampleSlots; ++slot)
        paths.slots[slot] = slotPaths[slot];
    paths.slicer = slicePath;
    return paths;
}

//==============================================================================
bool SampleBank::loadSliceSample (const juce::File& file, juce::String* error)
{
    auto data = dsp::readSliceFile (formatManager, file, error);
    if (data == nullptr)
        return false;

    // The points must be found before the move below, which leaves data null.
    const auto points = dsp::makeInitialSlices (*data);
    installSliceSample (std::move (data), file.getFileName(), file.getFullPathName(), points);
    return true;
}

void SampleBank::clearSliceSample()
{
    installSliceSample (nullptr, {}, {}, {});
}

void SampleBank::installSliceSample (std::shared_ptr<const dsp::SliceSample> data, const juce::String& name,
                                     const juce::String& path, const std::vector<int>& points)
{
    // Taken before data is moved away. Without a loop it is 0, which makes normaliseSlicePoints
    // drop every point.
    const int length = data != nullptr ? data->getNumFrames() : 0;
    swapIn (sliceSample, std::move (data));
    const juce::ScopedLock sl (sampleInfoLock);
    sliceName = name;
    slicePath = path;
    // Until this store, a block can pair the new loop with the old points, which is why
    // getSliceRange clamps.
    slices.store (normaliseSlicePoints (points, length));
}

std::shared_ptr<const dsp::SliceSample> SampleBank::getSliceSample() const
{
    const SpinLock::ScopedLock sl (sampleLock);
    return sliceSample;
}

juce::String SampleBank::getSliceSampleName() const
{
    const juce::ScopedLock sl (sampleInfoLock);
    return sliceName;
}

juce::String SampleBank::getSliceSamplePath() const
{
    const juce::ScopedLock sl (sampleInfoLock);
    return slicePath;
}

void SampleBank::setSlicePoints (const std::vector<int>& points)
{
    // This reference keeps the loop alive while its length is read, and sampleLock is already
    // released when sampleInfoLock is taken below.
    const auto loop = getSliceSample();
    const auto normalised = normaliseSlicePoints (points, loop != nullptr ? loop->getNumFrames() : 0);

    const juce::ScopedLock sl (sampleInfoLock);
    slices.store (normalised);
}

//==============================================================================
BlockSamples SampleBank::beginBlock() noexcept
{
    // A lost try plays on with what the voices already had: the samples of the last
    // block that won, which a loader keeps alive until a block has won again.
    if (! sampleLock.tryEnterUnlessWaitedFor())
        return heldByAudio;

    for (int slot = 0; slot < numSampleSlots; ++slot)
        heldByAudio.slots[slot] = slotSamples[slot].get();
    heldByAudio.slice = sliceSample.get();

    auto block = heldByAudio;
    // Set on the copy only. heldByAudio keeps locked false, so a block that loses the try gets
    // false and endBlock does not release a lock it does not hold.
    block.locked = true;
    return block;
}

void SampleBank::endBlock (const BlockSamples& block) noexcept
{
    if (block.locked)
        sampleLock.exit();
}

bool SampleBank::getSliceRange (int index, const dsp::SliceSample* sample, int& start, int& end) const noexcept
{
    start = end = 0;
    const int count = slices.getCount();
    if (sample == nullptr || index < 0 || index >= count)
        return false;

    // The list may be mid-update or belong to the previous loop: clamp to this one.
    const int frames = sample->getNumFrames();
    start = std::clamp (slices.points[index].load(), 0, frames);
    end = std::clamp (index + 1 < count ? slices.points[index + 1].load() : frames, 0, frames);
    // With 1000 frames and points 0, 400 and 998, slice 1 is 400 to 998 and plays; slice 2 is 998
    // to 1000 and does not. A leftover point of 5000 clamps to 1000, which also gives false.
    return start + 4 < end;
}
} // namespace bv
