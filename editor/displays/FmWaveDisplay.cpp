/*
 * Draws two carrier periods of an FM tone with feedback as a line across the card. setParams asks
 * for a repaint only on a real change, and paint then computes the whole trace again. computeWave
 * keeps its oscillator state in locals, so equal arguments give equal traces.
 */
#include "editor/displays/FmWaveDisplay.h"

#include "editor/displays/DisplayCard.h"
#include "editor/look/Theme.h"

#include <cmath>

namespace bv
{
void FmWaveDisplay::setParams (float newRatio, float newIndex, float newFeedback)
{
    if (juce::approximatelyEqual (newRatio, ratio) && juce::approximatelyEqual (newIndex, index)
        && juce::approximatelyEqual (newFeedback, feedback))
        return;
    ratio = newRatio;
    index = newIndex;
    feedback = newFeedback;
    repaint();
}

std::vector<float> FmWaveDisplay::computeWave (int numPoints, float ratio, float index, float feedback)
{
    constexpr int subSteps = 64;
    const auto pi = juce::MathConstants<double>::pi;
    // One sub-step of the carrier, in periods: 64 points make 4096 sub-steps of 2 / 4096, which
    // add up to the two periods.
    const double step = 2.0 / (subSteps * (double) numPoints);
    double carrier = 0.0, modulator = 0.0, m1 = 0.0, m2 = 0.0, out = 0.0;
    std::vector<float> values ((size_t) numPoints);
    for (int i = 0; i < numPoints; ++i)
    {
        for (int k = 0; k < subSteps; ++k)
        {
            // Feedback works on the sum of the modulator's last two outputs. With both at 1 and
            // feedback at 1, the phase shifts by 1.2 pi.
            const double m = std::sin ((m1 + m2) * 0.6 * feedback * pi + 2.0 * pi * modulator);
            m2 = m1;
            m1 = m;
            out = std::sin (m * index + 2.0 * pi * carrier);
            modulator += step * ratio;
            carrier += step;
            modulator -= std::floor (modulator);
            carrier -= std::floor (carrier);
        }
        values[(size_t) i] = (float) out;
    }
    return values;
}

void FmWaveDisplay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    paintDisplayCard (g, w, h, (float) h / 2.0f);
    paintWaveLine (g, w, h, computeWave (std::max (64, 2 * w), ratio, index, feedback), getTrackColour (fm));
    paintDisplayCaption (g, w, h, "OUTPUT");
}
}
