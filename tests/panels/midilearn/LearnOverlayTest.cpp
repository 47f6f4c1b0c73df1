// The MIDI-learn overlay on its own: the walk that finds tagged controls, which target a
// click hits, arming, disarming and removing by clicks, the banner, the pass-through areas,
// the XY pad's three mappings and the two menus.
#include "editor/look/Theme.h"
#include "panels/midilearn/LearnOverlay.h"
#include "processor/PluginProcessor.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Mode = bv::MidiMapping::Mode;

/** A window-sized root holding a few controls, with the overlay over it. */
struct Fixture
{
    // The order of the calls matters: the controls join the root first and the overlay last, so
    // the overlay lies on top and receives the mouse.
    Fixture()
    {
        p->setRateAndBufferSizeDetails (48000.0, 64);
        p->prepareToPlay (48000.0, 64);
        root.setSize (600, 300);
        for (auto* c : { &knob, &below, &hidden, &pad })
            root.addAndMakeVisible (*c);
        knob.setBounds (10, 100, 60, 60);
        below.setBounds (40, 100, 60, 60); // overlaps the knob's right half
        hidden.setBounds (200, 100, 60, 60);
        hidden.setVisible (false);
        pad.setBounds (300, 100, 200, 80);

        overlay.setBounds (root.getLocalBounds());
        overlay.bannerBounds = { 20, 10, 400, 22 };
        root.addAndMakeVisible (overlay);
        // The order of this list decides which target wins where two overlap. The tests also use
        // its indices: 0 knob, 1 slot button, 2 hidden control, 3 XY pad.
        overlay.setTargets ({ { &knob, "fmIndex", Mode::Absolute, 0.0f, false },
                              { &below, "pattern", Mode::SetValue, 3.0f, false },
                              { &hidden, "snTune", Mode::Absolute, 0.0f, false },
                              { &pad, "liveFxX", Mode::Absolute, 0.0f, true } });
    }

    // Sends only the press, on which the overlay acts. It goes straight to the overlay, so hitTest
    // and the pass-through areas play no part.
    void click (juce::Point<int> where, bool right = false)
    {
        overlay.mouseDown (bvtest::pressAt (
            overlay, where, right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }
    /** Arms a target and lets the processor learn a controller for it. */
    void map (const juce::String& id, int mode, float value, int cc)
    {
        p->armMidiLearn (id, mode, value);
        // At least two channels, even if the processor reports fewer outputs.
        juce::AudioBuffer<float> buffer (juce::jmax (2, p->getTotalNumOutputChannels()), 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 100), 0);
        p->processBlock (buffer, midi);
        // The controller arrives in the block above. The timer callback is called by hand because
        // no message loop runs here to complete the mapping.
        p->timerCallback();
    }

    // The overlay refers to the processor, and the controls are children of the root. Declared in
    // this order, the overlay is destroyed first and the processor last.
    std::unique_ptr<BrumvelAudioProcessor> p = bvtest::makePlugin();
    juce::Component root, knob, below, hidden, pad;
    bv::LearnOverlay overlay { *p };
};
} // namespace

TEST (LearnTargetWalk, SkipsHiddenAndExcludedAndStopsAtTaggedControls)
{
    juce::Component root, tagged, innerTagged, box, boxed, hiddenTagged, excluded, excludedTagged, untaggedMode;
    for (auto* c : { &tagged, &box, &hiddenTagged, &excluded, &untaggedMode })
        root.addAndMakeVisible (*c);
    // A tagged control inside another tagged one: the walk must stop at the outer and never report
    // the inner. The box below has no tag, so the walk goes through it to its child.
    tagged.addAndMakeVisible (innerTagged);
    box.addAndMakeVisible (boxed);
    excluded.addAndMakeVisible (excludedTagged);
    hiddenTagged.setVisible (false);

    bv::setMidiLearnParam (tagged, "run", 1);
    bv::setMidiLearnParam (innerTagged, "inner", 0);
    bv::setMidiLearnParam (boxed, "swing", 0);
    bv::setMidiLearnParam (hiddenTagged, "hidden", 0);
    bv::setMidiLearnParam (excludedTagged, "excluded", 0);
    // Sets the property directly instead of using setMidiLearnParam, which would store a mode too.
    untaggedMode.getProperties().set ("midiLearnParam", "bpm"); // no mode: continuous

    std::vector<bv::LearnTarget> out;
    bv::collectMidiLearnTargets (root, out, { &excluded });
    // Six components carry a tag and three remain: the inner one, the hidden one and the one in
    // the excluded branch drop out. The rest come in child order: run, swing, bpm.
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].component, &tagged);
    EXPECT_EQ (out[0].paramId, "run");
    EXPECT_EQ (out[0].mode, 1);
    EXPECT_EQ (out[1].component, &boxed);
    EXPECT_EQ (out[2].paramId, "bpm");
    EXPECT_EQ (out[2].mode, 0);
    for (const auto& t : out)
        EXPECT_FALSE (t.isXYPad);
}

TEST (LearnOverlay, ClicksArmDisarmAndRemoveTheFirstShownTargetUnderThePoint)
{
    Fixture f;
    const auto& targets = f.overlay.getTargets();

    // Where the knob and the slot button overlap, the knob (first in the list) wins.
    f.click ({ 50, 130 });
    EXPECT_TRUE (f.p->isMidiLearnArmed());
    EXPECT_EQ (f.p->getPendingMidiLearn().target, "fmIndex");
    EXPECT_TRUE (f.overlay.isArmedFor (targets[0]));
    EXPECT_FALSE (f.overlay.isArmedFor (targets[1]));

    f.click ({ 50, 130 }); // a second click disarms
    EXPECT_FALSE (f.p->isMidiLearnArmed());

    // The knob covers x 10 to 70 and the slot button 40 to 100, so 50 lies in both but 90 only in
    // the slot button.
    f.click ({ 90, 130 });
    EXPECT_EQ (f.p->getPendingMidiLearn().target, "pattern");
    EXPECT_EQ (f.p->getPendingMidiLearn().mode, (int) Mode::SetValue);
    EXPECT_FLOAT_EQ (f.p->getPendingMidiLearn().value, 3.0f);

    // A hidden control is not hit: the click lands on empty space and disarms.
    EXPECT_EQ (f.overlay.findTargetAt ({ 230, 130 }), nullptr);
    // The hidden control stays in the list, but an empty frame leaves nothing of it to hit.
    EXPECT_TRUE (f.overlay.getFrame (targets[2]).isEmpty());
    f.click ({ 230, 130 });
    EXPECT_FALSE (f.p->isMidiLearnArmed());

    // A right-click removes that control's mapping, and only that one.
    f.map ("fmIndex", Mode::Absolute, 0.0f, 20);
    f.map ("pattern", Mode::SetValue, 3.0f, 21);
    EXPECT_EQ (f.overlay.getMappingText (targets[0]), "CC 20");
    // Armed for a different control, so the next check shows that a right-click also cancels a
    // pending learn.
    f.p->armMidiLearn ("snTune", 0, 0.0f);
    // x = 20 lies in the knob only, left of the overlap.
    f.click ({ 20, 130 }, true);
    EXPECT_FALSE (f.p->isMidiLearnArmed());
    EXPECT_EQ (f.overlay.getMappingText (targets[0]), "");
    EXPECT_EQ (f.overlay.getMappingText (targets[1]), "CC 21");
}

TEST (LearnOverlay, ArmedMeansSameIdModeAndNearlyTheSameValue)
{
    Fixture f;
    // The values may differ slightly: 0.00009 away still counts as the same target, 0.0002 does
    // not. A different mode or the deck B id is a different target even at the same value.
    const struct
    {
        const char* id;
        int mode;
        float value;
        bool armed;
    } cases[] = {
        { "pattern", Mode::SetValue, 3.0f, true },     { "pattern", Mode::SetValue, 3.00009f, true },
        { "pattern", Mode::SetValue, 3.0002f, false }, { "pattern", Mode::Toggle, 3.0f, false },
        { "B:pattern", Mode::SetValue, 3.0f, false },
    };
    const bv::LearnTarget slot { &f.below, "pattern", Mode::SetValue, 3.0f, false };
    for (const auto& c : cases)
    {
        // Arming again replaces the pending target, so no cancel is needed between cases.
        f.p->armMidiLearn (c.id, c.mode, c.value);
        EXPECT_EQ (f.overlay.isArmedFor (slot), c.armed) << c.id << " " << c.mode << " " << c.value;
    }
    f.p->cancelMidiLearn();
    EXPECT_FALSE (f.overlay.isArmedFor (slot));

    // The pad stands for three ids: any of them, in any mode, shows it armed.
    const auto& pad = f.overlay.getTargets()[3];
    for (const char* id : { "liveFxX", "liveFxY", "liveFxOn" })
    {
        // This mode and value do not belong to any of the pad's own mappings, which shows that
        // only the id counts for the pad.
        f.p->armMidiLearn (id, Mode::Toggle, 5.0f);
        EXPECT_TRUE (f.overlay.isArmedFor (pad)) << id;
    }
    // Another effect parameter with the same prefix is not one of the pad's three.
    f.p->armMidiLearn ("liveFxType", Mode::SetValue, 0.0f);
    EXPECT_FALSE (f.overlay.isArmedFor (pad));
}

TEST (LearnOverlay, TheBannerSwallowsClicksAndOnlyDoneFinishes)
{
    Fixture f;
    int done = 0;
    f.overlay.onDone = [&] { ++done; };
    // DONE is 64 pixels wide and sits 3 pixels inside the banner: 20 + 400 - 64 - 3 = 353 from the
    // left, 10 + 3 = 13 from the top, and 22 - 6 = 16 high. The wider banner below gives 200 + 620
    // - 67 = 753 by the same sum.
    EXPECT_EQ (f.overlay.getDoneButtonBounds(), juce::Rectangle<int> (353, 13, 64, 16));
    f.overlay.bannerBounds = { 200, 46, 620, 22 };
    EXPECT_EQ (f.overlay.getDoneButtonBounds(), juce::Rectangle<int> (753, 49, 64, 16));
    // Back to the fixture's banner, because the click positions below rely on it.
    f.overlay.bannerBounds = { 20, 10, 400, 22 };

    // Something has to be armed, or a click that wrongly cancels could not be told from one that
    // is swallowed.
    f.p->armMidiLearn ("fmIndex", 0, 0.0f);
    f.click ({ 100, 20 }, false); // inside the banner, left of DONE
    f.click ({ 100, 20 }, true);
    EXPECT_EQ (done, 0);
    EXPECT_TRUE (f.p->isMidiLearnArmed()) << "not even a cancel";

    f.click ({ 380, 20 });
    EXPECT_EQ (done, 1);
}

TEST (LearnOverlay, PassThroughAreasLetClicksReachTheControlsBelow)
{
    Fixture f;
    // The area spans y 200 to 228, so 210 falls through it while 240 just below still belongs to
    // the overlay.
    f.overlay.passThrough.add ({ 10, 200, 100, 28 });
    EXPECT_FALSE (f.overlay.hitTest (50, 210));
    EXPECT_TRUE (f.overlay.hitTest (50, 240));
    EXPECT_TRUE (f.overlay.hitTest (50, 130));
    // JUCE components start out hidden, and getComponentAt finds nothing in a hidden root.
    f.root.setVisible (true);
    // No control lies at this point, so once the overlay declines it the root itself is found.
    EXPECT_EQ (f.root.getComponentAt (50, 210), &f.root);
    EXPECT_EQ (f.root.getComponentAt (50, 240), &f.overlay);
}

TEST (LearnOverlay, TheXYPadStandsForXYAndOnThroughItsMenu)
{
    Fixture f;
    const auto& pad = f.overlay.getTargets()[3];
    EXPECT_EQ (f.overlay.getMappingText (pad), "");
    f.map ("liveFxX", Mode::Absolute, 0.0f, 30);
    f.map ("liveFxOn", Mode::Momentary, 0.0f, 31);
    // Y has no mapping and is left out of the text altogether.
    EXPECT_EQ (f.overlay.getMappingText (pad), "X: CC 30  On: CC 31");

    // Copies the items, so they and their actions can be used after the temporary menu is gone.
    auto items = [] (const juce::PopupMenu& menu) {
        std::vector<juce::PopupMenu::Item> all;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            all.push_back (it.getItem());
        return all;
    };

    const auto learn = items (f.overlay.makeXYPadMenu (false));
    ASSERT_EQ (learn.size(), 3u);
    EXPECT_EQ (learn[0].text, "Learn X (beat length / size) - knob or fader  [CC 30]");
    EXPECT_EQ (learn[1].text, "Learn Y (amount) - knob or fader");
    EXPECT_EQ (learn[2].text, "Learn On while held - pad or key  [CC 31]");
    for (const auto& item : learn)
        EXPECT_TRUE (item.isEnabled);
    // Calling the action directly does what choosing the item would, without opening a popup.
    learn[2].action();
    EXPECT_EQ (f.p->getPendingMidiLearn().target, "liveFxOn");
    // On is learnt as Momentary, so the effect lasts only while the pad or key is held.
    EXPECT_EQ (f.p->getPendingMidiLearn().mode, (int) Mode::Momentary);

    const auto remove = items (f.overlay.makeXYPadMenu (true));
    ASSERT_EQ (remove.size(), 3u);
    EXPECT_EQ (remove[0].text, "Remove X (beat length / size) - knob or fader  [CC 30]");
    EXPECT_TRUE (remove[0].isEnabled);
    // Y was never mapped, so there is nothing to remove. The item stays in the menu, greyed out,
    // which keeps the positions of the three entries fixed.
    EXPECT_FALSE (remove[1].isEnabled);
    remove[0].action();
    EXPECT_EQ (f.overlay.getMappingText (pad), "On: CC 31");
}

TEST (LearnOverlay, RemoveAllIsDisabledWithAnEmptyMapAndLateActionsDoNothing)
{
    // Returns a copy of the first item, which outlives the menu it came from.
    auto itemOf = [] (const juce::PopupMenu& menu) {
        juce::PopupMenu::MenuItemIterator it (menu);
        EXPECT_TRUE (it.next());
        return it.getItem();
    };

    auto f = std::make_unique<Fixture>();
    auto empty = itemOf (f->overlay.makeRemoveAllMenu());
    EXPECT_EQ (empty.text, "Remove all MIDI mappings");
    EXPECT_FALSE (empty.isEnabled);

    f->map ("fmIndex", Mode::Absolute, 0.0f, 20);
    f->map ("liveFxX", Mode::Absolute, 0.0f, 21);
    auto all = itemOf (f->overlay.makeRemoveAllMenu());
    EXPECT_TRUE (all.isEnabled);
    all.action();
    EXPECT_TRUE (f->p->getMidiMap().empty());

    // Menus still open when the overlay closes: their actions find it gone.
    f->map ("fmIndex", Mode::Absolute, 0.0f, 20);
    auto late = itemOf (f->overlay.makeRemoveAllMenu());
    auto lateLearn = f->overlay.makeXYPadMenu (false);
    // The fixture owns the processor, so it is moved out before the fixture goes. Only the overlay
    // and the controls are destroyed, and the processor can still be inspected.
    auto processor = std::move (f->p);
    f.reset();
    late.action();
    juce::PopupMenu::MenuItemIterator it (lateLearn);
    ASSERT_TRUE (it.next());
    it.getItem().action();
    // The mapping made before the overlay closed is still there, so the late "remove all" did
    // nothing; the late "learn" armed nothing either.
    EXPECT_EQ (processor->getMidiMap().size(), 1u);
    EXPECT_FALSE (processor->isMidiLearnArmed());
}

TEST (LearnOverlay, AMappingLabelFitsItsTextButNeverOutgrowsTheWiderOfFortyAndTheFrame)
{
    Fixture f;
    // Declared after the fixture, so they are destroyed before the root that holds them.
    juce::Component narrow, wide, narrowLong;
    for (auto* c : { &narrow, &wide, &narrowLong })
        f.root.addAndMakeVisible (*c);
    narrow.setBounds (60, 40, 10, 30);
    wide.setBounds (100, 100, 200, 30);
    narrowLong.setBounds (60, 160, 10, 30);
    // These controls joined the root after the overlay and would lie above it; false keeps the
    // keyboard focus where it is.
    f.overlay.toFront (false);
    f.overlay.setTargets ({ { &narrow, "fmIndex", Mode::Absolute, 0.0f, false },
                            { &wide, "swing", Mode::Absolute, 0.0f, false },
                            { &narrowLong, "bpm", Mode::Absolute, 0.0f, false } });
    f.map ("fmIndex", Mode::Absolute, 0.0f, 20);
    int note = 1; // one source for each control: a shared one moves to the later control
    for (const char* id : { "swing", "bpm" })
    {
        f.p->armMidiLearn (id, Mode::Absolute, 0.0f);
        juce::AudioBuffer<float> buffer (juce::jmax (2, f.p->getTotalNumOutputChannels()), 64);
        juce::MidiBuffer midi;
        // Notes 1 and 2 are named C#-2 and D-2, as note 0 counts as C-2 here. Together with the
        // two-digit channel this gives a text too long for a narrow frame.
        midi.addEvent (juce::MidiMessage::noteOn (16, note++, (juce::uint8) 100), 0);
        f.p->processBlock (buffer, midi);
        f.p->timerCallback();
    }
    const auto longText = f.overlay.getMappingText (f.overlay.getTargets()[1]);
    ASSERT_EQ (longText, "Note C#-2 ch16");
    ASSERT_EQ (f.overlay.getMappingText (f.overlay.getTargets()[2]), "Note D-2 ch16");

    juce::Image image (juce::Image::ARGB, f.root.getWidth(), f.root.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Paints the overlay alone onto black, without the controls, so every lit pixel comes from
        // its frames and labels.
        f.overlay.paintEntireComponent (g, false);
    }
    bvtest::saveImage (image, "learn-overlay-labels");

    const auto font = bv::makeUiFont (9.5f, juce::Font::bold);
    // The expected label width: the text rounded up to whole pixels, plus 8 of padding.
    const auto textWidth = [&] (const juce::String& t) { return (int) std::ceil (font.getStringWidthFloat (t)) + 8; };
    const struct
    {
        juce::Component* control;
        int expectedWidth;
    } cases[] = {
        { &narrow, textWidth ("CC 20") }, // wider than its 12-pixel frame
        { &wide, textWidth (longText) }, // as wide as its text
        { &narrowLong, 40 }, // capped at 40 beside a narrow frame
    };
    // Font metrics vary between machines. The short text has to fit in 40 pixels and the long one
    // has to exceed it, or the cases would no longer tell fitting from capping.
    ASSERT_LT (textWidth ("CC 20"), 40);
    ASSERT_GT (textWidth (longText), 40);
    for (const auto& c : cases)
    {
        // A row of the label above the frame's top edge: the first and last lit pixels.
        const int y = c.control->getY() - 1 - 4;
        // With no lit pixel in the row both stay at -1, and the position check below fails.
        int first = -1, last = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBlue() > 8)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        // The label ends where the frame does, 1 pixel outside the control, so a label wider than
        // its frame grows to the left.
        EXPECT_NEAR (last + 1, c.control->getRight() + 1, 1) << c.expectedWidth;
        // Two pixels of slack, because faint pixels at the label's ends may fall below the
        // brightness limit.
        EXPECT_NEAR (last + 1 - first, c.expectedWidth, 2) << c.expectedWidth;
    }
}
