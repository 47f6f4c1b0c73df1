#pragma once

// Small helpers of the editor tests: painting one component with the editor's look-and-feel
// and reading back pixels.

#include "editor/look/BvLookAndFeel.h"
#include "support/EditorHarness.h"

namespace edtest
{
/** Paints the component on an opaque background with the editor's look-and-feel. */
inline juce::Image render (juce::Component& component, bv::BvLookAndFeel& lf,
                           juce::Colour background = juce::Colours::black)
{
    component.setLookAndFeel (&lf);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        component.paintEntireComponent (g, true);
    }
    component.setLookAndFeel (nullptr);
    return image;
}

/** The channel distance between two colours (largest of red, green, blue). */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

/** The brightest pixel (by brightness) inside the area. */
inline juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (auto c = image.getPixelAt (x, y); c.getBrightness() > best.getBrightness())
                best = c;
    return best;
}
} // namespace edtest
