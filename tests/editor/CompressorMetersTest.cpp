// The valve glow and the gain-reduction meter's easing per timer tick.

#include "editor/CompressorMeters.h"

#include <gtest/gtest.h>

#include <limits>

TEST (CompressorMeters, ValveGlowsAroundItsLevelAndTheMeterEases)
{
    // On: 0.35 +- 0.02 from r; a change of 0.004 or less is not shown.
    auto tick = bv::stepCompressorMeters (true, 0.0f, 6.0f, 0.08f, 0.0f);
    EXPECT_FLOAT_EQ (tick.valveLevel, 0.33f);
    EXPECT_TRUE (tick.valveChanged);
    EXPECT_FLOAT_EQ (tick.gainReduction, 6.0f * 0.45f) << "rises by 45 % of the distance";
    tick = bv::stepCompressorMeters (true, 0.55f, 6.0f, 0.35f, 6.0f);
    EXPECT_FALSE (tick.valveChanged) << "0.351 is within 0.004 of the shown 0.35";
    EXPECT_FLOAT_EQ (tick.valveLevel, 0.35f);
    EXPECT_FALSE (tick.gainReductionChanged);

    // Off: the valve drops to 0.08 and the meter falls by 12 % a tick.
    tick = bv::stepCompressorMeters (false, 0.9f, 9.0f, 0.35f, 10.0f);
    EXPECT_FLOAT_EQ (tick.valveLevel, 0.08f);
    EXPECT_FLOAT_EQ (tick.gainReduction, 8.8f);
    tick = bv::stepCompressorMeters (false, 0.9f, 9.0f, 0.08f, 0.05f);
    EXPECT_FALSE (tick.gainReductionChanged) << "a move of 0.006 dB is not shown";

    // The meter's target stays on its 0..20 dB scale, also for a value that isn't a number.
    EXPECT_FLOAT_EQ (bv::stepCompressorMeters (true, 0.5f, 80.0f, 0.35f, 20.0f).gainReduction, 20.0f);
    EXPECT_FLOAT_EQ (
        bv::stepCompressorMeters (true, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.35f, 10.0f).gainReduction,
        8.8f);
}
