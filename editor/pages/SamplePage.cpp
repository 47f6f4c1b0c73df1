// The Sample page: loading and clearing the slicer's loop, cutting it into equal or transient
// slices, the slicer view with its edits and auditions, and the slicer's level, tune and
// base-note knobs with the Trigger button.

#include "editor/PluginEditor.h"

#include "editor/Alerts.h"
#include "editor/look/Popups.h"
#include "editor/look/Theme.h"
#include "engine/samples/Slicer.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace
{
// The processor holds the loop and its slice points, and this page edits and shows them. Clear,
// Divide, Detect and the marker edits in the view write to the processor first and then call
// updateSlicerInfo, which reads everything back into the view, the texts and the Divide box. Files
// from the chooser and files dropped on the view both pass through loadSlicerFile.
// updateSlicerView follows the playing position and the base note, and catches slice changes made
// elsewhere through the list's change counter.
const juce::uint32 slicerAccent = bv::getTrackColour (bv::slicer).getARGB();

const char* const helpText =
    "Each slice gets its own note: slice 1 = the Slice 1 Note, slice 2 = one semitone higher, and so on "
    "(MIDI channel 3). In the sequencer the SAMPLE track plays one slice per step: drag a slice from the "
    "waveform onto a step, or pick it in the step's Slice lane.";

void styleCaption (juce::Label& label, const juce::String& text, float height, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (bv::makeUiFont (height, juce::Font::bold));
    label.setColour (juce::Label::textColourId, bv::theme::textDim);
    label.setJustificationType (justification);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

void BrumvelAudioProcessorEditor::buildSlicerPage()
{
    auto& card = slicerCard;
    auto& s = slicer;

    addTextButton (card, "Load", { 14, 36, 70, 26 }, [this] {
        chooseSlicerFile();
    })->setTooltip ("Load an audio file to slice (or drop a file on the waveform)");
    addTextButton (card, "Clear", { 90, 36, 64, 26 }, [this] {
        processor.clearSliceSample();
        updateSlicerInfo();
    })->setTooltip ("Remove the loaded sample");

    styleCaption (s.infoLabel, "No sample", 12.0f, juce::Justification::centredLeft);
    // Replaces the dim colour that styleCaption has just set, so it has to come after that call.
    s.infoLabel.setColour (juce::Label::textColourId, bv::theme::text);
    s.infoLabel.setBounds (164, 36, 300, 26);
    card.addAndMakeVisible (s.infoLabel);

    styleCaption (s.divideCaption, "Divide", 10.5f, juce::Justification::centredLeft);
    s.divideCaption.setBounds (484, 42, 50, 14);
    card.addAndMakeVisible (s.divideCaption);
    // The item id is the power of two: id 1 shows 2, id 3 shows 8 and id 6 shows 64. Id 0 stays
    // free for no selection, shown as "-".
    for (int k = 1; k <= 6; ++k)
        s.divideBox.addItem (juce::String (1 << k), k);
    s.divideBox.setTextWhenNothingSelected ("-");
    s.divideBox.setTooltip ("Cut the sample into this many equal slices");
    s.divideBox.onChange = [this] {
        const int k = slicer.divideBox.getSelectedId();
        const auto loop = processor.getSampleBank().getSliceSample();
        // An id of 0 means the selection was cleared, which asks for no cut.
        if (k <= 0)
            return;
        if (loop == nullptr)
        {
            // Without a loop the box goes back to "-"; notifying here would only run this handler
            // again.
            slicer.divideBox.setSelectedId (0, juce::dontSendNotification); // nothing was cut
            return;
        }
        // The id is turned back into a count, so id 4 asks for 1 << 4 = 16 slices.
        // updateSlicerInfo then keeps the choice only if that many slices are in the list.
        processor.setSlicePoints (bv::dsp::makeEqualSlices (loop->getNumFrames(), 1 << k));
        updateSlicerInfo();
    };
    s.divideBox.setBounds (536, 36, 70, 26);
    card.addAndMakeVisible (s.divideBox);

    styleCaption (s.sensitivityCaption, "Sensitivity", 10.5f, juce::Justification::centredLeft);
    s.sensitivityCaption.setBounds (624, 42, 80, 14);
    card.addAndMakeVisible (s.sensitivityCaption);
    s.sensitivity.setSliderStyle (juce::Slider::LinearHorizontal);
    s.sensitivity.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.sensitivity.setRange (bv::SlicerPageControls::minSensitivity, bv::SlicerPageControls::maxSensitivity, 0.01);
    // The range is set first because the slider limits a value to its current range.
    s.sensitivity.setValue (bv::SlicerPageControls::defaultSensitivity, juce::dontSendNotification);
    s.sensitivity.setDoubleClickReturnValue (true, bv::SlicerPageControls::defaultSensitivity);
    s.sensitivity.setColour (juce::Slider::thumbColourId, juce::Colour (slicerAccent));
    s.sensitivity.setColour (juce::Slider::trackColourId, juce::Colour (slicerAccent).withAlpha (0.6f));
    s.sensitivity.setTooltip ("Transient detection sensitivity: higher finds more slices");
    s.sensitivity.setBounds (706, 36, 120, 26);
    card.addAndMakeVisible (s.sensitivity);

    addTextButton (card, "Detect", { 832, 36, 80, 26 }, [this] {
        // The sensitivity is read only on a click, so moving the slider alone leaves the present
        // slices and any hand-made markers as they are.
        const auto loop = processor.getSampleBank().getSliceSample();
        if (loop == nullptr)
            return;
        processor.setSlicePoints (bv::dsp::detectSlices (*loop, (float) slicer.sensitivity.getValue()));
        updateSlicerInfo();
    })->setTooltip ("Slice at the transients (hits)");

    styleCaption (s.nameLabel, {}, 11.0f, juce::Justification::centredRight);
    s.nameLabel.setBounds (1036, 36, 110, 26);
    card.addAndMakeVisible (s.nameLabel);

    s.view.setTooltip ("Click: select / play   Drag a slice onto the sequencer: place it on the SAMPLE track   "
                       "Drag marker: move   Double-click: add marker   Right-click marker: delete");
    // The view hands over its full list of points. After storing it, updateSlicerInfo reads the
    // list back, so the view ends up showing what the processor holds.
    s.view.onSlicesChanged = [this] (const std::vector<int>& points) {
        processor.setSlicePoints (points);
        updateSlicerInfo();
    };
    // Selecting a slice also plays it.
    s.view.onSliceSelected = [this] (int slice) { processor.requestSlicePreview (slice); };
    s.view.onFileDropped = [this] (const juce::File& file) { loadSlicerFile (file); };
    s.view.setBounds (14, 70, 1132, 160);
    card.addAndMakeVisible (s.view);

    card.addDivider ({ 14.0f, 236.0f, 1132.0f, 1.0f });

    // Level and Tune stand in one row with the note knob.
    addKnob (card, ids::smpLevel, "Level", slicerAccent, knobCell (14, 258));
    addKnob (card, ids::smpTune, "Tune", slicerAccent, knobCell (82, 258));
    addKnob (card, ids::smpNote, "Slice 1 Note", slicerAccent, knobCell (160, 258));

    s.trigger = addTextButton (card, "Trigger", { 248, 286, 96, 28 }, [this] {
        const int selected = slicer.view.getSelectedSlice();
        // A negative index means no slice is selected; the first slice is played then.
        processor.requestSlicePreview (selected >= 0 ? selected : 0);
    });
    s.trigger->setTooltip ("Play the selected slice");

    styleCaption (s.helpLabel, helpText, 11.5f, juce::Justification::topLeft);
    // styleCaption sets a bold font, so the plain one must be set after it.
    s.helpLabel.setFont (bv::makeUiFont (11.5f, juce::Font::plain));
    // A scale of 1 stops the label from squeezing the long text sideways to fit.
    s.helpLabel.setMinimumHorizontalScale (1.0f);
    s.helpLabel.setBounds (368, 262, 778, 70);
    card.addAndMakeVisible (s.helpLabel);

    // The processor can already hold a loop when the editor is built, so its state is shown at
    // once.
    updateSlicerInfo();
}

void BrumvelAudioProcessorEditor::updateSlicerInfo()
{
    auto& bank = processor.getSampleBank();
    auto& s = slicer;
    // The counter is stored before the list is read. If the list changes in between,
    // updateSlicerView still sees a different count and refreshes again; stored afterwards, that
    // change could be missed.
    s.shownSliceCounter = bank.getSliceList().getChangeCount();

    s.view.setSample (bank.getSliceSample());
    s.view.setSlicePoints (processor.getSlicePoints());

    // Counted from the view's own points, so the text agrees with what is drawn.
    const int count = (int) s.view.getSlicePoints().size();
    s.infoLabel.setText (s.view.hasSample() ? juce::String (count) + " slices" : juce::String ("No sample"),
                         juce::dontSendNotification);
    const auto name = s.view.hasSample() ? bank.getSliceSampleName() : juce::String();
    s.nameLabel.setText (name, juce::dontSendNotification);
    s.nameLabel.setTooltip (name);

    // The Divide box shows a count only while the slices are still that many.
    if (const int k = s.divideBox.getSelectedId(); k > 0 && (! s.view.hasSample() || count != (1 << k)))
        s.divideBox.setSelectedId (0, juce::dontSendNotification);
}

void BrumvelAudioProcessorEditor::loadSlicerFile (const juce::File& file)
{
    juce::String error;
    if (! processor.loadSliceSample (file, &error))
        bv::showWarning (this, "Velmora", "Could not load " + file.getFullPathName() + ": " + error + ".");
    // Runs after a failed load too, so the page shows whatever the processor holds now.
    updateSlicerInfo();
}

void BrumvelAudioProcessorEditor::chooseSlicerFile()
{
    const juce::File current (processor.getSampleBank().getSliceSamplePath());
    // Starts in the folder of the loaded file if that folder still exists. With no path stored, or
    // the folder gone, it starts in the user's music folder.
    const auto start = current.getParentDirectory().isDirectory() && current.getFullPathName().isNotEmpty()
                           ? current.getParentDirectory()
                           : juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    // Held in a member so that it lives on while the dialog is open; a new chooser replaces the
    // previous one.
    slicer.chooser = bv::makeFileChooser (*this, "Load a sample to slice", start, "*.wav;*.aif;*.aiff;*.mp3");
    juce::Component::SafePointer<BrumvelAudioProcessorEditor> safeThis (this);
    bv::launchFileChooser (*slicer.chooser, *this,
                           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                           [safeThis] (const juce::FileChooser& chooser) {
                               const auto file = chooser.getResult();
                               // Cancelling gives an empty File, which fails existsAsFile, so the
                               // present loop stays.
                               if (safeThis != nullptr && file.existsAsFile())
                                   safeThis->loadSlicerFile (file);
                           });
}

void BrumvelAudioProcessorEditor::updateSlicerView (const bv::EditorSnapshot& snapshot)
{
    const auto& feed = snapshot.decks[0];
    auto& s = slicer;
    // The note is passed on only when it differs from the last one shown, and this happens even
    // while the card is hidden.
    if (const int note = juce::roundToInt (processor.getParameterState().getRawParameterValue (ids::smpNote)->load());
        note != s.shownNote)
    {
        s.shownNote = note;
        s.view.setBaseNote (note);
    }

    // A negative slice means nothing is playing. When slice 3 stops, the change to -1 passes once
    // and is sent to the view; after that both tests fail until a slice plays again. While the
    // card is hidden the shown values stay old, so the view catches up once it is visible.
    if (slicerCard.isVisible()
        && (feed.playingSlice != s.shownSlice
            || (feed.playingSlice >= 0 && feed.playingSlicePosition != s.shownPosition)))
    {
        s.shownSlice = feed.playingSlice;
        s.shownPosition = feed.playingSlicePosition;
        s.view.setPlayPosition (feed.playingSlice, feed.playingSlicePosition);
    }

    // Catches changes to the slice list that did not come from this page's own handlers, since
    // those already store the new count through updateSlicerInfo.
    if (processor.getSampleBank().getSliceList().getChangeCount() != s.shownSliceCounter)
        updateSlicerInfo();
}
