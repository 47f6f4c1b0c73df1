// A user's walk through the built standalone app in a real window: it starts with no sound card
// and the network sync off, then the mouse clicks each of the eight tabs, opens the preset menu
// and the settings pop-up, and Escape closes the pop-up again. Every step is a screenshot under
// the snapshot folder ("walk-NN-...png"); a step fails when its click changes nothing on the
// screen or a tab's page shows nothing but its empty card. Last, the preset menu shows in the
// theme's colours and Save As, reached by the keyboard, saves the name typed straight away.
#include "XScreen.h"
#include "editor/look/Theme.h"
#include "processor/Presets.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>

using namespace xtest;

namespace
{
constexpr int editorWidth = 1180, editorHeight = 912;
const juce::Rectangle<int> pageArea { 10, 104, 1160, 372 };
const char* const tabNames[] = { "kick", "bass", "snare-hats", "fm", "sample", "effects", "master", "live" };

juce::Rectangle<int> tabButton (int tab)
{
    return { 10 + 145 * tab, 70, 139, 28 };
}

class Walk
{
public:
    ~Walk() { app.kill(); }

    /** Starts the app; true once its editor is on the screen with its title drawn. */
    bool start()
    {
        // An empty sound configuration: the app finds no sound card, as on a machine without one.
        const auto noAlsa =
            juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile ("no-alsa.conf");
        noAlsa.replaceWithText ("");
        ::setenv ("ALSA_CONFIG_PATH", noAlsa.getFullPathName().toRawUTF8(), 1);
        if (x.display == nullptr || ! app.start (juce::StringArray { VELMORA_STANDALONE_PATH }, 0))
            return false;
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (juce::Time::getMillisecondCounter() < deadline && app.isRunning())
        {
            juce::Thread::sleep (200);
            if (auto window = findEditorWindow (x.display))
            {
                // The editor fills the window below the title bar, inside an even border.
                const int border = (window->getWidth() - editorWidth) / 2;
                origin = { window->getX() + border, window->getBottom() - border - editorHeight };
                if (shareNear (shot(), juce::Colour (0xffff4a57), 12) > 0.0005)
                    return true;
            }
        }
        return false;
    }

    juce::Image shot() { return grabScreen (x.display, { origin.x, origin.y, editorWidth, editorHeight }); }

    /** The screen once the area holds still: two grabs 100 ms apart that hardly differ. */
    juce::Image settled (juce::Rectangle<int> area)
    {
        auto last = shot();
        for (int i = 0; i < 30; ++i)
        {
            juce::Thread::sleep (100);
            auto next = shot();
            const bool still = shareChanged (last, next, area) < 0.002;
            last = next;
            if (still)
                break;
        }
        return last;
    }

    /** Waits up to ten seconds for the area to change from the image before, then for it to
        settle. The app shares the machine with the rest of the test run, so a click can take
        a while to show. */
    juce::Image afterChange (const juce::Image& before, juce::Rectangle<int> area, double minShare)
    {
        for (int i = 0; i < 200 && shareChanged (before, shot(), area) < minShare; ++i)
            juce::Thread::sleep (50);
        return settled (area);
    }

    void clickAt (juce::Point<int> editorPoint) { click (x.display, origin + editorPoint); }
    void escape() { pressKey (x.display, XK_Escape); }
    void key (unsigned long keySymbol) { pressKey (x.display, keySymbol); }
    void type (const juce::String& text) { typeText (x.display, text); }
    bool running() { return app.isRunning(); }
    juce::String output() { return app.readAllProcessOutput(); }

private:
    XConnection x;
    juce::ChildProcess app;
    juce::Point<int> origin;
};

void save (const juce::Image& image, int step, const juce::String& what)
{
    EXPECT_TRUE (
        bvtest::saveImage (image, "walk-" + juce::String (step).paddedLeft ('0', 2) + "-" + what).existsAsFile());
}
} // namespace

TEST (StandaloneWalkWindow, TabsPresetMenuAndSettingsRespondToTheMouseAndKeys)
{
    if (! bvtest::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    Walk walk;
    ASSERT_TRUE (walk.start()) << "the editor did not appear: " << walk.output();

    // An empty card has its outline and title only (about 0.1 % detail); the plainest built page,
    // the Sample page without a loop, has about 1.6 %.
    constexpr double minPageDetail = 0.008;
    auto screen = walk.settled (pageArea);
    const auto first = screen;
    save (screen, 0, tabNames[0]);
    EXPECT_GT (detailIn (screen, pageArea), minPageDetail) << "the first page shows nothing";

    int step = 1;
    for (int tab : { 1, 2, 3, 4, 5, 6, 7, 0 })
    {
        SCOPED_TRACE (tabNames[tab]);
        walk.clickAt (tabButton (tab).getCentre());
        walk.afterChange (screen, pageArea, 0.02);
        const auto next = walk.afterChange (screen, tabButton (tab), 0.1);
        save (next, step++, tabNames[tab]);
        EXPECT_GT (shareChanged (screen, next, pageArea), 0.02) << "the page did not change";
        EXPECT_GT (shareChanged (screen, next, tabButton (tab)), 0.1) << "the tab button did not light";
        EXPECT_GT (detailIn (next, pageArea), minPageDetail) << "the page shows nothing";
        screen = next;
    }
    EXPECT_LT (shareChanged (first, screen, pageArea), 0.01) << "back on the first tab, its page looks different";

    // The preset name opens the preset menu over the pages, the gear the settings pop-up;
    // Escape closes each again.
    struct Overlay
    {
        const char* name;
        juce::Point<int> button;
        juce::Rectangle<int> area;
    };
    for (const auto& o : { Overlay { "preset-menu", { 797, 31 }, { 560, 46, 620, 600 } },
                           Overlay { "settings", { 1159, 31 }, pageArea } })
    {
        SCOPED_TRACE (o.name);
        walk.clickAt (o.button);
        auto open = walk.afterChange (screen, o.area, 0.02);
        save (open, step++, o.name);
        EXPECT_GT (shareChanged (screen, open, o.area), 0.02) << "nothing opened";
        walk.escape();
        auto closed = walk.afterChange (open, o.area, 0.02);
        save (closed, step++, juce::String (o.name) + "-closed");
        EXPECT_LT (shareChanged (screen, closed, o.area), 0.01) << "Escape did not close it";
        screen = closed;
    }

    // The menu's left margin, below the preset name, is the theme's menu background.
    walk.clickAt ({ 797, 31 });
    const auto menu = walk.afterChange (screen, { 560, 46, 620, 600 }, 0.02);
    save (menu, step++, "preset-menu-theme");
    EXPECT_GT (shareNear (menu.getClippedImage ({ 754, 60, 5, 280 }), bv::theme::panelDark, 6), 0.8)
        << "the preset menu is not drawn in the theme";

    // Up from the bottom: Show Presets Folder, Import..., Export..., Save As...
    for (int i = 0; i < 4; ++i)
        walk.key (XK_Up);
    walk.key (XK_Return);
    const juce::Rectangle<int> centre { 390, 356, 400, 200 };
    save (walk.afterChange (menu, centre, 0.05), step++, "save-dialog");
    walk.type ("My Kit");
    walk.key (XK_Return);
    EXPECT_TRUE (bvtest::pumpUntil ([] { return bv::presets::fileForName ("My Kit").existsAsFile(); }, 5000))
        << "the typed name was not saved";
    EXPECT_FALSE (bv::presets::fileForName ("My Preset").existsAsFile());

    EXPECT_TRUE (walk.running()) << walk.output();
}
