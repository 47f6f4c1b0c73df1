#pragma once

// The Sample page's own controls (the editor builds them with buildSlicerPage and owns them
// here; its buttons and knobs live in the editor's control lists), and what the timer last
// showed of the slicer.

#include "editor/displays/SlicerView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace bv
{
struct SlicerPageControls
{
    /** The sensitivity slider's range; Detect reads it. */
    static constexpr double minSensitivity = 0.0, maxSensitivity = 1.0, defaultSensitivity = 0.5;

    juce::Label infoLabel, nameLabel, divideCaption, sensitivityCaption, helpLabel;
    juce::ComboBox divideBox;
    juce::Slider sensitivity;
    SlicerView view;
    juce::TextButton* trigger = nullptr;
    std::unique_ptr<juce::FileChooser> chooser;

    // Last shown by the timer; -2 never matches.
    int shownNote = -2, shownSlice = -2, shownPosition = -2, shownSliceCounter = -2;
};
} // namespace bv
