// The editor's keys, its tool-tip switch, and the header buttons whose text and tooltip
// change at run time (Link and Randomize All).
#include "editor/PluginEditor.h"

#include "editor/LinkLook.h"
#include "netsync/NetworkSync.h"
#include "processor/PluginProcessor.h"
#include "processor/Settings.h"
#include "engine/ParameterIds.h"
#include "editor/look/Theme.h"

namespace ids = bv::params::ids;

// The order of the checks sets who gets a key first. Escape is taken only when closeOverlays had
// something to close, and the pattern keys work in the plug-in too. Space and undo come after the
// standalone check, so in a host they return false and stay free for it.
bool BrumvelAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey && closeOverlays())
        return true;
    if (editing.handlePatternKey (key))
        return true;
    // In the plug-in the host gets every other key.
    if (! processor.isStandalone())
        return false;

    if (plain && key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        if (auto* run = processor.getParameterState().getParameter (ids::run))
        {
            // The gesture calls bracket the change so that a host sees one complete edit. The
            // value is normalised: anything above 0.5 counts as running and goes to 0, the rest
            // goes to 1.
            run->beginChangeGesture();
            run->setValueNotifyingHost (run->getValue() > 0.5f ? 0.0f : 1.0f);
            run->endChangeGesture();
        }
        return true;
    }
    if (key == juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0))
    {
        editing.undo(); // undoes on the edited deck, then refreshes as refreshAfterUndo does
        return true;
    }
    return false;
}

// Handles one layer per call, the learn overlay before the settings pop-up. The result tells
// keyPressed whether Escape was used up.
bool BrumvelAudioProcessorEditor::closeOverlays()
{
    if (learnOverlay != nullptr)
    {
        // A pending learn goes first; the next Escape ends MIDI learn.
        const bool armed = processor.isMidiLearnArmed();
        // The armed state is read before this call, because cancelling ends the pending learn that
        // the branch below asks about.
        processor.cancelMidiLearn();
        if (armed)
            learnOverlay->refresh();
        else
            learnOverlay.reset();
        return true;
    }
    if (settingsPopup != nullptr)
    {
        closeSettingsPopup();
        return true;
    }
    return false;
}

void BrumvelAudioProcessorEditor::refreshAfterUndo()
{
    editing.refreshAfterSoundChange();
}

void BrumvelAudioProcessorEditor::setTooltipsEnabled (bool on, bool store)
{
    tooltipsEnabled = on;
    // The tip window is made on the first call, even when that call switches tips off; later calls
    // reuse it.
    if (tipWindow == nullptr)
        tipWindow = std::make_unique<TipWindow> (*this, &gearButton);
    tipWindow->setEnabled (on);
    // With store false the switch applies to this editor without writing the setting.
    if (store)
        bv::settings::setBool ("showTooltips", on);
}

// Runs on every timer tick, so the text and tooltip are compared first and set only when they
// differ.
void BrumvelAudioProcessorEditor::updateLinkTooltip()
{
    auto* sync = processor.getNetworkSync();
    if (sync == nullptr)
        return;

    const bool on = sync->enabled.load();
    // While the link is off, the peer names and report are not asked for and the look is built
    // from zeros and empty values.
    const auto look =
        on ? bv::makeLinkLook (true, feed.syncedPeers, feed.unsyncedPeers, sync->getPeerNames(), sync->getPeerReport())
           : bv::makeLinkLook (false, 0, 0, {}, {});
    if (linkButton.getButtonText() != look.text)
        linkButton.setButtonText (look.text);
    linkButton.setToggleState (on, juce::dontSendNotification);
    if (look.warning)
        linkButton.setColour (juce::ToggleButton::textColourId, bv::theme::warning);
    else
        linkButton.removeColour (juce::ToggleButton::textColourId);
    // The always-show mark follows the warning in both directions, so it is cleared again once the
    // warning ends.
    linkButton.getProperties().set (bv::alwaysTipProperty, look.warning);
    if (linkButton.getTooltip() != look.tooltip)
        linkButton.setTooltip (look.tooltip);
}

void BrumvelAudioProcessorEditor::updateRandomizeAllTooltip()
{
    const auto look = header.getRandomizeAllLook();
    if (randomizeAllButton.getButtonText() != look.text)
        randomizeAllButton.setButtonText (look.text);
    if (randomizeAllButton.getTooltip() != look.tooltip)
        randomizeAllButton.setTooltip (look.tooltip);
    randomizeAllButton.setEnabled (look.enabled);
}
