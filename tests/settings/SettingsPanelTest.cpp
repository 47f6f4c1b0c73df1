// The settings pop-up against a made-up audio device: output pairs and their routing, the
// MIDI inputs, the mapping summary, the timing offset, the plug-in's texts, the pop-up's
// placement and dismissal and the gear glyph.
#include "editor/EditorTestSupport.h"
#include "editor/look/Theme.h"
#include "netsync/NetworkSync.h"
#include "panels/settings/DeviceOutputs.h"
#include "panels/settings/GearButton.h"
#include "panels/settings/SettingsPanel.h"
#include "panels/settings/SettingsPopup.h"
#include "processor/Settings.h"
#include "support/TestHelpers.h"
#include "support/AudioSide.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// A device kept in plain public fields: a test sets them to shape what the panel sees, and reads
// them back to see what the panel asked for. It can also change them in the middle of a test, as
// the code under test reads the device through the getters when it lists or refreshes.
class FakeDevice final : public bv::AudioDeviceAccess
{
public:
    // With no active channels given the mask is empty, so no pair counts as routed.
    explicit FakeDevice (juce::StringArray names, juce::BigInteger activeChannels = {})
        : channels (std::move (names)), active (activeChannels)
    {}

    bool hasDevice() const override { return open; }
    juce::String getDeviceName() const override { return "Fake"; }
    juce::StringArray getOutputChannelNames() const override { return channels; }
    juce::BigInteger getActiveOutputChannels() const override { return active; }
    // An empty failWith means success and the new mask is taken. Otherwise the old mask stays and
    // the text goes back as the reason, the way a busy device would answer.
    juce::String setActiveOutputChannels (const juce::BigInteger& c) override
    {
        if (failWith.isEmpty())
            active = c;
        // Counts refused calls too.
        ++applied;
        return failWith;
    }
    std::vector<bv::MidiInputInfo> getMidiInputs() const override { return inputs; }
    // The entry is found by its identifier, not by its name or position. An unknown identifier
    // switches nothing, yet still counts in saved.
    void setMidiInputEnabled (const juce::String& id, bool enabled) override
    {
        for (auto& i : inputs)
            if (i.identifier == id)
                i.enabled = enabled;
        ++saved;
    }
    // Only counts the request, so that no dialog opens during a test run.
    void showAudioSettings() override { ++dialogs; }

    juce::StringArray channels;
    juce::BigInteger active;
    std::vector<bv::MidiInputInfo> inputs;
    juce::String failWith;
    // False stands for a device that is registered but closed; names and mask stay as they are.
    bool open = true;
    int applied = 0, saved = 0, dialogs = 0;
};

// A channel mask from zero-based channel numbers. Pair n covers bits 2n and 2n + 1, so bits ({ 2,
// 3 }) is pair 1 and bits ({ 0, 1, 4, 5 }) is pairs 0 and 2.
juce::BigInteger bits (std::initializer_list<int> on)
{
    juce::BigInteger b;
    for (int i : on)
        b.setBit (i);
    return b;
}

// The names count from 1 while the mask counts from 0: "Output 3" is bit 2. outputs (6) therefore
// gives three pairs.
juce::StringArray outputs (int n)
{
    juce::StringArray names;
    for (int i = 1; i <= n; ++i)
        names.add ("Output " + juce::String (i));
    return names;
}

// Registers a device for the length of a block. The registration is a plain pointer, so declare
// the scope after the device: it is then destroyed first, and no pointer to a dead device stays
// behind for the next test.
struct DeviceScope
{
    explicit DeviceScope (bv::AudioDeviceAccess* d) { bv::setAudioDeviceAccess (d); }
    ~DeviceScope()
    {
        bv::setAudioDeviceAccess (nullptr);
        // The stored MIDI inputs outlive a single test as well, so they are emptied here to keep
        // one test's choice out of the next.
        bv::setStoredMidiInputs ({});
    }
};

// JUCE's message manager has to exist before a component is made. The fixture is built anew for
// each test and holds it until the test's own panels are gone.
class SettingsPanelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// Calls mouseDown on the target directly, with a position in the target's own coordinates. JUCE's
// hit test is passed over, so a child lying under that point does not receive the click, and no
// mouse-up follows.
void click (juce::Component& target, juce::Point<int> where, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The current position is also given as the mouse-down position and the last argument is
    // false, so the event reads as a single press and not as a drag.
    const juce::MouseEvent e (source, where.toFloat(), mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1.0f,
                              0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), where.toFloat(),
                              juce::Time::getCurrentTime(), 1, false);
    target.mouseDown (e);
}

// Writes the component as a PNG for a person to look at; nothing is compared with it.
void saveSnapshot (juce::Component& c, const juce::String& name)
{
    const auto folder = juce::File (VELMORA_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    juce::PNGImageFormat png;
    auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to a file that exists, so the picture of an earlier run has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A fatal assertion in a helper leaves only the helper: the test is marked as failed, but the
    // calling test goes on.
    ASSERT_TRUE (out.openedOk());
    png.writeImageToStream (image, out);
}
} // namespace

// The comparison goes character by character and knows nothing of words or numbers: "Out 11" and
// "Out 12" share "Out 1", which cuts a number in half. Trimming back to a word is left to the pair
// names, checked in the next test.
TEST (DeviceOutputs, CommonChannelPrefix)
{
    const struct
    {
        const char *a, *b, *prefix;
    } cases[] = {
        { "Output 1", "Output 2", "Output " },
        { "Out 11", "Out 12", "Out 1" },
        { "Left", "Right", "" },
        { "", "Output 1", "" },
        { "Same", "Same", "Same" },
        { "Speaker", "Speakers", "Speaker" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bv::commonChannelPrefix (c.a, c.b), juce::String (c.prefix)) << c.a << " / " << c.b;
}

TEST (DeviceOutputs, PairsAreNamedAndRoutedPairsFound)
{
    // Seven names make the pairs 0/1, 2/3 and 4/5 and leave "Lonely" over. The mask routes the
    // first and the third pair.
    FakeDevice device ({ "Output 1", "Output 2", "Out 11", "Out 12", "Front Left", "Front Right", "Lonely" },
                       bits ({ 0, 1, 4, 5 }));
    DeviceScope scope (&device);

    auto list = bv::listOutputPairs (false);
    ASSERT_EQ (list.pairs.size(), 3u) << "an odd last channel makes no pair";
    EXPECT_EQ (list.pairs[0].name, "Output 1 + 2");
    // The raw shared prefix "Out 1" would give "Out 11 + 2". Cut back to the space it is "Out ",
    // and the second channel keeps its whole number.
    EXPECT_EQ (list.pairs[1].name, "Out 11 + 12") << "the shared part ends at a word";
    EXPECT_EQ (list.pairs[2].name, "Front Left + Right");
    EXPECT_EQ (list.mainPair, 0);
    EXPECT_EQ (list.cuePair, 2);

    // The mask is the same as before; only the flag differs. The mask says which channels are on
    // but not what they carry, so the order has to be passed in.
    list = bv::listOutputPairs (true);
    EXPECT_EQ (list.mainPair, 2) << "with the cue first, the first routed pair is the cue's";
    EXPECT_EQ (list.cuePair, 0);

    // With a single routed pair there is only a main, and -1 stands for no cue. The list is read
    // from the device on each call, so the change made here shows at once.
    device.active = bits ({ 2, 3 });
    list = bv::listOutputPairs (false);
    EXPECT_EQ (list.mainPair, 1);
    EXPECT_EQ (list.cuePair, -1);
}

TEST (DeviceOutputs, ApplyRoutesBothPairsOrSaysWhy)
{
    FakeDevice device (outputs (6));
    {
        // The inner block ends the registration before the last checks, which need a process
        // without any device access.
        DeviceScope scope (&device);
        // The main comes first in the arguments: main pair 2 gives bits 4 and 5, cue pair 0 gives
        // bits 0 and 1.
        EXPECT_EQ (bv::applyOutputPairs (2, 0), "");
        EXPECT_EQ (device.active, bits ({ 0, 1, 4, 5 }));
        // The new mask replaces the old one rather than adding to it: main pair 1 without a cue
        // leaves only bits 2 and 3.
        EXPECT_EQ (bv::applyOutputPairs (1, -1), "");
        EXPECT_EQ (device.active, bits ({ 2, 3 }));

        // A registered but closed device is an error with a text, unlike the case below with no
        // device access at all, which returns an empty text.
        device.open = false;
        EXPECT_EQ (bv::applyOutputPairs (0, 1), "No audio device.");
        EXPECT_TRUE (bv::listOutputPairs (false).pairs.empty());
    }
    // No standalone holder and nothing set: the plug-in, where the host routes.
    EXPECT_EQ (bv::getAudioDeviceAccess(), nullptr);
    EXPECT_EQ (bv::applyOutputPairs (0, 1), "");
    EXPECT_TRUE (bv::listOutputPairs (false).pairs.empty());
}

TEST_F (SettingsPanelTest, PluginSaysTheHostDoesTheRouting)
{
    auto processor = bvtest::makePlugin();
    bv::SettingsPanel panel (*processor);

    EXPECT_EQ (panel.getWidth(), 420);
    // One input row is 24 px high and everything else takes 506. Without inputs one row is still
    // kept for the placeholder text.
    EXPECT_EQ (panel.getHeight(), 24 + 506);
    EXPECT_EQ (panel.mainBox.getNumItems(), 0);
    EXPECT_EQ (panel.cueBox.getNumItems(), 0);
    EXPECT_EQ (panel.getOutputStatus(), "In a DAW the host routes the outputs (Cue: the multi-output version).");
    EXPECT_EQ (panel.inputsPlaceholder(), "In a DAW the host passes the MIDI in.");
    EXPECT_FALSE (panel.timingSlider.isEnabled());
    EXPECT_EQ (panel.linkHint(), "Link is in the standalone app.");
    saveSnapshot (panel, "settings-panel-plugin");
}

TEST_F (SettingsPanelTest, WhatThePluginCannotUseIsGreyedOut)
{
    // In the plug-in the device button and the Link timing do nothing: their text and the
    // slider's thumb are drawn dim. In the standalone app both are lit.
    FakeDevice device (outputs (2), bits ({ 0, 1 }));
    // The same open device is registered for both cases, so any difference comes from the kind of
    // processor alone.
    DeviceScope scope (&device);
    bv::BvLookAndFeel lf;
    const struct
    {
        bool plugin;
        bool dim;
    } cases[] = { { true, true }, { false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plugin ? "plug-in" : "standalone");
        auto processor = c.plugin ? bvtest::makePlugin() : bvtest::makeStandalone();
        bv::SettingsPanel panel (*processor);
        EXPECT_EQ (panel.audioSettingsButton.isEnabled(), ! c.plugin);

        // triggerClick posts a message instead of calling the handler, so the click takes effect
        // only once messages are pumped. A disabled button ignores it.
        panel.audioSettingsButton.triggerClick();
        bvtest::pumpMessages (20);
        EXPECT_EQ (device.dialogs, c.plugin ? 0 : 1);
        // The device is shared by the cases, so the count starts again at zero for the next one.
        device.dialogs = 0;

        const auto image = edtest::render (panel, lf, bv::theme::panel);
        bvtest::saveImage (image, c.plugin ? "settings-plugin-themed" : "settings-standalone-themed");
        // Text and thumb are the brightest things in their areas, so the brightest pixel tells
        // whether they are drawn lit or dim.
        const auto brightness = [&] (juce::Rectangle<int> area) {
            return edtest::brightestIn (image, area).getBrightness();
        };
        // The value text to the right could be brighter than the thumb and hide a dim one, so it
        // is cut off.
        const auto slider = panel.timingSlider.getBounds().withTrimmedRight (64); // less the text box
        // Comparing the test result with c.dim checks both directions: below 0.6 in the plug-in,
        // and 0.6 or above in the standalone app.
        EXPECT_EQ (brightness (slider) < 0.6f, c.dim) << "timing slider";
        EXPECT_EQ (brightness (panel.audioSettingsButton.getBounds()) < 0.6f, c.dim) << "Audio/MIDI Settings...";
    }
}

// Here a device is registered but closed. The status points to the audio settings, so that button
// has to keep working without a device; it is the user's way to get one.
TEST_F (SettingsPanelTest, StandaloneWithoutDevice)
{
    FakeDevice device (outputs (2));
    device.open = false;
    DeviceScope scope (&device);
    auto processor = bvtest::makeStandalone();
    bv::SettingsPanel panel (*processor);

    EXPECT_EQ (panel.getOutputStatus(), "No audio output device: open Audio/MIDI Settings.");
    EXPECT_EQ (panel.inputsPlaceholder(), "No MIDI input devices found.");
    EXPECT_TRUE (panel.timingSlider.isEnabled());
    EXPECT_EQ (panel.linkHint(), "Nudge until the beats line up: + later, - earlier");

    panel.audioSettingsButton.triggerClick();
    bvtest::pumpMessages (20);
    EXPECT_EQ (device.dialogs, 1);
}

TEST_F (SettingsPanelTest, OnePairDeviceOffersOnlyOff)
{
    FakeDevice device (outputs (2), bits ({ 0, 1 }));
    DeviceScope scope (&device);
    auto processor = bvtest::makeStandalone();
    bv::SettingsPanel panel (*processor);

    // Items are counted from 0 but selected by id: id 1 is "Off" and id 100 + n is pair n. With
    // only pair 0 on offer and routed as the main, the cue box stays on id 1 and the main box
    // shows id 100.
    ASSERT_EQ (panel.cueBox.getNumItems(), 2);
    EXPECT_EQ (panel.cueBox.getItemText (0), "Off");
    EXPECT_EQ (panel.cueBox.getItemText (1), "Output 1 + 2");
    EXPECT_EQ (panel.cueBox.getSelectedId(), 1);
    EXPECT_EQ (panel.mainBox.getSelectedId(), 100);
    EXPECT_EQ (panel.getOutputStatus(), "This device has only 2 outputs: the Cue needs 4.");
}

TEST_F (SettingsPanelTest, ChoosingPairsRoutesAndRemembersCueFirst)
{
    // Pairs 0 and 1 are routed and the order flag is off, so the first is the main and the second
    // the cue.
    FakeDevice device (outputs (6), bits ({ 0, 1, 2, 3 }));
    DeviceScope scope (&device);
    auto processor = bvtest::makeStandalone();
    bv::SettingsPanel panel (*processor);
    ASSERT_EQ (panel.getOutputPairs().mainPair, 0);
    ASSERT_EQ (panel.getOutputPairs().cuePair, 1);
    EXPECT_EQ (panel.getOutputStatus(), "No Cue output: LIVE's Cue can't be heard.")
        << "the cue bus is not playing yet";

    // Having a second pair routed is not enough for the status: the panel also asks the processor
    // whether the cue output is running. The test sets that flag itself, and the panel picks it up
    // on the refresh.
    bvtest::AudioSide::cueOutputActive (*processor).store (true);
    panel.refreshAudioOutputs();
    EXPECT_TRUE (panel.isCueActive());
    EXPECT_EQ (panel.getOutputStatus(), "Cue (headphones) on Output 3 + 4");

    // The main moved above the cue: the cue now comes first in the device's channels.
    panel.mainBox.setSelectedId (102, juce::sendNotificationSync);
    // Id 102 is pair 2, bits 4 and 5, and the cue stays on pair 1, bits 2 and 3. The mask alone
    // would now read as main 1 and cue 2, so the order flag has to be set in the processor and
    // stored with it. The synchronous notification runs the handler before the call returns, so
    // nothing is pumped.
    EXPECT_EQ (device.active, bits ({ 2, 3, 4, 5 }));
    EXPECT_TRUE (processor->isCueBeforeMain());
    EXPECT_TRUE (bv::settings::getBool ("cueBeforeMain", false));
    EXPECT_EQ (panel.getOutputPairs().mainPair, 2);
    EXPECT_EQ (panel.getOutputPairs().cuePair, 1);

    // The cue's own pair as the main turns the cue off.
    panel.mainBox.setSelectedId (101, juce::sendNotificationSync);
    EXPECT_EQ (device.active, bits ({ 2, 3 }));
    // Without a cue there is nothing to come before the main, so the order flag goes back to
    // false.
    EXPECT_FALSE (processor->isCueBeforeMain());
    EXPECT_EQ (panel.getOutputPairs().cuePair, -1);
    EXPECT_EQ (panel.cueBox.getSelectedId(), 1);

    // And the main's pair as the cue leaves the main where it is, with no cue.
    panel.cueBox.setSelectedId (100, juce::sendNotificationSync);
    // Main pair 1 and cue pair 0 give the same mask as at the start of the test, with the roles
    // exchanged.
    EXPECT_EQ (device.active, bits ({ 0, 1, 2, 3 }));
    // Pair 1 is the main's own, so the cue is dropped and the main keeps bits 2 and 3.
    panel.cueBox.setSelectedId (101, juce::sendNotificationSync);
    EXPECT_EQ (device.active, bits ({ 2, 3 }));
    EXPECT_EQ (panel.getOutputPairs().mainPair, 1);
    EXPECT_EQ (panel.getOutputPairs().cuePair, -1);
}

TEST_F (SettingsPanelTest, ARefusedRoutingIsShownAndChangesNothing)
{
    FakeDevice device (outputs (6), bits ({ 2, 3 }));
    // From now on the device answers each routing with this text and keeps its mask, so pair 1
    // stays the only routed one.
    device.failWith = "Device busy";
    DeviceScope scope (&device);
    auto processor = bvtest::makeStandalone();
    bv::SettingsPanel panel (*processor);
    juce::String title, message;
    // Catches the alert's texts in place of a window that would wait for a click.
    panel.showAlert = [&] (const juce::String& t, const juce::String& m) { title = t, message = m; };
    ASSERT_EQ (panel.getOutputPairs().mainPair, 1);

    // A cue on the first pair would come before the main: the device refuses it.
    panel.cueBox.setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (title, "Audio outputs");
    EXPECT_EQ (message, "Device busy");
    // The flag describes the mask. As the mask was refused, the flag must stay as well, or the
    // next listing would read the roles in an order that was never routed.
    EXPECT_FALSE (processor->isCueBeforeMain());
    EXPECT_FALSE (bv::settings::getBool ("cueBeforeMain", false)) << "not stored for the next start";
    EXPECT_EQ (panel.getOutputPairs().mainPair, 1) << "the main stays on its pair";
    EXPECT_EQ (panel.getOutputPairs().cuePair, -1);
}

TEST_F (SettingsPanelTest, MidiInputsListSwitchAndScroll)
{
    // One pair is enough here, as the test is about the inputs. Of the 30 only "Pad 3" starts
    // enabled.
    FakeDevice device (outputs (2), bits ({ 0, 1 }));
    for (int i = 0; i < 30; ++i)
        device.inputs.push_back ({ "Pad " + juce::String (i), "id" + juce::String (i), i == 3 });
    DeviceScope scope (&device);
    auto processor = bvtest::makeStandalone();
    bv::SettingsPanel panel (*processor);

    ASSERT_EQ (panel.inputToggles.size(), 30u);
    // Standing alone, the panel shows all rows: 24 * 30 + 506 = 1226 px.
    EXPECT_EQ (panel.getHeight(), 24 * 30 + 506);
    EXPECT_TRUE (panel.inputToggles[3]->getToggleState());
    EXPECT_EQ (panel.inputToggles[5]->getTooltip(), "Listen to Pad 5");

    panel.inputToggles[5]->triggerClick();
    bvtest::pumpMessages (20);
    // The click has to reach the device entry with the same identifier, and one click makes
    // exactly one write.
    EXPECT_TRUE (device.inputs[5].enabled);
    EXPECT_EQ (device.saved, 1);

    // Inside the editor's window the list scrolls rather than running off the bottom.
    bv::SettingsPopup popup (std::make_unique<bv::SettingsPanel> (*processor), { 1148, 20, 22, 22 });
    // The full 1226 px cannot fit into 912. If the box starts 8 px under the gear, at y = 50, and
    // ends by 906, it has 856 px; less the fixed 506 that leaves room for 14 rows of 24.
    popup.setBounds (0, 0, 1180, 912);
    const auto box = popup.getContentBounds();
    EXPECT_LE (box.getBottom(), 912 - 6);
    auto* inner = dynamic_cast<bv::SettingsPanel*> (popup.getContent());
    ASSERT_NE (inner, nullptr);
    EXPECT_LT (inner->getVisibleInputRows(), 30);
    // Only the view gets shorter. The list inside keeps its 30 rows, so the hidden ones can be
    // scrolled to.
    EXPECT_EQ (inner->inputsView.getViewedComponent()->getHeight(), 24 * 30);
    // The controls under the list move up with its visible height, not with the full list;
    // otherwise they would lie outside the box.
    EXPECT_EQ (inner->tooltipsToggle.getY(), 24 * inner->getVisibleInputRows() + 364);

    // A new device appearing rebuilds the toggles.
    device.inputs.resize (2);
    // This is the first panel, not the one owned by the pop-up. Its toggles follow the device only
    // when the section is refreshed.
    panel.refreshMidiSection();
    EXPECT_EQ (panel.inputToggles.size(), 2u);
    EXPECT_EQ (panel.getHeight(), 24 * 2 + 506);
}

TEST_F (SettingsPanelTest, MappingSummaryAndClearAll)
{
    auto processor = bvtest::makeStandalone();
    bv::SettingsPanel panel (*processor);
    EXPECT_EQ (panel.getMappingSummary(), "No MIDI mappings yet.");

    // Two entries check the plural, and the list cut down to one checks the singular.
    std::vector<bv::MidiMapping> map (2);
    map[0].target = "cutoff";
    map[1].target = "liveXfade";
    map[1].number = 7;
    processor->setMidiMap (map);
    // The summary is brought up to date by the refresh after the map was set from outside.
    panel.refreshMidiSection();
    EXPECT_EQ (panel.getMappingSummary(), "2 controls mapped.");
    map.resize (1);
    processor->setMidiMap (map);
    panel.refreshMidiSection();
    EXPECT_EQ (panel.getMappingSummary(), "1 control mapped.");

    // Clearing through the panel updates the summary by itself: the test makes no refresh call
    // here.
    panel.clearButton.triggerClick();
    bvtest::pumpMessages (20);
    EXPECT_TRUE (processor->getMidiMap().empty());
    EXPECT_EQ (panel.getMappingSummary(), "No MIDI mappings yet.");
}

TEST_F (SettingsPanelTest, CallbacksForTooltipsAndLearn)
{
    auto processor = bvtest::makePlugin();
    bv::SettingsPanel panel (*processor);
    bool shown = false, learn = false;
    // The local variable takes the place of the editor's setting: the getter reads it and the
    // callback writes it, so the toggle starts at off and one click turns it on.
    panel.getTooltipsShown = [&] { return shown; };
    panel.onShowTooltipsChanged = [&] (bool on) { shown = on; };
    panel.onMidiLearn = [&] { learn = true; };

    panel.tooltipsToggle.triggerClick();
    panel.learnButton.triggerClick();
    // Both clicks are waiting as messages, and one round of pumping delivers them.
    bvtest::pumpMessages (20);
    EXPECT_TRUE (shown);
    EXPECT_TRUE (learn);
}

TEST_F (SettingsPanelTest, TimingOffsetTextTypingAndSaving)
{
    // Positive values carry a plus, zero has no sign, and fractions are rounded to whole
    // milliseconds: -7.4 is shown as "-7 ms".
    const struct
    {
        double ms;
        const char* text;
    } shown[] = { { 12, "+12 ms" }, { 5, "+5 ms" }, { 0, "0 ms" }, { -5, "-5 ms" }, { -7.4, "-7 ms" } };
    for (const auto& c : shown)
        EXPECT_EQ (bv::SettingsPanel::offsetText (c.ms), juce::String (c.text));

    // The number is picked out of whatever surrounds it, its sign included: "abc-7x" gives -7.
    // Text without a digit gives 0 rather than an error.
    const struct
    {
        const char* typed;
        double value;
    } typed[] = { { "+12 ms", 12 }, { "abc-7x", -7 }, { "3.5", 3.5 }, { "ms", 0 } };
    for (const auto& c : typed)
        EXPECT_DOUBLE_EQ (bv::SettingsPanel::offsetFromText (c.typed), c.value) << c.typed;

    auto processor = bvtest::makeStandalone();
    ASSERT_NE (processor->getNetworkSync(), nullptr);
    bv::SettingsPanel panel (*processor);
    // The slider's text box is a Label among its children, and the first one found is taken.
    auto* box = bvtest::findFirst<juce::Label> (panel.timingSlider, [] (auto&) { return true; });
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "0 ms") << "from the start";
    EXPECT_EQ (panel.timingSlider.getTextFromValue (12), "+12 ms");

    // Parsing does not limit the number: the text gives 250 and the slider's range brings it down
    // to 100. One change reaches both the running sync and the stored setting.
    panel.timingSlider.setValue (panel.timingSlider.getValueFromText ("+250 ms"), juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (processor->getNetworkSync()->offsetMs.load(), 100.0) << "clamped to the range";
    EXPECT_DOUBLE_EQ (bv::settings::readKovOffsetMs(), 100.0);

    panel.timingSlider.setValue (-12, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (bv::settings::readKovOffsetMs(), -12.0);

    bv::SettingsPanel again (*processor);
    EXPECT_DOUBLE_EQ (again.timingSlider.getValue(), -12.0) << "a new panel starts at the current offset";
}

TEST_F (SettingsPanelTest, PopupPlacementAndDismissal)
{
    // Content of a fixed size, 420 by 530, the same as a panel with one input row (24 + 506).
    struct Box : juce::Component
    {
        Box() { setSize (420, 530); }
    };
    // The box's right edge aims for 6 px past the gear's right edge, and is then kept 6 px inside
    // the window. For the gear at 1148 that would be x = 1148 + 22 + 6 - 420 = 756, but the limit
    // is 1180 - 6 - 420 = 754, so it moves by 2 px. For the gear at 100 it would be -292, which
    // becomes 6.
    const struct
    {
        juce::Rectangle<int> anchor;
        int popupWidth, x;
    } cases[] = {
        { { 1000, 20, 22, 22 }, 1180, 1000 + 22 + 6 - 420 },
        { { 1148, 20, 22, 22 }, 1180, 1180 - 6 - 420 }, // the gear itself sits 10 px from the edge
        { { 1160, 20, 22, 22 }, 1180, 1180 - 6 - 420 }, // kept 6 px from the right
        { { 100, 20, 22, 22 }, 1180, 6 }, // and from the left
    };
    for (const auto& c : cases)
    {
        bv::SettingsPopup popup (std::make_unique<Box>(), c.anchor);
        popup.setBounds (0, 0, c.popupWidth, 912);
        EXPECT_EQ (popup.getContentBounds(), juce::Rectangle<int> (c.x, c.anchor.getBottom() + 8, 420, 530));
        EXPECT_EQ (popup.getContent()->getBounds(), popup.getContentBounds());
    }

    // The pop-up only reports a dismissal and leaves closing to its owner, so one object can go
    // through all of the cases below.
    bv::SettingsPopup popup (std::make_unique<Box>(), { 1148, 20, 22, 22 });
    popup.setBounds (0, 0, 1180, 912);
    int dismissed = 0;
    popup.onDismiss = [&] { ++dismissed; };

    // The click is handed to the pop-up itself, so the pop-up has to tell inside from outside by
    // the position.
    click (popup, popup.getContentBounds().getCentre());
    EXPECT_EQ (dismissed, 0) << "a click on the panel keeps it open";
    click (popup, { 20, 800 });
    EXPECT_EQ (dismissed, 1);

    // Escape counts only without modifiers. Returning false leaves a key to other handlers, and
    // returning true marks it as used.
    EXPECT_FALSE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (popup.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (dismissed, 1);
    EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (dismissed, 2);
}

TEST_F (SettingsPanelTest, GearGlyph)
{
    // A size with no room for a gear gives an empty path. In the second case the width would do,
    // but the height alone rules it out.
    EXPECT_TRUE (bv::GearButton::makeGearPath (6, 6).isEmpty());
    EXPECT_TRUE (bv::GearButton::makeGearPath (40, 4).isEmpty());

    const auto gear = bv::GearButton::makeGearPath (22, 22);
    ASSERT_FALSE (gear.isEmpty());
    const auto bounds = gear.getBounds();
    // The teeth need not be symmetrical to the pixel, hence the wide tolerance around the centre
    // of 22 / 2 = 11.
    EXPECT_NEAR (bounds.getCentreX(), 11.0f, 0.6f);
    EXPECT_LE (bounds.getWidth(), 16.01f);
    EXPECT_FALSE (gear.contains (11.0f, 11.0f)) << "the hole is cut out";
    // 4 px above the centre, at y = 7, halfway out on a radius of 8.
    EXPECT_TRUE (gear.contains (11.0f, 11.0f - 0.5f * 8.0f)) << "the ring between hole and teeth is solid";

    bv::GearButton button;
    EXPECT_EQ (button.getName(), "Settings");
    EXPECT_EQ (button.getTooltip(), "Settings: audio outputs (main / cue), MIDI controller, tooltips and Link timing");
    button.setSize (44, 44);
    saveSnapshot (button, "gear-button");
}
