// The audio thread must never allocate or lock: render many blocks under the
// guard after a warm-up and count what happened.
#include "AudioThreadGuard.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace
{
struct BlockSetup
{
    int channels;
    int blockSize;
    bool live;
};

// Renders blocks of varied MIDI with the guard held only around processBlock. The block index
// starts at 0 on each call, so events tied to b % 40 or b % 50 also occur in the first block of a
// short run.
void renderGuarded (BrumvelAudioProcessor& p, const BlockSetup& s, int blocks)
{
    juce::AudioBuffer<float> buffer (s.channels, s.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (256);

    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        // Velocity stays within 60 to 126. The note-off below releases each note 13 blocks after
        // its start: block 0 starts note 36, and block 13 ends it because (13 + 11) % 24 is 0. The
        // modulo by the block size keeps both offsets inside the block.
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (b % 24), (juce::uint8) (60 + b % 67)), b % s.blockSize);
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((b + 11) % 24)), (b * 7) % s.blockSize);
        midi.addEvent (juce::MidiMessage::noteOn (2, 60 + (b % 12), (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (3, 48 + (b % 16), (juce::uint8) 127), 1);
        // Mapped by MIDI learn: a deck-A parameter, a deck-B parameter and an action.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, b % 128), 2);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, (b * 3) % 128), 3);
        // Matches the note mapping on channel 16 set up by the first test, so its 400 blocks
        // trigger that action ten times, at blocks 0, 40 and so on up to 360.
        if (b % 40 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (16, 60, (juce::uint8) 100), 4);
        if (b % 50 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), s.blockSize - 1);

        // Live goes off for long enough that its fade ends, then on again: the
        // restart of deck B happens on the audio thread too.
        if (s.live && b % 100 == 40)
            p.setParameterFromUi ("liveOn", 0.0f);
        if (s.live && b % 100 == 90)
            p.setParameterFromUi ("liveOn", 1.0f);

        // Created last in the iteration, so building the MIDI events and setting parameters stay
        // uncounted. It is destroyed at the end of each pass, before the next events are added.
        bvtest::AudioThreadGuard guard;
        p.processBlock (buffer, midi);
    }
}
} // namespace

// Runs four combinations of channel count, block size and live state, each on a fresh processor
// with recording and MIDI mappings switched on, so those paths are measured as well.
TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    for (const auto& s : { BlockSetup { 4, 512, false }, BlockSetup { 4, 64, true }, BlockSetup { 2, 256, true },
                           BlockSetup { 1, 128, false } })
    {
        auto p = bvtest::makeStandalone();
        ASSERT_NE (p, nullptr);
        // With fewer than four channels the second output bus is disabled and the main bus becomes
        // mono or stereo, so that the bus layout matches the channel count of the buffers rendered
        // later.
        if (s.channels < 4)
        {
            auto layout = p->getBusesLayout();
            layout.outputBuses.getReference (0) =
                s.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            layout.outputBuses.getReference (1) = juce::AudioChannelSet::disabled();
            ASSERT_TRUE (p->setBusesLayout (layout));
        }
        p->setRateAndBufferSizeDetails (48000.0, s.blockSize);
        p->prepareToPlay (48000.0, s.blockSize);
        p->setParameterFromUi ("run", 1.0f);
        p->setParameterFromUi ("liveOn", s.live ? 1.0f : 0.0f);
        p->setParameterFromUi ("liveFxOn", 1.0f);

        std::vector<bv::MidiMapping> map (3);
        map[0].number = 20;
        map[0].target = "masterGain";
        map[1].number = 21;
        map[1].target = "B:cutoff";
        map[2].isNote = true;
        map[2].channel = 16;
        map[2].number = 60;
        map[2].target = "action:buildUp";
        p->setMidiMap (map);
        ASSERT_TRUE (p->startRecording (bvtest::testHome().getChildFile ("rt.wav")));

        // Warm-up: the first blocks may size scratch state.
        juce::AudioBuffer<float> warm (s.channels, s.blockSize);
        juce::MidiBuffer none;
        for (int i = 0; i < 20; ++i)
            p->processBlock (warm, none);

        // The counters are shared by the whole process and keep their values between setups and
        // tests, so they are cleared before each measurement.
        bvtest::AudioThreadGuard::reset();
        renderGuarded (*p, s, 400);
        EXPECT_EQ (bvtest::AudioThreadGuard::allocations(), 0u)
            << "block " << s.blockSize << " channels " << s.channels;
        EXPECT_EQ (bvtest::AudioThreadGuard::locks(), 0u) << "block " << s.blockSize << " channels " << s.channels;
        // Shows that the recorder really received audio; otherwise the zero counts would say
        // nothing about the recording path.
        EXPECT_GT (p->getRecordedSamples(), 0);
        p->stopRecording();
    }
}

// Checks the instrument itself: if the replacements were not linked in, the zero counts expected
// by the other tests would pass without meaning anything.
TEST (RealtimeSafety, GuardSeesAllocationsAndLocks)
{
    bvtest::AudioThreadGuard::reset();
    {
        bvtest::AudioThreadGuard guard;
        auto* v = new std::vector<int> (100);
        delete v;
        std::mutex m;
        std::lock_guard<std::mutex> l (m);
    }
    // One allocation is the vector object, the other its storage for 100 ints. The bounds are
    // minimums, so extra library allocations do no harm.
    EXPECT_GE (bvtest::AudioThreadGuard::allocations(), 2u);
    EXPECT_GE (bvtest::AudioThreadGuard::locks(), 1u);
}

TEST (RealtimeSafety, OpeningAndClosingTheEditorWhileRendering)
{
    auto p = bvtest::makeStandalone();
    ASSERT_NE (p, nullptr);
    p->setRateAndBufferSizeDetails (48000.0, 256);
    p->prepareToPlay (48000.0, 256);
    p->setParameterFromUi ("run", 1.0f);
    juce::AudioBuffer<float> warm (4, 256);
    juce::MidiBuffer none;
    for (int i = 0; i < 20; ++i)
        p->processBlock (warm, none);

    bvtest::AudioThreadGuard::reset();
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // The guard's depth is per thread, so only this thread's processBlock calls are counted. The
    // editor work on the test thread may allocate and lock freely.
    std::thread audio ([&] {
        while (! stop.load())
        {
            renderGuarded (*p, { 4, 256, false }, 4);
            blocks += 4;
        }
    });

    // The first editor rolls the sound while the audio thread plays; each editor ticks its timer.
    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
        for (int tick = 0; tick < 10; ++tick)
        {
            // The tick is called directly, so ten ticks happen in each round however the message
            // loop schedules its timers.
            dynamic_cast<juce::Timer*> (editor.get())->timerCallback();
            bvtest::pumpMessages (5);
        }
    }
    // The flag is read once per batch of four blocks, so the thread finishes its batch before it
    // ends. The counters are read only after the join, when no more calls can be added.
    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (bvtest::AudioThreadGuard::allocations(), 0u);
    EXPECT_EQ (bvtest::AudioThreadGuard::locks(), 0u);
}

TEST (RealtimeSafety, StagesResetAfterNonFiniteParametersWithoutAllocating)
{
    // Every parameter of both decks no number for a few blocks at a time: each stage of
    // the chain sees it, is reset and plays again, all on the audio thread.
    auto p = bvtest::makeStandalone();
    ASSERT_NE (p, nullptr);
    p->setRateAndBufferSizeDetails (48000.0, 256);
    p->prepareToPlay (48000.0, 256);
    for (auto* deck : { p.get(), p->getDeckB() })
        deck->setParameterFromUi ("run", 1.0f);
    p->setParameterFromUi ("liveOn", 1.0f);
    p->setParameterFromUi ("liveFxOn", 1.0f);
    p->setParameterFromUi ("liveA_cue", 1.0f);
    juce::AudioBuffer<float> warm (4, 256);
    juce::MidiBuffer none;
    for (int i = 0; i < 20; ++i)
        p->processBlock (warm, none);

    BrumvelAudioProcessor* const decks[2] = { p.get(), p->getDeckB() };
    // Taken after the warm-up, so the saved values include the run and live switches set above,
    // and restoring them makes both decks play again.
    const std::vector<float> saved[2] = { bvtest::parameterValues (*decks[0]), bvtest::parameterValues (*decks[1]) };
    bvtest::AudioThreadGuard::reset();
    // Each round renders 3 blocks with NaN in the parameters and 20 with the saved values, so four
    // rounds cover the way into and out of the bad state repeatedly. Both parameter changes happen
    // outside the guard.
    for (int round = 0; round < 4; ++round)
    {
        for (auto* deck : decks)
            bvtest::setEveryParameter (*deck, std::numeric_limits<float>::quiet_NaN());
        renderGuarded (*p, { 4, 256, false }, 3);
        for (int d = 0; d < 2; ++d)
            bvtest::restoreParameters (*decks[d], saved[d]);
        renderGuarded (*p, { 4, 256, false }, 20);
    }
    EXPECT_EQ (bvtest::AudioThreadGuard::allocations(), 0u);
    EXPECT_EQ (bvtest::AudioThreadGuard::locks(), 0u);
}
