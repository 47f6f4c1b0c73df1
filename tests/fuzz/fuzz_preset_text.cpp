// libFuzzer target: preset text as a user's file or a pack may bring it. The
// parser must refuse or take it without crashing; a parsed preset loads into a
// deck, which then saves a preset again and goes on rendering finite audio.
#include "processor/Presets.h"
#include "processor/SafeXml.h"
#include "tests/fuzz/FuzzProcessor.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t*, std::size_t);

namespace
{
struct Harness
{
    Harness()
    {
        processor = fuzzing::makeVst3Processor (48000.0, 128);
        defaults = processor->createPresetTree ("Defaults");
    }

    std::unique_ptr<BrumvelAudioProcessor> processor;
    juce::ValueTree defaults;
};

Harness& harness()
{
    static Harness h;
    return h;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& h = harness();
    // Preset text reaches the parser only through the checked byte boundary, as from a file.
    const auto text = bv::textFromOutsideBytes (data, size);
    if (! text)
        return 0;
    const auto tree = bv::presets::parsePresetText (*text);
    if (! tree.isValid())
        return 0;

    h.processor->loadPreset (tree, (size & 1) != 0);
    if (h.processor->createPresetText().isEmpty())
        std::abort();

    juce::AudioBuffer<float> buffer (h.processor->getTotalNumOutputChannels(), 128);
    if (! fuzzing::renderIsFinite (*h.processor, buffer, 3, [] (int b, juce::MidiBuffer& midi) {
            midi.addEvent (juce::MidiMessage::noteOn (1 + b, 36 + b, (juce::uint8) 110), 0);
        }))
        std::abort();

    h.processor->loadPreset (h.defaults, false);
    h.processor->clearUndo();
    return 0;
}
