// The theme and the look-and-feel: colour ids, track colours, fonts, and what the overrides
// draw (LED size, dimmed texts, the knob's value arc).
#include "EditorTestSupport.h"
#include "editor/look/Theme.h"

#include <gtest/gtest.h>

using namespace juce;

TEST (Theme, TrackColoursAndTheAccentForAnyOtherTrack)
{
    // Indices 0 to 6 have their own colours. Both -1 and 7 give the accent, so an index outside
    // the range is neither clamped to an end nor wrapped round.
    const std::pair<int, uint32> cases[] = { { 0, 0xffff1f2e },   { 1, 0xffff5a2e },  { 2, 0xffff3d6e },
                                             { 3, 0xffff6b6b },   { 4, 0xffe0304f },  { 5, 0xffff7a45 },
                                             { 6, 0xffff4f9a },   { -1, 0xffff2e3a }, { 7, 0xffff2e3a },
                                             { 1000, 0xffff2e3a } };
    for (auto [track, argb] : cases)
        EXPECT_EQ (bv::getTrackColour (track).getARGB(), argb) << "track " << track;
    EXPECT_EQ (bv::theme::accentLightSoft.getARGB(), 0x8cff4a57u);
}

TEST (Theme, UiFontIsTheEditorFaceWithItsKerning)
{
    for (int style : { (int) Font::plain, (int) Font::bold })
    {
        const auto font = bv::makeUiFont (12.5f, style);
        EXPECT_FLOAT_EQ (font.getHeight(), 12.5f);
        // JUCE takes this factor as a share of the font height: at 12.5 it adds about 1.1 px after
        // each character.
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.09f);
        EXPECT_EQ (font.isBold(), style == Font::bold);
        // A face that can draw: the bold variant once came out without any typeface.
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        EXPECT_TRUE (font.getTypefacePtr()->getName().isNotEmpty());
        // Kerning alone would give seven letters only about 8 px, so 30 is reached only when the
        // glyphs have widths of their own.
        EXPECT_GT (font.getStringWidthFloat ("VELMORA"), 30.0f);
    }
}

TEST (Theme, HeaderPathIsABoldFaceOnItsBaseline)
{
    const auto face = bv::headerTypeface();
    ASSERT_NE (face, nullptr);
    // Which faces exist depends on the machine, so a face of another name passes if its style says
    // it is bold.
    EXPECT_TRUE (face->getName() == "Segoe UI" || face->getStyle().containsIgnoreCase ("Bold"))
        << face->getName() << " " << face->getStyle();

    // The checks below tie 21 to the left edge and 18 to the baseline. Capitals more than 20 high
    // on a baseline at 18 begin above y 0, so the caller must allow for that.
    const auto path = bv::makeTextPath ("VELMORA", 37.0f, 21.0f, 18.0f);
    const auto bounds = path.getBounds();
    EXPECT_FALSE (path.isEmpty());
    // The wide tolerance allows for the blank space a face leaves to the left of its first letter.
    EXPECT_NEAR (bounds.getX(), 21.0f, 5.0f);
    EXPECT_NEAR (bounds.getBottom(), 18.0f, 1.0f); // capitals sit on the baseline
    EXPECT_GT (bounds.getHeight(), 20.0f);
    EXPECT_GT (bounds.getWidth(), 150.0f);
}

TEST (LookAndFeel, SetsEveryThemeColourId)
{
    bv::BvLookAndFeel lf;
    // Whole ARGB values are compared, so the alpha counts as well: 0x66 is 102 / 255, or 0.4, and
    // 0x59 is about 0.35.
    const std::pair<int, uint32> cases[] = {
        { ResizableWindow::backgroundColourId, 0xff040507 },
        { Label::textColourId, 0xffd6e6f5 },
        { Slider::textBoxTextColourId, 0xff6c7d92 },
        { Slider::textBoxOutlineColourId, 0x00000000 },
        { Slider::textBoxBackgroundColourId, 0x00000000 },
        { Slider::textBoxHighlightColourId, 0x66ff2e3a },
        { TextEditor::backgroundColourId, 0xff10141b },
        { TextEditor::textColourId, 0xffd6e6f5 },
        { TextEditor::highlightColourId, 0x66ff2e3a },
        { CaretComponent::caretColourId, 0xffff2e3a },
        { ComboBox::backgroundColourId, 0xff10141b },
        { ComboBox::outlineColourId, 0xff222b3a },
        { ComboBox::textColourId, 0xffd6e6f5 },
        { ComboBox::arrowColourId, 0xffff2e3a },
        { PopupMenu::backgroundColourId, 0xff0a0c11 },
        { PopupMenu::textColourId, 0xffd6e6f5 },
        { PopupMenu::highlightedBackgroundColourId, 0x59ff2e3a },
        { PopupMenu::highlightedTextColourId, 0xffffffff },
        { TextButton::buttonColourId, 0xff10141b },
        { TextButton::buttonOnColourId, 0xffff2e3a },
        { TextButton::textColourOffId, 0xffd6e6f5 },
        { TextButton::textColourOnId, 0xff1c0304 },
        { ToggleButton::textColourId, 0xffd6e6f5 },
        { ToggleButton::tickColourId, 0xffff2e3a },
        { TooltipWindow::backgroundColourId, 0xff0e1118 },
        { TooltipWindow::textColourId, 0xffd6e6f5 },
        { TooltipWindow::outlineColourId, 0xff1a2130 },
        { AlertWindow::backgroundColourId, 0xff0a0c11 },
        { AlertWindow::textColourId, 0xffd6e6f5 },
    };
    for (auto [id, argb] : cases)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << "colour id 0x" << String::toHexString (id);
}

namespace
{
// One toggle of height 30: its LED box is 14 wide, centred vertically at y 15.
Image renderToggle (bv::BvLookAndFeel& lf, bool on, const var& ledSize, bool enabled = true)
{
    ToggleButton toggle ("Link");
    toggle.setSize (120, 30);
    toggle.setToggleState (on, dontSendNotification);
    toggle.setEnabled (enabled);
    // A void size leaves the property unset, so the drawing code has to choose its default size.
    if (! ledSize.isVoid())
        toggle.getProperties().set (bv::BvLookAndFeel::ledSizeProperty, ledSize);
    return edtest::render (toggle, lf);
}
} // namespace

TEST (LookAndFeel, ToggleLedSizeFollowsTheProperty)
{
    bv::BvLookAndFeel lf;
    // Pixel columns along y 15 from the LED's left edge: x 4 lies inside a 14 px LED (3..17)
    // but outside a 10 px one centred in the same box (5..15).
    struct Case
    {
        // The void case expects the 14 px default. 40 is larger than the LED's box, and there the
        // test asks only that x 4 is still lit.
        var ledSize;
        bool litAt4;
    };
    const Case cases[] = { { var(), true }, { var (10.0), false }, { var (40.0), true } };
    const auto lit = bv::theme::accent.brighter (0.4f);
    for (const auto& c : cases)
    {
        const auto image = renderToggle (lf, true, c.ledSize);
        // x 10 is the middle of the box and lit at every size, which shows that the LED was drawn
        // before x 4 is used to judge its width.
        EXPECT_LT (edtest::colourDistance (image.getPixelAt (10, 15), lit), 12) << c.ledSize.toString();
        EXPECT_EQ (edtest::colourDistance (image.getPixelAt (4, 15), lit) < 40, c.litAt4) << c.ledSize.toString();
    }

    // The text does not move with the LED size.
    const auto plain = renderToggle (lf, false, {}), small = renderToggle (lf, false, var (10.0));
    bool same = true;
    // Both toggles are off and the comparison starts at x 24, beyond the LED box that ends at 17,
    // so a difference can only come from the text area. The loops stop at the first one.
    for (int y = 0; y < 30 && same; ++y)
        for (int x = 24; x < 120 && same; ++x)
            same = plain.getPixelAt (x, y) == small.getPixelAt (x, y);
    EXPECT_TRUE (same);

    // Off: the unlit LED fill at its centre.
    EXPECT_LT (edtest::colourDistance (plain.getPixelAt (10, 15), bv::theme::controlBackground), 4);
}

TEST (LookAndFeel, DisabledButtonTextIsDimmedButToggleTextIsNot)
{
    bv::BvLookAndFeel lf;
    // Text is the lightest thing on these dark controls, so the brightest pixel stands for its
    // colour. The inset of 4 keeps the border out of the search.
    const auto brightestText = [&] (Component& c) {
        return edtest::brightestIn (edtest::render (c, lf), c.getLocalBounds().reduced (4));
    };

    TextButton button ("Undo");
    button.setSize (80, 30);
    const auto enabledText = brightestText (button);
    button.setEnabled (false);
    const auto disabledText = brightestText (button);
    EXPECT_LT (edtest::colourDistance (enabledText, bv::theme::text), 30);
    // Text at alpha 0.35 over the dark button: about a third of the way up from its background.
    EXPECT_LT (disabledText.getBrightness(), 0.45f);
    // With the theme's colours the text has brightness 0.96 and the button 0.11, so alpha 0.35
    // gives 0.11 + 0.35 * 0.85, about 0.4. The lower limit makes sure the text is still drawn.
    EXPECT_GT (disabledText.getBrightness(), 0.2f);

    ToggleButton toggle ("Host Sync");
    toggle.setSize (120, 30);
    toggle.setEnabled (false);
    const auto image = edtest::render (toggle, lf);
    // The area begins at x 24 to leave out the LED. A disabled toggle must keep its text near the
    // full text colour, unlike the button above.
    EXPECT_LT (edtest::colourDistance (edtest::brightestIn (image, { 24, 0, 96, 30 }), bv::theme::text), 30);
}

TEST (LookAndFeel, LitTextButtonGlowsInTheAccent)
{
    bv::BvLookAndFeel lf;
    TextButton button ("Kick");
    button.setSize (139, 28);
    button.setToggleState (true, dontSendNotification);
    const auto image = edtest::render (button, lf);
    // The fill is a gradient of the accent; the lit text is the dark text colour.
    const auto centreLeft = image.getPixelAt (8, 14);
    // x 8 lies left of the centred caption, so this reads the fill. The accent has red 255 and
    // green 46, while the unlit fill has a red of only 16.
    EXPECT_GT (centreLeft.getRed(), 230);
    EXPECT_LT (centreLeft.getGreen(), 90);
}

TEST (LookAndFeel, ControlsSmallerThanTheirInsetsStillDraw)
{
    bv::BvLookAndFeel lf;
    // At these sizes, taking an inset off the bounds can leave an empty rectangle, which the
    // drawing code has to survive. Size 0 is the extreme case.
    for (int size : { 0, 1, 3, 5 })
    {
        TextButton button ("Copy");
        ToggleButton toggle ("Tempo");
        ComboBox box;
        box.addItem ("Techno", 1);
        // The list type is spelled out because three pointers to different classes give no common
        // type to deduce.
        for (Component* c : std::initializer_list<Component*> { &button, &toggle, &box })
        {
            c->setSize (size, size);
            const auto image = edtest::render (*c, lf);
            EXPECT_TRUE (image.isValid());
        }
    }
}

namespace
{
// A 100 x 100 knob in pure green: the arc has radius 42 around (50, 50); angles are
// clockwise from 12 o'clock, which is 2 pi on JUCE's default rotary range.
Colour arcPixel (const Image& image, float angle)
{
    const float radius = 42.0f;
    // y grows downwards, hence the minus before the cosine. At 0.3 past twelve the pixel is x 50 +
    // 12.4 and y 50 - 40.1, rounded to (62, 10).
    return image.getPixelAt (roundToInt (50.0f + radius * std::sin (angle)),
                             roundToInt (50.0f - radius * std::cos (angle)));
}

Image renderKnob (bv::BvLookAndFeel& lf, double min, double max, double value, bool enabled = true)
{
    // Without a text box the dial gets the whole 100 x 100 area, which the fixed centre and radius
    // in arcPixel rely on.
    Slider knob (Slider::RotaryHorizontalVerticalDrag, Slider::NoTextBox);
    knob.setSize (100, 100);
    knob.setRange (min, max);
    knob.setValue (value, dontSendNotification);
    knob.setEnabled (enabled);
    // Lime is full green with no red or blue, so the green channel alone tells a lit arc from the
    // dark track.
    knob.setColour (Slider::rotarySliderFillColourId, Colours::lime);
    return edtest::render (knob, lf);
}
} // namespace

TEST (LookAndFeel, KnobValueArcStartsAtTwelveForARangeAroundZero)
{
    bv::BvLookAndFeel lf;
    const float twelve = MathConstants<float>::twoPi;
    // The default range runs from 1.2 pi to 2.8 pi, so twelve o'clock is its middle. Both probes
    // lie well inside it, one on each side.
    const float right = twelve + 0.3f, farLeft = twelve - 0.8f;

    const auto centre = renderKnob (lf, -24.0, 24.0, 0.0);
    EXPECT_LT (arcPixel (centre, right).getGreen(), 110);
    EXPECT_LT (arcPixel (centre, farLeft).getGreen(), 110);

    const auto up = renderKnob (lf, -24.0, 24.0, 12.0);
    // 12 is three quarters of the way from -24 to 24, which is 2.4 pi or 1.26 past twelve. The arc
    // from twelve therefore covers the probe at +0.3, and the left side stays dark.
    EXPECT_GT (arcPixel (up, right).getGreen(), 200);
    EXPECT_LT (arcPixel (up, farLeft).getGreen(), 110);

    const auto down = renderKnob (lf, -24.0, 24.0, -12.0);
    // The mirror image: -12 ends 1.26 before twelve, so the probe at -0.3 is lit and the right
    // side is dark.
    EXPECT_GT (arcPixel (down, twelve - 0.3f).getGreen(), 200);
    EXPECT_LT (arcPixel (down, twelve + 0.8f).getGreen(), 110);

    // A range from zero grows from the start angle: the far left lights at the middle value.
    const auto fromStart = renderKnob (lf, 0.0, 1.0, 0.5);
    // Here the arc runs from 1.2 pi to 2 pi, and the probe at 2 pi - 0.8 lies within it. The same
    // probe was dark for the range around zero, although the value was in the middle there too.
    EXPECT_GT (arcPixel (fromStart, farLeft).getGreen(), 200);
}

TEST (LookAndFeel, DisabledKnobDrawsItsArcDimWithoutGlow)
{
    bv::BvLookAndFeel lf;
    // The value is at its maximum so that the arc passes twelve o'clock, where it must show the
    // dim text colour instead of the slider's lime.
    const auto image = renderKnob (lf, 0.0, 1.0, 1.0, false);
    const float twelve = MathConstants<float>::twoPi;
    EXPECT_LT (edtest::colourDistance (arcPixel (image, twelve), bv::theme::textDim), 24);
    // No green glow beside the arc and only a faint halo near the body.
    EXPECT_LT (image.getPixelAt (50, 2).getGreen(), 20);
    // These two pixels are 48 and 38 from the centre, just outside and just inside the arc at 42,
    // where a glow would spill.
    EXPECT_LT (image.getPixelAt (50, 12).getGreen(), 20);
}

TEST (LookAndFeel, SliderTextBoxTakesTheThemeOrTheSlidersOwnColour)
{
    bv::BvLookAndFeel lf;
    Slider plain, tinted;
    tinted.setColour (Slider::textBoxTextColourId, Colours::orange);
    for (auto [slider, expected] :
         { std::pair<Slider*, Colour> { &plain, bv::theme::textDim }, { &tinted, Colours::orange } })
    {
        // The untinted slider has no text colour of its own and finds one through its
        // look-and-feel, so lf must be set before the box is made.
        slider->setLookAndFeel (&lf);
        // The method returns a raw pointer that the caller owns.
        std::unique_ptr<Label> box (lf.createSliderTextBox (*slider));
        slider->setLookAndFeel (nullptr);
        // The slider has already let go of lf and the label was never given it, so these colours
        // must have been set on the label itself.
        EXPECT_EQ (box->findColour (Label::textColourId), expected);
        EXPECT_EQ (box->findColour (Label::backgroundColourId), Colours::transparentBlack);
        EXPECT_EQ (box->findColour (Label::outlineColourId), Colours::transparentBlack);
        EXPECT_EQ (box->findColour (Label::outlineWhenEditingColourId), bv::theme::accent);
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 11.0f);
    }
}
