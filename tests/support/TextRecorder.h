#pragma once

// What a component's painting writes as text, seen from inside the graphics context: every
// glyph that reaches it, with its font and where its ink lies, and the lines they make up. Lets a
// test see texts that were squeezed, cut with an ellipsis or clipped, whoever drew them (a
// look-and-feel, a label or a component's own paint).

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bvtest
{
struct DrawnGlyph
{
    juce::juce_wchar character = 0;
    juce::Font font;
    juce::Point<float> origin; // on the baseline, in the painted component's coordinates
    float advance = 0.0f; // to where the next glyph of the same text would start
    juce::Rectangle<float> ink; // the glyph's outline bounds, same coordinates
    juce::Rectangle<float> clip; // the clip region's bounds when it was drawn
};

/** Glyphs next to each other on one baseline in one font. */
struct DrawnLine
{
    juce::String text; // a space where a glyph starts past where the one before ends
    juce::Font font;
    juce::Rectangle<float> ink;
    bool clipped = false; // some ink falls outside the clip region
};

/** Paints the component and its visible children as a window would, into a context that
    draws nothing and keeps every glyph. */
std::vector<DrawnGlyph> recordGlyphs (juce::Component& component);

/** The glyphs as lines: consecutive glyphs on one baseline in one font with less than a font
    height between one's end and the next one's start. */
std::vector<DrawnLine> groupLines (const std::vector<DrawnGlyph>& glyphs);
} // namespace bvtest
