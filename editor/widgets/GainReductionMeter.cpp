/*
 * Shows one decibel value as a bar that fills from the left over a labelled scale. setShownDb
 * limits and stores the value, and paint turns it into a share of maxDb. Bar and ticks both take
 * their geometry from getBarArea, which keeps them aligned at any size.
 */
#include "editor/widgets/GainReductionMeter.h"

#include "editor/look/Theme.h"

namespace bv
{
void GainReductionMeter::setShownDb (float db)
{
    // Replacing NaN also keeps the comparison below meaningful, since NaN differs even from itself
    // and would repaint on every call.
    db = juce::jlimit (0.0f, maxDb, std::isfinite (db) ? db : 0.0f);
    if (db != shownDb)
    {
        shownDb = db;
        repaint();
    }
}

juce::Rectangle<float> GainReductionMeter::getBarArea() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The 56 px are 28 above for the caption and 28 below for the scale. A height of 80 leaves a
    // 24 px bar; from 96 up it stays at 40.
    return { 12.0f, 28.0f, juce::jmax (0.0f, w - 24.0f), juce::jlimit (0.0f, 40.0f, h - 56.0f) };
}

void GainReductionMeter::paint (juce::Graphics& g)
{
    drawPlate (g, getLocalBounds(), theme::panelDark, theme::outline, 6.0f);

    g.setColour (theme::textDim);
    g.setFont (makeUiFont (10.0f, juce::Font::bold));
    g.drawText ("GAIN REDUCTION", juce::Rectangle<int> (12, 8, juce::jmax (0, getWidth() - 24), 14),
                juce::Justification::centredLeft, true);

    const auto bar = getBarArea();
    g.setColour (theme::controlBackground);
    g.fillRoundedRectangle (bar, 3.0f);

    // The bar grows from 0 dB on the left: pale for light compression, the accent for heavy.
    const float share = shownDb / maxDb;
    if (share > 0.0f)
    {
        const auto lit = bar.withWidth (bar.getWidth() * share);
        // The gradient spans the whole bar, not the lit part, so a given decibel position keeps
        // its colour: 5 dB lights a quarter of the width and ends a quarter of the way to the
        // accent.
        g.setGradientFill ({ theme::accentPale, bar.getX(), 0.0f, theme::accent, bar.getRight(), 0.0f, false });
        g.fillRoundedRectangle (lit, 3.0f);
    }
    g.setColour (theme::controlOutline);
    g.drawRoundedRectangle (bar, 3.0f, 1.0f);

    // Scale: a tick and a label every 5 dB.
    g.setFont (makeUiFont (9.5f, juce::Font::plain));
    for (int db = 0; db <= (int) maxDb; db += 5)
    {
        const float x = bar.getX() + bar.getWidth() * (float) db / maxDb;
        g.setColour (theme::controlOutline);
        g.fillRect (x - 0.5f, bar.getBottom() + 3.0f, 1.0f, 5.0f);
        g.setColour (theme::textDim);
        const auto text = db == 0 ? juce::String ("0 dB") : "-" + juce::String (db);
        g.drawText (text, juce::Rectangle<float> (x - 20.0f, bar.getBottom() + 9.0f, 40.0f, 12.0f),
                    juce::Justification::centred, false);
    }
}
} // namespace bv
