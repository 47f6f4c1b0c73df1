#pragma once

// An editor on a plug-in processor for the sound-page tests, and finders for the controls
// of one card.

#include "editor/PluginEditor.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Section.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"

namespace pagetest
{
struct OpenEditor
{
    OpenEditor() : processor (bvtest::makePlugin())
    {
        editor.reset (dynamic_cast<BrumvelAudioProcessorEditor*> (processor->createEditor()));
    }

    bv::Section& card (const juce::String& title)
    {
        return *bvtest::findFirst<bv::Section> (*editor, [&] (bv::Section& s) { return s.getTitle() == title; });
    }

    bv::Knob* knob (const juce::String& id)
    {
        return bvtest::findFirst<bv::Knob> (*editor, [&] (bv::Knob& k) { return k.getParamId() == id; });
    }

    /** The button in the card with this text and, when given, this tooltip. */
    juce::Button* button (const juce::String& cardTitle, const juce::String& text, const juce::String& tooltip = {})
    {
        return bvtest::findFirst<juce::Button> (card (cardTitle), [&] (juce::Button& b) {
            return b.getButtonText() == text && (tooltip.isEmpty() || b.getTooltip() == tooltip);
        });
    }

    /** Sets a parameter's real value as a host would, then runs one timer tick. */
    void set (const juce::String& id, float value)
    {
        auto* p = processor->getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        editor->timerCallback();
    }

    std::unique_ptr<BrumvelAudioProcessor> processor;
    std::unique_ptr<BrumvelAudioProcessorEditor> editor;
};

/** A click as the user makes it: posted, then delivered by the message loop. */
inline void click (juce::Button& b)
{
    b.triggerClick();
    bvtest::pumpMessages (10);
}
} // namespace pagetest
