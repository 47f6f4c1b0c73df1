// The Effects page: one row of small knobs per track (three EQ bands, reverb and delay sends),
// the master reverb's six knobs and the tempo-synced delay.

#include "editor/PluginEditor.h"

#include "editor/ButtonBinding.h"
#include "editor/look/Theme.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace
{
// Fixed tables of parameter ids and captions become knobs on three cards: the track grid, the
// reverb and the delay. The grid crosses the columns with the tracks and looks up each id in
// trackParamIds by column key and track. Row labels go into the editor's list, while the ping-pong
// toggle and its attachment stay in the effects member.
const juce::uint32 effectsAccent = bv::theme::accent.getARGB();

struct Column
{
    bv::params::TrackParam key;
    const char* caption;
};

constexpr Column columns[] = {
    { bv::params::eqLow, "Low" },      { bv::params::eqMid, "Mid" },     { bv::params::eqHigh, "High" },
    { bv::params::rvbSend, "Reverb" }, { bv::params::dlySend, "Delay" },
};

/** The left edge of column i: 82 apart, the two send columns 30 further right. */
constexpr int columnX (int i) noexcept
{
    // Column 2 starts at 118 + 164 = 282, column 3 at 118 + 246 + 30 = 394.
    return 118 + 82 * i + (i >= 3 ? 30 : 0);
}

struct KnobPlace
{
    const char* id;
    const char* caption;
};

constexpr KnobPlace reverbKnobs[] = {
    { ids::rvbSize, "Size" },          { ids::rvbDamp, "Damping" },   { ids::rvbWidth, "Width" },
    { ids::rvbPreDelay, "Pre-Delay" }, { ids::rvbLowCut, "Low Cut" }, { ids::rvbReturn, "Return" },
};

constexpr KnobPlace delayKnobs[] = { { ids::dlyFeedback, "Feedback" },
                                     { ids::dlyTone, "Tone" },
                                     { ids::dlyReturn, "Return" } };
} // namespace

void BrumvelAudioProcessorEditor::buildEffectsPage()
{
    auto& card = effectsCard;
    for (int i = 0; i < (int) std::size (columns); ++i)
        card.addCaption (columns[i].caption, { columnX (i) + 6, 36, 82, 14 });
    // The line runs through the gap between the EQ and send knobs: column 2 ends at 282 + 78 = 360
    // and column 3 starts at 394.
    card.addDivider ({ 379.0f, 36.0f, 1.0f, 326.0f });

    for (int track = 0; track < bv::numTracks; ++track)
    {
        const int y = 44 * track;
        const auto colour = bv::getTrackColour (track);

        auto label = std::make_unique<juce::Label> (juce::String(), bv::trackDisplayName (track));
        label->setFont (bv::makeUiFont (12.0f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, colour.brighter (0.3f));
        label->setBounds (14, y + 66, 96, 24);
        card.addAndMakeVisible (*label);
        // Moving the pointer does not move the label itself, so the card's reference to it stays
        // valid.
        labels.push_back (std::move (label));

        for (int i = 0; i < (int) std::size (columns); ++i)
        {
            const auto* id = bv::params::trackParamIds[columns[i].key][track];
            // The caption is empty because the headings above the grid name the columns.
            addKnob (card, id, {}, colour.getARGB(), { columnX (i), y + 60, 78, 38 })->useCompactLayout();
        }
        // The first row needs no line above it. For track 1 the line is at 102, between the knobs
        // ending at 98 and those starting at 104.
        if (track >= 1)
            card.addDivider ({ 14.0f, (float) (y + 58), 612.0f, 1.0f });
    }

    for (int k = 0; k < (int) std::size (reverbKnobs); ++k)
        addKnob (reverbCard, reverbKnobs[k].id, reverbKnobs[k].caption, effectsAccent, knobCell (14 + 74 * k, 40));

    addComboBox (delayCard, ids::dlyTime, bv::params::delayTimeChoices(), { 14, 66, 90, 24 })
        ->setTooltip ("Delay time, synced to the tempo");
    // The knobs start at 118, to the right of the time box, which ends at 104.
    for (int k = 0; k < (int) std::size (delayKnobs); ++k)
        addKnob (delayCard, delayKnobs[k].id, delayKnobs[k].caption, effectsAccent, knobCell (118 + 74 * k, 40));

    effects.pingPong.setTooltip ("Bounce the echoes between left and right");
    effects.pingPong.setBounds (350, 66, 120, 24);
    delayCard.addAndMakeVisible (effects.pingPong);
    // The binding lasts only as long as this attachment, hence the member.
    effects.pingPongAttachment =
        bv::makeButtonAttachment (processor.getParameterState(), ids::dlyPingPong, effects.pingPong);
}
