#pragma once

// The header's CPU meter: the share of each audio block's time that processing takes, as a
// whole percent over a bar. The editor timer feeds it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
class CpuMeter : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    CpuMeter();

    /** The load level shown, 0..1.5 (above 1 the blocks take longer than they may). */
    float level = 0.0f;
    /** The whole percent last drawn; -1 before the first. */
    int shownPercent = -1;

    /** Sets the level (clamped to 0..1.5) and repaints when its whole percent changes. */
    void setLevel (float newLevel);
    /** One timer tick with the measured load: a higher load shows at once, a lower one is
        approached by 8 % of the gap; repaints when the whole percent changes. */
    void follow (float load);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CpuMeter)
};
} // namespace bv
