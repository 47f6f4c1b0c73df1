// The hosted editor opens and closes while audio renders on another thread, and comes back at its
// fixed size without the audio thread allocating or locking. Needs a display: the test program
// runs these under xvfb-run.
#include "ValidationHelpers.h"
#include "support/HostileXml.h"
#include "processor/Settings.h"
#include "realtime/AudioThreadGuard.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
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
    std::thread audio ([&] {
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

// A host opens the editor, sets it to its fixed size, closes it and opens it again while its
// audio thread renders; that thread neither allocates nor locks meanwhile.
TEST (ValidationEditor, ReopensAtItsFixedSizeWhileTheAudioThreadNeitherAllocatesNorLocks)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    vtest::installHostXErrorHandler();

    constexpr int block = 128;
    auto plugin = vtest::loadRunning (48000.0, block);
    ASSERT_NE (plugin, nullptr);

    {
        // The counter sees what the plug-in's own code allocates: writing its state does.
        juce::MemoryBlock state;
        bvtest::AudioThreadGuard::reset();
        bvtest::AudioThreadGuard guard;
        plugin->getStateInformation (state);
        ASSERT_GT (bvtest::AudioThreadGuard::allocations(), 0u);
    }

    // JUCE's hosting and its plug-in wrapper take a few uncontended locks of their own around each
    // block (the wrapper's callback lock, the host's event list); the processor takes none, as
    // the realtime tests show without them. So a block with the editor closed gives the fixed
    // number, and no block while the editor opens, resizes and closes may take more.
    std::atomic<bool> stop { false }, editorPhase { false };
    std::atomic<int> blocks { 0 };
    std::atomic<size_t> quietLocks { 0 }, mostEditorLocks { 0 }, editorAllocations { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), block);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        for (int b = 0; ! stop.load(); ++b)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + b % 24, (juce::uint8) 100), b % block);
            midi.addEvent (juce::MidiMessage::noteOn (2, 60 + b % 12, (juce::uint8) 90), 0);
            const bool counted = b >= 50; // warm-up: the first blocks may size what they keep
            const auto locksBefore = bvtest::AudioThreadGuard::locks();
            const auto allocationsBefore = bvtest::AudioThreadGuard::allocations();
            {
                std::optional<bvtest::AudioThreadGuard> guard;
                if (counted)
                    guard.emplace();
                plugin->processBlock (buffer, midi);
            }
            // Only this thread counts once the state check above is done, so the differences hold.
            const auto locks = bvtest::AudioThreadGuard::locks() - locksBefore;
            const auto allocations = bvtest::AudioThreadGuard::allocations() - allocationsBefore;
            if (counted && ! editorPhase.load())
                quietLocks = locks;
            if (counted && editorPhase.load())
            {
                mostEditorLocks = std::max (mostEditorLocks.load(), locks);
                editorAllocations += allocations;
                blocks.fetch_add (1);
            }
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    for (int i = 0; i < 100 && quietLocks.load() == 0; ++i)
        bvtest::pumpMessages (50);
    editorPhase = true;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("opening " + std::to_string (round + 1));
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        bvtest::pumpMessages (150);
        EXPECT_EQ (editor->getWidth(), 1180);
        EXPECT_EQ (editor->getHeight(), 912);
        editor->setSize (1180, 912);
        bvtest::pumpMessages (150);
        ASSERT_NE (editor->getPeer(), nullptr);
        EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 1180);
        EXPECT_EQ (editor->getPeer()->getBounds().getHeight(), 912);
        editor->setVisible (false);
        editor.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        bvtest::pumpMessages (50);
    }
    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 50);
    EXPECT_EQ (editorAllocations.load(), 0u);
    EXPECT_GT (quietLocks.load(), 0u) << "the hosting's own locks were not seen";
    EXPECT_LE (mostEditorLocks.load(), quietLocks.load()) << "a block took a lock of the editor's";
    plugin->releaseResources();
}

// A settings file of 300000 nested elements overflows the XML parser's stack when read as it
// is: the hosted editor opens over it with the defaults, and the file is left as it was.
TEST (ValidationEditor, OpensOverASettingsFileItCannotRead)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    vtest::installHostXErrorHandler();

    const auto file = bv::settings::getFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto text = bvtest::deepSettingsXml ("<VALUE name=\"showTooltips\" val=\"0\"/>");
    ASSERT_TRUE (file.replaceWithText (text));

    auto plugin = vtest::loadRunning (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        bvtest::pumpMessages (100);
        EXPECT_NE (editor->getPeer(), nullptr);
        EXPECT_GT (editor->getWidth(), 0);
    }
    plugin->releaseResources();
    EXPECT_EQ (file.loadFileAsString(), text) << "the file is left as it was";
    file.deleteFile();
}
