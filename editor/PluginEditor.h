#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "processor/EditorFeed.h"

class BrumvelAudioProcessor;

class BrumvelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public juce::DragAndDropContainer
{
public:
    explicit BrumvelAudioProcessorEditor (BrumvelAudioProcessor&);
    ~BrumvelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    BrumvelAudioProcessor& processor;

    /** What the audio side published, as of the last timer tick. */
    const bv::EditorSnapshot& getFeed() const noexcept { return feed; }

private:
    bv::EditorSnapshot feed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrumvelAudioProcessorEditor)
};
