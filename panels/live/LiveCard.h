#pragma once

// The card behind the Live mixer and both decks: a rounded gradient plate, a glowing
// accent dot and an upper-case title.

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
void drawLiveCard (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, juce::Colour accent);
} // namespace bv
