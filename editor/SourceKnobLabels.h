#pragma once

// The captions and tooltips that the kick-layer knobs and the bass-oscillator knobs take for
// the layer's source type and the oscillator, and where the shown layer knobs go. The editor
// applies them when "kA_type", "kB_type" or "bassOsc" changed. Pure functions.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace bv
{
struct SourceKnobLabel
{
    juce::String caption; // shown upper-case; empty hides the knob
    juce::String tooltip;
    bool visible = false;
    juce::Point<int> position; // kick-layer knobs only: the knob's top left when visible
};

/** The nine layer knobs (level, tune, decay, pitch, pdecay, tone, char, click, ctone) for a
    source type (clamped to 0 Sample .. 3 Noise). Shown knobs fill rows of six, 68 px apart
    and 84 px between rows, from the layer's origin. */
std::array<SourceKnobLabel, 9> kickLayerKnobLabels (int type, juce::Point<int> origin);

/** Whether the layer's Load and Init buttons and sample name show: only for samples. */
inline bool kickLayerShowsSample (int type) noexcept
{
    return type == 0;
}

/** The three oscillator knobs (sawDetune, sawMix, sawWidth) for an oscillator (clamped to
    0 Saw .. 6 Pluck). */
std::array<SourceKnobLabel, 3> bassOscKnobLabels (int osc);

/** The wobble-rate control shows only for the Wobble oscillator. */
inline bool bassShowsWobbleRate (int osc) noexcept
{
    return osc == 4;
}
} // namespace bv
