/*
 * Smooths a measured load and draws it as a percent over a bar. Each tick enters through follow,
 * which passes the eased level to setLevel; that stores every level but repaints only when the
 * rounded percent changes, so small movements cost no drawing.
 */
#include "editor/widgets/CpuMeter.h"

#include "editor/look/Theme.h"

namespace bv
{
CpuMeter::CpuMeter()
{
    // The meter takes the mouse itself, which its tooltip needs.
    setInterceptsMouseClicks (true, false);
}

void CpuMeter::setLevel (float newLevel)
{
    // NaN and infinity both become 0, so they can't stick in the level that follow builds on.
    level = juce::jlimit (0.0f, 1.5f, std::isfinite (newLevel) ? newLevel : 0.0f);
    const int percent = (int) std::nearbyint (level * 100.0f);
    if (percent != shownPercent)
    {
        shownPercent = percent;
        repaint();
    }
}

void CpuMeter::follow (float load)
{
    load = juce::jlimit (0.0f, 1.5f, std::isfinite (load) ? load : 0.0f);
    // From level 0.5, a load of 0.25 gives 0.48 on the next tick, while 0.9 is taken over at once.
    setLevel (load > level ? load : level + (load - level) * 0.08f);
}

void CpuMeter::paint (juce::Graphics& g)
{
    drawPlate (g, getLocalBounds(), theme::controlBackground, theme::controlOutline, 4.0f);

    const int w = getWidth(), h = getHeight();
    g.setColour (theme::textDim);
    g.setFont (makeUiFont (9.5f, juce::Font::bold));
    g.drawText ("CPU", juce::Rectangle<int> (0, 5, w, 11), juce::Justification::centred, false);

    // Calm below 70 %, lighter accent up to the full budget, full accent beyond it.
    const auto barColour = level > 1.0f ? theme::accent : level > 0.7f ? theme::accentLight : theme::accentPale;
    g.setColour (level > 1.0f ? theme::accent : theme::text);
    g.setFont (makeUiFont (15.0f, juce::Font::bold));
    // shownPercent is -1 until the first setLevel, hence the floor at 0.
    g.drawText (juce::String (juce::jmax (0, shownPercent)) + "%", juce::Rectangle<int> (0, 17, w, 18),
                juce::Justification::centred, false);

    const juce::Rectangle<float> track (7.0f, (float) h - 12.0f, juce::jmax (0.0f, (float) w - 14.0f), 4.0f);
    g.setColour (theme::knobTrack);
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (barColour);
    // The bar stops at full width while the number can climb to 150%.
    g.fillRoundedRectangle (track.withWidth (track.getWidth() * juce::jmin (1.0f, level)), 2.0f);
}
} // namespace bv
