/*
 * Draws a picture with two radial glows around one point, one behind it and one over it, both
 * scaled by level. The constructor loads the picture once; if there is none, the glows fill the
 * whole component instead. setLevel asks for a redraw, and paint only reads the state.
 */
#include "editor/widgets/ValveView.h"

#include "editor/look/Theme.h"
#include "processor/Resources.h"

namespace bv
{
ValveView::ValveView()
{
    int size = 0;
    if (const auto* data = resources::valve_12ax7_png (size); data != nullptr && size > 0)
        picture = juce::ImageCache::getFromMemory (data, size);
}

void ValveView::setLevel (float newLevel)
{
    // jlimit lets NaN through, and NaN differs from every stored level, so it would repaint on
    // each call.
    newLevel = juce::jlimit (0.0f, 1.0f, std::isfinite (newLevel) ? newLevel : 0.0f);
    if (newLevel != level)
    {
        level = newLevel;
        repaint();
    }
}

void ValveView::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (area.isEmpty())
        return;

    // Where the picture goes: as large as fits, centred, its proportions kept.
    auto tube = area;
    if (picture.isValid())
        tube = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                   .appliedTo (picture.getBounds().toFloat(), area);

    // The glow sits around the lower middle, where the heater is.
    const auto glowColour = theme::valveGlow;
    const auto heater = juce::Point<float> (tube.getCentreX(), tube.getY() + tube.getHeight() * 0.62f);
    // A 100 by 300 tube gets a radius of 150, half its height; a wide one uses its full width.
    const float radius = juce::jmax (tube.getWidth(), tube.getHeight() * 0.5f);
    g.setGradientFill ({ glowColour.withAlpha (0.55f * level), heater.x, heater.y, glowColour.withAlpha (0.0f),
                         heater.x + radius, heater.y, true });
    g.fillEllipse (heater.x - radius, heater.y - radius, 2.0f * radius, 2.0f * radius);

    if (picture.isValid())
        g.drawImage (picture, tube);

    // The lit heater shows through the glass.
    const float core = tube.getWidth() * 0.22f;
    // Drawn after the picture, so it lies on top.
    g.setGradientFill ({ theme::accentPale.withAlpha (0.5f * level), heater.x, heater.y, glowColour.withAlpha (0.0f),
                         heater.x + core, heater.y, true });
    g.fillEllipse (heater.x - core, heater.y - core, 2.0f * core, 2.0f * core);
}
} // namespace bv
