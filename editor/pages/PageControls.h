#pragma once

// The controls of the Kick, Bass, Snare / Hats and FM pages that the editor refers to after
// building them: what the relabelling and the timer change later (texts, visibility,
// positions) and the voice displays. The knobs, text buttons and attached combo boxes are
// owned by the editor's control lists; the pointers here only name them.

#include "editor/displays/BassWaveDisplay.h"
#include "editor/displays/FmWaveDisplay.h"
#include "editor/displays/HatDisplay.h"
#include "editor/displays/KickLayerDisplay.h"
#include "editor/displays/SnareDisplay.h"
#include "editor/widgets/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace bv
{
/** One kick layer's column. */
struct KickLayerControls
{
    juce::ToggleButton onToggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment;
    juce::ComboBox* typeBox = nullptr;
    juce::TextButton* loadButton = nullptr;
    juce::TextButton* initButton = nullptr;
    juce::Label sampleName;
    /** level, tune, decay, pitch, pdecay, tone, char, click, ctone. */
    std::array<Knob*, 9> sourceKnobs {};
    juce::Point<int> origin;
    int lastShownType = -1;
    KickLayerDisplay display;
};

/** The Load button and file name of a snare or hat sample. */
struct SampleSlotRow
{
    int slot = 0;
    juce::String switchId;
    juce::TextButton* loadButton = nullptr;
    juce::Label nameLabel;
};

/** One hat's knobs that follow its synth / sample mode. */
struct HatColumn
{
    Knob* tone = nullptr;
    Knob* metal = nullptr;
    Knob* level = nullptr;
    juce::Rectangle<int> levelBuiltAt;
};

struct PageControls
{
    std::array<KickLayerControls, 2> kickLayers;

    juce::ComboBox* wobbleRateBox = nullptr;
    std::array<Knob*, 3> bassOscKnobs {}; // sawDetune, sawMix, sawWidth
    int lastShownBassOsc = -1;
    BassWaveDisplay bassDisplay;

    std::array<SampleSlotRow, 3> sampleRows; // snare, closed hat, open hat
    juce::ComboBox snareSourceBox;
    static constexpr int snareSampleItem = 3;
    std::array<int, 3> snareCaptions { -1, -1, -1 }; // "Body", "Noise", "Clap"
    std::array<Knob*, 6> snareSynthKnobs {}; // body tune, body decay, pitch, noise decay, tone, snappy
    std::array<Knob*, 3> clapKnobs {}; // spread, tone, decay
    Knob* snareBalanceKnob = nullptr;
    std::array<HatColumn, 2> hatColumns; // closed, open
    int lastSnareMode = -1, lastHatMode = -1;
    SnareDisplay snareDisplay;
    HatDisplay closedHatDisplay { false }, openHatDisplay { true };

    FmWaveDisplay fmDisplay;
};
} // namespace bv
