// The Bass page: oscillator and wobble rate, the three oscillator knobs that the oscillator
// relabels, the sub sine, the filter, amp and output rows, Randomize, Trigger and the
// waveform display.
#include "editor/PluginEditor.h"

#include "processor/SoundRandomizer.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"
#include "editor/look/Theme.h"

namespace ids = bv::params::ids;

namespace
{
// Held as a packed ARGB number, the form in which the addKnob calls below take the colour.
const juce::uint32 bassColour = bv::getTrackColour (bv::bass).getARGB();

/** Each choice text of the parameter with a prefix: the combo shows exactly its choices. */
juce::StringArray prefixedChoices (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                   const juce::String& prefix)
{
    // Choice order is kept, so item n stands for choice n: with the prefix "Rate ", a choice "1/8"
    // would read "Rate 1/8". An id that is unknown or names another kind of parameter fails the
    // cast and gives an empty list.
    juce::StringArray items;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (id)))
        for (const auto& text : choice->choices)
            items.add (prefix + text);
    return items;
}
} // namespace

// Places everything on bassCard at fixed pixel positions, with knob cells 68 pixels apart. The
// button callbacks capture the editor through this, so the buttons must not outlive it.
void BrumvelAudioProcessorEditor::buildBassPage()
{
    auto& card = bassCard;
    addTextButton (card, "Randomize", { 1050, 6, 96, 24 }, [this] {
        randomizeSound ([] (auto& state, auto& r) { bv::SoundRandomizer::randomizeBass (state, r); });
    })->setTooltip ("Randomize the bass sound (undoable)");

    card.addCaption ("Osc", { 14, 66, 54, 20 });
    addComboBox (card, ids::bassOsc, bv::params::bassOscChoices(), { 70, 62, 110, 24 })->setTooltip ("Oscillator type");
    pageControls.wobbleRateBox =
        addComboBox (card, ids::wobbleRate, prefixedChoices (processor.getParameterState(), ids::wobbleRate, "Rate "),
                     { 70, 90, 110, 22 });
    pageControls.wobbleRateBox->setTooltip ("Wobble rate, synced to the tempo");

    addKnob (card, ids::sawLevel, "Level", bassColour, knobCell (190, 36));
    // The labels start empty because the chosen oscillator supplies them. The cells start at x
    // 258, 326 and 394, carrying on from Level at 190 and ending before the divider at 475.
    const char* oscIds[3] = { ids::sawDetune, ids::sawMix, ids::sawWidth };
    for (int i = 0; i < 3; ++i)
        pageControls.bassOscKnobs[(size_t) i] = addKnob (card, oscIds[i], {}, bassColour, knobCell (258 + 68 * i, 36));
    card.addDivider ({ 475.0f, 44.0f, 1.0f, 68.0f });

    addKnob (card, ids::subLevel, "Sub Sine", bassColour, knobCell (488, 36));
    addComboBox (card, ids::subOctave, prefixedChoices (processor.getParameterState(), ids::subOctave, "Sub "),
                 { 482, 126, 80, 24 })
        ->setTooltip ("Sub sine octave below the note");
    addTextButton (card, "Trigger", { 482, 160, 80, 28 }, [this] {
        triggerTrack (bv::bass);
    })->setTooltip ("Play a bass note");

    // One line of knobs: y is the top of its cells, and each pair holds a parameter id, then the
    // label shown. A vector lets rows differ in length.
    struct Row
    {
        const char* caption;
        int y;
        std::vector<std::pair<const char*, const char*>> knobs;
    };
    // Rows sit 84 pixels apart. Six knobs start at x 70 to 410; a seventh in the Filter row would
    // start at 478 and run into the sub octave box at 482.
    const Row rows[] = {
        { "Filter",
          120,
          { { ids::cutoff, "Cutoff" },
            { ids::resonance, "Reso" },
            { ids::envAmount, "Env" },
            { ids::envDecay, "Env Dec" },
            { ids::bassDrive, "Drive" },
            { ids::bassAccent, "Accent" } } },
        { "Amp",
          204,
          { { ids::attack, "Attack" },
            { ids::decay, "Decay" },
            { ids::sustain, "Sustain" },
            { ids::release, "Release" },
            { ids::glide, "Glide" },
            { ids::gate, "Gate" } } },
        { "Out",
          288,
          { { ids::duck, "Duck" },
            { ids::duckTime, "Duck Time" },
            { ids::bassRoot, "Root" },
            { ids::bassLevel, "Level" } } },
    };
    for (const auto& row : rows)
    {
        // The caption sits 30 pixels below the cell tops, as "Osc" does at the top: cells at 36,
        // caption at 66.
        card.addCaption (row.caption, { 14, row.y + 30, 54, 20 });
        for (size_t k = 0; k < row.knobs.size(); ++k)
            addKnob (card, row.knobs[k].first, row.knobs[k].second, bassColour, knobCell (70 + 68 * (int) k, row.y));
    }

    // Spans x 582 to 1146, ending level with the Randomize button (1050 + 96). The display belongs
    // to pageControls, and adding it to the card passes on no ownership.
    pageControls.bassDisplay.setBounds (582, 40, 564, 318);
    card.addAndMakeVisible (pageControls.bassDisplay);
}
