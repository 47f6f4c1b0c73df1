// Draws the valve picture of the compressor meter: a twin-triode glass valve
// standing upright, pins at the bottom, on a light background, 360 x 800 pixels.
// Writes resources/valve_12ax7.png (or the file given as the first argument).

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using juce::Colour;

constexpr int width = 360;
constexpr int height = 800;
// The axis of the drawing, x = 180. Nearly all horizontal positions are offsets from it, which
// keeps the valve symmetrical.
constexpr float centreX = width * 0.5f;

void drawBackground (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xfff6f3ee), centreX, 260.0f, Colour (0xffdcd7ce), centreX,
                                             (float) height + 200.0f, true));
    g.fillAll();

    // Soft shadow under the valve.
    g.setGradientFill (juce::ColourGradient (Colour (0x55000000), centreX, 760.0f, Colour (0x00000000),
                                             centreX + 120.0f, 760.0f, true));
    // The ellipse reaches 130 pixels to each side, while its gradient is fully clear at 120, so
    // the shadow has no hard edge there.
    g.fillEllipse (centreX - 130.0f, 745.0f, 260.0f, 34.0f);
}

void drawPins (juce::Graphics& g)
{
    // Nine pins on a circle, seen from the side: the front ones longer.
    for (int i = 0; i < 9; ++i)
    {
        // Pin 0 faces the viewer: depth 1, length 68, shade 210. Pins 4 and 5 are farthest back,
        // with length about 48.6 and shade 93. No two pins overlap, so the drawing order within
        // the loop does not matter.
        const auto angle = juce::MathConstants<float>::twoPi * (float) i / 9.0f;
        const auto x = centreX + 62.0f * std::sin (angle);
        const auto depth = std::cos (angle);
        const auto length = 58.0f + 10.0f * depth;
        const auto shade = (juce::uint8) juce::jlimit (0, 255, (int) (150.0f + 60.0f * depth));

        g.setGradientFill (juce::ColourGradient (Colour (shade, shade, (juce::uint8) (shade - 10)), x - 3.0f, 0.0f,
                                                 Colour (0xff5a5650), x + 3.0f, 0.0f, false));
        g.fillRoundedRectangle (x - 3.0f, 690.0f, 6.0f, length, 2.5f);
    }
}

void drawBase (juce::Graphics& g)
{
    // The glass button stem where the pins leave the envelope.
    juce::Path stem;
    // Covers y 660 to 700 and so hides the top ten pixels of the pins, which start at 690. This is
    // why the base is drawn after them.
    stem.addRoundedRectangle (centreX - 92.0f, 660.0f, 184.0f, 40.0f, 14.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff7d7a74), centreX - 92.0f, 0.0f, Colour (0xff3b3934),
                                             centreX + 92.0f, 0.0f, false));
    g.fillPath (stem);
    g.setColour (Colour (0x60ffffff));
    g.fillRoundedRectangle (centreX - 70.0f, 664.0f, 48.0f, 8.0f, 4.0f);
}

juce::Path envelopeShape()
{
    juce::Path glass;
    const float left = centreX - 100.0f, right = centreX + 100.0f;
    glass.startNewSubPath (left, 680.0f);
    glass.lineTo (left, 130.0f);
    glass.cubicTo (left, 70.0f, centreX - 60.0f, 48.0f, centreX - 14.0f, 44.0f);
    // The curve does not reach its control point: the tip peaks at y = 29, halfway between 44 and
    // 14.
    glass.quadraticTo (centreX, 14.0f, centreX + 14.0f, 44.0f); // the sealed tip
    glass.cubicTo (centreX + 60.0f, 48.0f, right, 70.0f, right, 130.0f);
    glass.lineTo (right, 680.0f);
    glass.quadraticTo (centreX, 706.0f, left, 680.0f);
    glass.closeSubPath();
    return glass;
}

void drawGetter (juce::Graphics& g)
{
    // The silvered getter flash inside the dome.
    g.setGradientFill (juce::ColourGradient (Colour (0xffd9dadc), centreX - 60.0f, 70.0f, Colour (0xff55585e),
                                             centreX + 80.0f, 150.0f, false));
    g.fillEllipse (centreX - 92.0f, 56.0f, 184.0f, 110.0f);
    g.setColour (Colour (0xff9a9ca1));
    g.fillRect (centreX - 40.0f, 150.0f, 80.0f, 10.0f);
}

void drawPlates (juce::Graphics& g)
{
    // Two triode sections side by side: grey plates with a darker seam, a mica
    // spacer above and below, support rods running through.
    for (int side = -1; side <= 1; side += 2)
    {
        // side is -1 or 1, which puts the plates at x 102 to 170 and 190 to 258, mirrored about
        // the axis with a gap of 20.
        const float x = centreX + (float) side * 44.0f - 34.0f;
        juce::Rectangle<float> plate (x, 250.0f, 68.0f, 300.0f);

        g.setGradientFill (juce::ColourGradient (Colour (0xff8a8c8f), plate.getX(), 0.0f, Colour (0xff3e4043),
                                                 plate.getRight(), 0.0f, false));
        g.fillRoundedRectangle (plate, 6.0f);
        g.setColour (Colour (0xff2b2c2e));
        g.fillRect (plate.getCentreX() - 2.0f, plate.getY() + 8.0f, 4.0f, plate.getHeight() - 16.0f);

        for (int rib = 0; rib < 3; ++rib)
        {
            g.setColour (Colour (0x40ffffff));
            g.fillRect (plate.getX() + 6.0f, plate.getY() + 40.0f + (float) rib * 100.0f, plate.getWidth() - 12.0f,
                        3.0f);
        }

        // The warm glow of the heater at the bottom of each section.
        g.setGradientFill (juce::ColourGradient (Colour (0xaaff8a2a), plate.getCentreX(), 540.0f, Colour (0x00ff8a2a),
                                                 plate.getCentreX() + 40.0f, 540.0f, true));
        // The ellipse is as wide as its gradient, 40 pixels to each side, so the glow fades out at
        // its left and right ends.
        g.fillEllipse (plate.getCentreX() - 40.0f, 515.0f, 80.0f, 50.0f);
    }

    // Drawn after the plates so that the lower spacer, starting at 560, covers the bottom of the
    // glow, which reaches 565.
    for (float y : { 226.0f, 560.0f })
    {
        g.setColour (Colour (0xffe4dccb));
        g.fillRoundedRectangle (centreX - 94.0f, y, 188.0f, 16.0f, 4.0f);
        g.setColour (Colour (0xffb8ad97));
        g.drawRoundedRectangle (centreX - 94.0f, y, 188.0f, 16.0f, 4.0f, 1.5f);
    }

    g.setColour (Colour (0xff6f6a62));
    // The rods land at x 94, 178, 182 and 266, beside and between the plates and never across
    // them. Being drawn last, they pass in front of the spacers.
    for (float x : { -86.0f, -2.0f, 2.0f, 86.0f })
        g.fillRect (centreX + x - 1.5f, 160.0f, 3.0f, 500.0f);
}

void drawGlass (juce::Graphics& g, const juce::Path& glass)
{
    // Tinted glass body and its reflections.
    g.setGradientFill (juce::ColourGradient (Colour (0x30a8c4c8), centreX - 100.0f, 0.0f, Colour (0x50586a70),
                                             centreX + 100.0f, 0.0f, false));
    // The fill is translucent, so the parts already drawn show through it; the glass has to come
    // after them.
    g.fillPath (glass);

    g.setColour (Colour (0x70ffffff));
    g.fillRoundedRectangle (centreX - 82.0f, 120.0f, 16.0f, 520.0f, 8.0f);
    g.setColour (Colour (0x30ffffff));
    g.fillRoundedRectangle (centreX + 62.0f, 140.0f, 8.0f, 480.0f, 4.0f);

    g.setColour (Colour (0xff6e7b80));
    g.strokePath (glass, juce::PathStrokeType (2.5f));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // RGB has no alpha channel, so the background must cover the whole picture. The software image
    // type keeps the pixels in ordinary memory.
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        // The inner scope destroys the Graphics object, and so ends the drawing, before the image
        // is encoded.
        juce::Graphics g (image);
        const auto glass = envelopeShape();

        drawBackground (g);
        drawPins (g);
        drawBase (g);
        {
            // The clip ends with this scope. The outline that follows needs that, since half of
            // its 2.5 pixel stroke lies outside the path.
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (glass);
            drawGetter (g);
            drawPlates (g);
        }
        drawGlass (g, glass);
    }

    const juce::File file (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                    : juce::File (VELMORA_RESOURCES_DIR).getChildFile ("valve_12ax7.png"));
    // FileOutputStream opens an existing file at its end, so without this the new picture would be
    // appended to the old one.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "could not write " << file.getFullPathName() << std::endl;
        return 1;
    }

    out.flush();
    std::cout << file.getFullPathName() << std::endl;
    return 0;
}
