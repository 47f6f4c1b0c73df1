// libFuzzer target: the plug-in's state restore. Whatever bytes a host hands back as saved
// state, the processor must refuse or take them without crashing, save its state again, and
// go on rendering finite audio.
//
// With VELMORA_FUZZ_SEED_DIR set, it first writes real state blocks of the current build into
// that folder (the seed corpus in tests/fuzz/corpus/state was made this way).
#include "tests/fuzz/FuzzProcessor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t*, std::size_t);

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

struct Harness
{
    Harness()
    {
        processor = fuzzing::makeVst3Processor (rate, block);
        // The cue bus on, as a host offering a headphone output would have it.
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
        processor->setBusesLayout (layout);
        prepare();
        processor->getStateInformation (defaults);
    }

    void prepare()
    {
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
        buffer.setSize (processor->getTotalNumOutputChannels(), block);
    }

    /** Renders a few blocks with a note on every block; false when a sample is not finite. */
    bool renderIsFinite (int blocks)
    {
        return fuzzing::renderIsFinite (*processor, buffer, blocks, [] (int b, juce::MidiBuffer& midi) {
            midi.addEvent (juce::MidiMessage::noteOn (1 + b % 3, 36 + b, (juce::uint8) 110), b % block);
        });
    }

    void set (const char* id, float normalised)
    {
        if (auto* p = processor->getParameterState().getParameter (id))
            p->setValueNotifyingHost (normalised);
    }

    void writeSeeds (const juce::File& folder)
    {
        folder.createDirectory();
        const auto save = [&] (const char* name) {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            folder.getChildFile (name).replaceWithData (state.getData(), state.getSize());
        };
        save ("default.state");

        juce::Random random (1);
        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (random.nextFloat());
        save ("random-parameters.state");

        processor->setStateInformation (defaults.getData(), (int) defaults.getSize());
        set ("run", 1.0f);
        set ("hostSync", 0.0f);
        set ("liveOn", 1.0f);
        renderIsFinite ((int) rate / block);
        save ("after-playing.state");

        processor->setStateInformation (defaults.getData(), (int) defaults.getSize());
        prepare();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<BrumvelAudioProcessor> processor;
    juce::MemoryBlock defaults;
    juce::AudioBuffer<float> buffer;
    int inputs = 0;
};

Harness& harness()
{
    // Never destroyed: libFuzzer ends the process without unwinding.
    static auto* h = new Harness();
    return *h;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    auto& h = harness();
    if (const char* dir = std::getenv ("VELMORA_FUZZ_SEED_DIR"))
        h.writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (dir));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;
    auto& h = harness();

    // Each input starts from the default state, so that a run can be reproduced from one input.
    h.processor->setStateInformation (h.defaults.getData(), (int) h.defaults.getSize());
    h.processor->setStateInformation (data, (int) size);

    juce::MemoryBlock saved;
    h.processor->getStateInformation (saved);
    if (saved.isEmpty())
    {
        std::fputs ("state save gave nothing after a restore\n", stderr);
        std::abort();
    }
    if (! h.renderIsFinite (3))
    {
        std::fputs ("a restored state renders a sample that is not finite\n", stderr);
        std::abort();
    }

    // Let messages posted by the restore (async updates, timers) run now and then.
    if (++h.inputs % 256 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return 0;
}
