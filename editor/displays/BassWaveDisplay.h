#pragma once

// A few periods of the bass synth's steady waveform on the root note, rendered offline
// by the display's own bass voice.

#include "engine/voices/BassVoice.h"
#include "engine/voices/VoiceSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bv
{
class BassWaveDisplay : public juce::Component
{
public:
    static constexpr double renderRate = 44100.0;
    static constexpr int settleSamples = 2205; // 50 ms left out before the shown periods

    BassWaveDisplay();

    /** New sound and root note; identical ones change nothing. */
    void setSettings (const dsp::BassSettings& settings, int rootNote);

    void paint (juce::Graphics&) override;

    /** How many periods of the root note are shown for this sound. */
    static int getPeriodCount (const dsp::BassSettings&) noexcept;

    /** Renders now when something changed since the last render. */
    void renderIfDirty();

    bool dirty = true;
    std::vector<float> waveform; // normalised to -1..1

private:
    void renderWave();

    dsp::BassVoice voice;
    dsp::BassSettings settings;
    int rootNote = -1;
};
}
