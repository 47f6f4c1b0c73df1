// The editor's menus, alerts and dialogs in a real window: each is drawn in the editor's theme
// (JUCE gives a window of its own its default grey look unless it is handed the editor's), each
// dialog stands centred on the editor, and the save dialog takes what is typed straight away.
// Runs in a private X server with the other window tests.

#include "XScreen.h"
#include "editor/PluginEditor.h"
#include "editor/look/Theme.h"
#include "panels/live/DeckPanel.h"
#include "panels/presets/PresetBar.h"
#include "processor/Presets.h"
#include "render/RenderRig.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace vtest
{
/** Ignores harmless X errors (tests/validation/XErrors.cpp). */
void installHostXErrorHandler();
}

namespace presets = bv::presets;

namespace
{
struct EditorDialogsWindow : ::testing::Test
{
    void SetUp() override
    {
        if (! bvtest::hasDisplay())
            GTEST_SKIP() << "no display (run under xvfb-run)";
        vtest::installHostXErrorHandler();
        editor.reset (dynamic_cast<BrumvelAudioProcessorEditor*> (processor->createEditor()));
        editor->setTopLeftPosition (120, 60);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // A menu closes itself when no window of the app has the keyboard focus.
        editor->toFront (true);
        editor->grabKeyboardFocus();
        bvtest::pumpMessages (100);
        bar = bvtest::findFirst<bv::PresetBar> (*editor, [] (auto&) { return true; });
        decks = bvtest::findAll<bv::DeckPanel> (*editor);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        bvtest::pumpMessages (100);
        editor.reset();
        bvtest::pumpMessages (50);
    }

    /** The topmost modal component once one has come up, else nullptr. */
    static juce::Component* waitForModal()
    {
        bvtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent (0) != nullptr; }, 3000);
        bvtest::pumpMessages (100); // painted and laid out
        return juce::Component::getCurrentlyModalComponent (0);
    }

    static void closeAll()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        bvtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent (0) == nullptr; }, 3000);
    }

    /** The share of the component's own pixels in the theme's menu and alert background, or
        in its control background (a chooser's file list and name box). */
    static double themedShare (juce::Component& c, const juce::String& snapshotName)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        bvtest::saveImage (image, snapshotName);
        return xtest::shareNear (image, bv::theme::panelDark, 3)
               + xtest::shareNear (image, bv::theme::controlBackground, 3);
    }

    /** A user preset whose kick sample has gone. */
    bv::PresetListEntry presetWithMissingSample()
    {
        const auto kick = rendertest::writeWav (bvtest::testHome().getChildFile ("gone.wav"),
                                                { rendertest::sine (60.0, 0.2, 48000.0, 0.5f) }, 48000.0);
        EXPECT_TRUE (processor->loadSample (0, kick));
        EXPECT_TRUE (
            presets::saveTreeToFile (processor->createPresetTree ("Lost Kick"), presets::fileForName ("Lost Kick")));
        kick.deleteFile();
        return userPreset ("Lost Kick");
    }

    static bv::PresetListEntry userPreset (const juce::String& name)
    {
        for (const auto& e : presets::listUserPresets())
            if (e.name == name)
                return e;
        ADD_FAILURE() << "no user preset " << name;
        return {};
    }

    std::unique_ptr<BrumvelAudioProcessor> processor = bvtest::makePlugin();
    std::unique_ptr<BrumvelAudioProcessorEditor> editor;
    bv::PresetBar* bar = nullptr;
    std::vector<bv::DeckPanel*> decks;
};
} // namespace

TEST_F (EditorDialogsWindow, PresetMenusAreDrawnInTheTheme)
{
    ASSERT_NE (bar, nullptr);
    ASSERT_EQ (decks.size(), 2u);
    editor->showTab (7);
    const struct
    {
        const char* name;
        std::function<void()> open;
    } menus[] = {
        { "preset-bar", [&] { bar->showMenu(); } },
        { "deck-a", [&] { decks[0]->showPresetMenu(); } },
        { "deck-b", [&] { decks[1]->showPresetMenu(); } },
    };
    for (const auto& m : menus)
    {
        SCOPED_TRACE (m.name);
        m.open();
        auto* menu = waitForModal();
        ASSERT_NE (menu, nullptr) << "no menu";
        EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (menu), nullptr);
        EXPECT_GT (themedShare (*menu, juce::String ("menu-") + m.name), 0.6) << "not the theme's background";
        closeAll();
    }
}

TEST_F (EditorDialogsWindow, AlertsAndDialogsAreDrawnInTheThemeAndCentredOnTheEditor)
{
    ASSERT_NE (bar, nullptr);
    ASSERT_EQ (decks.size(), 2u);
    ASSERT_TRUE (presets::getUserFolder().createDirectory());
    ASSERT_TRUE (presets::fileForName ("Broken").replaceWithText ("no xml here"));
    ASSERT_TRUE (presets::saveTreeToFile (processor->createPresetTree ("Taken"), presets::fileForName ("Taken")));
    const auto missing = presetWithMissingSample();
    editor->showTab (7);

    const struct
    {
        const char* name;
        std::function<void()> open;
        const char* title;
    } dialogs[] = {
        { "load-failed", [&] { bar->loadPreset (userPreset ("Broken")); }, "Could not load preset" },
        { "save", [&] { bar->showSaveDialog(); }, "Save preset" },
        { "replace", [&] { bar->savePreset ("Taken", true); }, "Replace preset?" },
        { "import", [&] { bar->importFile(); }, "Import a preset or an exported file" },
        { "deck-missing-samples", [&] { decks[1]->loadPresetEntry (missing); }, "Some samples are missing" },
    };
    for (const auto& d : dialogs)
    {
        SCOPED_TRACE (d.name);
        d.open();
        auto* dialog = waitForModal();
        ASSERT_NE (dialog, nullptr) << "nothing opened";
        EXPECT_EQ (dialog->getName(), d.title);
        EXPECT_GT (themedShare (*dialog, juce::String ("dialog-") + d.name), 0.5) << "not the theme's background";
        const auto offset = dialog->getScreenBounds().getCentre() - editor->getScreenBounds().getCentre();
        EXPECT_LE (std::abs (offset.x), 1) << "off the editor's centre";
        EXPECT_LE (std::abs (offset.y), 1) << "off the editor's centre";
        closeAll();
    }
}

TEST_F (EditorDialogsWindow, SaveAsTakesTheNameTypedStraightAway)
{
    ASSERT_NE (bar, nullptr);
    xtest::XConnection x;
    ASSERT_NE (x.display, nullptr);
    bar->showSaveDialog();
    auto* dialog = dynamic_cast<juce::AlertWindow*> (waitForModal());
    ASSERT_NE (dialog, nullptr);
    auto* name = dialog->getTextEditor ("name");
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), name);
    EXPECT_EQ (name->getHighlightedRegion(), juce::Range<int> (0, name->getTotalNumChars())) << "suggestion selected";

    // The user types over the suggestion and presses Return, without a click.
    xtest::typeText (x.display, "My Kit");
    xtest::pressKey (x.display, XK_Return);
    EXPECT_TRUE (bvtest::pumpUntil ([] { return presets::fileForName ("My Kit").existsAsFile(); }, 3000));
    EXPECT_EQ (processor->getPresetName(), "My Kit");
    EXPECT_EQ (presets::listUserPresets().size(), 1u) << "nothing saved under the suggestion";
}
