/*
 * Turns clicks on framed controls into calls on the processor, which holds both the armed target
 * and the MIDI map; the overlay remembers only the last change count and armed flag, to know when
 * to repaint. Its owner supplies the targets and the banner and pass-through areas, and has to
 * call refresh() for a mapping learned meanwhile to appear. mouseDown tests the banner first, then
 * the targets, then treats the rest as empty space. The XY pad is one target for three parameters,
 * so it opens a menu where other targets act at once.
 */
#include "panels/midilearn/LearnOverlay.h"

#include "editor/look/Popups.h"
#include "editor/look/Theme.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace bv
{
namespace
{
const juce::Colour dimColour = theme::learnShade;
const juce::Colour armedFill = theme::accent.withAlpha ((juce::uint8) 0x1f), armedOutline = theme::accent;
const juce::Colour mappedOutline = theme::deckB.withAlpha ((juce::uint8) 0xe6),
                   unmappedOutline = theme::textDim.withAlpha ((juce::uint8) 0x80);
const juce::Colour labelFill = theme::learnLabel, labelText = theme::text;
const juce::Colour bannerFill = theme::learnBanner, bannerOutline = theme::accent.withAlpha ((juce::uint8) 0xcc),
                   doneFill = theme::accent;

// One row per parameter behind the pad: label prefixes the text on the frame, menuLabel is the
// menu entry, and id with mode names the mapping in calls to the processor.
struct PadMapping
{
    const char* label;
    const char* menuLabel;
    const char* id;
    int mode;
};

// The three mappings the XY pad stands for.
constexpr PadMapping padMappings[] = {
    { "X", "X (beat length / size) - knob or fader", ids::liveFxX, MidiMapping::Absolute },
    { "Y", "Y (amount) - knob or fader", ids::liveFxY, MidiMapping::Absolute },
    { "On", "On while held - pad or key", ids::liveFxOn, MidiMapping::Momentary },
};
} // namespace

LearnOverlay::LearnOverlay (BrumvelAudioProcessor& p) : processor (p), self (this)
{
    setInterceptsMouseClicks (true, false);
}

LearnOverlay::~LearnOverlay()
{
    self = nullptr;
    targets.clear();
    passThrough.clear();
    onDone = nullptr;
}

// Replaces the whole list, so a pointer from an earlier findTargetAt() must not be used
// afterwards.
void LearnOverlay::setTargets (std::vector<LearnTarget> newTargets)
{
    targets = std::move (newTargets);
    repaint();
}

// Compares a counter and a flag instead of the mappings, so frequent calls cost little and repaint
// only after a change.
void LearnOverlay::refresh()
{
    const auto count = (juce::int64) processor.getMidiMapChangeCount();
    const bool armed = processor.isMidiLearnArmed();
    if (count == lastChangeCount && armed == lastArmed)
        return;
    lastChangeCount = count;
    lastArmed = armed;
    repaint();
}

// Returning false makes JUCE offer the click to whatever lies beneath the overlay.
bool LearnOverlay::hitTest (int x, int y)
{
    for (const auto& r : passThrough)
        if (r.contains (x, y))
            return false;
    return true;
}

juce::Rectangle<int> LearnOverlay::getDoneButtonBounds() const
{
    // The button is the right-hand 64 pixels of the banner inside a 3 pixel border; a narrower
    // banner becomes all button. Painting and clicking share this rectangle.
    const auto inner = bannerBounds.reduced (3);
    return inner.withLeft (inner.getRight() - juce::jmin (64, inner.getWidth()));
}

juce::Rectangle<int> LearnOverlay::getFrame (const LearnTarget& t) const
{
    if (t.component == nullptr || ! t.component->isVisible())
        return {};
    // getLocalArea converts through the component hierarchy, so a control may be nested at any
    // depth.
    return getLocalArea (t.component, t.component->getLocalBounds());
}

const LearnTarget* LearnOverlay::findTargetAt (juce::Point<int> point) const
{
    for (const auto& t : targets)
        if (t.component != nullptr && t.component->isVisible() && getFrame (t).contains (point))
            return &t;
    return nullptr;
}

// The pad counts as armed when any of its three parameters is pending. For other targets the mode
// and value must match too, so that two controls on the same parameter with different values do
// not both light up.
bool LearnOverlay::isArmedFor (const LearnTarget& t) const
{
    if (! processor.isMidiLearnArmed())
        return false;
    const auto& pending = processor.getPendingMidiLearn();
    if (t.isXYPad)
        return pending.target == ids::liveFxX || pending.target == ids::liveFxY || pending.target == ids::liveFxOn;
    return pending.target == t.paramId && pending.mode == t.mode && std::abs (pending.value - t.value) < 1.0e-4f;
}

juce::String LearnOverlay::getMappingText (const LearnTarget& t) const
{
    if (! t.isXYPad)
        return processor.describeMidiMapping (t.paramId, t.mode, t.value);

    // Unmapped parts are left out: with X on "CC 7 ch2", Y unmapped and On on "Note C3", the text
    // is "X: CC 7 ch2  On: Note C3".
    juce::StringArray parts;
    for (const auto& m : padMappings)
        if (const auto text = processor.describeMidiMapping (m.id, m.mode, 0.0f); text.isNotEmpty())
            parts.add (juce::String (m.label) + ": " + text);
    return parts.joinIntoString ("  ");
}

void LearnOverlay::armLearn (const juce::String& id, int mode, float value)
{
    processor.armMidiLearn (id, mode, value);
    refresh();
    // Needed besides refresh(): moving the arm from one control to another can leave both the
    // count and the armed flag unchanged, and the highlight would stay on the old control.
    repaint();
}

//==============================================================================
void LearnOverlay::paint (juce::Graphics& g)
{
    {
        // The clip keeps the pass-through areas undimmed. The saved state ends with this block, so
        // frames, labels and the banner are not clipped by it.
        juce::Graphics::ScopedSaveState state (g);
        for (const auto& r : passThrough)
            g.excludeClipRegion (r);
        g.fillAll (dimColour);
    }

    const auto font = makeUiFont (9.5f, juce::Font::bold);
    for (const auto& t : targets)
        if (t.component != nullptr && t.component->isVisible())
            paintTarget (g, t, font);

    // Painted last, so the banner covers any frame beneath it, just as mouseDown tests it first.
    paintBanner (g);
}

void LearnOverlay::paintTarget (juce::Graphics& g, const LearnTarget& t, const juce::Font& font)
{
    const auto frame = getFrame (t).toFloat();
    const juce::Rectangle<float> r (frame.getX() - 1.0f, frame.getY() - 1.0f,
                                    juce::jmax (0.0f, frame.getWidth() + 2.0f),
                                    juce::jmax (0.0f, frame.getHeight() + 2.0f));
    const bool armed = isArmedFor (t);
    const auto text = getMappingText (t);

    if (armed)
    {
        g.setColour (armedFill);
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (armedOutline);
    }
    else
    {
        g.setColour (text.isNotEmpty() ? mappedOutline : unmappedOutline);
    }
    g.drawRoundedRectangle (r, 4.0f, armed ? 2.0f : 1.0f);

    if (text.isEmpty())
        return;
    // The label is as wide as its text plus 8, but no wider than the frame or 40 pixels, whichever
    // is larger. Text 51 wide over a 26 pixel frame wants 59 and gets 40; drawFittedText then
    // squeezes it. Being right-aligned, the label sticks out to the left.
    const float w =
        juce::jmin ((float) ((int) std::ceil (font.getStringWidthFloat (text)) + 8), juce::jmax (40.0f, r.getWidth()));
    const juce::Rectangle<float> label (r.getRight() - w, r.getY() - 7.0f, w, 13.0f);
    g.setColour (labelFill);
    g.fillRoundedRectangle (label, 3.0f);
    g.setColour (labelText);
    g.setFont (font);
    g.drawFittedText (text, label.toNearestInt(), juce::Justification::centred, 1, 0.7f);
}

void LearnOverlay::paintBanner (juce::Graphics& g)
{
    const auto b = bannerBounds.toFloat();
    g.setColour (bannerFill);
    g.fillRoundedRectangle (b, 4.0f);
    g.setColour (bannerOutline);
    g.drawRoundedRectangle ({ b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                              juce::jmax (0.0f, b.getHeight() - 1.0f) },
                            4.0f, 1.0f);

    const auto done = getDoneButtonBounds();
    g.setColour (doneFill);
    g.fillRoundedRectangle (done.toFloat(), 3.0f);
    g.setColour (juce::Colours::black);
    g.setFont (makeUiFont (10.5f, juce::Font::bold));
    g.drawText ("DONE", done, juce::Justification::centred, true);

    g.setColour (labelText);
    const auto text = processor.isMidiLearnArmed()
                          ? "Now move a knob or press a pad on your MIDI controller (Esc: cancel)"
                          : "MIDI LEARN: click a control to map it. Right-click removes. Esc / DONE: finish";
    // Leaves room for the DONE button: in a banner 600 wide the text gets 514 pixels and ends 11
    // short of the button.
    const juce::Rectangle<int> area (bannerBounds.getX() + 8, bannerBounds.getY(),
                                     juce::jmax (0, juce::jmax (0, bannerBounds.getWidth() - 16) - 70),
                                     bannerBounds.getHeight());
    g.drawFittedText (text, area, juce::Justification::centred, 1, 0.7f);
}

//==============================================================================
void LearnOverlay::mouseDown (const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    const bool rightClick = e.mods.isRightButtonDown();

    // The banner swallows every click on it, so a control underneath cannot be armed by accident.
    // Nothing here touches the overlay after onDone() returns.
    if (bannerBounds.contains (point))
    {
        if (getDoneButtonBounds().contains (point) && onDone)
            onDone();
        return;
    }

    if (const auto* hit = findTargetAt (point))
    {
        // Copied, because hit points into targets and would dangle if the list were replaced
        // during the handling below.
        const auto t = *hit;
        if (t.isXYPad)
        {
            showXYPadMenu (t, rightClick);
        }
        else if (rightClick)
        {
            // Also drops a pending learn for another control, so a right-click leaves nothing
            // armed.
            processor.cancelMidiLearn();
            processor.removeMidiMapping (t.paramId, t.mode, t.value);
            refresh();
        }
        else if (isArmedFor (t))
        {
            processor.cancelMidiLearn(); // a second click disarms
        }
        else
        {
            armLearn (t.paramId, t.mode, t.value);
        }
        repaint();
        return;
    }

    // Any click on empty space cancels a pending learn; only a right-click goes on to offer the
    // menu.
    processor.cancelMidiLearn();
    if (rightClick)
        showMenuFor (*this, makeRemoveAllMenu(),
                     juce::PopupMenu::Options().withTargetScreenArea (
                         juce::Rectangle<int> (1, 1).withPosition (e.getScreenPosition())));
    repaint();
}

juce::PopupMenu LearnOverlay::makeRemoveAllMenu()
{
    juce::PopupMenu menu;
    juce::PopupMenu::Item item ("Remove all MIDI mappings");
    // Read when the menu is built: with no mappings the entry is greyed out.
    item.setEnabled (! processor.getMidiMap().empty());
    item.setAction ([safe = self] {
        if (safe == nullptr)
            return;
        safe->processor.clearMidiMap();
        safe->refresh();
        safe->repaint();
    });
    menu.addItem (std::move (item));
    return menu;
}

juce::PopupMenu LearnOverlay::makeXYPadMenu (bool rightClick)
{
    juce::PopupMenu menu;
    for (const auto& m : padMappings)
    {
        const juce::String id (m.id);
        const int mode = m.mode;
        const auto mapping = processor.describeMidiMapping (id, mode, 0.0f);
        const auto suffix = mapping.isNotEmpty() ? "  [" + mapping + "]" : juce::String();
        juce::PopupMenu::Item item ((rightClick ? "Remove " : "Learn ") + juce::String (m.menuLabel) + suffix);
        // Learning is possible for all three entries, even mapped ones; removing only for those
        // that have a mapping.
        item.setEnabled (! rightClick || mapping.isNotEmpty());
        // The action runs after the menu closes, when the overlay may be deleted. It holds its own
        // SafePointer, which is null by then, and copies of the id and mode.
        item.setAction ([safe = self, id, mode, rightClick] {
            if (safe == nullptr)
                return;
            if (rightClick)
            {
                safe->processor.removeMidiMapping (id, mode, 0.0f);
                safe->refresh();
                safe->repaint();
            }
            else
            {
                safe->armLearn (id, mode, 0.0f);
            }
        });
        menu.addItem (std::move (item));
    }
    return menu;
}

void LearnOverlay::showXYPadMenu (const LearnTarget& t, bool rightClick)
{
    // The order matters: the second call replaces the target area taken from the component, so the
    // menu opens at the pointer and not at the edge of the pad.
    auto options = juce::PopupMenu::Options().withTargetComponent (t.component);
    options =
        options.withTargetScreenArea (juce::Rectangle<int> (1, 1).withPosition (juce::Desktop::getMousePosition()));
    showMenuFor (*this, makeXYPadMenu (rightClick), options);
}
} // namespace bv
