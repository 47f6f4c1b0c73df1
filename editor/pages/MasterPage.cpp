// The Master page: the tube compressor (on and side-chain toggles, eight knobs, the valve view)
// and the output limiter (on toggle, three knobs) beside the gain-reduction meter and its text.

#include "editor/PluginEditor.h"

#include "editor/ButtonBinding.h"
#include "editor/CompressorMeters.h"
#include "editor/look/Theme.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace
{
const juce::uint32 masterAccent = bv::theme::accent.getARGB();

struct KnobPlace
{
    const char* id;
    const char* caption;
    int x, y;
};

constexpr KnobPlace compressorKnobs[] = {
    { ids::compDrive, "Tube In", 344, 46 },    { ids::compThresh, "Threshold", 424, 46 },
    { ids::compRatio, "Ratio", 504, 46 },      { ids::compAttack, "Attack", 584, 46 },
    { ids::compRelease, "Release", 344, 156 }, { ids::compTube, "Tube Out", 424, 156 },
    { ids::compMakeup, "Makeup", 504, 156 },   { ids::compMix, "Mix", 584, 156 },
};

constexpr KnobPlace limiterKnobs[] = {
    { ids::limInput, "Input", 814, 284 },
    { ids::limCeiling, "Ceiling", 888, 284 },
    { ids::limRelease, "Release", 962, 284 },
};
} // namespace

void BrumvelAudioProcessorEditor::buildMasterPage()
{
    auto& card = compressorCard;
    auto& state = processor.getParameterState();

    const auto placeToggle = [&card] (juce::ToggleButton& toggle, juce::Rectangle<int> bounds, const char* tip) {
        toggle.setBounds (bounds);
        toggle.setTooltip (tip);
        card.addAndMakeVisible (toggle);
    };

    placeToggle (master.compOn, { 200, 6, 70, 24 }, "Turn the tube compressor on / off");
    master.compOnAttachment = bv::makeButtonAttachment (state, ids::compOn, master.compOn);
    placeToggle (master.sideChainKick, { 280, 6, 110, 24 },
                 "Side-chain: the kick drives the compressor, so the whole mix pumps with it");
    master.sideChainAttachment = bv::makeButtonAttachment (state, ids::compScKick, master.sideChainKick);

    // The valve is only a picture: clicks go through it to the card.
    valveView.setInterceptsMouseClicks (false, false);
    valveView.setBounds (0, 44, 340, 250);
    card.addAndMakeVisible (valveView);

    for (const auto& k : compressorKnobs)
        addKnob (card, k.id, k.caption, masterAccent, knobCell (k.x, k.y));

    gainReductionMeter.setBounds (694, 46, 442, 230);
    card.addAndMakeVisible (gainReductionMeter);
    card.addDivider ({ 694.0f, 282.0f, 442.0f, 1.0f });

    placeToggle (master.limOn, { 694, 314, 70, 24 }, "Turn the output limiter on / off");
    master.limOnAttachment = bv::makeButtonAttachment (state, ids::limOn, master.limOn);
    for (const auto& k : limiterKnobs)
        addKnob (card, k.id, k.caption, masterAccent, knobCell (k.x, k.y));

    // Kept inside the 1160-pixel card (ends 2 px short of its right edge).
    auto& label = master.gainReductionLabel;
    label.setFont (bv::makeUiFont (11.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, bv::theme::textDim);
    label.setBounds (1042, 314, 116, 24);
    card.addAndMakeVisible (label);
}

void BrumvelAudioProcessorEditor::updateCompressorMeters (float gainReductionDb)
{
    // One draw per tick, used or not, so the flicker does not depend on the compressor's state.
    const float r = random.nextFloat();
    const bool on = processor.getParameterState().getRawParameterValue (ids::compOn)->load() > 0.5f;
    const auto tick = bv::stepCompressorMeters (on, r, gainReductionDb, valveView.level, gainReductionMeter.shownDb);
    if (tick.valveChanged)
        valveView.setLevel (tick.valveLevel);
    if (tick.gainReductionChanged)
        gainReductionMeter.setShownDb (tick.gainReduction);
}

void BrumvelAudioProcessorEditor::updateGainReductionText (float gainReductionDb)
{
    // Rises at once, falls by at most 0.3 dB a tick.
    const float target = std::isfinite (gainReductionDb) ? juce::jmax (0.0f, gainReductionDb) : 0.0f;
    const float shown = master.shownGainReduction;
    const float next = target > shown ? target : juce::jmax (target, shown - 0.3f);
    if (std::abs (next - shown) <= 0.05f)
        return;
    master.shownGainReduction = next;
    master.gainReductionLabel.setText ("GR " + juce::String (next, 1) + " dB", juce::dontSendNotification);
}
