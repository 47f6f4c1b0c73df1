/*
 * Draws the settings button as a gear filled in the accent colour, brighter under the mouse or
 * while pressed. The outline is rebuilt from the current size at each paint by the static
 * makeGearPath, which needs no button, and an empty outline paints nothing.
 */
#include "panels/settings/GearButton.h"

#include "editor/look/Theme.h"

namespace bv
{
GearButton::GearButton() : juce::Button ("Settings")
{
    setTooltip ("Settings: audio outputs (main / cue), MIDI controller, tooltips and Link timing");
}

juce::Path GearButton::makeGearPath (float width, float height)
{
    juce::Path gear;
    // Three pixels stay free on each side, and the smaller side sets the radius: 30 by 24 gives d
    // 24, e 18, r 9 and a centre at (15, 12).
    const float d = juce::jmax (0.0f, width - 6.0f), e = juce::jmax (0.0f, height - 6.0f);
    const float r = juce::jmin (d, e) / 2.0f;
    if (r <= 0.0f)
        return gear;

    const float cx = d / 2.0f + 3.0f, cy = e / 2.0f + 3.0f;
    const float inner = 0.74f * r, hole = 0.32f * r;
    constexpr int segments = 16;
    const float step = juce::MathConstants<float>::twoPi / (float) segments;
    const float taper = 0.12f * step;
    // Angle 0 points straight up and grows clockwise, because y runs downwards on screen.
    auto point = [&] (float radius, float angle) {
        return juce::Point<float> (cx + radius * std::sin (angle), cy - radius * std::cos (angle));
    };

    // Even segments are teeth on the outer radius, their edges drawn in so they taper;
    // odd segments are the gaps on the inner radius.
    for (int i = 0; i < segments; ++i)
    {
        const float a0 = (float) i * step, a1 = a0 + step;
        if (i % 2 == 0)
        {
            const auto start = point (inner, a0);
            if (i == 0)
                gear.startNewSubPath (start);
            else
                gear.lineTo (start);
            gear.lineTo (point (r, a0 + taper));
            gear.lineTo (point (r, a1 - taper));
            gear.lineTo (point (inner, a1));
        }
        else
        {
            gear.lineTo (point (inner, a0));
            gear.lineTo (point (inner, a1));
        }
    }
    gear.closeSubPath();
    gear.addEllipse (cx - hole, cy - hole, 2.0f * hole, 2.0f * hole);
    // Even-odd filling leaves the ellipse inside the outline as a hole, whichever way the two run
    // round.
    gear.setUsingNonZeroWinding (false);
    return gear;
}

void GearButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto gear = makeGearPath ((float) getWidth(), (float) getHeight());
    if (gear.isEmpty())
        return;
    g.setColour (highlighted || down ? theme::accent.brighter (0.3f) : theme::accent);
    g.fillPath (gear);
}
}
