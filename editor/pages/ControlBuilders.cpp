// The control builders every sound page uses, the Randomize and Trigger actions, the sample
// file chooser of the Load buttons, and the relabelling of the kick-layer and oscillator knobs.
#include "editor/PluginEditor.h"

#include "editor/Alerts.h"
#include "editor/look/Popups.h"
#include "editor/SourceKnobLabels.h"
#include "editor/LearnTarget.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

// Combo boxes and text buttons made here belong to the editor's lists, and the pages get a plain
// pointer for later use. Randomizing stores an undo snapshot, lets the caller's function change
// the parameters and then updates the kick and bass controls. A sample load runs from the
// chooser's callback into loadSampleFile, which warns on failure or refreshes the kick controls.
// The two update functions compare the source type in the parameters with the one last shown, so
// they can be called repeatedly and relabel only on a change.
juce::ComboBox* BrumvelAudioProcessorEditor::addComboBox (juce::Component& page, const juce::String& paramId,
                                                          const juce::StringArray& items, juce::Rectangle<int> bounds)
{
    auto box = std::make_unique<juce::ComboBox>();
    // Item ids start at 1 because JUCE keeps 0 for "nothing selected"; choice index 0 therefore
    // has id 1.
    box->addItemList (items, 1);
    box->setBounds (bounds);
    box->setVisible (true);
    page.addChildComponent (*box, -1);
    comboBoxes.push_back (std::move (box));
    auto& added = *comboBoxes.back();
    // The items must already be in the box, since the attachment selects the one for the
    // parameter's current value as it is created.
    attachments.push_back (std::make_unique<ComboBoxAttachment> (processor.getParameterState(), paramId, added));
    bv::setMidiLearnParam (added, paramId, 0);
    return &added;
}

juce::TextButton* BrumvelAudioProcessorEditor::addTextButton (juce::Component& page, const juce::String& text,
                                                              juce::Rectangle<int> bounds,
                                                              std::function<void()> onClick)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setBounds (bounds);
    button->onClick = std::move (onClick);
    button->setVisible (true);
    page.addChildComponent (*button, -1);
    // The move empties the local pointer, so the result is read back from the list.
    textButtons.push_back (std::move (button));
    return textButtons.back().get();
}

void BrumvelAudioProcessorEditor::randomizeSound (
    const std::function<void (juce::AudioProcessorValueTreeState&, juce::Random&)>& roll)
{
    // The snapshot has to come before the roll, or undo would bring back the randomized values.
    processor.pushUndoSnapshot();
    roll (processor.getParameterState(), random);
    updateKickLayerControls();
    updateBassControls();
}

void BrumvelAudioProcessorEditor::triggerTrack (int track)
{
    processor.requestAudition (track);
}

void BrumvelAudioProcessorEditor::chooseSampleFile (int slot)
{
    const bool kickLayer = slot <= 1;
    // The member keeps the chooser alive after this function returns, while its dialog is still
    // open.
    sampleChooser = bv::makeFileChooser (*this, kickLayer ? "Load kick sample" : "Load drum sample", juce::File(),
                                         "*.wav;*.aif;*.aiff;*.flac");
    // The callback may run after the editor has closed; the pointer then reads as null and the
    // chosen file is ignored.
    juce::Component::SafePointer<BrumvelAudioProcessorEditor> safeThis (this);
    bv::launchFileChooser (*sampleChooser, *this,
                           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                           [safeThis, slot] (const juce::FileChooser& chooser) {
                               const auto file = chooser.getResult();
                               // A cancelled dialog gives an empty File, which leaves the slot as
                               // it was.
                               if (safeThis != nullptr && file != juce::File())
                                   safeThis->loadSampleFile (slot, file);
                           });
}

bool BrumvelAudioProcessorEditor::loadSampleFile (int slot, const juce::File& file)
{
    juce::String error;
    if (processor.loadSample (slot, file, &error))
    {
        updateKickLayerControls();
        return true;
    }
    bv::showWarning (this, "Velmora", "Could not load " + file.getFileName() + ": " + error + ".");
    return false;
}

void BrumvelAudioProcessorEditor::updateKickLayerControls()
{
    for (int l = 0; l < 2; ++l)
    {
        auto& layer = pageControls.kickLayers[(size_t) l];
        // A layer that has not been built yet has no type box, and its button and knob pointers
        // are null too.
        if (layer.typeBox == nullptr)
            continue;
        const int type = juce::jlimit (
            0, 3, juce::roundToInt (processor.paramValue (bv::params::kickLayerIds[l][bv::params::kickLayer::type])));
        if (type != layer.lastShownType)
        {
            // The stored type starts at -1, outside the clamped range 0 to 3, so the first call
            // after building sets everything up.
            layer.lastShownType = type;
            const auto labels = bv::kickLayerKnobLabels (type, layer.origin);
            for (size_t i = 0; i < labels.size(); ++i)
            {
                // Labels and knobs are matched by index, so both must keep the same order.
                auto* knob = layer.sourceKnobs[i];
                knob->setCaptionText (labels[i].caption);
                knob->setTooltip (labels[i].tooltip);
                knob->setVisible (labels[i].visible);
                if (labels[i].visible)
                    knob->setTopLeftPosition (labels[i].position);
            }
            const bool sample = bv::kickLayerShowsSample (type);
            layer.loadButton->setVisible (sample);
            layer.initButton->setVisible (sample);
            layer.sampleName.setVisible (sample);
            refreshLearnTargets(); // other controls show now
        }
        // This stands outside the type check because another file can be loaded while the type
        // stays the same.
        if (layer.sampleName.isVisible())
            layer.sampleName.setText (processor.getSampleName (l), juce::dontSendNotification);
    }
}

void BrumvelAudioProcessorEditor::updateBassControls()
{
    // The box pointer is null until the Bass page has been built.
    if (pageControls.wobbleRateBox == nullptr)
        return;
    const int osc = juce::jlimit (0, 6, juce::roundToInt (processor.paramValue (ids::bassOsc)));
    if (osc == pageControls.lastShownBassOsc)
        return;
    pageControls.lastShownBassOsc = osc;
    const auto labels = bv::bassOscKnobLabels (osc);
    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto* knob = pageControls.bassOscKnobs[i];
        knob->setCaptionText (labels[i].caption);
        knob->setTooltip (labels[i].tooltip);
        knob->setVisible (labels[i].visible);
    }
    pageControls.wobbleRateBox->setVisible (bv::bassShowsWobbleRate (osc));
    refreshLearnTargets();
}
