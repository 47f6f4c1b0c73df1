// Which components may show a tip, the editor's tip switch, and the texts of the Link and
// Randomize All buttons.
#include "editor/LinkLook.h"
#include "editor/PluginEditor.h"
#include "editor/TipWindow.h"
#include "processor/Settings.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// The tooltip's fixed beginning. Each expected Link tooltip below is this text followed by the
// case's own ending, and the comparison is exact, so a change of wording has to be made here and
// in makeLinkLook together.
const juce::String linkHelp = "Link: share tempo and bar position with Velmora / Ornith on other computers in the same "
                              "network. PLAY starts on the next bar. Timing (if the beats are a little apart): "
                              "SETTINGS (gear).";
// The two bytes are one character in UTF-8, U+00B7, with a space on each side. CharPointer_UTF8 is
// needed because the String constructor for a plain char pointer expects ASCII.
const juce::String dot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
} // namespace

TEST (Tips, QualifyWhenOnForTheGearOrWithAlwaysTip)
{
    juce::Component gear, plain, marked, unmarked;
    marked.getProperties().set ("alwaysTip", true);
    unmarked.getProperties().set ("alwaysTip", false);
    // A row holds when tips are on, when the component is the gear itself (compared with the
    // pointer passed in), or when alwaysTip is true. The row for unmarked with tips off shows that
    // the property's value counts, not its presence.
    const struct
    {
        juce::Component* component;
        bool on, qualifies;
    } cases[] = {
        { &plain, true, true },   { &plain, false, false },    { &gear, false, true },
        { &marked, false, true }, { &unmarked, false, false }, { &unmarked, true, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bv::tipQualifies (*c.component, c.on, &gear), c.qualifies);

    // Declared after plain and gear, so it is destroyed before them. The button below has a tip,
    // no alwaysTip and is not the gear, so the empty answer comes from the switch and not from a
    // missing text.
    bv::TipWindow window (plain, &gear);
    juce::TextButton button;
    button.setTooltip ("tip");
    EXPECT_FALSE (window.isEnabled());
    EXPECT_EQ (window.getTipFor (button), "") << "tips are off";
}

TEST (Tips, TheEditorSwitchKeepsOneWindowAndStoresOnlyWhenAsked)
{
    // The processor is declared before the editor so that the editor is destroyed first, as JUCE
    // requires.
    auto processor = bvtest::makePlugin();
    std::unique_ptr<BrumvelAudioProcessorEditor> editor (
        dynamic_cast<BrumvelAudioProcessorEditor*> (processor->createEditor()));
    auto* window = editor->getTipWindow();
    ASSERT_NE (window, nullptr) << "made by the constructor";
    EXPECT_FALSE (editor->areTooltipsEnabled());
    EXPECT_EQ (window->getParentComponent(), editor.get());

    // The second argument decides whether the choice is stored: here the window turns on while the
    // setting still reads false.
    editor->setTooltipsEnabled (true, false);
    EXPECT_TRUE (window->isEnabled());
    EXPECT_FALSE (bv::settings::getBool ("showTooltips", false));
    editor->setTooltipsEnabled (false, true);
    // The pointer taken at the start must still be the editor's window: the switch changes its
    // state and does not make another.
    EXPECT_EQ (editor->getTipWindow(), window);
    EXPECT_FALSE (window->isEnabled());
    EXPECT_FALSE (editor->areTooltipsEnabled());
    // The default passed is the opposite of the expected value, so false can only come from a
    // stored setting.
    EXPECT_FALSE (bv::settings::getBool ("showTooltips", true));
}

TEST (Tips, LinkTextColourAndTooltipFollowThePeers)
{
    const juce::StringArray none, two { "studio", "laptop" }, report { "kitchen (10.0.0.7)" };
    // The first row has peers and a report but Link switched off: the counts 3 and 1 must leave no
    // trace in text, warning or tooltip.
    const struct
    {
        bool on;
        int synced, unsynced;
        juce::StringArray names, report;
        juce::String text;
        bool warning;
        juce::String tooltipAfterHelp;
    } cases[] = {
        { false, 3, 1, two, report, "Link", false, "" },
        { true, 2, 0, two, none, "Link" + dot + "2", false, "\n\nConnected: studio, laptop" },
        { true, 0, 0, none, none, "Link", false,
          "\n\nNo other apps found yet\nIf another computer lists this one but nothing syncs, this computer is "
          "blocking "
          "Link: allow Velmora through the firewall and, on a Mac, turn it on in System Settings > Privacy & Security "
          "> "
          "Local Network, then restart Velmora." },
        { true, 0, 1, none, report, "Link" + dot + "!", true,
          "\n\nNot in sync with any app yet\n\nNo reply from: kitchen (10.0.0.7). It is on the network, but the two "
          "computers only reach each other one way, so they can't sync. On the computer that doesn't show this one, "
          "allow the app through the firewall (Windows: Private and Public networks; Mac: System Settings > Network > "
          "Firewall) and, on a Mac, turn it on in System Settings > Privacy & Security > Local Network. Then restart "
          "it." },
    };
    for (const auto& c : cases)
    {
        const auto look = bv::makeLinkLook (c.on, c.synced, c.unsynced, c.names, c.report);
        EXPECT_EQ (look.text, c.text);
        EXPECT_EQ (look.warning, c.warning);
        EXPECT_EQ (look.tooltip, linkHelp + c.tooltipAfterHelp);
    }
    // Both kinds of peer at once: the label shows the count and then the mark, and the tooltip
    // puts the connected names before the silent ones.
    const auto mixed = bv::makeLinkLook (true, 2, 1, two, report);
    EXPECT_EQ (mixed.text, "Link" + dot + "2 !");
    EXPECT_TRUE (mixed.tooltip.contains ("Connected: studio, laptop\n\nNo reply from: kitchen"));
    // Checks the raw bytes, without the dot constant: a dot decoded wrongly in the same way on
    // both sides would pass the comparison above.
    EXPECT_STREQ (mixed.text.toRawUTF8(), "Link \xc2\xb7 2 !") << "the middle dot in UTF-8";
}

TEST (Tips, HeaderButtonsFollowTheirStateOnEveryTick)
{
    auto processor = bvtest::makeStandalone();
    std::unique_ptr<BrumvelAudioProcessorEditor> editor (
        dynamic_cast<BrumvelAudioProcessorEditor*> (processor->createEditor()));
    ASSERT_NE (processor->getNetworkSync(), nullptr);
    // The message loop does not run in this test, so each change of state is followed by a tick
    // called by hand before the buttons are read.
    editor->timerCallback();
    auto* link = dynamic_cast<juce::ToggleButton*> (bvtest::findButton (*editor, "Link"));
    ASSERT_NE (link, nullptr);
    EXPECT_FALSE (link->getToggleState());
    EXPECT_EQ (link->getTooltip(), linkHelp);
    EXPECT_FALSE ((bool) link->getProperties().getWithDefault ("alwaysTip", false));
    // No colour of its own means the button falls back to the look-and-feel's text colour.
    EXPECT_FALSE (link->isColourSpecified (juce::ToggleButton::textColourId));

    // On the Live tab with both decks heard, Randomize has nothing to build on; with the
    // crossfader on B it names deck A.
    processor->setParameterFromUi ("liveOn", 1.0f);
    processor->setParameterFromUi ("liveXfade", 0.5f);
    editor->showTab (7);
    editor->timerCallback();
    // The pointer is kept across the next change, because the button's text differs from state to
    // state.
    auto* randomize = bvtest::findButton (*editor, "Randomize");
    ASSERT_NE (randomize, nullptr);
    EXPECT_FALSE (randomize->isEnabled());
    EXPECT_TRUE (randomize->getTooltip().startsWith ("Both decks can be heard"));
    processor->setParameterFromUi ("liveXfade", 1.0f);
    editor->timerCallback();
    EXPECT_EQ (randomize->getButtonText(), "Randomize A");
    EXPECT_TRUE (randomize->isEnabled());
    // Leaving the Live tab brings back the general button, although liveOn and the crossfader stay
    // as they were set.
    editor->showTab (0);
    editor->timerCallback();
    EXPECT_TRUE (bvtest::findButton (*editor, "Randomize All")->isEnabled());
}
