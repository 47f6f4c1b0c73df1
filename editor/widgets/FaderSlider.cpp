/*
 * Draws a linear slider as a groove, a lit part, scale marks and a cap, leaving value and mouse
 * handling to juce::Slider. Both paint and getCapBounds take the position from getPositionOfValue,
 * so the lit part ends under the middle of the cap. The orientation only swaps the axes.
 */
#include "editor/widgets/FaderSlider.h"

#include "editor/look/Theme.h"

namespace bv
{
namespace
{
constexpr float capLength = 22.0f;
constexpr float capThickness = 34.0f;
} // namespace

FaderSlider::FaderSlider (SliderStyle style, juce::Colour a) : juce::Slider (style, NoTextBox), accent (a)
{
    // The geometry knows just these two styles; anything not horizontal is laid out as vertical.
    jassert (style == LinearHorizontal || style == LinearVertical);
    // Grabbing the cap does not make the fader jump to the mouse.
    setSliderSnapsToMousePosition (false);
}

// Centres the cap on the value along the travel and in the component across it. A vertical fader
// 40 px wide gets a 34 px cap at x 3; one narrower than 34 px gets a cap of its own width.
juce::Rectangle<float> FaderSlider::getCapBounds() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float pos = (float) getPositionOfValue (getValue());
    if (isHorizontal())
        return { pos - capLength / 2.0f, (h - juce::jmin (h, capThickness)) / 2.0f, capLength,
                 juce::jmin (h, capThickness) };
    return { (w - juce::jmin (w, capThickness)) / 2.0f, pos - capLength / 2.0f, juce::jmin (w, capThickness),
             capLength };
}

void FaderSlider::paint (juce::Graphics& g)
{
    // The groove and marks follow the look and feel's slider area, not the full component, which
    // leaves room for the cap at the ends of the travel.
    const auto layout = getLookAndFeel().getSliderLayout (*this);
    const auto area = layout.sliderBounds.toFloat();
    const bool horizontal = isHorizontal();
    const float pos = (float) getPositionOfValue (getValue());

    // The groove with a lit part from the low end (left or bottom) to the cap.
    const auto groove = horizontal
                            ? juce::Rectangle<float> (area.getX(), area.getCentreY() - 2.0f, area.getWidth(), 4.0f)
                            : juce::Rectangle<float> (area.getCentreX() - 2.0f, area.getY(), 4.0f, area.getHeight());
    g.setColour (theme::knobTrack);
    g.fillRoundedRectangle (groove, 2.0f);
    // The position is clamped to the groove so the lit part can't stick out. For a vertical fader
    // the top edge moves and the bottom stays, because y grows downwards while the value grows
    // upwards.
    const auto lit = horizontal ? groove.withRight (juce::jlimit (groove.getX(), groove.getRight(), pos))
                                : groove.withTop (juce::jlimit (groove.getY(), groove.getBottom(), pos));
    g.setColour ((isEnabled() ? accent : theme::textDim).withAlpha (0.8f));
    g.fillRoundedRectangle (lit, 2.0f);

    // Scale marks every tenth of the travel.
    g.setColour (theme::controlOutline);
    // Eleven marks, both ends included. Vertical ones count up from the bottom, and the half pixel
    // centres each 1 px mark on its position.
    for (int i = 0; i <= 10; ++i)
    {
        const float t = (float) i / 10.0f;
        if (horizontal)
            g.fillRect (area.getX() + t * area.getWidth() - 0.5f, area.getBottom() - 4.0f, 1.0f, 4.0f);
        else
            g.fillRect (area.getRight() - 4.0f, area.getBottom() - t * area.getHeight() - 0.5f, 4.0f, 1.0f);
    }

    // The cap: a dark body with a lit centre line.
    const auto cap = getCapBounds();
    juce::Path capPath;
    capPath.addRoundedRectangle (cap, 3.0f);
    // The shadow goes first so that the body covers its inner part.
    juce::DropShadow (theme::knobShadow, 6, {}).drawForPath (g, capPath);
    g.setGradientFill (
        { theme::knobBodyTop, cap.getX(), cap.getY(), theme::knobBodyBottom, cap.getX(), cap.getBottom(), false });
    g.fillPath (capPath);
    g.setColour (theme::knobBodyOutline);
    g.strokePath (capPath, juce::PathStrokeType (1.0f));
    g.setColour (isEnabled() ? theme::pointer : theme::textDim);
    // The line crosses the cap at right angles to the travel, 4 px short of each edge; the floor
    // at 0 covers caps thinner than 8 px.
    if (horizontal)
        g.fillRect (cap.getCentreX() - 1.0f, cap.getY() + 4.0f, 2.0f, juce::jmax (0.0f, cap.getHeight() - 8.0f));
    else
        g.fillRect (cap.getX() + 4.0f, cap.getCentreY() - 1.0f, juce::jmax (0.0f, cap.getWidth() - 8.0f), 2.0f);
}
} // namespace bv
