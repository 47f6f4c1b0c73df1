// The FM page: operator, amp and output controls, Randomize, Trigger and the waveform display.
#include "editor/PluginEditor.h"

#include "processor/SoundRandomizer.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr juce::uint32 fmColour = 0xffff7a45;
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
    const auto row = [&] (std::initializer_list<KnobAt> knobs, int y) {
        for (const auto& k : knobs)
            addKnob (card, k.id, k.caption, fmColour, knobCell (k.x, y));
    };

    card.addCaption ("Operator", { 14, 76, 80, 20 });
    card.addCaption ("Ratio", { 102, 46, 60, 15 });
    addComboBox (card, "fmRatio", bv::params::fmRatioChoices(), { 96, 72, 64, 24 })
        ->setTooltip ("Modulator / carrier frequency ratio");
    row ({ { "fmFine", "Fine", 168 },
           { "fmIndex", "Index", 236 },
           { "fmFeedback", "Feedback", 304 },
           { "fmEnvAmt", "Mod Env", 392 },
           { "fmEnvDecay", "Mod Decay", 460 } },
         46);

    card.addCaption ("Amp", { 14, 180, 80, 20 });
    row ({ { "fmAttack", "Attack", 96 },
           { "fmDecay", "Decay", 164 },
           { "fmSustain", "Sustain", 232 },
           { "fmRelease", "Release", 300 },
           { "fmGlide", "Glide", 392 },
           { "fmGate", "Gate", 460 } },
         150);

    card.addCaption ("Out", { 14, 284, 80, 20 });
    row ({ { "fmDrive", "Drive", 96 },
           { "fmCutoff", "Cutoff", 164 },
           { "fmAccent", "Accent", 232 },
           { "fmRoot", "Root", 300 },
           { "fmLevel", "Level", 392 } },
         254);
    addTextButton (card, "Trigger", { 460, 282, 84, 28 }, [this] {
        triggerTrack (bv::fm);
    })->setTooltip ("Play an FM note");

    pageControls.fmDisplay.setBounds (564, 46, 572, 302);
    card.addAndMakeVisible (pageControls.fmDisplay);
}
