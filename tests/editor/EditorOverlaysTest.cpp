// The editor's overlays headless: MIDI learn over the whole window (a control learnt by a
// click then played from a controller in the rendered audio, the target list, DONE, the
// settings pop-up's "MIDI Learn...", Escape's closing order) and the silent-deck badge.
#include "editor/PluginEditor.h"
#include "editor/widgets/Section.h"
#include "live/LiveRig.h"
#include "panels/settings/SettingsPanel.h"
#include "support/EditorHarness.h"
#include "support/AudioSide.h"

#include <gtest/gtest.h>

namespace
{
using livetest::setParam;

// A processor in a live rig with an editor opened on it, as a plug-in unless asked otherwise. The
// editor is declared after the rig, so it is destroyed before the processor it was made from.
// overlay() asks the editor afresh at each call, because the overlay comes and goes with learn
// mode and is null outside it.
struct Opened
{
    explicit Opened (bool standalone = false) : rig (standalone)
    {
        editor.reset (dynamic_cast<BrumvelAudioProcessorEditor*> (rig.p->createEditor()));
    }

    BrumvelAudioProcessor& p() { return *rig.p; }
    bv::LearnOverlay* overlay() { return editor->getLearnOverlay(); }

    livetest::Rig rig;
    std::unique_ptr<BrumvelAudioProcessorEditor> editor;
};

// Gives the first target with this ID, or null. The pointer leads into the overlay's own list, so
// look the target up again after a change of tab or deck, which changes the targets. The eight
// pattern slots share one ID, so this finds only the first of them.
const bv::LearnTarget* findTarget (const bv::LearnOverlay& overlay, const juce::String& id)
{
    for (const auto& t : overlay.getTargets())
        if (t.paramId == id)
            return &t;
    return nullptr;
}

// The largest value from index "from" on. It starts at 0, so an index at or past the end gives 0,
// which reads as silence.
float maxOf (const std::vector<float>& v, size_t from)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, v[i]);
    return m;
}

/** Visible along the whole way up to the editor. */
bool shown (juce::Component* c)
{
    // The walk stops at the editor without asking for the editor's own visibility, since a
    // headless editor need not be visible itself.
    for (; c != nullptr && dynamic_cast<BrumvelAudioProcessorEditor*> (c) == nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    // Null here means that the chain ended without meeting an editor, so a null or detached
    // component is not shown.
    return c != nullptr;
}

// Checks that the last eight targets are the slot buttons 1 to 8 in order, each setting the given
// parameter to its own number.
void expectPatternSlotsLast (const bv::LearnOverlay& overlay, const juce::String& id)
{
    const auto& targets = overlay.getTargets();
    // Guards the subtraction below, which is unsigned and would wrap round with fewer than eight
    // targets. A failure here leaves only this helper; the calling test goes on.
    ASSERT_GE (targets.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        // With 20 targets, i = 0 reads index 12 and i = 7 reads index 19.
        const auto& t = targets[targets.size() - 8 + (size_t) i];
        EXPECT_EQ (t.paramId, id);
        EXPECT_EQ (t.mode, (int) bv::MidiMapping::SetValue);
        EXPECT_FLOAT_EQ (t.value, (float) (i + 1));
        auto* button = dynamic_cast<juce::Button*> (t.component);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getButtonText(), juce::String (i + 1));
    }
}
} // namespace

TEST (EditorMidiLearn, ACrossfaderLearntByAClickIsPlayedByTheController)
{
    Opened o;
    // Each deck gets hits of its own, so silence in one of the two peak lists later comes from the
    // crossfader and not from an empty pattern.
    livetest::addHits (o.p(), bv::kick, { 0, 8 });
    livetest::addHits (*o.p().getDeckB(), bv::closedHat, { 2, 6, 10, 14 });
    o.rig.set ("liveOn", 1.0f);
    o.rig.prepare();

    auto& ed = *o.editor;
    ed.showTab (7);
    // The result is the mode before the call: false on opening, true when the overlay was already
    // there.
    EXPECT_FALSE (ed.setMidiLearnMode (true));
    auto* overlay = o.overlay();
    ASSERT_NE (overlay, nullptr);
    const auto* crossfader = findTarget (*overlay, "liveXfade");
    ASSERT_NE (crossfader, nullptr);
    overlay->mouseDown (bvtest::pressAt (*overlay, overlay->getFrame (*crossfader).getCentre()));
    EXPECT_TRUE (overlay->isArmedFor (*crossfader));

    // Sends controller 7 on channel 2 through a real audio block. The block must also remove the
    // event from the MIDI buffer.
    const auto sendCc7 = [&] (int value) {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, value), 0);
        o.rig.buffer.clear();
        o.p().processBlock (o.rig.buffer, midi);
        EXPECT_TRUE (midi.isEmpty()) << "a learnt or mapped controller never reaches the instrument";
    };
    sendCc7 (64);
    // No messages are pumped in this test, so the processor's timer is run by hand before the
    // finished learn is checked, and the editor's before the snapshot.
    o.p().timerCallback();
    EXPECT_FALSE (overlay->isArmedFor (*crossfader));
    EXPECT_EQ (overlay->getMappingText (*crossfader), "CC 7 ch2");
    ed.timerCallback();
    bvtest::saveSnapshot (ed, "editor-midi-learn-live");

    // The two ends of the controller's range: 0 gives 0.0 and 127 gives 127 / 127 = 1.0.
    for (const int value : { 0, 127 })
    {
        sendCc7 (value);
        EXPECT_FLOAT_EQ (o.p().paramValue ("liveXfade"), value / 127.0f);
        o.rig.run (20); // the crossfader settles
        // Taken after the settling blocks, so peaks from the crossfade itself are left out of the
        // measurement.
        const size_t from = o.rig.peaks[0].size();
        o.rig.run (100);
        // Comparing two booleans checks both directions at once: the first list must be heard at 0
        // and silent at 127, the second the other way round.
        EXPECT_EQ (maxOf (o.rig.peaks[0], from) > 0.01f, value == 0) << "CC value " << value;
        EXPECT_EQ (maxOf (o.rig.peaks[1], from) > 0.01f, value == 127) << "CC value " << value;
    }
}

TEST (EditorMidiLearn, TargetsFollowTabAndDeckAndEndWithThePatternSlots)
{
    Opened o;
    auto& ed = *o.editor;
    ed.setMidiLearnMode (true);
    auto* overlay = o.overlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (ed.setMidiLearnMode (true)) << "already open";
    // A second call keeps the overlay that is there and does not build another.
    EXPECT_EQ (o.overlay(), overlay);
    EXPECT_EQ (overlay->getBounds(), ed.getLocalBounds());
    EXPECT_EQ (overlay->bannerBounds, juce::Rectangle<int> (200, 46, 620, 22));
    // Above everything but the tool-tip window.
    const int at = ed.getIndexOfChildComponent (overlay);
    // A higher child index is further in front, so whatever follows the overlay covers it.
    for (int i = at + 1; i < ed.getNumChildComponents(); ++i)
        EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (ed.getChildComponent (i)), nullptr) << i;

    // The Kick tab: the header's and the Kick page's controls, shown ones only.
    ASSERT_NE (findTarget (*overlay, "run"), nullptr);
    ASSERT_NE (findTarget (*overlay, "bpm"), nullptr);
    EXPECT_EQ (findTarget (*overlay, "liveXfade"), nullptr);
    for (const auto& t : overlay->getTargets())
        EXPECT_TRUE (shown (t.component)) << t.paramId;
    expectPatternSlotsLast (*overlay, "pattern");

    // The tab buttons take clicks through the overlay.
    auto* liveTab = bvtest::findButton (ed, "Live");
    ASSERT_NE (liveTab, nullptr);
    // JUCE's getComponentAt() finds nothing in an invisible component, so the editor has to be
    // made visible before the two hit tests.
    ed.setVisible (true);
    // The overlay lies over the tab buttons and spans the whole editor, so getting the button back
    // means that the overlay lets this point through, while the point in the page area below stays
    // with the overlay.
    EXPECT_EQ (ed.getComponentAt (liveTab->getBounds().getCentre()), liveTab);
    EXPECT_EQ (ed.getComponentAt (juce::Point<int> (300, 300)), overlay);

    // The Live tab adds the Live panel's targets once (its page is not walked).
    ed.showTab (7);
    // Counted rather than looked up, because findTarget() stops at the first match and would not
    // notice a second one.
    int crossfaders = 0;
    for (const auto& t : overlay->getTargets())
        crossfaders += t.paramId == "liveXfade" ? 1 : 0;
    EXPECT_EQ (crossfaders, 1);
    ASSERT_NE (findTarget (*overlay, "action:autoMix"), nullptr);
    EXPECT_EQ (findTarget (*overlay, "action:autoMix")->mode, (int) bv::MidiMapping::Action);
    expectPatternSlotsLast (*overlay, "pattern");

    // Editing deck B: the slots map deck B's pattern.
    auto* card = bvtest::findFirst<bv::Section> (ed, [] (bv::Section& s) { return s.getTitle() == "Edit"; });
    ASSERT_NE (card, nullptr);
    // Searched for inside the card only, so that a "B" button elsewhere in the editor is not
    // picked.
    auto* deckB = bvtest::findButton (*card, "B");
    ASSERT_NE (deckB, nullptr);
    deckB->triggerClick();
    // triggerClick() only posts the click, so the list changes on a later turn of the loop. The
    // last target is a slot, which makes its ID enough to wait for.
    ASSERT_TRUE (bvtest::pumpUntil ([&] { return overlay->getTargets().back().paramId == "B:pattern"; }, 1000));
    expectPatternSlotsLast (*overlay, "B:pattern");

    ed.showTab (0);
    // Away from the Live tab its targets go, and the slots map "pattern" again although deck B was
    // being edited there.
    EXPECT_EQ (findTarget (*overlay, "liveXfade"), nullptr);
    expectPatternSlotsLast (*overlay, "pattern");
}

TEST (EditorMidiLearn, DoneClosesOnTheNextLoopTurnAndTheBannerElseDoesNothing)
{
    Opened o;
    auto& ed = *o.editor;
    ed.setMidiLearnMode (true);
    auto* overlay = o.overlay();
    // Armed directly on the processor, so the test can tell a learn that is cancelled from one
    // that is left alone.
    o.p().armMidiLearn ("bpm", 0, 0.0f);

    // A point inside the banner, which spans x 200 to 820 and y 46 to 68, but off the DONE button:
    // neither the overlay nor the pending learn may change.
    overlay->mouseDown (bvtest::pressAt (*overlay, { 300, 57 }));
    bvtest::pumpMessages (30);
    EXPECT_EQ (o.overlay(), overlay);
    EXPECT_TRUE (o.p().isMidiLearnArmed());

    overlay->mouseDown (bvtest::pressAt (*overlay, overlay->getDoneButtonBounds().getCentre()));
    // The overlay must outlive its own mouseDown(); deleting it there would destroy the component
    // whose handler is still running.
    EXPECT_EQ (o.overlay(), overlay) << "not inside the click";
    EXPECT_TRUE (bvtest::pumpUntil ([&] { return o.overlay() == nullptr; }, 1000));
    EXPECT_FALSE (o.p().isMidiLearnArmed());

    // An editor closed before the message arrives: the message does nothing.
    ed.setMidiLearnMode (true);
    o.p().armMidiLearn ("bpm", 0, 0.0f);
    o.overlay()->mouseDown (bvtest::pressAt (*o.overlay(), o.overlay()->getDoneButtonBounds().getCentre()));
    // The click has queued the close and the editor goes before the queue is served. The pumping
    // below then delivers the message with no editor left to act on.
    o.editor.reset();
    EXPECT_FALSE (o.p().isMidiLearnArmed()) << "closing the editor cancels a pending learn";
    bvtest::pumpMessages (30);
}

TEST (EditorMidiLearn, MidiLearnFromTheSettingsClosesThePopUpFirst)
{
    Opened o;
    auto& ed = *o.editor;
    auto* gear = bvtest::findFirst<bv::GearButton> (ed, [] (auto&) { return true; });
    ed.toggleSettingsPopup();
    auto* popup = bvtest::findFirst<bv::SettingsPopup> (ed, [] (auto&) { return true; });
    ASSERT_NE (popup, nullptr);
    auto* panel = dynamic_cast<bv::SettingsPanel*> (popup->getContent());
    ASSERT_NE (panel, nullptr);

    // The popup and panel pointers are not used after this click, because the pop-up is to be gone
    // by the time the overlay appears.
    panel->learnButton.triggerClick();
    ASSERT_TRUE (bvtest::pumpUntil ([&] { return o.overlay() != nullptr; }, 1000));
    EXPECT_FALSE (ed.isSettingsPopupOpen());
    // The gear's lit state must follow the pop-up even when something other than the gear closes
    // it.
    EXPECT_FALSE (gear->getToggleState());
}

TEST (EditorMidiLearn, EscapeCancelsAPendingLearnFirstThenEndsLearnThenClosesSettings)
{
    Opened o;
    auto& ed = *o.editor;
    const auto escape = [&] { return ed.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };
    EXPECT_FALSE (escape());

    ed.setMidiLearnMode (true);
    o.p().armMidiLearn ("bpm", 0, 0.0f);
    // With a learn pending, Escape gives up that learn alone and the overlay stays for another
    // try; only the next press ends the mode. Each press undoes one layer and is taken as long as
    // there was one.
    EXPECT_TRUE (escape());
    EXPECT_NE (o.overlay(), nullptr);
    EXPECT_FALSE (o.p().isMidiLearnArmed());
    EXPECT_TRUE (escape());
    EXPECT_EQ (o.overlay(), nullptr);

    ed.toggleSettingsPopup();
    EXPECT_TRUE (escape());
    EXPECT_FALSE (ed.isSettingsPopupOpen());
    EXPECT_FALSE (escape());

    // Closing by the mode call cancels too.
    ed.setMidiLearnMode (true);
    o.p().armMidiLearn ("bpm", 0, 0.0f);
    // True, because the mode was on before the call; leaving it this way drops the pending learn
    // in the same step.
    EXPECT_TRUE (ed.setMidiLearnMode (false));
    EXPECT_EQ (o.overlay(), nullptr);
    EXPECT_FALSE (o.p().isMidiLearnArmed());
}

TEST (EditorBadge, NamesWhyDeckAIsSilentAndTintsTheLiveTab)
{
    Opened o;
    auto& ed = *o.editor;
    auto* badge = bvtest::findFirst<BrumvelAudioProcessorEditor::FadedOutBadge> (ed, [] (auto&) { return true; });
    auto* liveTab = bvtest::findButton (ed, "Live");
    ASSERT_TRUE (badge != nullptr && liveTab != nullptr);
    const auto tint = [&] { return liveTab->findColour (juce::TextButton::buttonColourId).getARGB(); };

    // The reasons have an order: bands first, then the fader, and the crossfader when neither
    // applies. In the second row the fader at 0.05 squares to 0.0025, low enough to count as down,
    // yet the bands are named.
    const struct
    {
        bool kills[3];
        float highDb;
        float fader;
        const char* reason;
    } cases[] = {
        { { true, true, true }, 0.0f, 1.0f, "all bands killed" },
        { { true, true, false }, -40.0f, 0.05f, "all bands killed" }, // before the fader
        { { true, true, false }, -39.0f, 0.09f, "fader down" }, // 0.0081 < 0.01
        { { false, false, false }, 0.0f, 0.1f, "crossfader at B" }, // 0.01 is not down
    };
    // No audio runs here, so the mixer's silence flag is set by hand. The flag decides whether the
    // badge shows, the parameters decide which reason it gives.
    bvtest::AudioSide::liveMixer (o.p()).deckASilent.store (true);
    for (const auto& c : cases)
    {
        setParam (o.p(), "liveA_killLow", c.kills[0] ? 1.0f : 0.0f);
        setParam (o.p(), "liveA_killMid", c.kills[1] ? 1.0f : 0.0f);
        setParam (o.p(), "liveA_killHigh", c.kills[2] ? 1.0f : 0.0f);
        setParam (o.p(), "liveA_high", c.highDb);
        setParam (o.p(), "liveA_fader", c.fader);
        // The badge and the tab's tint are brought up to date by the editor's timer, so one tick
        // is needed after each change of parameters.
        ed.timerCallback();
        EXPECT_TRUE (badge->isVisible()) << c.reason;
        EXPECT_EQ (badge->text, "Deck A is silent (Live: " + juce::String (c.reason) + ")");
        // In ARGB order: the alpha 0x59 is 89 of 255, so the red covers the tab at about 35 %.
        EXPECT_EQ (tint(), 0x59ff2e3au);
    }
    bvtest::saveSnapshot (ed, "editor-silent-deck-badge");

    ed.showTab (7); // the Live tab shows why itself
    // No timer tick since the change of tab: showTab() has to update the badge itself.
    EXPECT_FALSE (badge->isVisible());
    EXPECT_EQ (badge->text, "");
    EXPECT_EQ (tint(), 0xff10141bu);

    ed.showTab (1);
    EXPECT_TRUE (badge->isVisible());
    bvtest::AudioSide::liveMixer (o.p()).deckASilent.store (false);
    // The flag is only polled, so the badge goes at the next tick after deck A is heard again.
    ed.timerCallback();
    EXPECT_FALSE (badge->isVisible());
    EXPECT_EQ (tint(), 0xff10141bu);

    // Shown again by hand, as the tick above has just hidden it. Releasing the mouse on it must
    // lead from tab 1 to the Live tab.
    badge->setVisible (true);
    const auto inside = bvtest::pressAt (*badge, { 5, 5 });
    badge->mouseUp (inside);
    EXPECT_EQ (ed.getCurrentTab(), 7);
}
