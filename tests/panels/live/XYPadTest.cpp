// The Live effect pad: its readouts, what a press, drag and release set, Hold, and the
// warning when the effect targets a deck that is not playing.
#include "editor/look/Theme.h"
#include "panels/live/XYPad.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest builds a new fixture for each test, so parameters start from a new processor every
// time. The pad refers to the processor and is declared after it, so it is destroyed first.
struct XYPad : ::testing::Test
{
    std::unique_ptr<BrumvelAudioProcessor> processor = bvtest::makeStandalone();
    bv::XYPad pad { *processor };

    // The tests below fit a margin of 4 pixels on each side, which leaves 200 pixels of travel and
    // round numbers for the positions.
    XYPad() { pad.setSize (208, 208); }

    float value (const char* id) { return processor->getParameterState().getRawParameterValue (id)->load(); }
    void set (const char* id, float plain)
    {
        // Hosts set parameters in the 0 to 1 range, so the plain value is converted first; value()
        // reads the plain value back.
        auto* p = processor->getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }
};
} // namespace

TEST (XYPadText, Readouts)
{
    // Types 2 and 3 run in opposite directions: X = 0 gives 1/8 beat for type 2 but 1 beat for
    // type 3. Positions outside 0 to 1 are clamped (2.0 reads like 1.0), and the unknown type 9
    // gives empty texts.
    const struct
    {
        int type;
        float x, y;
        const char *xText, *yText;
    } cases[] = {
        { 0, 0.5f, 0.25f, "3/4 beat", "Level / Feedback 25%" },
        { 0, 0.0f, 1.0f, "1/4 beat", "Level / Feedback 100%" },
        { 0, 1.0f, 0.0f, "2 beat", "Level / Feedback 0%" },
        { 1, 0.5f, 0.7f, "Size 50%", "Send 70%" },
        { 2, 0.0f, 0.5f, "1/8 beat", "" },
        { 2, 0.99f, 0.5f, "1 beat", "" },
        { 3, 0.0f, 0.125f, "1 beat", "Depth 12%" }, // halves round to even
        { 3, 0.8f, 0.5f, "1/8 beat", "Depth 50%" },
        { 4, 0.3f, 0.5f, "Sweep 2 beat", "Depth / Feedback 50%" },
        { 5, 0.0f, 0.0f, "Rate 22.1 kHz", "16 bits" },
        { 5, 1.0f, 1.0f, "Rate 0.9 kHz", "3 bits" },
        { 5, 2.0f, -1.0f, "Rate 0.9 kHz", "16 bits" },
        { 9, 0.5f, 0.5f, "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (bv::xyPadXText (c.type, c.x), juce::String (c.xText)) << c.type << " x " << c.x;
        EXPECT_EQ (bv::xyPadYText (c.type, c.y), juce::String (c.yText)) << c.type << " y " << c.y;
    }
    // Whole beats are written without a denominator.
    EXPECT_EQ (bv::beatFractionText (0.5f), "1/2");
    EXPECT_EQ (bv::beatFractionText (8.0f), "8");
}

TEST_F (XYPad, PressDragAndRelease)
{
    set ("liveFxTarget", 2.0f); // master: always heard
    // Inside the 4-pixel margin, so X clamps to 0 and Y to 1: Y grows upwards, against the pixel
    // rows.
    pad.mouseDown (bvtest::pressAt (pad, { 2, 2 }));
    EXPECT_EQ (value ("liveFxX"), 0.0f);
    EXPECT_EQ (value ("liveFxY"), 1.0f);
    EXPECT_EQ (value ("liveFxOn"), 1.0f);
    EXPECT_TRUE (pad.isLit());

    // X = (104 - 4) / 200 = 0.5 and Y = 1 - (54 - 4) / 200 = 0.75.
    pad.mouseDrag (bvtest::pressAt (pad, { 104, 54 }));
    EXPECT_FLOAT_EQ (value ("liveFxX"), 0.5f);
    EXPECT_FLOAT_EQ (value ("liveFxY"), 0.75f);

    pad.mouseDrag (bvtest::pressAt (pad, { 900, 900 }));
    EXPECT_EQ (value ("liveFxX"), 1.0f);
    EXPECT_EQ (value ("liveFxY"), 0.0f);

    // A release outside the pad must still end the effect.
    pad.mouseUp (bvtest::pressAt (pad, { 900, 900 }));
    EXPECT_EQ (value ("liveFxOn"), 0.0f);
    EXPECT_FALSE (pad.isLit());
}

TEST_F (XYPad, HoldKeepsTheEffectOnUntilReleased)
{
    set ("liveFxTarget", 0.0f);
    pad.setHold (true);
    pad.mouseDown (bvtest::pressAt (pad, { 50, 50 }));
    pad.mouseUp (bvtest::pressAt (pad, { 50, 50 }));
    EXPECT_EQ (value ("liveFxOn"), 1.0f);
    // With Hold on, the release above left the effect running, so switching Hold off is what ends
    // it here.
    pad.setHold (false);
    EXPECT_EQ (value ("liveFxOn"), 0.0f);

    pad.setEffectOn (true);
    EXPECT_EQ (value ("liveFxOn"), 1.0f);
    pad.setEffectOn (false);
    EXPECT_EQ (value ("liveFxOn"), 0.0f);
}

TEST_F (XYPad, SilentDeckBWarnsAndDoesNotLight)
{
    ASSERT_FALSE (processor->isLiveRunning());
    set ("liveFxTarget", 1.0f);
    pad.mouseDown (bvtest::pressAt (pad, { 100, 100 }));
    EXPECT_EQ (pad.getWarningText(), "Deck B is silent: switch Live on");
    EXPECT_FALSE (pad.isLit());
    // The parameter is on although the pad is not lit: being lit also needs a target that can be
    // heard.
    EXPECT_EQ (value ("liveFxOn"), 1.0f);

    set ("liveFxTarget", 0.0f);
    // The press was never released, so once the pad learns of the new target it lights without
    // another click.
    pad.refresh (processor->isLiveRunning());
    EXPECT_TRUE (pad.getWarningText().isEmpty());
    EXPECT_TRUE (pad.isLit());

    bvtest::saveSnapshot (pad, "xy-pad-lit");
}

TEST_F (XYPad, ZeroSizedPadStillClamps)
{
    // Two margins of 4 exceed the 6 pixels, so no travel is left to divide by. A point at 3 still
    // gives the low end of X and one at 5 the high end, with Y reversed.
    pad.setSize (6, 6);
    pad.setFromMouse ({ 3.0f, 3.0f });
    EXPECT_EQ (value ("liveFxX"), 0.0f);
    EXPECT_EQ (value ("liveFxY"), 1.0f);
    pad.setFromMouse ({ 5.0f, 5.0f });
    EXPECT_EQ (value ("liveFxX"), 1.0f);
    EXPECT_EQ (value ("liveFxY"), 0.0f);
}

TEST_F (XYPad, TheTouchPointStaysWholeAtTheEdges)
{
    // The point at the top edge (Y = 1) and in a corner shows as many of its pixels as in the
    // middle: none is cut off by the pad's edge. Unlit it is a ring in the dim text colour, lit
    // (pressed) a filled dot in the accent.
    set ("liveFxTarget", 2.0f); // master: always heard
    // Counts the pixels close to the point's colour after placing it at the given position.
    const auto pointPixels = [&] (juce::Point<int> press, bool lit) {
        if (lit)
        {
            pad.mouseDown (bvtest::pressAt (pad, press));
        }
        else
        {
            // Moves the point without switching the effect on, unlike mouseDown.
            pad.setFromMouse (press.toFloat());
            pad.refresh (processor->isLiveRunning());
        }
        EXPECT_EQ (pad.isLit(), lit);
        // Taken before the release below, which would turn the lit dot back into a ring.
        const auto image = pad.createComponentSnapshot (pad.getLocalBounds(), true, 1.0f);
        if (lit)
            pad.mouseUp (bvtest::pressAt (pad, press));
        const auto colour = lit ? bv::getTrackColour (-1) : bv::theme::textDim;
        int n = 0;
        // The three channel differences are added up, and a sum under 24 counts as a match, which
        // lets slightly blended pixels in.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); std::abs (c.getRed() - colour.getRed())
                                                                + std::abs (c.getGreen() - colour.getGreen())
                                                                + std::abs (c.getBlue() - colour.getBlue())
                                                            < 24)
                    ++n;
        return n;
    };
    for (bool lit : { false, true })
    {
        SCOPED_TRACE (lit ? "lit" : "unlit");
        const int middle = pointPixels ({ 104, 104 }, lit);
        // Makes sure the reference is a real point and not a few stray pixels, since the edge
        // counts are measured against it.
        ASSERT_GT (middle, 20);
        // Y = 4 is the last row before the margin, so the parameter is exactly 1 there; at x = 204
        // in the next check X is 1 as well.
        EXPECT_GT (pointPixels ({ 180, 4 }, lit), 0.95 * middle) << "at the top edge, clear of the readout";
        EXPECT_GT (pointPixels ({ 204, 4 }, lit), 0.95 * middle) << "in the top right corner";
    }
}
