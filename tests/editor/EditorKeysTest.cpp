// The editor's keys in both clients: Escape closes an overlay, 1..8 pick the slot, and only
// the standalone app takes space (start / stop) and ctrl+Z (undo); the plug-in leaves every
// other key to the host.
#include "editor/PluginEditor.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

// Runs each test once per client, standalone app and VST3, with expectations that branch on
// standalone() where the two differ. The processor is declared before the editor because the
// editor's initialiser calls it, and because members are destroyed in reverse order, so the editor
// goes first. Keys are handed straight to keyPressed(), whose result says whether the editor took
// the key.
struct Keys : ::testing::TestWithParam<juce::AudioProcessor::WrapperType>
{
    std::unique_ptr<BrumvelAudioProcessor> processor = bvtest::makeProcessor (GetParam());
    std::unique_ptr<BrumvelAudioProcessorEditor> editor { dynamic_cast<BrumvelAudioProcessorEditor*> (
        processor->createEditor()) };
    bool standalone() const { return GetParam() == juce::AudioProcessor::wrapperType_Standalone; }
    float value (const char* id) const { return processor->paramValue (id); }
};
} // namespace

TEST_P (Keys, EscapeClosesTheSettingsPopupAndIsOtherwiseNotTaken)
{
    EXPECT_FALSE (editor->keyPressed (KeyPress (KeyPress::escapeKey)));
    editor->toggleSettingsPopup();
    ASSERT_TRUE (editor->isSettingsPopupOpen());
    // Escape counts only without modifiers: with shift it is refused and the pop-up stays open.
    EXPECT_FALSE (editor->keyPressed (KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (editor->isSettingsPopupOpen());
    EXPECT_TRUE (editor->keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_FALSE (editor->isSettingsPopupOpen());
    // The answer tells whether anything was closed, so with the pop-up already gone it is false.
    EXPECT_FALSE (editor->closeOverlays());
}

TEST_P (Keys, DigitsPickTheSlotOnlyWithoutModifiers)
{
    // The rows share one editor and run in order, so a refused key is checked against the value
    // the last taken key left: after '8' the refused rows must all still read 8.
    const struct
    {
        KeyPress key;
        bool taken;
        float pattern; // "pattern" afterwards
    } cases[] = {
        { KeyPress ('3'), true, 3.0f },
        { KeyPress (KeyPress::numberPad5), true, 5.0f },
        { KeyPress ('8'), true, 8.0f },
        { KeyPress ('3', ModifierKeys::shiftModifier, '#'), false, 8.0f },
        { KeyPress ('2', ModifierKeys::ctrlModifier, 0), false, 8.0f },
        { KeyPress ('2', ModifierKeys::altModifier, 0), false, 8.0f },
        { KeyPress ('9'), false, 8.0f },
        { KeyPress ('0'), false, 8.0f },
        { KeyPress (KeyPress::numberPad1), true, 1.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (editor->keyPressed (c.key), c.taken) << c.key.getTextDescription();
        EXPECT_EQ (value ("pattern"), c.pattern) << c.key.getTextDescription();
    }
}

TEST_P (Keys, SpaceAndCtrlZBelongToTheStandaloneApp)
{
    const float run = value ("run");
    EXPECT_EQ (editor->keyPressed (KeyPress (KeyPress::spaceKey)), standalone());
    // A taken space flips "run": starting from 0, the standalone app must end above 0.5 and the
    // plug-in must stay at 0.
    EXPECT_EQ (value ("run") > 0.5f, standalone() ? run <= 0.5f : run > 0.5f);
    EXPECT_FALSE (editor->keyPressed (KeyPress (KeyPress::spaceKey, ModifierKeys::shiftModifier, 0)));
    if (standalone())
    {
        // The shifted space changed nothing, so a second plain space brings "run" back to its
        // first value.
        EXPECT_TRUE (editor->keyPressed (KeyPress (KeyPress::spaceKey)));
        EXPECT_EQ (value ("run"), run);
    }

    // The snapshot comes before the change, so that undo has the earlier bassRoot to go back to.
    processor->pushUndoSnapshot();
    processor->setParameterFromUi ("bassRoot", 40.0f);
    // Read rather than assumed, so snapshots already on the stack do not matter.
    const auto depth = processor->getUndoDepth();
    EXPECT_FALSE (editor->keyPressed (KeyPress ('z', ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (processor->getUndoDepth(), depth);

    EXPECT_EQ (editor->keyPressed (KeyPress ('Z', ModifierKeys::ctrlModifier, 0)), standalone());
    EXPECT_EQ (processor->getUndoDepth(), standalone() ? depth - 1 : depth);
    // 40 survives only where ctrl+Z was refused.
    EXPECT_EQ (value ("bassRoot") == 40.0f, ! standalone());
}

INSTANTIATE_TEST_SUITE_P (Clients, Keys,
                          ::testing::Values (juce::AudioProcessor::wrapperType_Standalone,
                                             juce::AudioProcessor::wrapperType_VST3),
                          [] (const auto& client) {
                              return client.param == juce::AudioProcessor::wrapperType_Standalone ? "Standalone"
                                                                                                  : "Vst3";
                          });
