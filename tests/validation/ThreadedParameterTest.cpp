// Parameters set from another thread while the plug-in renders, as hosts do with automation
// and control surfaces.
#include "ValidationHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (ThreadedParameters, RandomValuesFromAnotherThreadWhileProcessing)
{
    constexpr int block = 256;
    auto plugin = vtest::loadRunning (48000.0, block, true);
    ASSERT_NE (plugin, nullptr);

    // Every parameter a host sees, the wrapper's own bypass and controller stand-ins included.
    const auto params = plugin->getParameters();
    ASSERT_FALSE (params.isEmpty());

    // The automation thread keeps a few dozen changes ahead of the blocks rendered, as dense
    // automation would, rather than flooding every parameter in every block.
    constexpr int changesPerBlock = 24;
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::atomic<int> blocks { 0 };
    std::thread automation ([&] {
        juce::Random random (21);
        while (! stop.load())
        {
            if (changes.load() >= (blocks.load() + 1) * changesPerBlock)
            {
                std::this_thread::yield();
                continue;
            }
            auto* p = params[random.nextInt (params.size())];
            p->setValue (random.nextFloat());
            changes.fetch_add (1);
        }
    });

    vtest::RandomMidi notes (22);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;
    std::string fault;
    for (int b = 0; b < 1500 && fault.empty(); ++b)
    {
        notes.fill (midi, block);
        plugin->processBlock (buffer, midi);
        blocks.fetch_add (1);
        fault = vtest::findBadSample (buffer, block);
        if (! fault.empty())
            fault += " in block " + std::to_string (b);
    }
    stop = true;
    automation.join();

    EXPECT_EQ (fault, "");
    EXPECT_GT (changes.load(), 0);
    plugin->releaseResources();
}
