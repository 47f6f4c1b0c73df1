// What the editor lays over its own window: the MIDI-learn overlay, the settings pop-up and
// the silent-deck badge. A close that a callback of the overlay, the pop-up or the settings
// panel asks for is posted to the message loop, because the callback runs inside the
// component that closing destroys.

#include "PluginEditor.h"

#include "editor/look/Theme.h"
#include "engine/ParameterIds.h"
#include "panels/live/LivePanel.h"
#include "panels/settings/SettingsPanel.h"
#include "processor/PluginProcessor.h"

namespace ids = bv::params::ids;

namespace
{
// Must equal EditorActions::liveTab, as it is compared with the current tab and indexes both
// tabButtons and pages.
constexpr int liveTab = 7;
// In editor coordinates. They hold inside the overlay too, because layoutLearnOverlay gives it the
// editor's full local bounds.
const juce::Rectangle<int> learnBanner (200, 46, 620, 22);
// Alpha 0x59 is 89 of 255, about 35 percent.
const juce::Colour liveTabSilentTint = bv::theme::accent.withAlpha ((juce::uint8) 0x59);

/** The reason deck A can't be heard, from its Live strip parameters. */
juce::String silentDeckReason (const BrumvelAudioProcessor& p)
{
    const auto& ids = bv::params::deckStripIds[0]; // fader, filter, low, mid, high, killLow, killMid, killHigh
    bool allBandsOff = true;
    // A band counts as off when its kill switch is above 0.5 or its level is at -39.99 or lower;
    // band 1 reads ids[6] and ids[3]. A single band that is still on rules this reason out.
    for (int band = 0; band < 3; ++band)
        if (! (p.paramValue (ids[5 + band]) > 0.5f || p.paramValue (ids[2 + band]) <= -39.99f))
            allBandsOff = false;
    if (allBandsOff)
        return "all bands killed";
    const float f = juce::jlimit (0.0f, 1.0f, p.paramValue (ids[0]));
    // The fader is judged by its square, so the limit lies at 0.1: 0.09 gives 0.0081 and "fader
    // down", 0.2 gives 0.04 and falls through. The crossfader itself is not read; it is what
    // remains, which holds only if the caller already knows that the deck is silent.
    return f * f < 0.01f ? "fader down" : "crossfader at B";
}
} // namespace

BrumvelAudioProcessorEditor::FadedOutBadge::FadedOutBadge()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void BrumvelAudioProcessorEditor::FadedOutBadge::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (bv::theme::accent.withAlpha (0.18f));
    g.fillRoundedRectangle (area, area.getHeight() / 2.0f);
    g.setColour (bv::theme::accent);
    g.drawRoundedRectangle (area, area.getHeight() / 2.0f, 1.0f);
    g.setColour (bv::theme::accentPale);
    g.setFont (bv::makeUiFont (10.5f, juce::Font::bold));
    g.drawText (text, getLocalBounds().reduced (8, 0), juce::Justification::centred, true);
}

void BrumvelAudioProcessorEditor::FadedOutBadge::mouseUp (const juce::MouseEvent& e)
{
    // Releasing the mouse outside the badge cancels the click.
    if (onClick && getLocalBounds().contains (e.getPosition()))
        onClick();
}

void BrumvelAudioProcessorEditor::updateFadedOutBadge()
{
    const bool show = feed.deckASilent && currentTab != liveTab;
    const juce::String text = show ? "Deck A is silent (Live: " + silentDeckReason (processor) + ")" : juce::String();
    // Called on every tick, so the badge is touched only when its visibility or its reason
    // changed.
    if (show != fadedOutBadge.isVisible() || text != fadedOutBadge.text)
    {
        fadedOutBadge.text = text;
        fadedOutBadge.setVisible (show);
        fadedOutBadge.repaint();
    }

    auto& liveButton = tabButtons[(size_t) liveTab];
    const auto tint = show ? liveTabSilentTint : bv::theme::controlBackground;
    if (liveButton.findColour (juce::TextButton::buttonColourId) != tint)
        liveButton.setColour (juce::TextButton::buttonColourId, tint);
}

//==============================================================================
void BrumvelAudioProcessorEditor::post (void (BrumvelAudioProcessorEditor::*method)())
{
    // The call runs later from the message loop, when the editor may already be gone. The
    // SafePointer turns null in that case and the method is skipped.
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<BrumvelAudioProcessorEditor> (this), method] {
            if (safeThis != nullptr)
                (safeThis.getComponent()->*method)();
        });
}

// Returns whether the overlay was open before the call, not the new state: switching on from off
// gives false. Asking for the state that already holds changes nothing.
bool BrumvelAudioProcessorEditor::setMidiLearnMode (bool on)
{
    const bool existed = learnOverlay != nullptr;
    if (on == existed)
        return existed;

    if (! on)
    {
        // A pending learn is cancelled before its overlay goes, so none stays armed without
        // anything on screen to show it.
        processor.cancelMidiLearn();
        learnOverlay.reset();
        return existed;
    }

    learnOverlay = std::make_unique<bv::LearnOverlay> (processor);
    learnOverlay->onDone = [this] { post (&BrumvelAudioProcessorEditor::closeLearnFromDone); };
    addAndMakeVisible (*learnOverlay);
    learnOverlay->toFront (false);
    layoutLearnOverlay();
    refreshLearnTargets();
    learnOverlay->refresh();
    // With the focus on the editor, Escape reaches keyPressed and from there closeOverlays.
    if (isShowing())
        grabKeyboardFocus();
    return existed;
}

void BrumvelAudioProcessorEditor::closeLearnFromDone()
{
    // This close was posted, so the overlay may have been closed in another way, such as by
    // Escape, before it runs.
    if (learnOverlay == nullptr)
        return;
    processor.cancelMidiLearn();
    learnOverlay.reset();
}

void BrumvelAudioProcessorEditor::layoutLearnOverlay()
{
    if (learnOverlay == nullptr)
        return;
    learnOverlay->setBounds (getLocalBounds());
    // Emptied first, since every new layout adds all the tab bounds again and old ones would pile
    // up.
    learnOverlay->passThrough.clearQuick();
    for (auto& tab : tabButtons)
        learnOverlay->passThrough.add (tab.getBounds());
    learnOverlay->bannerBounds = learnBanner;
}

void BrumvelAudioProcessorEditor::refreshLearnTargets()
{
    if (learnOverlay == nullptr)
        return;

    std::vector<bv::LearnTarget> targets;
    // The Live page is left out of the general search because the Live panel adds its own targets,
    // and only while its tab shows. The overlay is left out so that it does not offer its own
    // parts.
    bv::collectMidiLearnTargets (*this, targets, { &pages[(size_t) liveTab], learnOverlay.get() });
    if (currentTab == liveTab)
        livePanel->collectLearnTargets (targets);

    // The slot buttons act on the edited deck, so their target takes deck B's prefix while that
    // deck is edited. Button i sets the value i + 1: the third button sends 3.
    const juce::String prefix = editing.isEditingDeckB() ? bv::learnTargets::deckBPrefix : "";
    for (int i = 0; i < (int) patternSlotButtons.size(); ++i)
        targets.push_back ({ &patternSlotButtons[(size_t) i], prefix + ids::pattern, bv::MidiMapping::SetValue,
                             (float) (i + 1), false });
    learnOverlay->setTargets (std::move (targets));
}

//==============================================================================
void BrumvelAudioProcessorEditor::toggleSettingsPopup()
{
    if (settingsPopup != nullptr)
    {
        closeSettingsPopup();
        return;
    }

    auto panel = std::make_unique<bv::SettingsPanel> (processor);
    panel->getTooltipsShown = [this] { return areTooltipsEnabled(); };
    panel->onShowTooltipsChanged = [this] (bool on) { setTooltipsEnabled (on, true); };
    panel->tooltipsToggle.setToggleState (areTooltipsEnabled(), juce::dontSendNotification);
    panel->onMidiLearn = [this] { post (&BrumvelAudioProcessorEditor::closeSettingsAndLearn); };

    // The pop-up takes over the panel here and `panel` is empty afterwards, so the panel's
    // callbacks have to be set above this line.
    settingsPopup = std::make_unique<bv::SettingsPopup> (std::move (panel), gearButton.getBounds());
    settingsPopup->onDismiss = [this] { post (&BrumvelAudioProcessorEditor::closeSettingsPopup); };
    addAndMakeVisible (*settingsPopup);
    settingsPopup->toFront (false);
    settingsPopup->setBounds (getLocalBounds());

    gearButton.setToggleState (true, juce::dontSendNotification);
    // The pop-up covers the whole editor; the gear is raised above it so that a second click can
    // close it.
    gearButton.toFront (false);
    if (isShowing())
        settingsPopup->grabKeyboardFocus();
}

void BrumvelAudioProcessorEditor::closeSettingsPopup()
{
    // Does no harm when no pop-up is open, which a posted close may find.
    settingsPopup.reset();
    gearButton.setToggleState (false, juce::dontSendNotification);
}

// The pop-up goes first, so the learn overlay opens on an editor that no longer has the settings
// over it.
void BrumvelAudioProcessorEditor::closeSettingsAndLearn()
{
    closeSettingsPopup();
    setMidiLearnMode (true);
}
