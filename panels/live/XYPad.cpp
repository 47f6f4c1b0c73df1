/*
 * Turns presses and drags into writes to the Live effect's X, Y and on parameters, and draws the
 * pad back from the parameters. A mouse position goes through setFromMouse() to the parameters;
 * update() then reads all five into a Shown snapshot and repaints only if it differs from the last
 * one. paint() takes its state from that snapshot, so a change made elsewhere appears only after
 * the next refresh() or mouse action. mouseDown opens change gestures on X and Y that mouseUp has
 * to close.
 */
#include "panels/live/XYPad.h"

#include "editor/look/Theme.h"
#include "engine/live/XYEffectPad.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace bv
{
namespace
{
using Pad = dsp::XYEffectPad;

juce::String percent (float v)
{
    return juce::String (juce::roundToInt (v * 100.0f)) + "%";
}

juce::String beats (float v)
{
    return beatFractionText (v) + " beat";
}

// Looks a parameter up by id. A missing id throws from the constructor's initialiser list, so the
// pad's parameter pointers are not null once it exists.
juce::RangedAudioParameter& parameter (BrumvelAudioProcessor& p, const char* id)
{
    auto* found = p.getParameterState().getParameter (id);
    jassert (found != nullptr);
    if (found == nullptr)
        throw std::logic_error (juce::String ("no parameter " + juce::String (id)).toStdString());
    return *found;
}

// The order gives the values 0 to 5 that the type parameter is rounded to in update(); reordering
// would show the wrong texts.
enum EffectType
{
    echo,
    reverb,
    roll,
    gate,
    flanger,
    crush
};
}

juce::String beatFractionText (float v)
{
    if (v >= 1.0f)
        return juce::String (juce::roundToInt (v));
    // Tries "1/n" first: 0.25 gives n = 4 and "1/4". For 0.75, n is 1 and 1/1 is too far off, so
    // the last line counts quarters: 3, "3/4". v must be above 0.
    const int n = juce::roundToInt (1.0f / v);
    if (n != 0 && std::abs (1.0f / (float) n - v) < 1.0e-4f)
        return "1/" + juce::String (n);
    return juce::String (juce::roundToInt (v * 4.0f)) + "/4";
}

juce::String xyPadXText (int type, float x)
{
    // The beat lengths are read from XYEffectPad's tables and not copied here, so a changed entry
    // shows up in the text by itself.
    switch (type)
    {
        case echo: return beats (Pad::echoBeats[Pad::choiceIndex (x, 5)]);
        case reverb: return "Size " + percent (x);
        case roll: return beats (Pad::rollBeats[Pad::choiceIndex (x, 4)]);
        case gate: return beats (Pad::gateBeats[Pad::choiceIndex (x, 4)]);
        case flanger: return "Sweep " + beats (Pad::flangerBeats[Pad::choiceIndex (x, 4)]);
        case crush:
        {
            // The rate falls exponentially, so equal moves divide it by equal factors: x = 0.5
            // gives about 4.5 kHz, x = 1 about 0.9 kHz.
            const auto rate = 22050.0 * std::pow (0.041666668, (double) juce::jlimit (0.0f, 1.0f, x)) / 1000.0;
            return "Rate " + juce::String (rate, 1) + " kHz";
        }
        default: return {};
    }
}

juce::String xyPadYText (int type, float y)
{
    switch (type)
    {
        case echo: return "Level / Feedback " + percent (y);
        case reverb: return "Send " + percent (y);
        case gate: return "Depth " + percent (y);
        case flanger: return "Depth / Feedback " + percent (y);
        // Runs from 16 bits at the bottom to 3 at the top; y = 0.7 gives 6.9, shown as 7.
        case crush: return juce::String (juce::roundToInt (16.0f - 13.0f * juce::jlimit (0.0f, 1.0f, y))) + " bits";
        default: return {};
    }
}

XYPad::XYPad (BrumvelAudioProcessor& p)
    : xParam (&parameter (p, ids::liveFxX)), yParam (&parameter (p, ids::liveFxY)),
      onParam (&parameter (p, ids::liveFxOn)), typeParam (&parameter (p, ids::liveFxType)),
      targetParam (&parameter (p, ids::liveFxTarget))
{
    setTooltip ("Press and drag to play the effect: left-right = beat length (Reverb: size), up-down = amount. "
                "Hold keeps it on after you let go.");
}

float XYPad::read (juce::RangedAudioParameter& param) const
{
    return param.convertFrom0to1 (param.getValue());
}

// The begin and end calls around the value let the host record the switch as one complete
// automation gesture.
void XYPad::setOnInOneGesture (bool on)
{
    onParam->beginChangeGesture();
    onParam->setValueNotifyingHost (on ? 1.0f : 0.0f);
    onParam->endChangeGesture();
}

void XYPad::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    xParam->beginChangeGesture();
    yParam->beginChangeGesture();
    // X and Y are written before the effect goes on, so it starts at the pressed point and not at
    // the previous one.
    setFromMouse (e.position);
    if (! (read (*onParam) > 0.5f))
        setOnInOneGesture (true);
    update();
}

void XYPad::mouseDrag (const juce::MouseEvent& e)
{
    setFromMouse (e.position);
}

void XYPad::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    xParam->endChangeGesture();
    yParam->endChangeGesture();
    // Without Hold, a release switches the effect off even if it was already on before the press.
    if (! hold && read (*onParam) > 0.5f)
        setOnInOneGesture (false);
    update();
}

void XYPad::setFromMouse (juce::Point<float> position)
{
    const float width = juce::jmax (0.0f, (float) getWidth() - 8.0f);
    const float height = juce::jmax (0.0f, (float) getHeight() - 8.0f);
    // A zero span divides to +-inf or NaN; the clamp then gives the edge (NaN counts as 0).
    const auto clamp01 = [] (float v) { return v > 0.0f ? juce::jmin (v, 1.0f) : 0.0f; };
    // The 4 pixel margin matches the grid in paint(). On a pad 208 wide, a press at 54 gives (54 -
    // 4) / 200 = 0.25. Y is flipped so that up means more.
    const float x = clamp01 ((position.x - 4.0f) / width);
    const float y = clamp01 (1.0f - (position.y - 4.0f) / height);
    xParam->setValueNotifyingHost (xParam->convertTo0to1 (x));
    yParam->setValueNotifyingHost (yParam->convertTo0to1 (y));
    update();
}

void XYPad::setHold (bool shouldHold)
{
    hold = shouldHold;
    // While the pad is pressed the effect stays on; mouseUp sees the cleared hold flag and ends it
    // then.
    if (! hold && ! pressed && read (*onParam) > 0.5f)
        setOnInOneGesture (false);
}

void XYPad::setEffectOn (bool on)
{
    // Skips the write when the state already matches, so the host gets no empty gesture.
    if ((read (*onParam) > 0.5f) != on)
        setOnInOneGesture (on);
}

void XYPad::refresh (bool liveIsRunning)
{
    liveRunning = liveIsRunning;
    update();
}

void XYPad::update()
{
    Shown now;
    now.x = read (*xParam);
    now.y = read (*yParam);
    now.on = read (*onParam) > 0.5f;
    now.type = juce::roundToInt (read (*typeParam));
    const int target = juce::roundToInt (read (*targetParam));
    // Target 1 is deck B. The effect parameter may be on here, but the warning keeps the pad
    // unlit.
    if (target == 1 && ! liveRunning)
        now.warning = "Deck B is silent: switch Live on";
    now.lit = now.on && now.warning.isEmpty();
    if (now == shown)
        return;
    shown = now;
    repaint();
}

void XYPad::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto accent = getTrackColour (-1);
    g.setColour (theme::panelDark);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (shown.lit ? accent.withAlpha (0.8f) : theme::controlOutline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, shown.lit ? 2.0f : 1.0f);

    // A quarter grid over the touch area.
    const auto area = bounds.reduced (4.0f);
    g.setColour (theme::outline);
    for (int i = 1; i < 4; ++i)
    {
        g.fillRect (area.getX() + area.getWidth() * (float) i / 4.0f, area.getY(), 1.0f, area.getHeight());
        g.fillRect (area.getX(), area.getY() + area.getHeight() * (float) i / 4.0f, area.getWidth(), 1.0f);
    }

    // The touch point at the last X and Y: filled and glowing when the effect sounds. Near an
    // edge it stops short of it, so that the whole point stays in sight.
    const float radius = shown.lit ? 11.0f : 8.0f;
    // A lit point has radius 11 and is kept 12 pixels inside the bounds: at x = 0 its centre moves
    // from 4 to 12.
    const auto point = bounds.reduced (radius + 1.0f)
                           .getConstrainedPoint ({ area.getX() + shown.x * area.getWidth(),
                                                   area.getBottom() - shown.y * area.getHeight() });
    const auto dot = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (point);
    if (shown.lit)
    {
        juce::Path glow;
        glow.addEllipse (dot);
        juce::DropShadow (accent, 16, {}).drawForPath (g, glow);
        g.setColour (accent);
        g.fillEllipse (dot);
    }
    else
    {
        g.setColour (theme::textDim);
        g.drawEllipse (dot.reduced (1.0f), 2.0f);
    }

    // Readouts: X along the bottom, Y at the top; the warning in the middle.
    g.setFont (makeUiFont (12.0f, juce::Font::bold));
    g.setColour (theme::text);
    const auto textArea = getLocalBounds().reduced (12, 8);
    g.drawText (xyPadXText (shown.type, shown.x), textArea, juce::Justification::bottomLeft, true);
    g.drawText (xyPadYText (shown.type, shown.y), textArea, juce::Justification::topLeft, true);
    if (shown.warning.isNotEmpty())
    {
        g.setColour (theme::accentLight);
        g.drawFittedText (shown.warning, textArea, juce::Justification::centred, 2);
    }
}
}
