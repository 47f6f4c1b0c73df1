// The editor's buttons and keys acting on the deck through the real window's components:
// the toolbar on the pattern store, the slots and keys, the tabs and deck B editing, the
// preset bar and the grid in their places.
#include "EditorTestSupport.h"
#include "editor/PluginEditor.h"
#include "editor/widgets/Section.h"
#include "panels/presets/PresetBar.h"
#include "panels/sequencer/SequencerComponent.h"
#include "support/EditorHarness.h"
#include "support/PatternWords.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using bvtest::slotWords;

namespace
{
// Drives the editor as a user would, through its buttons and keys, and compares the result with
// the pattern stores and parameters of the decks. Each test gets its own processor and editor from
// the fixture. click() runs the message loop until the button's handler has finished, so stores
// and parameters can be read right after it. States that the editor refreshes from its timer are
// read after a direct call of timerCallback(). The last tests check positions, tooltips and
// painted colours instead of actions.
struct Wired : ::testing::Test
{
    std::unique_ptr<BrumvelAudioProcessor> processor = bvtest::makePlugin();
    // Initialised from the processor above, so the order of these two members matters; it also
    // destroys the editor first.
    std::unique_ptr<BrumvelAudioProcessorEditor> editor { dynamic_cast<BrumvelAudioProcessorEditor*> (
        processor->createEditor()) };

    // The sequencer card: the Live tab has buttons with the same texts.
    juce::Component& card()
    {
        auto* c = bvtest::findFirst<bv::Section> (
            *editor, [] (bv::Section& s) { return s.getTitle() == "Sequencer" || s.getTitle() == "Edit"; });
        return *c;
    }

    // Gives null when the card has no such button, so callers check the result where a missing
    // button should fail cleanly.
    juce::Button* inCard (const juce::String& text) { return bvtest::findButton (card(), text); }

    void click (const juce::String& text, juce::Component* root = nullptr)
    {
        // Without a root the whole editor is searched, which suits header buttons and tabs; texts
        // that also occur on the Live tab need the card as root.
        auto* b = bvtest::findButton (root != nullptr ? *root : *editor, text);
        ASSERT_NE (b, nullptr) << text.toStdString();
        bool clicked = false;
        const auto previous = b->onClick;
        b->onClick = [&] {
            // The button's own handler runs before the flag is set, so a finished wait means its
            // work is done. The button must have an onClick, as calling an empty std::function
            // throws.
            previous();
            clicked = true;
        };
        b->triggerClick();
        bvtest::pumpUntil ([&] { return clicked; }, 2000);
        // Put back before the assertion below, which returns on failure: the wrapper refers to
        // locals of this function and must not outlive it.
        b->onClick = previous;
        ASSERT_TRUE (clicked) << text.toStdString();
    }
};
} // namespace

TEST_F (Wired, ClearAllThenUndoThroughTheButtons)
{
    auto& store = processor->getPatterns();
    // The parameter counts patterns from 1 and the store from 0, so a value of 3 means slot 2.
    const int slot = juce::roundToInt (processor->getParameterState().getRawParameterValue ("pattern")->load()) - 1;
    const auto original = slotWords (store, slot);
    // A slot that already held the cleared words would let Clear All pass without doing anything.
    ASSERT_NE (original, std::vector<uint32_t> (112, 0x406400u));

    click ("Clear All", &card());
    EXPECT_EQ (slotWords (store, slot), std::vector<uint32_t> (112, 0x406400u));
    // JUCE drops a triggered click on a disabled button, so Undo has to be enabled by the time it
    // is clicked below.
    editor->timerCallback();
    EXPECT_TRUE (bvtest::findButton (*editor, "Undo")->isEnabled());

    click ("Undo");
    EXPECT_EQ (slotWords (store, slot), original);
}

TEST_F (Wired, SlotButtonsKeysAndLengths)
{
    click ("3", &card());
    EXPECT_EQ (processor->getParameterState().getRawParameterValue ("pattern")->load(), 3.0f);
    editor->timerCallback();
    EXPECT_TRUE (inCard ("3")->getToggleState());

    // Passed straight to the editor, so the test does not depend on keyboard focus; true means the
    // key was used.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('5')));
    EXPECT_EQ (processor->getParameterState().getRawParameterValue ("pattern")->load(), 5.0f);

    click ("1/4", &card());
    EXPECT_TRUE (inCard ("1/4")->getToggleState());
    EXPECT_FALSE (inCard ("1/16")->getToggleState());
}

TEST_F (Wired, LiveTabEditsDeckB)
{
    ASSERT_NE (processor->getDeckB(), nullptr);
    click ("Live");
    EXPECT_EQ (editor->getCurrentTab(), 7);
    auto* deckB = inCard ("B");
    ASSERT_NE (deckB, nullptr);
    EXPECT_TRUE (deckB->isVisible());

    click ("B", &card());
    editor->timerCallback();
    auto* editCard = bvtest::findFirst<bv::Section> (*editor, [] (bv::Section& s) { return s.getTitle() == "Edit"; });
    ASSERT_NE (editCard, nullptr);
    EXPECT_EQ (editCard->getAccent(), juce::Colour (0xffff7a45));

    // Clear All now empties deck B's slot and leaves deck A's.
    const auto deckAWords = slotWords (processor->getPatterns(), 0);
    // Deck B has its own "pattern" parameter, so its edited slot is read from deck B and may
    // differ from deck A's.
    const int slotB =
        juce::roundToInt (processor->getDeckB()->getParameterState().getRawParameterValue ("pattern")->load()) - 1;
    click ("Clear All", &card());
    EXPECT_EQ (slotWords (processor->getDeckB()->getPatterns(), slotB), std::vector<uint32_t> (112, 0x406400u));
    EXPECT_EQ (slotWords (processor->getPatterns(), 0), deckAWords);

    click ("Kick");
    // The pointer was taken on the Live tab and is still valid here: leaving the tab hides the
    // button and does not delete it.
    EXPECT_FALSE (deckB->isVisible());
}

TEST_F (Wired, GridAndPresetBarSitInTheirPlaces)
{
    auto* grid = bvtest::findFirst<bv::SequencerComponent> (*editor, [] (auto&) { return true; });
    auto* bar = bvtest::findFirst<bv::PresetBar> (*editor, [] (auto&) { return true; });
    ASSERT_NE (grid, nullptr);
    ASSERT_NE (bar, nullptr);
    // In the editor's coordinates the grid ends at 24 + 1132 = 1156, which leaves the same 24
    // pixels on the right of the 1180 wide editor.
    EXPECT_EQ (bvtest::boundsIn (*grid, *editor), juce::Rectangle<int> (24, 530, 1132, 334));
    // The left edge works out at 722, and the bar ends at 872.
    EXPECT_EQ (bvtest::boundsIn (*bar, *editor), juce::Rectangle<int> (1180 - 32 - 62 - 364, 16, 150, 30));
    bvtest::saveSnapshot (*editor, "editor-wired");
}

TEST_F (Wired, EveryHeaderAndToolbarControlExplainsItself)
{
    struct Row
    {
        juce::String control, tooltip;
        // Rows that leave this out are looked up in the sequencer card.
        bool inHeader = false;
    };
    std::vector<Row> rows = {
        { "Play", "Start / stop the internal sequencer", true },
        { "Host Sync", "Follow the host's transport and tempo instead of the internal clock", true },
        { "Randomize All", "Randomize every instrument (undoable)", true },
        { "Undo", "Undo the last Randomize / Generate / Clear / Paste", true },
        { "Copy", "Copy the current pattern (all tracks)" },
        { "Paste", "Paste the copied pattern over the current one (undoable)" },
        { "Clear Track", "Clear the selected track in the current pattern (undoable)" },
        { "Clear All", "Clear every track in the current pattern (undoable)" },
        { "genre box", "Genre for the pattern generator" },
        { "Tempo", "Also set the genre's typical tempo and swing" },
        { "Generate", "Generate a new pattern for the edited pattern slot (undoable)" },
        { "Gen x8", "Generate 8 related patterns: intro, build, main and fills (undoable)" },
        { "A", "Edit deck A's patterns (the sound of the other tabs)" },
        { "B", "Edit deck B's patterns (the preset loaded on deck B)" },
    };
    for (int i = 1; i <= 8; ++i)
        rows.push_back (
            { juce::String (i), "Edit and play pattern " + juce::String (i) + " (key " + juce::String (i) + ")" });
    for (const char* length : { "1/16", "1/8", "1/4", "1/2", "1/1" })
        rows.push_back (
            { length, "Length of new notes: " + juce::String (length)
                          + ". Painting places notes this far apart; Bass / FM notes sound for this long." });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.control);
        juce::SettableTooltipClient* control = nullptr;
        if (row.control == "genre box")
            control = bvtest::findFirst<juce::ComboBox> (card(), [] (auto&) { return true; });
        else if (row.inHeader)
            control = bvtest::findFirst<juce::Button> (*editor, [&] (juce::Button& b) {
                // Requiring the editor itself as parent keeps out buttons with the same text that
                // sit deeper, inside a card or page.
                return b.getParentComponent() == editor.get() && b.getButtonText() == row.control;
            });
        else
            control = dynamic_cast<juce::SettableTooltipClient*> (inCard (row.control));
        ASSERT_NE (control, nullptr);
        EXPECT_EQ (control->getTooltip(), row.tooltip);
    }
}

TEST_F (Wired, EachDeckButtonLightsInItsDecksColour)
{
    // The deck buttons are hidden on a tab such as Kick, so the Live tab is opened before they are
    // clicked and painted.
    click ("Live");
    bv::BvLookAndFeel lf;
    const struct
    {
        const char* deck;
        juce::Colour colour;
    } decks[] = { { "A", juce::Colour (0xffff2e3a) }, { "B", juce::Colour (0xffff7a45) } };
    for (const auto& d : decks)
    {
        SCOPED_TRACE (d.deck);
        click (d.deck, &card());
        auto* button = inCard (d.deck);
        ASSERT_TRUE (button->getToggleState());
        // Half-way down the lit fill, left of the letter.
        const auto image = edtest::render (*button, lf);
        // The fill runs from a brighter to a darker shade of the deck's colour, so the pixel
        // half-way down should be an even mix of both.
        const auto expected = d.colour.brighter (0.35f).interpolatedWith (d.colour.darker (0.15f), 0.5f);
        // The tolerance still tells the decks apart: the green channels of the two mixes differ by
        // about 61.
        EXPECT_LT (edtest::colourDistance (image.getPixelAt (6, button->getHeight() / 2), expected), 16);
    }
}
