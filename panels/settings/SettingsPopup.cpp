/*
 * Dims the editor, draws a framed box with a pointer round the content and lays the content out
 * under the anchor. The size comes from the content itself: resized first tells a SettingsPanel
 * how tall it may be, then reads the size it took, and childBoundsChanged repeats this when the
 * panel grows or shrinks later.
 */
#include "panels/settings/SettingsPopup.h"

#include "editor/look/Theme.h"
#include "panels/settings/SettingsPanel.h"

namespace bv
{
namespace
{
constexpr int margin = 6;
constexpr int gap = 8;
}

SettingsPopup::SettingsPopup (std::unique_ptr<juce::Component> c, juce::Rectangle<int> a)
    : content (std::move (c)), anchor (a)
{
    setWantsKeyboardFocus (true);
    if (content != nullptr)
        addAndMakeVisible (*content);
}

juce::Rectangle<int> SettingsPopup::getContentBounds() const
{
    if (content == nullptr)
        return {};
    const int w = content->getWidth(), h = content->getHeight();
    // An anchor ending at 790 with content 420 wide gives 376; in a pop-up 800 wide that is moved
    // to 374. The left margin is applied last, so it wins when the pop-up is too narrow for both.
    int x = anchor.getRight() + margin - w;
    x = juce::jmin (x, getWidth() - margin - w);
    x = juce::jmax (x, margin);
    return { x, anchor.getBottom() + gap, w, h };
}

void SettingsPopup::resized()
{
    // Setting the limit or the bounds can resize the content, which calls childBoundsChanged and
    // so this method again; laying ends that loop.
    if (content == nullptr || laying)
        return;
    const juce::ScopedValueSetter<bool> guard (laying, true);
    // A panel that would run past the bottom scrolls its longest list instead.
    if (auto* panel = dynamic_cast<SettingsPanel*> (content.get()); panel != nullptr && getHeight() > 0)
        panel->setMaximumHeight (getHeight() - anchor.getBottom() - gap - margin);
    content->setBounds (getContentBounds());
}

void SettingsPopup::childBoundsChanged (juce::Component*)
{
    resized();
}

void SettingsPopup::paint (juce::Graphics& g)
{
    if (content == nullptr)
        return;
    g.fillAll (juce::Colours::black.withAlpha (0.35f));

    const auto box = content->getBounds().toFloat().expanded (1.0f);
    juce::Path frame;
    frame.addRoundedRectangle (box, 6.0f);
    // A small pointer up towards the anchor's centre, kept on the frame's top edge.
    const float px = juce::jlimit (box.getX() + 12.0f, box.getRight() - 12.0f, (float) anchor.getCentreX());
    frame.addTriangle (px - 7.0f, box.getY() + 1.0f, px + 7.0f, box.getY() + 1.0f, px, box.getY() - 7.0f);

    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 16, {}).drawForPath (g, frame);
    g.setColour (theme::panel);
    g.fillPath (frame);
    g.setColour (theme::outline);
    g.strokePath (frame, juce::PathStrokeType (1.0f));
}

void SettingsPopup::mouseDown (const juce::MouseEvent& e)
{
    if (content != nullptr && content->getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;
    if (onDismiss)
        onDismiss();
}

bool SettingsPopup::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape with shift, ctrl or alt is not taken and returns false. A plain Escape counts as
    // handled even with no onDismiss set.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown())
    {
        if (onDismiss)
            onDismiss();
        return true;
    }
    return false;
}
}
