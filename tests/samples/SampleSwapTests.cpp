// The message thread swaps samples, loops and slice points while another thread
// renders with them as the audio thread does. Run under ThreadSanitizer or
// AddressSanitizer, this shows that no block reads a freed or half-built sample.
// Once with a gap between blocks, as a device gives, and once back to back, as an
// offline bounce renders: there the swaps must still get the lock.

#include "SampleTestSupport.h"

#include "engine/samples/SampleSlots.h"
#include "engine/voices/SliceVoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace samplestest;

namespace
{
void swapWhileRendering (bool gapBetweenBlocks)
{
    Formats formats;
    bv::SampleBank bank (formats.manager);

    const auto slotFile =
        writeAudio ("hit.wav", Format::wav, makeBuffer (1, 3000, [] (int, int i) { return (i % 7) * 0.1f; }), 44100.0);
    const juce::File loops[] = {
        writeAudio ("long.wav", Format::wav, makeBuffer (2, 40000, [] (int c, int) { return c == 0 ? 0.3f : -0.3f; }),
                    44100.0),
        writeAudio ("short.wav", Format::wav, makeBuffer (1, 3000, [] (int, int) { return 0.2f; }), 22050.0),
    };

    std::atomic<bool> done { false };
    std::atomic<int> blocksWithSamples { 0 };
    double checksum = 0.0;

    std::thread audio ([&] {
        bv::dsp::SliceVoice voice;
        voice.setSampleRate (44100.0);
        float left[256], right[256];
        int slice = 0;
        for (int blocksAfterDone = 0; blocksAfterDone < 2 || blocksWithSamples.load() == 0;)
        {
            if (done.load())
                ++blocksAfterDone;

            {
                const bv::SampleBank::ScopedBlockSamples held (bank);
                const auto& block = held.get();
                if (block.locked)
                    blocksWithSamples.fetch_add (1);

                for (auto* s : block.slots)
                    if (s != nullptr)
                        for (float v : s->samples)
                            checksum += v;

                int start = 0, end = 0;
                if (bank.getSliceRange (slice++ % 9, block.slice, start, end))
                    voice.trigger (start, end, 1.0f, 3.0f);
                std::fill (left, left + 256, 0.0f);
                std::fill (right, right + 256, 0.0f);
                voice.render (left, right, 256, block.slice);
                checksum += left[255] + right[0];
            }

            // Between blocks a device's audio thread waits with the lock left.
            if (gapBetweenBlocks)
                std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    for (int i = 0; i < 150; ++i)
    {
        const int slot = i % bv::numSampleSlots;
        switch (i % 5)
        {
            case 0: bank.loadSample (slot, slotFile); break;
            case 1: bank.resetSampleSlot (slot); break;
            case 2: bank.installSample (slot, bv::dsp::makeBuiltInKick(), "k", {}); break;
            case 3: bank.setSlicePoints ({ -100, 500, 2990, 39000, 1 << 30 }); break;
            default: bank.clearSliceSample(); break;
        }
        EXPECT_TRUE (bank.loadSliceSample (loops[i % 2]));
        bank.getSample (slot);
    }
    done.store (true);
    audio.join();

    EXPECT_GT (blocksWithSamples.load(), 0);
    EXPECT_TRUE (std::isfinite (checksum));
}
} // namespace

TEST (SampleSwap, SwappingWhileAnotherThreadRendersIsSafe)
{
    swapWhileRendering (true);
}

TEST (SampleSwap, SwapsGetTheLockFromBlocksRenderedBackToBack)
{
    swapWhileRendering (false);
}
