// The hosted editor opens and closes while audio renders on another thread. Needs a display:
// the test program runs this one under xvfb-run.
#include "ValidationHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (ValidationEditor, OpensAndClosesWhileAudioRenders)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    vtest::installHostXErrorHandler();

    constexpr int block = 256;
    auto plugin = vtest::loadRunning (48000.0, block, true);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::string fault;
    std::thread audio ([&]
    {
        vtest::RandomMidi notes (31);
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), block);
        juce::MidiBuffer midi;
        while (! stop.load() && fault.empty())
        {
            notes.fill (midi, block);
            plugin->processBlock (buffer, midi);
            fault = vtest::findBadSample (buffer, block);
            blocks.fetch_add (1);
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        bvtest::pumpMessages (150);
        EXPECT_NE (editor->getPeer(), nullptr);
        editor->setVisible (false);
        editor.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        bvtest::pumpMessages (30);
    }

    stop = true;
    audio.join();
    EXPECT_EQ (fault, "");
    EXPECT_GT (blocks.load(), 0);
    plugin->releaseResources();
}
