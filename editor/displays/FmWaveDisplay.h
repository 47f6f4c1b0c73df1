#pragma once

// Two carrier periods of a two-operator FM oscillator with modulator feedback, computed
// directly from the ratio, index and feedback the FM page shows.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bv
{
class FmWaveDisplay : public juce::Component
{
public:
    /** Stores and repaints unless all three are approximately the held values. */
    void setParams (float ratio, float index, float feedback);

    void paint (juce::Graphics&) override;

    /** The trace's values at n points across two carrier periods. */
    static std::vector<float> computeWave (int numPoints, float ratio, float index, float feedback);

    float ratio = 2.0f, index = 1.5f, feedback = 0.0f;
};
}
