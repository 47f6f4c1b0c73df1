#pragma once

// What the voice displays share: the dark card with its quarter grid and centre line,
// and the small caption texts.

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
// The card (rounded, outlined), the three quarter lines and the centre line at centreY.
void paintDisplayCard (juce::Graphics& g, int width, int height, float centreY);

// The caption top-left and, top-right, the first of the note's forms (longest first) that
// leaves a gap beside the caption; none when none does. In the dim UI text.
void paintDisplayCaption (juce::Graphics& g, int width, int height, const juce::String& caption,
                          const juce::StringArray& noteForms = {});
}

#include <vector>

namespace bv
{
// The wave displays' trace: the points spread from x = 10 to w - 10, value v at
// h / 2 - 0.38 h v, stroked 2 px with a glow of the track colour.
void paintWaveLine (juce::Graphics& g, int width, int height, const std::vector<float>& values,
                    juce::Colour trackColour);
}
