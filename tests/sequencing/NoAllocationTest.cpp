// The position source and the sequencer run on the audio thread: a block must
// not allocate.
#include "engine/sequencing/Sequencer.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST (AudioThread, BlocksDoNotAllocate)
{
    bv::PatternStore store;
    for (int s = 0; s < 16; ++s)
    {
        auto step = store.getStep (0, 0, s);
        step.on = true;
        step.repeats = 4;
        store.setStep (0, 0, s, step);
    }
    bv::PositionSource source;
    bv::SequencerClock seq;
    std::vector<bv::dsp::VoiceEvent> events;
    events.reserve (512);

    bv::PositionSourceInput in;
    in.numSamples = 512;
    in.sampleRate = 48000.0;
    in.run = 1.0f;
    in.hostSync = 1.0f;
    bv::SequencerInput si;
    si.numSamples = 512;
    si.sampleRate = 48000.0;
    si.roll = { true, 0.125, 0.0, 64.0, 0.8f };

    {
        // The counter sees allocations made inside the library.
        bvtest::AllocationCounter probe;
        juce::String text ("a text long enough to need storage of its own");
        ASSERT_GE (probe.count(), 1);
    }

    bvtest::AllocationCounter counter;
    for (int block = 0; block < 400; ++block)
    {
        // Every other block with a playing host, the others without a play head.
        in.host = {};
        if (block % 2 == 0)
            in.host = { true, true, 133.0, block * 0.03 };
        in.sequencerRunning = seq.isRunning();
        si.position = source.getPosition (in);
        events.clear();
        seq.process (si, store, events);
        source.advance (si.position, 512, 48000.0);
    }
    EXPECT_EQ (counter.count(), 0);
}
