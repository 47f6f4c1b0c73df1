/*
 * Paints a card's background, title, dividers and captions behind its child controls. Captions are
 * plain text entries, not components: addCaption hands out an index, and the other caption methods
 * use it to find the entry again. paint draws everything from the stored lists.
 */
#include "editor/widgets/Section.h"

#include "editor/look/Theme.h"

namespace bv
{
Section::Section (const juce::String& t, juce::Colour a) : title (t), accent (a)
{}

int Section::addCaption (const juce::String& text, juce::Rectangle<int> bounds)
{
    captions.push_back ({ text, bounds });
    // Entries are only appended, so an index stays valid for the life of the card.
    return (int) captions.size() - 1;
}

void Section::setCaptionText (int index, const juce::String& text)
{
    // A bad index is ignored, and unchanged text causes no repaint, so this is cheap to call
    // repeatedly.
    if (index < 0 || index >= (int) captions.size() || captions[(size_t) index].text == text)
        return;
    captions[(size_t) index].text = text;
    repaint();
}

juce::String Section::getCaptionText (int index) const
{
    // Returns the text as it was given; upper case is applied only when painting.
    return index >= 0 && index < (int) captions.size() ? captions[(size_t) index].text : juce::String();
}

juce::Rectangle<int> Section::getCaptionBounds (int index) const
{
    return index >= 0 && index < (int) captions.size() ? captions[(size_t) index].bounds : juce::Rectangle<int>();
}

void Section::setTitleAndAccent (const juce::String& newTitle, juce::Colour newAccent)
{
    title = newTitle;
    accent = newAccent;
    repaint();
}

void Section::addDivider (juce::Rectangle<float> bounds)
{
    // Does not repaint, so a divider added after the card was drawn appears with its next repaint.
    dividers.push_back (bounds);
}

void Section::paint (juce::Graphics& g)
{
    const float bottom = (float) juce::jmax (0, getHeight() - 1);
    // The half-pixel inset puts the 1 px outline on whole pixels: a 640 px wide card gets edges at
    // 0.5 and 639.5.
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1), bottom);

    g.setGradientFill ({ theme::panel, 0.0f, 0.0f, theme::panelDark, 0.0f, bottom + 0.5f, false });
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (theme::outline);
    g.drawRoundedRectangle (r, 8.0f, 1.0f);

    juce::Path dot;
    dot.addEllipse (14.0f, 13.0f, 7.0f, 7.0f);
    // A shadow in the accent colour without an offset acts as a glow around the dot.
    juce::DropShadow (accent, 8, {}).drawForPath (g, dot);
    g.setColour (accent.brighter (0.4f));
    g.fillPath (dot);

    g.setColour (theme::text);
    g.setFont (makeUiFont (13.0f, juce::Font::bold));
    g.drawText (title.toUpperCase(), juce::Rectangle<int> (28, 6, 220, 21), juce::Justification::centredLeft, true);

    g.setColour (theme::outline);
    for (const auto& divider : dividers)
        g.fillRect (divider);

    // 0xd9 is 217 of 255, about 85% opacity.
    g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
    g.setFont (makeUiFont (10.0f, juce::Font::bold));
    for (const auto& caption : captions)
        g.drawText (caption.text.toUpperCase(), caption.bounds, juce::Justification::centredLeft, true);
}
} // namespace bv
