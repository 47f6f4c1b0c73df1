// The editor window headless: its fixed layout for both clients, what starts hidden, the
// component tree, painting, the first standalone roll, the settings pop-up and the meters
// the timer feeds.
#include "EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Section.h"
#include "panels/settings/SettingsPanel.h"
#include "processor/Settings.h"
#include "support/TestHelpers.h"
#include "support/AudioSide.h"

#include <gtest/gtest.h>

namespace
{
using Client = juce::AudioProcessor::WrapperType;

// A processor and the editor opened on it. The tests unpack it by position with structured
// bindings, so the order of the fields matters. It also makes the editor go first on destruction,
// while its processor is still alive.
struct Opened
{
    std::unique_ptr<BrumvelAudioProcessor> processor;
    std::unique_ptr<BrumvelAudioProcessorEditor> editor;
};

// Builds the processor as the given client would have it and opens its editor. The pointer is null
// if createEditor() returns another type, which the layout test checks before going on.
Opened openEditor (Client client)
{
    Opened o;
    o.processor = bvtest::makeProcessor (client);
    o.editor.reset (dynamic_cast<BrumvelAudioProcessorEditor*> (o.processor->createEditor()));
    return o;
}

// Finds a card by its title anywhere below root, or null. Cards on hidden tabs are found as well,
// which the layout and visibility tests need.
juce::Component* findNamedCard (juce::Component& root, const juce::String& title)
{
    return bvtest::findFirst<bv::Section> (root, [&] (bv::Section& s) { return s.getTitle() == title; });
}

// Finds a knob by parameter ID rather than by caption. It comes back as a plain component, so a
// test that needs the knob's own members casts it again.
juce::Component* findKnob (juce::Component& root, const juce::String& id)
{
    return bvtest::findFirst<bv::Knob> (root, [&] (bv::Knob& k) { return k.getParamId() == id; });
}

// All parameter values, normalised to 0..1 and in the processor's order, so that two calls can be
// compared as whole vectors. Only parameters are covered.
std::vector<float> soundValues (BrumvelAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

/** Visible along the whole way up to the editor (headless editors are never on screen). */
bool shown (juce::Component* c)
{
    // Every parent has to be asked, because a card on a hidden page may still have its own visible
    // flag set. The walk ends at the editor, whose own flag does not count.
    for (; c != nullptr && dynamic_cast<BrumvelAudioProcessorEditor*> (c) == nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

// Runs the layout tests once for the standalone app and once for the plug-in, since the two share
// one layout but not every button.
class EditorLayoutTest : public ::testing::TestWithParam<Client>
{};
} // namespace

TEST_P (EditorLayoutTest, EveryFixedRectangleInItsPlace)
{
    auto [processor, editor] = openEditor (GetParam());
    ASSERT_NE (editor, nullptr);
    auto& ed = *editor;
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1180, 912));
    EXPECT_FALSE (ed.isResizable());

    const bool standalone = GetParam() == juce::AudioProcessor::wrapperType_Standalone;
    auto* link = bvtest::findButton (ed, "Link");
    auto* hostSync = bvtest::findButton (ed, "Host Sync");
    ASSERT_NE (hostSync, nullptr);
    // The plug-in may either have no Link button or keep it hidden; both pass. Host Sync must
    // exist in both clients and is only hidden in the standalone app.
    EXPECT_EQ (link != nullptr && link->isVisible(), standalone);
    EXPECT_EQ (hostSync->isVisible(), ! standalone);

    // The Live tab has buttons of the same texts: the toolbar's are looked for in its card.
    auto& sequencer = *findNamedCard (ed, "Sequencer");
    // Positions are converted to the editor's coordinates, however deep a component sits. Hidden
    // pages are laid out too, so their cards are checked without changing the tab. The sums follow
    // the cards: Reverb ends at 104 + 181 = 285, Delay starts 10 below at 295 and ends at 476,
    // level with the Kick card's 104 + 372.
    const struct
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "Play", bvtest::findButton (ed, "Play"), { 198, 16, 54, 30 } },
        { "Host Sync / Link", standalone ? link : hostSync, { 258, 16, 98, 30 } },
        { "Randomize All", bvtest::findButton (ed, "Randomize All"), { 362, 16, 120, 30 } },
        { "Undo", bvtest::findButton (ed, "Undo"), { 488, 16, 54, 30 } },
        { "gear", bvtest::findFirst<bv::GearButton> (ed, [] (auto&) { return true; }), { 1148, 20, 22, 22 } },
        { "CPU meter", bvtest::findFirst<bv::CpuMeter> (ed, [] (auto&) { return true; }), { 1086, 6, 54, 52 } },
        { "Tempo", findKnob (ed, "bpm"), { 882, 0, 64, 64 } },
        { "Swing", findKnob (ed, "swing"), { 948, 0, 64, 64 } },
        { "Master", findKnob (ed, "masterGain"), { 1014, 0, 64, 64 } },
        { "Sequencer card", findNamedCard (ed, "Sequencer"), { 10, 486, 1160, 416 } },
        { "Kick card", findNamedCard (ed, "Kick"), { 10, 104, 1160, 372 } },
        { "Snare card", findNamedCard (ed, "Snare"), { 10, 104, 640, 372 } },
        { "Hi-Hats card", findNamedCard (ed, "Hi-Hats"), { 660, 104, 510, 372 } },
        { "Track EQ card", findNamedCard (ed, "Track EQ / Sends"), { 10, 104, 640, 372 } },
        { "Reverb card", findNamedCard (ed, "Reverb"), { 660, 104, 510, 181 } },
        { "Delay card", findNamedCard (ed, "Delay"), { 660, 295, 510, 181 } },
        { "Tube Compressor card", findNamedCard (ed, "Tube Compressor"), { 10, 104, 1160, 372 } },
        { "Copy", bvtest::findButton (ed, "Copy"), { 512, 492, 66, 26 } },
        { "Paste", bvtest::findButton (ed, "Paste"), { 584, 492, 66, 26 } },
        { "Clear Track", bvtest::findButton (ed, "Clear Track"), { 656, 492, 104, 26 } },
        { "Clear All", bvtest::findButton (ed, "Clear All"), { 766, 492, 104, 26 } },
        { "deck A", bvtest::findButton (sequencer, "A"), { 82, 492, 34, 26 } },
        { "deck B", bvtest::findButton (sequencer, "B"), { 118, 492, 34, 26 } },
        { "length 1/16", bvtest::findButton (ed, "1/16"), { 10 + 1160 - 246, 492, 44, 26 } },
        { "length 1/1", bvtest::findButton (ed, "1/1"), { 10 + 1160 - 246 + 188, 492, 44, 26 } },
        { "Gen x8", bvtest::findButton (ed, "Gen x8"), { 10 + 1070, 486 + 388, 76, 24 } },
        { "Generate", bvtest::findButton (ed, "Generate"), { 10 + 968, 486 + 388, 96, 24 } },
        { "Tempo toggle", bvtest::findButton (ed, "Tempo"), { 10 + 878, 486 + 388, 84, 24 } },
        { "genre box",
          bvtest::findFirst<juce::ComboBox> (ed, [] (juce::ComboBox& c) { return c.getItemText (0) == "Techno"; }),
          { 10 + 756, 486 + 388, 116, 24 } },
    };
    for (const auto& c : cases)
    {
        // A missing component ends the test here, before it would be dereferenced below.
        ASSERT_NE (c.component, nullptr) << c.name;
        EXPECT_EQ (bvtest::boundsIn (*c.component, ed), c.expected) << c.name;
    }

    // The order is that of the tab numbers used by showTab() and getCurrentTab(): Kick is 0 and
    // Live is 7.
    const char* tabs[] = { "Kick", "Bass", "Snare / Hats", "FM", "Sample", "Effects", "Master", "Live" };
    for (int i = 0; i < 8; ++i)
    {
        // The parent must be the editor itself, so that a button with the same text deeper in a
        // page is not taken for the tab.
        auto* tab = bvtest::findFirst<juce::TextButton> (
            ed, [&] (juce::TextButton& b) { return b.getButtonText() == tabs[i] && b.getParentComponent() == &ed; });
        ASSERT_NE (tab, nullptr) << tabs[i];
        // A pitch of 145 with a width of 139 leaves gaps of 6. The last tab starts at 10 + 145 * 7
        // = 1025 and ends at 1164, inside the 1180 wide window.
        EXPECT_EQ (tab->getBounds(), juce::Rectangle<int> (10 + 145 * i, 70, 139, 28)) << tabs[i];
        EXPECT_EQ (tab->getToggleState(), i == 0) << tabs[i];
    }
    for (int i = 0; i < 8; ++i)
    {
        auto* slot = bvtest::findButton (sequencer, juce::String (i + 1));
        ASSERT_NE (slot, nullptr);
        // The eighth slot starts at 160 + 42 * 7 = 454 and ends at 492, which leaves 20 pixels
        // before Copy at 512.
        EXPECT_EQ (bvtest::boundsIn (*slot, ed), juce::Rectangle<int> (160 + 42 * i, 492, 38, 26));
    }
}

TEST_P (EditorLayoutTest, StartsOnTheKickTabWithTheLiveOnlyControlsHidden)
{
    auto [processor, editor] = openEditor (GetParam());
    auto& ed = *editor;
    EXPECT_EQ (ed.getCurrentTab(), 0);
    EXPECT_TRUE (shown (findNamedCard (ed, "Kick")));
    // These cards exist from the start, so their absence from view has to come from themselves or
    // a hidden parent; shown() covers both.
    for (const char* hidden : { "Bass", "Snare", "FM Synth", "Sample Slicer", "Reverb", "Tube Compressor" })
        EXPECT_FALSE (shown (findNamedCard (ed, hidden))) << hidden;
    auto& sequencer = *findNamedCard (ed, "Sequencer");
    EXPECT_FALSE (bvtest::findButton (sequencer, "A")->isVisible());
    EXPECT_FALSE (bvtest::findButton (sequencer, "B")->isVisible());
    EXPECT_FALSE (
        bvtest::findFirst<BrumvelAudioProcessorEditor::FadedOutBadge> (ed, [] (auto&) { return true; })->isVisible());
    // The length buttons must show a choice from the start, and 1/16 is the one that is lit.
    EXPECT_TRUE (bvtest::findButton (ed, "1/16")->getToggleState());
    EXPECT_FALSE (bvtest::findButton (ed, "1/8")->getToggleState());

    // A tab click shows its page alone.
    bvtest::findButton (ed, "Effects")->triggerClick();
    // triggerClick() posts the click, so the page changes only once messages have run.
    bvtest::pumpMessages (20);
    EXPECT_EQ (ed.getCurrentTab(), 5);
    EXPECT_TRUE (shown (findNamedCard (ed, "Delay")));
    EXPECT_FALSE (shown (findNamedCard (ed, "Kick")));
    EXPECT_TRUE (bvtest::findButton (ed, "Effects")->getToggleState());
    EXPECT_FALSE (bvtest::findButton (ed, "Kick")->getToggleState());
}

TEST_P (EditorLayoutTest, ComponentTreeAudit)
{
    auto [processor, editor] = openEditor (GetParam());
    // Every knob must name a parameter the processor really has; a mistyped ID would otherwise
    // give a knob with nothing to control.
    for (auto* knob : bvtest::findAll<bv::Knob> (*editor))
        EXPECT_NE (processor->getParameterState().getParameter (knob->getParamId()), nullptr) << knob->getParamId();

    // A std::function, because the lambda has to call itself by name.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            // Only visible children have to fit, but the walk goes on into hidden ones, so visible
            // parts of hidden pages are checked too.
            if (child->isVisible())
            {
                // A child's bounds are relative to its parent, hence the parent's local bounds. In
                // a parent 640 wide, a child at x 600 with a width of 50 would end at 650 and
                // fail.
                EXPECT_TRUE (parent.getLocalBounds().contains (child->getBounds()))
                    << child->getName() << " " << typeid (*child).name() << " " << child->getBounds().toString()
                    << " in " << typeid (parent).name() << " " << parent.getLocalBounds().toString();
            }
            walk (*child);
        }
    };
    walk (*editor);
}

// The lambda supplies the last part of each test's name, so a failure says which client it
// happened in.
INSTANTIATE_TEST_SUITE_P (Clients, EditorLayoutTest,
                          ::testing::Values (juce::AudioProcessor::wrapperType_Standalone,
                                             juce::AudioProcessor::wrapperType_VST3),
                          [] (const auto& client) {
                              return client.param == juce::AudioProcessor::wrapperType_Standalone ? "Standalone"
                                                                                                  : "Vst3";
                          });

TEST (EditorPaint, HeaderTitleOnTheDarkWindowAndSnapshotsOfEveryTab)
{
    auto [processor, editor] = openEditor (juce::AudioProcessor::wrapperType_VST3);
    // File names for the snapshots, in the order of the tab numbers.
    const char* names[] = { "kick", "bass", "snare-hats", "fm", "sample", "effects", "master", "live" };
    for (int tab = 0; tab < 8; ++tab)
    {
        editor->showTab (tab);
        EXPECT_TRUE (bvtest::saveSnapshot (*editor, juce::String ("editor-") + names[tab]).existsAsFile());
    }

    // Taken at scale 1, so pixel positions equal the editor's coordinates. The last tab of the
    // loop is still open, but the pixels checked below all belong to the header.
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xff040507));
    // The filled title: a solid glyph pixel of the title colour inside "VELMORA"'s area.
    const auto title = edtest::brightestIn (image, { 21, 0, 170, 40 });
    EXPECT_LE (edtest::colourDistance (title, juce::Colour (0xffff4a57)), 8) << title.toString();
    // The whole title shows: nothing cut off at the top edge, nothing under the Play button.
    // (The glow may reach there; the glyphs' own colour may not.)
    EXPECT_GT (edtest::colourDistance (edtest::brightestIn (image, { 0, 0, 196, 2 }), juce::Colour (0xffff4a57)), 100);
    // A strip from x 194 to 198, ending where the Play button begins. A distance above 100 means
    // that even its brightest pixel is far from the title's colour.
    EXPECT_GT (edtest::colourDistance (edtest::brightestIn (image, { 194, 0, 4, 60 }), juce::Colour (0xffff4a57)), 100);
    // "TARVIX  v1.1.6" in the dim text colour below the title, nothing to its right.
    const auto maker = edtest::brightestIn (image, { 20, 42, 120, 14 });
    EXPECT_LE (edtest::colourDistance (maker, juce::Colour (0xff6c7d92)), 30) << maker.toString();
    // If the brightest pixel is no brighter than the window background, nothing lighter is drawn
    // in that area.
    EXPECT_EQ (edtest::brightestIn (image, { 150, 44, 40, 10 }).getBrightness(),
               juce::Colour (0xff040507).getBrightness());
}

TEST (EditorFirstRoll, TheFirstStandaloneEditorRollsOnceWithOneUndoSnapshot)
{
    auto processor = bvtest::makeStandalone();
    const auto before = soundValues (*processor);
    // Starts from an empty undo stack, so the single snapshot found afterwards can only come from
    // opening the editor.
    ASSERT_EQ (processor->getUndoDepth(), 0u);

    std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditor());
    // The roll happens within createEditor(): no messages are pumped before the check.
    EXPECT_EQ (processor->getUndoDepth(), 1u);
    const auto rolled = soundValues (*processor);
    EXPECT_NE (rolled, before);
    // Closed first, so the second editor is a fresh one. That it does not roll again shows that
    // the memory of the first roll outlives the editor.
    first.reset();

    std::unique_ptr<juce::AudioProcessorEditor> second (processor->createEditor());
    EXPECT_EQ (processor->getUndoDepth(), 1u);
    // The sound the user was left with must survive closing and opening the window.
    EXPECT_EQ (soundValues (*processor), rolled);

    // Undo takes the roll back.
    EXPECT_TRUE (processor->undo());
    EXPECT_EQ (soundValues (*processor), before);
}

TEST (EditorFirstRoll, ThePluginNeverRolls)
{
    auto processor = bvtest::makePlugin();
    // In a host the sound belongs to the project, so opening the editor may change neither a
    // parameter nor the undo stack.
    const auto before = soundValues (*processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_EQ (processor->getUndoDepth(), 0u);
    EXPECT_EQ (soundValues (*processor), before);
}

TEST (EditorSettingsPopup, GearOpensAndClosesEscapeAndOutsideClicksDismiss)
{
    auto [processor, editor] = openEditor (juce::AudioProcessor::wrapperType_VST3);
    auto& ed = *editor;
    auto* gear = bvtest::findFirst<bv::GearButton> (ed, [] (auto&) { return true; });
    ASSERT_NE (gear, nullptr);
    // Looked up anew at each use, because the pop-up is created on opening and destroyed on
    // closing; a kept pointer would dangle.
    auto popup = [&] { return bvtest::findFirst<bv::SettingsPopup> (ed, [] (auto&) { return true; }); };

    gear->triggerClick();
    // The gear's click is posted, so the pop-up appears only after the messages have run.
    bvtest::pumpMessages (20);
    ASSERT_NE (popup(), nullptr);
    EXPECT_TRUE (ed.isSettingsPopupOpen());
    // The pop-up component covers the whole editor so that it also receives clicks beside the
    // panel; the panel itself fills only getContentBounds().
    EXPECT_EQ (popup()->getBounds(), ed.getLocalBounds());
    EXPECT_TRUE (gear->getToggleState());
    // The gear stays clickable above the pop-up, and the panel hangs below it.
    EXPECT_GT (ed.getIndexOfChildComponent (gear), ed.getIndexOfChildComponent (popup()));
    EXPECT_GE (popup()->getContentBounds().getY(), gear->getBottom());
    EXPECT_NE (dynamic_cast<bv::SettingsPanel*> (popup()->getContent()), nullptr);
    bvtest::saveSnapshot (ed, "editor-settings-popup");

    // The gear works as a switch: the same click that opened the pop-up closes it, which needs the
    // gear to be in front of it.
    gear->triggerClick();
    bvtest::pumpMessages (20);
    EXPECT_EQ (popup(), nullptr);
    EXPECT_FALSE (gear->getToggleState());

    // Escape asks to close; the close comes after the key handler has returned.
    ed.toggleSettingsPopup();
    ASSERT_NE (popup(), nullptr);
    // Here the key goes to the pop-up itself and not through the editor, as it does when the
    // pop-up has the focus.
    EXPECT_TRUE (popup()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (bvtest::pumpUntil ([&] { return popup() == nullptr; }, 1000));
    EXPECT_FALSE (gear->getToggleState());

    // A click on the dimmed area beside the panel closes it too.
    ed.toggleSettingsPopup();
    // Kept only until the click has been sent; the pop-up it points to is deleted while the loop
    // below runs.
    auto* open = popup();
    ASSERT_NE (open, nullptr);
    const juce::Point<float> beside (20.0f, 800.0f);
    // Makes sure the chosen point really misses the panel, so a later change of the panel's size
    // cannot quietly turn this into a click inside it.
    ASSERT_FALSE (open->getContentBounds().toFloat().contains (beside));
    // A press built by hand: the same point serves as the current and the mouse-down position,
    // with one click and no drag.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), beside, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, open, open,
                                  juce::Time::getCurrentTime(), beside, juce::Time::getCurrentTime(), 1, false);
    open->mouseDown (press);
    EXPECT_TRUE (bvtest::pumpUntil ([&] { return popup() == nullptr; }, 1000));

    // "Show tooltips" in the panel turns the editor's tool tips on and stores the choice.
    ed.toggleSettingsPopup();
    auto* panel = dynamic_cast<bv::SettingsPanel*> (popup()->getContent());
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->tooltipsToggle.getToggleState());
    // The synchronous notification runs the listeners inside this call, so the result can be
    // checked on the next line without pumping messages.
    panel->tooltipsToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (ed.areTooltipsEnabled());
    // The fallback is false, so true can only come from the stored setting.
    EXPECT_TRUE (bv::settings::getBool ("showTooltips", false));

    // The next editor starts with the stored choice.
    editor.reset();
    std::unique_ptr<juce::AudioProcessorEditor> next (processor->createEditor());
    // A cast to a reference throws if the type is wrong, so no null check is needed.
    EXPECT_TRUE (dynamic_cast<BrumvelAudioProcessorEditor&> (*next).areTooltipsEnabled());
}

TEST (EditorTimer, MetersAndTheTempoKnobFollowTheProcessor)
{
    auto [processor, editor] = openEditor (juce::AudioProcessor::wrapperType_VST3);
    auto& ed = *editor;
    auto* valve = bvtest::findFirst<bv::ValveView> (ed, [] (auto&) { return true; });
    auto* meter = bvtest::findFirst<bv::GainReductionMeter> (ed, [] (auto&) { return true; });
    auto* tempo = dynamic_cast<bv::Knob*> (findKnob (ed, "bpm"));
    ASSERT_TRUE (valve != nullptr && meter != nullptr && tempo != nullptr);
    EXPECT_TRUE (valve->hasPicture());

    // Writes the values the audio side would publish; the editor picks them up only when its timer
    // runs.
    bvtest::AudioSide::compressor (*processor).gainReductionDb.store (12.0f);
    bvtest::AudioSide::positionSource (*processor).hostBpm.store (120.0);
    ed.timerCallback();
    // A rising reading covers 45 % of the gap per tick: from 0 towards 12 the first tick shows 5.4
    // dB.
    EXPECT_FLOAT_EQ (meter->shownDb, 12.0f * 0.45f);
    EXPECT_NEAR (valve->level, 0.35f, 0.02f);
    // A host tempo takes the knob over: it lets go of its parameter, is disabled and displays the
    // host's value.
    EXPECT_FALSE (tempo->isAttached());
    EXPECT_FALSE (tempo->slider.isEnabled());
    EXPECT_EQ (tempo->slider.getTextFromValue (tempo->slider.getValue()), "120.0");

    // The reduction falls back over several ticks; the tempo knob returns to "bpm".
    bvtest::AudioSide::compressor (*processor).gainReductionDb.store (0.0f);
    // A host tempo of 0 means there is none to follow, which hands the knob back to its parameter.
    bvtest::AudioSide::positionSource (*processor).hostBpm.store (0.0);
    ed.timerCallback();
    // One tick must neither drop the meter straight to 0 nor push it above the earlier reading.
    EXPECT_GT (meter->shownDb, 0.0f);
    EXPECT_LT (meter->shownDb, 12.0f);
    // Far more ticks than the fall needs, all run at once without waiting for real time.
    for (int i = 0; i < 200; ++i)
        ed.timerCallback();
    // The meter may rest a little above zero, so the test allows a remainder: if a tick covered a
    // tenth of the gap, it would stop moving at about 0.1 dB.
    EXPECT_LT (meter->shownDb, 0.1f) << "it stops once a tick would move it less than 0.01 dB";
    EXPECT_TRUE (tempo->isAttached());
    // The caption has to come back as well, since the knob is again the user's own tempo control.
    EXPECT_EQ (tempo->getCaptionText(), "TEMPO");

    // Live with deck A silent shows the badge on the instrument tabs only.
    auto* badge = bvtest::findFirst<BrumvelAudioProcessorEditor::FadedOutBadge> (ed, [] (auto&) { return true; });
    bvtest::AudioSide::liveMixer (*processor).deckASilent.store (true);
    // The editor is still on the Kick tab, where the badge is wanted; the Live tab below must hide
    // it although the silence flag stays set.
    ed.timerCallback();
    EXPECT_TRUE (badge->isVisible());
    ed.showTab (7);
    ed.timerCallback();
    EXPECT_FALSE (badge->isVisible());
}
