// The Snare / Hats page: the snare card (source, sample row, body, noise, clap and output
// knobs, Randomize, Trigger, hit display) and the hi-hats card (two hat columns with their
// synth / sample choice and sample rows, the common knobs and two hit displays).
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
// Kept as packed ARGB because addKnob is given its accent in that form; the hit displays wrap the
// same values in juce::Colour again.
const juce::uint32 snareColour = bv::getTrackColour (bv::snare).getARGB();
const juce::uint32 hatColour = bv::getTrackColour (bv::closedHat).getARGB();
const juce::Colour sampleNameColour = bv::theme::textDim;
} // namespace

// Builds the Load button and file name label of one voice. The row (0 snare, 1 closed hat, 2 open
// hat) indexes both sampleRows and voiceNames, so it must stay within 0..2. The slot is a separate
// number, 2, 3 or 4 for the same voices, and is what chooseSampleFile receives. Mixing the two up
// would load the file for another voice.
void BrumvelAudioProcessorEditor::addSampleSlotRow (bv::Section& card, int row, int slot, const juce::String& switchId,
                                                    juce::Rectangle<int> loadBounds, juce::Rectangle<int> labelBounds)
{
    static const char* const voiceNames[3] = { "snare", "closed hi-hat", "open hi-hat" };
    auto& r = pageControls.sampleRows[(size_t) row];
    r.slot = slot;
    r.switchId = switchId;
    // The slot is captured by value, so the click handler stays valid after this call returns.
    r.loadButton = addTextButton (card, "Load", loadBounds, [this, slot] { chooseSampleFile (slot); });
    r.loadButton->setTooltip ("Load a WAV / AIFF / FLAC file as the " + juce::String (voiceNames[row]));
    // The row starts hidden: the button is switched off here, and the label stays invisible
    // because addChildComponent, unlike addAndMakeVisible, does not show it.
    r.loadButton->setVisible (false);
    r.nameLabel.setFont (bv::makePlainUiFont (11.5f));
    r.nameLabel.setColour (juce::Label::textColourId, sampleNameColour);
    r.nameLabel.setBounds (labelBounds);
    card.addChildComponent (r.nameLabel);
}

// Lays out the card at fixed pixel positions: the source row on top, knob rows at y 46, 140 and
// 234. Controls that depend on the source are stored in pageControls so other editor code can
// reach them; the Out knobs are added without keeping a pointer.
void BrumvelAudioProcessorEditor::buildSnareSection()
{
    auto& card = snareCard;
    auto& pc = pageControls;
    addTextButton (card, "Randomize", { 530, 6, 96, 24 }, [this] {
        randomizeSound ([] (auto& state, auto& r) { bv::SoundRandomizer::randomizeSnare (state, r); });
    })->setTooltip ("Randomize the snare / clap sound (undoable)");

    // Item ids start at 1 because a JUCE combo box reserves 0 for "nothing selected". The handler
    // below uses the zero-based index instead, so the entries count as 0 to 3 there.
    pc.snareSourceBox.addItemList ({ "Snare", "Clap", "Snare + Clap", "Sample" }, 1);
    pc.snareSourceBox.setTooltip ("Play a snare, a clap or both, or a sample (Sample: load a WAV)");
    pc.snareSourceBox.setBounds (110, 6, 150, 24);
    // The box has a handler of its own instead of a parameter attachment because its four entries
    // are spread over two parameters, snSource and snSmp.
    pc.snareSourceBox.onChange = [this] { selectSnareSource (pageControls.snareSourceBox.getSelectedItemIndex()); };
    bv::setMidiLearnParam (pc.snareSourceBox, ids::snSource, 0);
    card.addAndMakeVisible (pc.snareSourceBox);
    // The row fits between the source box, which ends at x 260, and Randomize at 530: Load covers
    // 270 to 330 and the file name 334 to 524.
    addSampleSlotRow (card, 0, 2, ids::snSmp, { 270, 6, 60, 24 }, { 334, 9, 190, 18 });

    const auto clapColour = juce::Colour (snareColour).brighter (0.2f).getARGB();
    // addCaption returns an index into the card's caption list, not a component, so these entries
    // are only meaningful together with this card.
    pc.snareCaptions[0] = card.addCaption ("Body", { 14, 76, 54, 20 });
    pc.snareSynthKnobs[0] = addKnob (card, ids::snTune, "Tune", snareColour, knobCell (70, 46));
    pc.snareSynthKnobs[1] = addKnob (card, ids::snBodyDec, "Decay", snareColour, knobCell (138, 46));
    pc.snareSynthKnobs[2] = addKnob (card, ids::snPitch, "Pitch", snareColour, knobCell (206, 46));
    pc.snareCaptions[1] = card.addCaption ("Noise", { 294, 76, 54, 20 });
    pc.snareSynthKnobs[3] = addKnob (card, ids::snNoiseDec, "Decay", snareColour, knobCell (350, 46));
    pc.snareSynthKnobs[4] = addKnob (card, ids::snTone, "Tone", snareColour, knobCell (418, 46));
    pc.snareSynthKnobs[5] = addKnob (card, ids::snSnappy, "Snappy", snareColour, knobCell (486, 46));
    pc.snareCaptions[2] = card.addCaption ("Clap", { 14, 170, 54, 20 });
    pc.clapKnobs[0] = addKnob (card, ids::clapSpread, "Spread", clapColour, knobCell (70, 140));
    pc.clapKnobs[1] = addKnob (card, ids::clapTone, "Tone", clapColour, knobCell (138, 140));
    pc.clapKnobs[2] = addKnob (card, ids::clapDecay, "Decay", clapColour, knobCell (206, 140));
    // Stored apart from clapKnobs, as it mixes the snare with the clap and does not shape the clap
    // alone.
    pc.snareBalanceKnob = addKnob (card, ids::clapBalance, "Sn / Clap", clapColour, knobCell (350, 140));
    addTextButton (card, "Trigger", { 530, 168, 96, 28 }, [this] {
        triggerTrack (bv::snare);
    })->setTooltip ("Play the snare / clap");

    card.addCaption ("Out", { 14, 264, 54, 20 });
    const std::pair<const char*, const char*> outKnobs[] = {
        { ids::snDrive, "Drive" }, { ids::snAccent, "Accent" }, { ids::snLevel, "Level" }, { ids::snNote, "MIDI Note" }
    };
    // Columns are 68 px apart, except that the last one skips to 350 to line up with the noise
    // Decay and Sn / Clap knobs above it. The loop needs one x for each entry of outKnobs.
    const int outX[] = { 70, 138, 206, 350 };
    for (int i = 0; i < 4; ++i)
        addKnob (card, outKnobs[i].first, outKnobs[i].second, snareColour, knobCell (outX[i], 234));

    pc.snareDisplay.accent = juce::Colour (snareColour);
    pc.snareDisplay.setTooltip ("One hit of the snare / clap with the current settings");
    pc.snareDisplay.setBounds (434, 240, 192, 118);
    card.addAndMakeVisible (pc.snareDisplay);
}

// Splits the chosen entry over two parameters. "Snare + Clap", index 2, sets snSmp to 0 and
// snSource to 2. The Sample entry sets only snSmp, so snSource keeps the last synth choice.
void BrumvelAudioProcessorEditor::selectSnareSource (int itemIndex)
{
    // JUCE reports index -1 when nothing is selected; that must not reach snSource as a value.
    if (itemIndex < 0)
        return;
    // snareSampleItem has to match the position of "Sample" in the item list of buildSnareSection.
    if (itemIndex == bv::PageControls::snareSampleItem)
    {
        processor.setParameterFromUi (ids::snSmp, 1.0f);
        return;
    }
    processor.setParameterFromUi (ids::snSmp, 0.0f);
    processor.setParameterFromUi (ids::snSource, (float) itemIndex);
}

// Builds one hat's row of controls from the top edge y. knobIds needs five ids in the order of the
// captions array, since ids and captions are paired by index only.
void BrumvelAudioProcessorEditor::buildHatColumn (const juce::String& caption, int y, const juce::StringArray& knobIds,
                                                  const juce::String& switchId, bool open)
{
    constexpr int x0 = 76;
    auto& card = hatsCard;
    card.addCaption (caption, { 14, y + 30, 60, 20 });
    const char* captions[5] = { "Tune", "Decay", "Tone", "Metal", "Level" };
    std::array<bv::Knob*, 5> made {};
    for (int i = 0; i < 5; ++i)
        made[(size_t) i] = addKnob (card, knobIds[i], captions[i], hatColour, knobCell (x0 + 68 * i, y));
    // Index 0 is the closed hat and 1 the open one. Only Tone, Metal and Level are kept, along
    // with Level's bounds as laid out here, so moving that knob later does not lose its original
    // place.
    auto& column = pageControls.hatColumns[open ? 1 : 0];
    column = { made[2], made[3], made[4], made[4]->getBounds() };

    const juce::String hat = open ? "Open hat" : "Closed hat";
    addComboBox (card, switchId, { "Synth", "Sample" }, { x0 + 338, y + 14, 82, 24 })
        ->setTooltip (hat + ": the synth sound or a loaded sample");
    addTextButton (card, "Trig", { x0 + 338, y + 46, 82, 24 }, [this, open] {
        triggerTrack (open ? bv::openHat : bv::closedHat);
    })->setTooltip (open ? "Play the open hi-hat" : "Play the closed hi-hat");
    // The closed hat uses row 1 and slot 3, the open hat row 2 and slot 4. The sample row starts
    // at x0 + 210, over the Metal and Level cells at x0 + 204 and x0 + 272, so it shares their
    // space.
    addSampleSlotRow (card, open ? 2 : 1, open ? 4 : 3, switchId, { x0 + 210, y + 26, 60, 24 },
                      { x0 + 210, y + 54, 126, 18 });
}

void BrumvelAudioProcessorEditor::buildHatsSection()
{
    auto& card = hatsCard;
    addTextButton (card, "Randomize", { 400, 6, 96, 24 }, [this] {
        randomizeSound ([] (auto& state, auto& r) { bv::SoundRandomizer::randomizeHats (state, r); });
    })->setTooltip ("Randomize the hi-hat sounds (undoable)");

    // The two columns start 94 px apart, at 46 and 140, and the common row follows at 234.
    buildHatColumn ("Closed", 46, { ids::chTune, ids::chDecay, ids::chTone, ids::chMetal, ids::chLevel }, ids::chSmp,
                    false);
    buildHatColumn ("Open", 140, { ids::ohTune, ids::ohDecay, ids::ohTone, ids::ohMetal, ids::ohLevel }, ids::ohSmp,
                    true);

    card.addCaption ("Common", { 14, 264, 60, 20 });
    addKnob (card, ids::hatAccent, "Accent", hatColour, knobCell (76, 234));
    addKnob (card, ids::chNote, "CH Note", hatColour, knobCell (144, 234));
    addKnob (card, ids::ohNote, "OH Note", hatColour, knobCell (212, 234));

    // The order matters: index 0 gets the closed hat's caption and tooltip. The displays sit at x
    // 296 and 400, and the second ends at 496, level with the Randomize button's right edge.
    bv::HatDisplay* displays[2] = { &pageControls.closedHatDisplay, &pageControls.openHatDisplay };
    for (int i = 0; i < 2; ++i)
    {
        auto& d = *displays[i];
        d.accent = juce::Colour (hatColour);
        d.caption = i == 0 ? "CLOSED" : "OPEN";
        d.setTooltip (i == 0 ? "One hit of the closed hi-hat with the current settings"
                             : "One hit of the open hi-hat with the current settings (not choked)");
        d.setBounds (296 + 104 * i, 240, 96, 118);
        card.addAndMakeVisible (d);
    }
}
