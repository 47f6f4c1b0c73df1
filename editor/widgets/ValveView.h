#pragma once

// The compressor's tube on the Master page: the valve picture with a warm glow whose
// strength is its level.

#include <juce_gui_basics/juce_gui_basics.h>

namespace bv
{
class ValveView : public juce::Component
{
public:
    ValveView();

    /** Glow strength 0..1; the editor timer sets it in place and repaints. */
    float level = 0.0f;

    void setLevel (float newLevel);
    bool hasPicture() const noexcept { return picture.isValid(); }

    void paint (juce::Graphics&) override;

private:
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValveView)
};
} // namespace bv
