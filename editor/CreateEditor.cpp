// The processor's editor is made here, on the editor's side: the processor's own
// files know nothing of the editor.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessorEditor* BrumvelAudioProcessor::createEditor()
{
    return new BrumvelAudioProcessorEditor (*this);
}
