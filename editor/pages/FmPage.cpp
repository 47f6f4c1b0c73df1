// The FM page: operator, amp and output controls, Randomize, Trigger and the waveform display.
#include "editor/PluginEditor.h"

#include "processor/SoundRandomizer.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"
#include "editor/look/Theme.h"

namespace ids = bv::params::ids;

namespace
{
// The FM controls stand on one card in three rows, with the waveform display to their right. A
// small helper turns lists of id, caption and x into knobs at a common height, and the two buttons
// call the editor's shared randomizeSound and triggerTrack. The display is only placed here;
// updateFmDisplay later gives it the values to draw.
const juce::uint32 fmColour = bv::getTrackColour (bv::fm).getARGB();
}

void BrumvelAudioProcessorEditor::buildFmPage()
{
    auto& card = fmCard;
    addTextButton (card, "Randomize", { 1050, 6, 96, 24 }, [this] {
        randomizeSound ([] (auto& state, auto& r) { bv::SoundRandomizer::randomizeFm (state, r); });
    })->setTooltip ("Randomize the FM sound (undoable)");

    struct KnobAt
    {
        const char* id;
        const char* caption;
        int x;
    };
    // Each knob carries its own x because the spacing is uneven: 68 within a group, but 88 from
    // Feedback at 304 to Mod Env at 392.
    const auto row = [&] (std::initializer_list<KnobAt> knobs, int y) {
        for (const auto& k : knobs)
            addKnob (card, k.id, k.caption, fmColour, knobCell (k.x, y));
    };

    card.addCaption ("Operator", { 14, 76, 80, 20 });
    card.addCaption ("Ratio", { 102, 46, 60, 15 });
    // updateFmDisplay uses the chosen index to look up fmRatios(), so these choices must keep the
    // same order as that table.
    addComboBox (card, ids::fmRatio, bv::params::fmRatioChoices(), { 96, 72, 64, 24 })
        ->setTooltip ("Modulator / carrier frequency ratio");
    row ({ { ids::fmFine, "Fine", 168 },
           { ids::fmIndex, "Index", 236 },
           { ids::fmFeedback, "Feedback", 304 },
           { ids::fmEnvAmt, "Mod Env", 392 },
           { ids::fmEnvDecay, "Mod Decay", 460 } },
         46);

    card.addCaption ("Amp", { 14, 180, 80, 20 });
    row ({ { ids::fmAttack, "Attack", 96 },
           { ids::fmDecay, "Decay", 164 },
           { ids::fmSustain, "Sustain", 232 },
           { ids::fmRelease, "Release", 300 },
           { ids::fmGlide, "Glide", 392 },
           { ids::fmGate, "Gate", 460 } },
         150);

    card.addCaption ("Out", { 14, 284, 80, 20 });
    row ({ { ids::fmDrive, "Drive", 96 },
           { ids::fmCutoff, "Cutoff", 164 },
           { ids::fmAccent, "Accent", 232 },
           { ids::fmRoot, "Root", 300 },
           { ids::fmLevel, "Level", 392 } },
         254);
    addTextButton (card, "Trigger", { 460, 282, 84, 28 }, [this] {
        triggerTrack (bv::fm);
    })->setTooltip ("Play an FM note");

    // The display starts 20 pixels past the Trigger button, which ends at 460 + 84 = 544.
    pageControls.fmDisplay.setBounds (564, 46, 572, 302);
    card.addAndMakeVisible (pageControls.fmDisplay);
}
