#pragma once

// The master compressor's gain reduction, 0..20 dB, as a bar over a dB scale under the
// caption "GAIN REDUCTION".

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
class GainReductionMeter : public juce::Component
{
public:
    static constexpr float maxDb = 20.0f;

    /** The reduction shown in dB; the editor timer eases it in place and repaints. */
    float shownDb = 0.0f;

    /** Sets the shown value (clamped to 0..20 dB) and repaints when it changed. */
    void setShownDb (float db);

    void paint (juce::Graphics&) override;

    /** The bar's area inside the meter. */
    juce::Rectangle<float> getBarArea() const;
};
} // namespace bv
