#pragma once

// The processor as the fuzzers drive it: made as the VST3 wrapper makes it, and rendered
// block by block with every output value checked.

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace fuzzing
{
/** A processor of the VST3 client, prepared for blocks of the given size. */
inline std::unique_ptr<BrumvelAudioProcessor> makeVst3Processor (double rate, int block)
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    std::unique_ptr<BrumvelAudioProcessor> processor (dynamic_cast<BrumvelAudioProcessor*> (createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    return processor;
}

/** Renders blocks of the buffer's size, each with the MIDI that addNotes (block index,
    buffer) puts in; false as soon as an output value is not finite. */
inline bool renderIsFinite (BrumvelAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blocks,
                            const std::function<void (int, juce::MidiBuffer&)>& addNotes)
{
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        addNotes (b, midi);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
    }
    return true;
}
} // namespace fuzzing
