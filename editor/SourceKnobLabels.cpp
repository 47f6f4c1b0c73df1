/*
 * Looks up the captions and tooltips of a row of knobs in constant tables, one row per source type
 * or oscillator and one column per knob. Both public functions clamp their index, then pass each
 * entry of the row through labelFor. They keep no state, so the same arguments give the same
 * labels. The kick version also works out positions, packing the visible knobs together.
 */
#include "editor/SourceKnobLabels.h"

namespace bv
{
namespace
{
// Holds plain literals instead of juce::String so that the tables can be constexpr; the strings
// are made in labelFor.
struct Text
{
    const char* caption;
    const char* tooltip;
};

// The empty caption is what hides a knob. Unused columns need this placeholder, or the entries
// after them would move to the wrong knob.
constexpr Text hidden { "", "" };
constexpr Text level { "Level", "Layer volume" };
constexpr Text pitchDrop { "Pitch", "Pitch drop at the start" };
constexpr Text pitchDecay { "P.Decay", "How quickly the pitch drops" };
constexpr Text width { "Width", "Stereo width" };
constexpr Text detuneSecond { "Detune", "Detune of the second oscillator" };

// Rows: Sample, Oscillator, Rumble, Noise.
constexpr Text kickTexts[4][9] = {
    { level,
      { "Tune", "Pitch of the sample (semitones)" },
      { "Decay", "Length of the sample" },
      { "Start", "Skips the start of the sample" },
      { "Fade In", "Fade-in at the start" },
      hidden,
      hidden,
      hidden,
      hidden },
    { level,
      { "Tune", "Base pitch" },
      { "Decay", "Length of the kick" },
      pitchDrop,
      pitchDecay,
      { "Tone", "Brightness" },
      { "Shape", "Waveshaping: from clean sine to distorted" },
      { "Click", "Click at the start of the kick" },
      { "Clk Tone", "Brightness of the click" } },
    { level,
      { "Tune", "Pitch of the rumble" },
      { "Length", "Length of the rumble" },
      pitchDrop,
      pitchDecay,
      hidden,
      hidden,
      hidden,
      hidden },
    { level,
      { "Tune", "Shifts the noise filter frequency (semitones)" },
      { "Decay", "Length of the noise" },
      { "Sweep", "Filter sweep at the start" },
      { "S.Decay", "How quickly the sweep falls" },
      { "Freq", "Filter frequency of the noise" },
      hidden,
      hidden,
      hidden },
};

// Rows: Saw, Square, Pulse, Triangle, Wobble, Reese, Pluck.
constexpr Text bassTexts[7][3] = {
    { { "Detune", "Detune of the side oscillators" },
      { "Mix", "Level of the side oscillators against the centre one" },
      width },
    { detuneSecond, hidden, width },
    { { "PW", "Pulse width" },
      { "PWM", "Pulse width modulation depth" },
      { "PWM Rate", "Pulse width modulation speed" } },
    { detuneSecond, { "Fold", "Wave folding: adds harmonics" }, width },
    { { "Depth", "Wobble depth (filter sweep)" }, { "Shape", "Shape of the wobble LFO: smooth to hard" }, width },
    { { "Detune", "Detune of the two saws" }, { "Drift", "Slow movement of the detune" }, width },
    { { "Bright", "Brightness of the pluck" }, { "Decay", "Length of the pluck" }, hidden },
};

// Visibility is derived from the caption alone, so a table entry with a tooltip but no caption
// stays hidden.
SourceKnobLabel labelFor (const Text& text)
{
    SourceKnobLabel label;
    label.caption = juce::String (text.caption).toUpperCase();
    label.tooltip = text.tooltip;
    label.visible = label.caption.isNotEmpty();
    return label;
}
} // namespace

std::array<SourceKnobLabel, 9> kickLayerKnobLabels (int type, juce::Point<int> origin)
{
    // Out-of-range types read the nearest row: -1 gives Sample, 7 gives Noise.
    const auto& row = kickTexts[juce::jlimit (0, 3, type)];
    std::array<SourceKnobLabel, 9> labels;
    int shown = 0;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        labels[i] = labelFor (row[i]);
        if (labels[i].visible)
        {
            // Counts shown knobs, not columns, so a hidden one leaves no gap. The seventh shown
            // knob (shown = 6) lands at origin + (0, 84), the ninth at origin + (136, 84).
            labels[i].position = origin + juce::Point<int> ((shown % 6) * 68, (shown / 6) * 84);
            ++shown;
        }
    }
    return labels;
}

std::array<SourceKnobLabel, 3> bassOscKnobLabels (int osc)
{
    // Columns keep their knob even when one is hidden: Square hides the middle knob and Width
    // stays third.
    const auto& row = bassTexts[juce::jlimit (0, 6, osc)];
    std::array<SourceKnobLabel, 3> labels;
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = labelFor (row[i]);
    return labels;
}
} // namespace bv
