/*
 * Gives JUCE's standard controls the editor's look. The constructor registers theme colours under
 * JUCE's colour ids, and many of the drawing methods read them back through findColour, so a
 * colour set on a single component takes precedence over the theme. JUCE calls the drawing methods
 * whenever a control repaints; they keep no state between calls and take the value, hover and
 * enabled state from their arguments. Lit parts share one glow helper, which has to run before the
 * shape itself is filled. Alert windows get this object assigned directly, and the destructor
 * detaches it from windows still on the desktop.
 */
#include "editor/look/BvLookAndFeel.h"

#include "editor/look/Popups.h"
#include "editor/look/Theme.h"

namespace bv
{
namespace
{
// A shadow without offset spreads evenly around the shape and so reads as light. It also covers
// the shape's own area, which is why callers fill the shape afterwards.
void glow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius)
{
    juce::DropShadow (colour, radius, {}).drawForPath (g, path);
}
} // namespace

// A button carrying this property gets a smaller lamp; drawToggleButton reads it as a size in
// pixels.
const juce::Identifier BvLookAndFeel::ledSizeProperty { "ledSize" };

BvLookAndFeel::BvLookAndFeel()
{
    using namespace juce;
    // The uint8 type selects the overload that takes alpha as 0 to 255, not the float one for 0 to
    // 1: 0x66 is 40% and 0x59 about 35%.
    const auto accentAlpha = [] (uint8 alpha) { return theme::accent.withAlpha (alpha); };

    // JUCE's own menus, alerts, tool tips and text fields ask for the default sans face:
    // it is the editor's face, so a pop-up reads like the window it came from.
    if (uiTypefaceName() != Font::getDefaultSansSerifFontName())
        LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (uiTypefaceName());

    // These are defaults for components using this look; a colour set on the component itself is
    // found first.
    setColour (ResizableWindow::backgroundColourId, theme::windowBackground);
    setColour (Label::textColourId, theme::text);
    setColour (Slider::textBoxTextColourId, theme::textDim);
    setColour (Slider::textBoxOutlineColourId, Colours::transparentBlack);
    setColour (Slider::textBoxBackgroundColourId, Colours::transparentBlack);
    setColour (Slider::textBoxHighlightColourId, accentAlpha (0x66));
    setColour (TextEditor::backgroundColourId, theme::controlBackground);
    setColour (TextEditor::textColourId, theme::text);
    setColour (TextEditor::highlightColourId, accentAlpha (0x66));
    setColour (CaretComponent::caretColourId, theme::accent);
    setColour (ComboBox::backgroundColourId, theme::controlBackground);
    setColour (ComboBox::outlineColourId, theme::controlOutline);
    setColour (ComboBox::textColourId, theme::text);
    setColour (ComboBox::arrowColourId, theme::accent);
    setColour (PopupMenu::backgroundColourId, theme::panelDark);
    setColour (PopupMenu::textColourId, theme::text);
    setColour (PopupMenu::highlightedBackgroundColourId, accentAlpha (0x59));
    setColour (PopupMenu::highlightedTextColourId, Colours::white);
    setColour (TextButton::buttonColourId, theme::controlBackground);
    // Besides the lit fill, this colour also gives the glow of a toggled button and the outline
    // under the mouse.
    setColour (TextButton::buttonOnColourId, theme::accent);
    setColour (TextButton::textColourOffId, theme::text);
    setColour (TextButton::textColourOnId, theme::litText);
    setColour (ToggleButton::textColourId, theme::text);
    setColour (ToggleButton::tickColourId, theme::accent);
    setColour (TooltipWindow::backgroundColourId, theme::panel);
    setColour (TooltipWindow::textColourId, theme::text);
    setColour (TooltipWindow::outlineColourId, theme::outline);
    setColour (AlertWindow::backgroundColourId, theme::panelDark);
    setColour (AlertWindow::textColourId, theme::text);

    // The file browser of the choosers, which open inside the editor.
    setColour (ListBox::backgroundColourId, theme::controlBackground);
    setColour (ListBox::outlineColourId, theme::controlOutline);
    setColour (ListBox::textColourId, theme::text);
    setColour (DirectoryContentsDisplayComponent::highlightColourId, accentAlpha (0x59));
    setColour (DirectoryContentsDisplayComponent::textColourId, theme::text);
    setColour (DirectoryContentsDisplayComponent::highlightedTextColourId, Colours::white);
    setColour (FileBrowserComponent::currentPathBoxBackgroundColourId, theme::controlBackground);
    setColour (FileBrowserComponent::currentPathBoxTextColourId, theme::text);
    setColour (FileBrowserComponent::currentPathBoxArrowColourId, theme::accent);
    setColour (FileBrowserComponent::filenameBoxBackgroundColourId, theme::controlBackground);
    setColour (FileBrowserComponent::filenameBoxTextColourId, theme::text);
}

BvLookAndFeel::~BvLookAndFeel()
{
    // Alerts and menus are windows of their own that may outlive the editor.
    auto& desktop = juce::Desktop::getInstance();
    // Detached windows fall back to the default look instead of pointing to this object after it
    // is gone. Counting down keeps the remaining indexes valid if the list shrinks on the way.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && &window->getLookAndFeel() == this)
            window->setLookAndFeel (nullptr);
}

void BvLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool highlighted, bool down)
{
    // The 2 pixel inset leaves some room for the glow at the edge; the limits keep a tiny button
    // from getting a negative size.
    const auto r = juce::Rectangle<float> (2.0f, 2.0f, (float) juce::jmax (0, button.getWidth() - 4),
                                           (float) juce::jmax (0, button.getHeight() - 4));
    const auto on = button.findColour (juce::TextButton::buttonOnColourId);
    const float top = 2.0f, bottom = r.getHeight() + 2.0f;

    // A toggled button is drawn fully here, so hovering or pressing does not change its look.
    if (button.getToggleState())
    {
        juce::Path shape;
        shape.addRoundedRectangle (r, 4.0f);
        glow (g, shape, on.withAlpha ((juce::uint8) 0xe6), 10);
        g.setGradientFill ({ on.brighter (0.35f), 2.0f, top, on.darker (0.15f), 2.0f, bottom, false });
        g.fillRoundedRectangle (r, 4.0f);
        return;
    }

    // Pressed takes priority over hovered, as a button held down is normally under the mouse too.
    auto base = backgroundColour;
    if (down)
        base = base.brighter (0.15f);
    else if (highlighted)
        base = base.brighter (0.06f);
    g.setGradientFill ({ base.brighter (0.05f), 0.0f, top, base.darker (0.2f), 0.0f, bottom, false });
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (highlighted && button.isEnabled() ? on.withAlpha (0.6f) : theme::controlOutline);
    // Half-pixel coordinates put the 1 pixel line squarely on whole pixels, just inside the filled
    // shape.
    g.drawRoundedRectangle (2.5f, 2.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f),
                            4.0f, 1.0f);
}

void BvLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    // Fades whichever colour was chosen, so a disabled button still shows whether it is on.
    if (! button.isEnabled())
        colour = colour.withAlpha (0.35f);

    g.setColour (colour);
    // The text grows with the button up to a limit: a height of 24 gives 11.52, and from 27 up it
    // stays at 12.5.
    g.setFont (makeUiFont (juce::jmin (0.48f * (float) button.getHeight(), 12.5f), juce::Font::bold));
    g.drawText (button.getButtonText().toUpperCase(),
                juce::Rectangle<int> (4, 0, juce::jmax (0, button.getWidth() - 8), juce::jmax (0, button.getHeight())),
                juce::Justification::centred, true);
}

void BvLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const float boxSize = juce::jlimit (0.0f, 14.0f, h - 6.0f);
    float size = boxSize;
    // The lamp can only shrink within its box, never outgrow it.
    if (const auto* led = button.getProperties().getVarPointer (ledSizeProperty))
        size = juce::jlimit (0.0f, boxSize, (float) static_cast<double> (*led));

    // Centres the lamp in the box: at a height of 18 the box is 12, and a lamp of 8 lands at x =
    // 5, y = 5.
    const float x = 3.0f + (boxSize - size) / 2.0f, y = (h - size) / 2.0f;
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);

    if (button.getToggleState())
    {
        juce::Path led;
        led.addEllipse (x, y, size, size);
        glow (g, led, tick, 8);
        g.setColour (tick.brighter (0.4f));
        g.fillPath (led);
    }
    else
    {
        g.setColour (theme::controlBackground);
        g.fillEllipse (x, y, size, size);
        g.setColour (highlighted ? tick.withAlpha (0.6f) : theme::controlOutline);
        const float d = juce::jmax (0.0f, size - 1.0f);
        g.drawEllipse (x + 0.5f, y + 0.5f, d, d, 1.0f);
    }

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (makeUiFont (12.0f, juce::Font::bold));
    // The text position depends on the box and not on the lamp, so buttons of equal height line up
    // whatever their lamp size.
    g.drawText (button.getButtonText().toUpperCase(),
                juce::Rectangle<float> (boxSize + 10.0f, 0.0f, juce::jmax (0.0f, w - boxSize - 10.0f), h),
                juce::Justification::centredLeft, true);
}

void BvLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (theme::panelDark);
    g.setColour (theme::outline);
    g.drawRect (0, 0, width, height, 1);
}

void BvLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    const float fw = (float) width, fh = (float) height;
    g.setColour (theme::controlBackground);
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, fw - 2.0f), juce::jmax (0.0f, fh - 2.0f), 4.0f);

    // Passing true counts child components as well; the text label covers most of the box and
    // would otherwise hide the hover.
    g.setColour (box.isMouseOver (true) ? theme::accent.withAlpha (0.6f) : theme::controlOutline);
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, fw - 3.0f), juce::jmax (0.0f, fh - 3.0f), 4.0f, 1.0f);

    juce::Path arrow;
    // A triangle 8 pixels wide and 5 high, ending 10 pixels from the right edge.
    arrow.addTriangle (fw - 18.0f, fh / 2.0f - 2.0f, fw - 10.0f, fh / 2.0f - 2.0f, fw - 14.0f, fh / 2.0f + 3.0f);
    g.setColour (theme::accent);
    g.fillPath (arrow);
}

juce::Font BvLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeUiFont (12.5f, juce::Font::bold);
}

void BvLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text ends 20 pixels from the right edge, 2 pixels short of the arrow that drawComboBox
    // paints.
    label.setBounds (6, 1, box.getWidth() - 26, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void BvLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                      float startAngle, float endAngle, juce::Slider& slider)
{
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const bool enabled = slider.isEnabled();

    // The knob is a circle centred in the largest square that fits, with 6 pixels kept free around
    // it. An area of 60 by 80 gives a radius of 24 and a centre 30 across and 40 down.
    const float size = (float) juce::jmin (width, height);
    const float r = juce::jmax (0.0f, size - 12.0f) / 2.0f;
    const float cx = (float) x + ((float) width - size) / 2.0f + 6.0f + r;
    const float cy = (float) y + ((float) height - size) / 2.0f + 6.0f + r;
    // Angles are in radians, clockwise from 12 o'clock; pos is the value's place along the travel,
    // from 0 to 1.
    const float angle = startAngle + pos * (endAngle - startAngle);

    // Halo, stronger as the value rises.
    const float haloAlpha = enabled ? juce::jlimit (0.0f, 1.0f, 0.1f + 0.32f * pos) : 0.02f;
    const float halo = 1.4f * r;
    g.setGradientFill ({ fill.withAlpha (haloAlpha), cx, cy, fill.withAlpha (0.0f), cx + halo, cy, true });
    g.fillEllipse (cx - halo, cy - halo, 2.0f * halo, 2.0f * halo);

    const juce::PathStrokeType arcStroke (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // Pulled in by 2 pixels so that the 2.6 pixel stroke stays within the radius.
    const float arcRadius = r - 2.0f;

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (theme::knobTrack);
    g.strokePath (track, arcStroke);

    // The value arc grows from the start, or from 12 o'clock for a range around zero.
    const auto range = slider.getRange();
    // The range must extend below and above zero to start at the middle. With angles from -2.4 to
    // 2.4, a position of 0.25 is at -1.2 and the arc spans -1.2 to 0; a range of 0 to 1 starts at
    // -2.4 instead.
    const float fixedEnd = range.getStart() < 0.0 && range.getEnd() > 0.0 ? (startAngle + endAngle) / 2.0f : startAngle;
    // Skipped at the resting point, where the rounded ends would leave a dot.
    if (std::abs (angle - fixedEnd) > 0.001f)
    {
        juce::Path arc, stroked;
        // The smaller angle goes first, so the arc is drawn the same way on either side of its
        // fixed end.
        arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, juce::jmin (angle, fixedEnd),
                           juce::jmax (angle, fixedEnd), true);
        // Turned into an outline because the glow needs a filled shape; the same outline is then
        // filled on top.
        arcStroke.createStrokedPath (stroked, arc);
        if (enabled)
        {
            // A wide soft glow with a tighter, brighter one over it.
            glow (g, stroked, fill, 14);
            glow (g, stroked, fill.brighter (0.3f), 5);
            g.setColour (fill.brighter (0.35f));
        }
        else
        {
            g.setColour (theme::textDim);
        }
        g.fillPath (stroked);
    }

    // Body.
    const float rb = juce::jmax (0.0f, r - 8.0f);
    juce::Path body;
    body.addEllipse (cx - rb, cy - rb, 2.0f * rb, 2.0f * rb);
    // Here the helper draws a dark shadow under the knob's body, not light.
    glow (g, body, theme::knobShadow, 6);
    g.setGradientFill ({ theme::knobBodyTop, cx, cy - rb, theme::knobBodyBottom, cx, cy + rb, false });
    g.fillPath (body);
    g.setColour (theme::knobBodyOutline);
    const float inner = juce::jmax (0.0f, 2.0f * rb - 1.0f);
    g.drawEllipse (cx - rb + 0.5f, cy - rb + 0.5f, inner, inner, 1.0f);

    g.setColour (theme::knobHighlight);
    // A sheen on the upper half, from 0.75 of the body radius above the centre to just below it.
    g.fillEllipse (cx - 0.75f * rb, cy - 0.75f * rb, 1.5f * rb, 0.8f * rb);

    // Pointer.
    juce::Path pointerLine, pointer;
    const float s = std::sin (angle), c = std::cos (angle);
    // Runs from 35% to 88% of the body radius. Sine goes to x and minus cosine to y, so angle 0
    // points straight up, matching the arcs.
    pointerLine.startNewSubPath (cx + 0.35f * rb * s, cy - 0.35f * rb * c);
    pointerLine.lineTo (cx + 0.88f * rb * s, cy - 0.88f * rb * c);
    juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (pointer, pointerLine);
    if (enabled)
    {
        glow (g, pointer, fill, 5);
        g.setColour (theme::pointer);
    }
    else
    {
        g.setColour (theme::textDim);
    }
    g.fillPath (pointer);
}

juce::Label* BvLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // JUCE builds the label and its behaviour; only font and colours are changed here.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    const auto font = makePlainUiFont (11.0f);
    if (label->getFont() != font)
        label->setFont (font);

    // The text takes the slider's text-box colour: the theme's dim text unless the slider
    // asks for its own (a knob tints its value text with its accent).
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // The box has no frame or fill at rest; an accent outline appears while the value is being
    // typed.
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineWhenEditingColourId, theme::accent);
    return label;
}

void BvLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    // The dim drawing below handles one thumb on one track. Bars and sliders with two or three
    // values go to JUCE even when disabled.
    const bool single = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical;
    if (slider.isEnabled() || ! single)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    // The same track and thumb as JUCE draws them, in the dim colours of a control that does
    // nothing here.
    const bool horizontal = slider.isHorizontal();
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    // A quarter of the slider's thickness, up to 6 pixels: a horizontal slider 20 high gets a
    // track of 5.
    const float trackWidth = juce::jmin (6.0f, horizontal ? fh * 0.25f : fw * 0.25f);
    // Vertical sliders start at the bottom, so the value part grows upwards.
    const juce::Point<float> start (horizontal ? fx : fx + fw * 0.5f, horizontal ? fy + fh * 0.5f : fy + fh);
    const juce::Point<float> end (horizontal ? fx + fw : start.x, horizontal ? start.y : fy);
    // sliderPos is already a pixel position along the track, not a value or a fraction.
    const juce::Point<float> thumb (horizontal ? sliderPos : start.x, horizontal ? start.y : sliderPos);
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track, value;
    track.startNewSubPath (start);
    track.lineTo (end);
    g.setColour (theme::controlOutline);
    g.strokePath (track, stroke);
    value.startNewSubPath (start);
    value.lineTo (thumb);
    g.setColour (theme::textDim.withAlpha (0.35f));
    g.strokePath (value, stroke);

    const float thumbSize = (float) getSliderThumbRadius (slider);
    // Drawn last, so the thumb covers the end of the value line. The radius from JUCE serves as
    // the circle's full width here.
    g.setColour (theme::textDim);
    g.fillEllipse (juce::Rectangle<float> (thumbSize, thumbSize).withCentre (thumb));
}

juce::AlertWindow* BvLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3, juce::MessageBoxIconType iconType,
                                                     int numButtons, juce::Component* associatedComponent)
{
    // The component passed in is swapped for the anchor that dialogAnchorFor picks, and JUCE
    // attaches the alert to that.
    auto* window = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, dialogAnchorFor (associatedComponent));
    // An alert is a window of its own and does not inherit the editor's look, so it is set here.
    // The destructor later finds the window by this same link.
    window->setLookAndFeel (this);
    return window;
}
} // namespace bv
