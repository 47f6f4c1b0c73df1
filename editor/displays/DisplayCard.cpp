/*
 * Paints the background, trace and caption of the voice displays with free functions that keep no
 * state between calls. The card fills the whole area, so it has to be painted before the other
 * two.
 */
#include "editor/displays/DisplayCard.h"

#include "editor/look/Theme.h"

namespace bv
{
namespace
{
const juce::Colour cardFill = theme::displayBackground;
}

void paintDisplayCard (juce::Graphics& g, int width, int height, float centreY)
{
    const auto w = (float) width, h = (float) height;
    g.setColour (cardFill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (theme::outline);
    // The half-pixel inset keeps the one-pixel stroke inside the component's bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 6.0f, 1.0f);

    g.setColour (theme::outline.withAlpha ((juce::uint8) 0x80));
    for (int i = 1; i <= 3; ++i)
        g.fillRect ((float) i * w / 4.0f, 6.0f, 1.0f, h - 12.0f);
    g.fillRect (6.0f, centreY, w - 12.0f, 1.0f);
}

void paintDisplayCaption (juce::Graphics& g, int width, int height, const juce::String& caption,
                          const juce::StringArray& noteForms)
{
    constexpr float gap = 8.0f;
    const juce::Rectangle<int> area (10, 6, juce::jmax (0, width - 20), juce::jmax (0, height - 12));
    const auto font = makeUiFont (10.0f, juce::Font::bold);
    g.setColour (theme::textDim);
    g.setFont (font);
    g.drawText (caption, area, juce::Justification::topLeft, true);

    // With a width of 200 and a caption 40 wide, 180 - 40 - 8 leaves 132 for the note.
    const float room = (float) area.getWidth() - font.getStringWidthFloat (caption) - gap;
    for (const auto& note : noteForms)
        if (font.getStringWidthFloat (note) <= room)
        {
            g.drawText (note, area, juce::Justification::topRight, false);
            return;
        }
}
}

namespace bv
{
void paintWaveLine (juce::Graphics& g, int width, int height, const std::vector<float>& values,
                    juce::Colour trackColour)
{
    const int n = (int) values.size();
    // One point makes no line, and n - 1 would be a zero divisor below.
    if (n < 2)
        return;
    const auto w = (float) width, h = (float) height;
    juce::Path line;
    for (int i = 0; i < n; ++i)
    {
        const float x = 10.0f + (float) i * (w - 20.0f) / (float) (n - 1);
        // Subtracted because y grows downwards: at height 100, a value of 1 lands at y = 12 and -1
        // at y = 88.
        const float y = h / 2.0f - values[(size_t) i] * 0.38f * h;
        if (i == 0)
            line.startNewSubPath (x, y);
        else
            line.lineTo (x, y);
    }
    // The stroke is turned into a closed shape so that the glow and the line are drawn from the
    // same outline, glow first.
    juce::Path outline;
    juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, line);
    juce::DropShadow (trackColour, 10, {}).drawForPath (g, outline);
    g.setColour (trackColour.brighter (0.6f));
    g.fillPath (outline);
}
}
