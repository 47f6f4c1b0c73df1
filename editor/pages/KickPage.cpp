// The Kick page: two layer columns (on toggle, source, sample buttons, nine source knobs,
// drive / filter, the layer's hit display) and the middle column with mix, accent, level
// and Trigger.
#include "editor/PluginEditor.h"

#include "editor/look/Theme.h"
#include "processor/SoundRandomizer.h"
#include "editor/LearnTarget.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace
{
// One builder lays out both layer columns, shifted by x0 and coloured apart, around a middle
// column of shared controls. It stores the type box, sample buttons and source knobs in
// pageControls, where updateKickLayerControls finds them to relabel, move or hide them when the
// source type changes. The layer index is also the sample slot used for loading and resetting.
const juce::uint32 kickColour = bv::getTrackColour (bv::kick).getARGB();
namespace layerKey = bv::params::kickLayer;
// The knobs that follow the layer's source type, in the order of bv::kickLayerKnobLabels.
constexpr layerKey::Key sourceKeys[9] = { layerKey::level,     layerKey::tune,   layerKey::decay,
                                          layerKey::pitch,     layerKey::pdecay, layerKey::tone,
                                          layerKey::character, layerKey::click,  layerKey::ctone };

/** Layer B: the kick colour turned a little in hue, then brightened. */
juce::Colour layerBColour()
{
    // JUCE hues run from 0 to 1, so the added 0.04 is a turn of about 14 degrees.
    const juce::Colour kick (kickColour);
    return juce::Colour (kick.getHue() + 0.04f, kick.getSaturation(), kick.getBrightness(), kick.getFloatAlpha())
        .brighter (0.25f);
}
} // namespace

void BrumvelAudioProcessorEditor::buildKickPage()
{
    buildKickLayer (0);
    buildKickLayer (1);

    // Layer A ends at 14 + 450 = 464 and layer B starts at 696, so each line keeps 12 pixels from
    // its layer.
    kickCard.addDivider ({ 476.0f, 36.0f, 1.0f, 322.0f });
    kickCard.addDivider ({ 684.0f, 36.0f, 1.0f, 322.0f });
    addKnob (kickCard, ids::kickMix, "A / B", kickColour, knobCell (546, 62));
    addKnob (kickCard, ids::kickAccent, "Accent", kickColour, knobCell (512, 152));
    addKnob (kickCard, ids::kickLevel, "Level", kickColour, knobCell (580, 152));
    addTextButton (kickCard, "Trigger", { 520, 258, 120, 28 }, [this] {
        triggerTrack (bv::kick);
    })->setTooltip ("Play the kick");
}

void BrumvelAudioProcessorEditor::buildKickLayer (int l)
{
    auto& layer = pageControls.kickLayers[(size_t) l];
    const int x0 = l == 0 ? 14 : 696;
    const auto colour = l == 0 ? juce::Colour (kickColour) : layerBColour();
    const auto argb = colour.getARGB();
    const juce::String name = l == 0 ? "A" : "B";
    // Binds the layer index, so the code below reaches either layer's parameters with the same
    // keys.
    const auto id = [l] (layerKey::Key key) { return bv::params::kickLayerIds[l][key]; };
    // The top left corner of the source knobs; bv::kickLayerKnobLabels gets it along with the
    // type, and its labels carry the knob positions.
    layer.origin = { x0, 84 };

    layer.onToggle.setButtonText ("Layer " + name);
    layer.onToggle.setColour (juce::ToggleButton::tickColourId, colour);
    layer.onToggle.setTooltip ("Turn this kick layer on / off");
    layer.onToggle.setBounds (x0, 36, 92, 24);
    kickCard.addAndMakeVisible (layer.onToggle);
    // The toggle is a member and does not come from a builder such as addComboBox, so its
    // attachment and MIDI learn entry are made by hand.
    layer.onAttachment =
        std::make_unique<ButtonAttachment> (processor.getParameterState(), id (layerKey::on), layer.onToggle);
    bv::setMidiLearnParam (layer.onToggle, id (layerKey::on), 1);

    // Once this pointer is set, updateKickLayerControls treats the layer as built and uses its
    // buttons and knobs unchecked, so it must not run before they are filled in below.
    layer.typeBox =
        addComboBox (kickCard, id (layerKey::type), bv::params::kickLayerTypeChoices(), { x0 + 98, 36, 130, 24 });
    layer.typeBox->setTooltip ("Sound source of this layer");

    // The index is captured by value because the click comes long after this function has
    // returned.
    layer.loadButton = addTextButton (kickCard, "Load", { x0 + 236, 36, 60, 24 }, [this, l] { chooseSampleFile (l); });
    layer.loadButton->setTooltip ("Load an audio file as this layer's sample");
    layer.initButton = addTextButton (kickCard, "Init", { x0 + 300, 36, 50, 24 }, [this, l] {
        processor.resetSampleSlot (l);
        // Shows the new sample name at once when the layer is on its sample source.
        updateKickLayerControls();
    });
    layer.initButton->setTooltip ("Replace the loaded sample with the built-in kick");
    addTextButton (kickCard, "Randomize", { x0 + 354, 36, 96, 24 }, [this, l] {
        randomizeSound ([l] (auto& state, auto& r) { bv::SoundRandomizer::randomizeVoice (state, l, r); });
    })->setTooltip ("Randomize Layer " + name + " (undoable)");

    layer.sampleName.setFont (bv::makePlainUiFont (12.0f));
    layer.sampleName.setColour (juce::Label::textColourId, bv::theme::textDim);
    layer.sampleName.setBounds (x0 + 236, 62, 214, 18);
    pages[0].addAndMakeVisible (layer.sampleName);

    // Six knobs to a row: i = 7 lands in column 1 of the second row, at x0 + 68 and 84 + 84 = 168.
    // These are starting places; updateKickLayerControls sets the captions and moves the visible
    // knobs to suit the source type.
    for (int i = 0; i < 9; ++i)
        layer.sourceKnobs[(size_t) i] =
            addKnob (kickCard, id (sourceKeys[i]), {}, argb, knobCell (x0 + (i % 6) * 68, 84 + (i / 6) * 84));

    kickCard.addDivider ({ (float) x0, 258.0f, 450.0f, 1.0f });
    // Drive, Cutoff and Reso are not kept in sourceKnobs, so a change of source type leaves them
    // alone.
    addKnob (kickCard, id (layerKey::drive), "Drive", argb, knobCell (x0, 280));
    addKnob (kickCard, id (layerKey::cutoff), "Cutoff", argb, knobCell (x0 + 68, 280));
    addKnob (kickCard, id (layerKey::reso), "Reso", argb, knobCell (x0 + 136, 280));

    layer.display.accent = colour;
    layer.display.setTooltip ("One hit of Layer " + name + " with the current settings (before A / B and Level)");
    // The right edge, x0 + 450, lines up with the end of the divider above; feedVoiceDisplays
    // supplies what is drawn.
    layer.display.setBounds (x0 + 220, 270, 230, 88);
    kickCard.addAndMakeVisible (layer.display);
}
