/*
 * Computes the next valve glow and eased meter value from the shown ones, without keeping state.
 */
#include "editor/CompressorMeters.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace bv
{
CompressorMeterTick stepCompressorMeters (bool compOn, float r, float measuredDb, float shownValve,
                                          float shownDb) noexcept
{
    const float glow = compOn ? juce::jlimit (0.0f, 1.0f, 0.35f + (r - 0.5f) * 0.04f) : 0.08f;
    float target = compOn ? measuredDb : 0.0f;
    // A non-finite reading must not reach the eased value, which the next tick starts from.
    target = std::isfinite (target) ? juce::jlimit (0.0f, 20.0f, target) : 0.0f;

    CompressorMeterTick tick;
    tick.valveLevel = shownValve;
    if (std::abs (glow - shownValve) > 0.004f)
    {
        tick.valveLevel = glow;
        tick.valveChanged = true;
    }

    // From 0 towards 10 dB the meter shows 4.5, then 6.975.
    const float eased = shownDb + (target - shownDb) * (target > shownDb ? 0.45f : 0.12f);
    tick.gainReduction = shownDb;
    // Small moves are dropped, so a falling meter rests up to about 0.083 dB above its target.
    if (std::abs (eased - shownDb) > 0.01f)
    {
        tick.gainReduction = eased;
        tick.gainReductionChanged = true;
    }
    return tick;
}
} // namespace bv
