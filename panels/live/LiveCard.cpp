/*
 * Paints the card background from back to front (plate, outline, the dot's glow, the dot, the
 * title), with the dot and title at fixed offsets from the area's top-left corner.
 */
#include "panels/live/LiveCard.h"

#include "editor/look/Theme.h"

namespace bv
{
void drawLiveCard (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, juce::Colour accent)
{
    const auto a = area.toFloat();
    // Inset by half a pixel so that the one-pixel outline, centred on its path, covers whole
    // pixels; the limits keep an empty area from giving a negative size.
    const juce::Rectangle<float> card (a.getX() + 0.5f, a.getY() + 0.5f, juce::jmax (0.0f, a.getWidth() - 1.0f),
                                       juce::jmax (0.0f, a.getHeight() - 1.0f));
    g.setGradientFill (juce::ColourGradient::vertical (theme::panel, card.getY(), theme::panelDark, card.getBottom()));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (theme::outline);
    g.drawRoundedRectangle (card, 8.0f, 1.0f);

    juce::Path dot;
    dot.addEllipse (a.getX() + 14.0f, a.getY() + 13.0f, 7.0f, 7.0f);
    juce::DropShadow (accent, 8, {}).drawForPath (g, dot);
    g.setColour (accent.brighter (0.4f));
    g.fillPath (dot);

    g.setColour (theme::text);
    g.setFont (makeUiFont (13.0f, juce::Font::bold));
    g.drawText (title.toUpperCase(), juce::Rectangle<int> (area.getX() + 28, area.getY() + 6, 200, 21),
                juce::Justification::centredLeft, true);
}
} // namespace bv
