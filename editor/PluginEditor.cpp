#include "PluginEditor.h"

#include "processor/PluginProcessor.h"

BrumvelAudioProcessorEditor::BrumvelAudioProcessorEditor (BrumvelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (1180, 912);
    startTimer (33);
}

BrumvelAudioProcessorEditor::~BrumvelAudioProcessorEditor()
{
    stopTimer();
}

void BrumvelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText ("VELMORA", getLocalBounds().removeFromTop (80), juce::Justification::centred);
}

void BrumvelAudioProcessorEditor::timerCallback()
{
    // The one read of the audio side per tick; everything below draws from `feed`.
    bv::readEditorSnapshot (processor, feed);
}
