#pragma once

#include "editor/look/Theme.h"
// One hit of the current drum sound, rendered offline by the display's own voice and drawn
// as a filled envelope with its length in milliseconds. Subclasses supply the voice.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bv
{
class HitDisplay : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    static constexpr double renderRate = 44100.0;
    static constexpr int maxHitSamples = 110250; // 2.5 s
    static constexpr int renderBlock = 512;

    HitDisplay();

    void paint (juce::Graphics&) override;

    /** Renders the hit now when something changed since the last render. */
    void renderIfDirty();

    /** The hit's length as shown beside the caption, longest form first ("1234 ms", "1.2 s");
        none for no length. The display shows the first that fits. */
    static juce::StringArray getLengthTexts (double ms);

    bool active = true;
    juce::Colour accent = getTrackColour (kick);
    juce::String caption { "OUTPUT" };
    bool dirty = true;
    std::vector<float> waveform; // at renderRate, within -1..1
    double durationMs = 0.0;

protected:
    virtual void startVoice() = 0;
    /** Adds numSamples of the hit into buffer (zeroed beforehand). */
    virtual void renderVoice (float* buffer, int numSamples) = 0;

    /** After new settings: render again before the next paint. */
    void markChanged();

private:
    void renderHit();
    juce::Path makeEnvelopePath (float y0, float halfHeight) const;
};
}
