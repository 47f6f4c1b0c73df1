// The audio thread renders while the message thread edits: patterns, samples,
// the slicer, presets, state restores, undo and MIDI-learn maps. Run under
// ThreadSanitizer (tools/tsan.sh) this shows that no data race is left.
#include "support/Signal.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Writes a mono 16-bit sine that starts at a peak of 0.5 and fades in a straight line to zero. The
// writer is destroyed on return, which completes the WAV header and closes the stream, so the
// caller can load the file at once.
juce::File writeTestWav (const juce::File& file, int length, double rate, float frequency)
{
    juce::WavAudioFormat wav;
    // An output stream on an existing file starts at its end, so the old file has to go first.
    file.deleteFile();
    // The released stream belongs to the writer once that is created.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));
    juce::AudioBuffer<float> b (1, length);
    for (int i = 0; i < length; ++i)
        b.setSample (0, i,
                     0.5f * std::sin (6.2831853f * frequency * (float) i / (float) rate)
                         * (1.0f - (float) i / (float) length));
    writer->writeFromAudioSampleBuffer (b, 0, length);
    return file;
}
} // namespace

TEST (Concurrency, RenderingWhileTheMessageThreadEdits)
{
    auto p = bvtest::makeStandalone();
    p->setRateAndBufferSizeDetails (48000.0, 256);
    p->prepareToPlay (48000.0, 256);
    p->setParameterFromUi ("run", 1.0f);
    p->setParameterFromUi ("snSmp", 1.0f);
    p->setParameterFromUi ("liveOn", 1.0f);

    const auto home = bvtest::testHome();
    const auto a = writeTestWav (home.getChildFile ("a.wav"), 4800, 48000.0, 200.0f);
    const auto b = writeTestWav (home.getChildFile ("b.wav"), 9600, 48000.0, 900.0f);
    const auto loop = writeTestWav (home.getChildFile ("loop.wav"), 48000, 48000.0, 300.0f);

    // State and preset are taken before the audio thread starts, so the rounds below replay fixed
    // data.
    juce::MemoryBlock state;
    p->getStateInformation (state);
    const auto presetTree = p->createPresetTree ("Edit");

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    // The lambda captures locals by reference, so the thread must be joined before any of them
    // goes out of scope.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (4, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            // Without this the two notes would pile up in the buffer with every block.
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOn (3, 48, (juce::uint8) 100), 10);
            p->processBlock (buffer, midi);
            // Steps of 17 check 16 samples per channel, from 0 to 255, so both ends of the block
            // are covered.
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < 256; i += 17)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        // The start moves by 37 words a round and the step is 5, so rounds write different,
        // spread-out words: round 1 begins at 37 and reaches 592 before the modulo. Adding i
        // changes just the lowest byte, from 0x01 to 0x70.
        for (int i = 0; i < 112; ++i)
            p->getPatterns().setWordAt ((round * 37 + i * 5) % bv::PatternStore::numWords,
                                        (uint32_t) (0x406401u + (uint32_t) i));
        // Alternating files of 4800 and 9600 samples changes the slot's length from round to
        // round.
        p->loadSample (2, (round % 2) == 0 ? a : b);
        p->loadSample (0, b);
        p->resetSampleSlot (0);
        p->loadSliceSample (loop);
        p->setSlicePoints ({ 0, 6000, 12000, 24000 });
        // The snapshot comes before the preset load so that undo has a step to go back to.
        p->pushUndoSnapshot();
        p->loadPreset (presetTree, round % 3 == 0);
        p->undo();
        p->getDeckB()->loadPreset (presetTree, false);
        p->setStateInformation (state.getData(), (int) state.getSize());
        p->armMidiLearn ("masterGain", 0, 0.0f);
        p->cancelMidiLearn();
        p->rebuildMidiLookup();
        // Cycles through 0, 1/3, 2/3 and 1.
        p->setParameterFromUi ("liveXfade", (float) (round % 4) / 3.0f);
        // Called directly, so the timer's work runs in every round without waiting for a message
        // loop.
        p->timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    stop = true;
    audio.join();
    // Shows that the audio thread really rendered during the edits; the sleeps alone keep the loop
    // going for at least 24 ms.
    EXPECT_GT (blocks.load(), 10);
    EXPECT_TRUE (finite.load());
}

TEST (Concurrency, SwappingSamplesWhileTheyPlayCutsNothing)
{
    // A sample-mode snare hit and a slice ring (retriggered every 64 blocks) while another
    // thread swaps in fresh copies of the very files they play, 150 times. Blocks are
    // rendered back to back, so a swap that waits for the lock makes the next block lose
    // its try. The output must be the same render without swaps: no block falls silent.
    constexpr double rate = 48000.0;
    // 64 blocks of 256 samples are 16384 samples, about 341 ms at 48 kHz, while the hit file lasts
    // 1 s, so a new hit arrives before the old one has run out.
    constexpr int block = 256, retrigger = 64, swaps = 150;
    const auto home = bvtest::testHome();
    const auto hit = writeTestWav (home.getChildFile ("hit.wav"), 8000, 8000.0, 220.0f);
    const auto loop = writeTestWav (home.getChildFile ("loop.wav"), 64000, 8000.0, 330.0f); // 8 equal slices of 1 s

    // Builds a fresh processor for each call, so both renders start from the same state, and
    // returns the left channel.
    const auto render = [&] (bool swapping, int blocks) {
        auto p = bvtest::makeStandalone();
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
        p->setParameterFromUi ("snSmp", 1.0f);
        p->setParameterFromUi ("snBodyDec", 0.8f); // the whole sample
        EXPECT_TRUE (p->loadSample (2, hit));
        EXPECT_TRUE (p->loadSliceSample (loop));

        // Without a swapper this starts true, and the loop below renders exactly the requested
        // number of blocks.
        std::atomic<bool> done { ! swapping };
        std::thread swapper;
        if (swapping)
            swapper = std::thread ([&] {
                for (int i = 0; i < swaps; ++i)
                    EXPECT_TRUE (i % 2 == 0 ? p->loadSample (2, hit) : p->loadSliceSample (loop));
                done = true;
            });

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        // Goes on past the requested count until the last swap is done, so the length of a
        // swapping render varies from run to run.
        for (int b = 0; b < blocks || ! done.load(); ++b)
        {
            midi.clear();
            if (b % retrigger == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 0);
                midi.addEvent (juce::MidiMessage::noteOn (3, 36, (juce::uint8) 100), 0);
            }
            p->processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
        // Destroying a thread that is still joinable would end the program; without swapping none
        // was started.
        if (swapper.joinable())
            swapper.join();
        return out;
    };

    const auto swapped = render (true, 2 * retrigger);
    // The reference has to come second, because it takes its block count from the swapped render.
    // That output holds whole blocks, so the division is exact.
    const auto reference = render (false, (int) swapped.size() / block);
    ASSERT_EQ (swapped.size(), reference.size());

    // Comparing block peaks first names the block that went wrong; the last check then compares
    // sample by sample, which also catches a change that leaves the peaks alone.
    for (size_t start = 0; start < reference.size(); start += block)
    {
        const float ref = bvtest::peak (reference, start, start + block),
                    got = bvtest::peak (swapped, start, start + block);
        ASSERT_GT (ref, 0.01f) << "block " << start / block; // the reference sounds throughout
        ASSERT_EQ (got, ref) << "block " << start / block;
    }
    EXPECT_EQ (swapped, reference);
}
