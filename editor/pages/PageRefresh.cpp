// The sound pages' part of the editor's timer tick: the relabelled knobs, the snare's and
// the hats' synth / sample modes, the sample names, and the settings the voice displays draw.
#include "editor/PluginEditor.h"

#include "engine/voices/DrumSettings.h"
#include "engine/voices/VoiceSettings.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

// Controls and displays are brought in line with the current parameters here, whatever changed
// them. The snare and hat functions pack their switches into one mode number and return early
// while it equals the last one shown, so layout and learn targets are touched only on a change.
// The display functions turn parameters into settings for the drawings, and feedVoiceDisplays does
// so only for cards that are visible.
void BrumvelAudioProcessorEditor::refreshSoundPages()
{
    updateKickLayerControls();
    updateBassControls();
    refreshSnareMode();
    refreshHatModes();

    for (auto& row : pageControls.sampleRows)
    {
        // Names are set on every call, since a new file can arrive without any change of mode.
        const auto name = processor.getSampleName (row.slot);
        row.nameLabel.setText (name.isEmpty() ? "(no file: synth plays)" : name, juce::dontSendNotification);
        row.nameLabel.setTooltip (name);
    }
}

void BrumvelAudioProcessorEditor::refreshSnareMode()
{
    auto& pc = pageControls;
    const int source = juce::jlimit (0, 2, juce::roundToInt (processor.paramValue (ids::snSource)));
    const bool sample = processor.paramValue (ids::snSmp) > 0.5f;
    // Each pair of source and switch gets its own number from 0 to 5: source 2 with the sample on
    // gives 5. The stored mode starts at -1, so the first call goes through.
    const int mode = 2 * source + (sample ? 1 : 0);
    if (mode == pc.lastSnareMode)
        return;
    pc.lastSnareMode = mode;

    // The box offers the sample as a fourth item, although it is a separate switch parameter.
    // Nothing is notified, so showing the state is not taken for a choice by the user.
    pc.snareSourceBox.setSelectedItemIndex (sample ? bv::PageControls::snareSampleItem : source,
                                            juce::dontSendNotification);
    for (size_t i = 0; i < pc.snareSynthKnobs.size(); ++i)
    {
        auto* knob = pc.snareSynthKnobs[i];
        // The first two knobs, body tune and body decay, stay on show in sample mode.
        knob->setVisible (! sample || i < 2);
        // Source 1 uses the clap alone, so the synth knobs are greyed out; in sample mode the
        // source does not matter.
        knob->setEnabled (sample || source != 1);
    }
    for (auto* knob : pc.clapKnobs)
    {
        knob->setVisible (! sample);
        knob->setEnabled (source != 0);
    }
    pc.snareBalanceKnob->setVisible (! sample);
    // The balance counts only for source 2, where the synth and clap knobs are both enabled.
    pc.snareBalanceKnob->setEnabled (source == 2);

    const char* captions[2][3] = { { "Body", "Noise", "Clap" }, { "Sample", "", "" } };
    for (size_t i = 0; i < pc.snareCaptions.size(); ++i)
        snareCard.setCaptionText (pc.snareCaptions[i], captions[sample ? 1 : 0][i]);

    auto& row = pc.sampleRows[0];
    row.loadButton->setVisible (sample);
    row.nameLabel.setVisible (sample);
    refreshLearnTargets(); // other controls show now
}

void BrumvelAudioProcessorEditor::refreshHatModes()
{
    auto& pc = pageControls;
    const bool closedSample = processor.paramValue (ids::chSmp) > 0.5f;
    const bool openSample = processor.paramValue (ids::ohSmp) > 0.5f;
    // Two bits, open hat 2 and closed hat 1: both on samples gives 3.
    const int mode = (openSample ? 2 : 0) + (closedSample ? 1 : 0);
    if (mode == pc.lastHatMode)
        return;
    pc.lastHatMode = mode;

    for (int h = 0; h < 2; ++h)
    {
        const bool sample = h == 0 ? closedSample : openSample;
        auto& column = pc.hatColumns[(size_t) h];
        column.tone->setVisible (! sample);
        column.metal->setVisible (! sample);
        // In sample mode Level keeps its size but takes the place of the hidden Tone knob;
        // otherwise it returns to where it was built.
        column.level->setBounds (sample ? column.levelBuiltAt.withPosition (column.tone->getPosition())
                                        : column.levelBuiltAt);
        // Row 0 is the snare's, so the hats use rows 1 and 2.
        auto& row = pc.sampleRows[(size_t) h + 1];
        row.loadButton->setVisible (sample);
        row.nameLabel.setVisible (sample);
    }
    refreshLearnTargets(); // other controls show now
}

void BrumvelAudioProcessorEditor::feedVoiceDisplays (double hostBpm)
{
    auto& pc = pageControls;
    const auto read = [this] (const char* id) { return processor.paramValue (id); };
    auto& bank = processor.getSampleBank();

    if (kickCard.isVisible())
    {
        const auto kick = bv::dsp::makeKickSettings (read);
        for (int l = 0; l < 2; ++l)
            pc.kickLayers[(size_t) l].display.setSettings (kick.layers[(size_t) l], bank.getSample (l));
    }

    if (snareCard.isVisible())
    {
        // Gives a null sample while the switch is off, even if a file is loaded in the slot.
        const auto sampleIf = [&] (const char* id, int slot) {
            return read (id) > 0.5f ? bank.getSample (slot) : std::shared_ptr<const bv::dsp::SampleData>();
        };
        pc.snareDisplay.setSettings (bv::dsp::makeSnareSettings (read), sampleIf (ids::snSmp, 2));
        pc.closedHatDisplay.setSettings (bv::dsp::makeHatSettings (read, false), sampleIf (ids::chSmp, 3));
        pc.openHatDisplay.setSettings (bv::dsp::makeHatSettings (read, true), sampleIf (ids::ohSmp, 4));
    }

    if (bassCard.isVisible())
    {
        auto bass = bv::dsp::makeBassSettings (read);
        // Without a positive host tempo the plugin's own tempo parameter is used.
        bass.bpm = hostBpm > 0.0 ? (float) hostBpm : read (ids::bpm);
        pc.bassDisplay.setSettings (bass, juce::roundToInt (read (ids::bassRoot)));
    }
}

void BrumvelAudioProcessorEditor::updateFmDisplay()
{
    const auto read = [this] (const char* id) { return processor.paramValue (id); };
    const int ratioIndex = juce::jlimit (0, 9, juce::roundToInt (read (ids::fmRatio)));
    // Fine is in cents, 1200 to the octave: ratio 2 with Fine at 100 gives about 2 x 1.0595 =
    // 2.119.
    const float ratio = bv::params::fmRatios()[(size_t) ratioIndex] * std::pow (2.0f, read (ids::fmFine) / 1200.0f);
    // The display takes a single index, so half the envelope amount is added to it: index 3 with
    // amount 2 is drawn as 4.
    pageControls.fmDisplay.setParams (ratio, read (ids::fmIndex) + 0.5f * read (ids::fmEnvAmt), read (ids::fmFeedback));
}
