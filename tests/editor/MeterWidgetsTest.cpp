// The header's CPU meter, the compressor's gain-reduction meter and valve, and the Live
// mixer's fader: what they show for in-range, out-of-range and broken values.
#include "EditorTestSupport.h"
#include "editor/widgets/CpuMeter.h"
#include "editor/widgets/FaderSlider.h"
#include "editor/widgets/GainReductionMeter.h"
#include "editor/widgets/ValveView.h"

#include <gtest/gtest.h>

#include <limits>

TEST (MeterWidgets, CpuMeterClampsAndKeepsTheWholePercent)
{
    bv::CpuMeter meter;
    // The level is held between 0 and 1.5 and the percentage follows the held value: 3.0 becomes
    // 1.5 and shows 150. Not-a-number fails every comparison, so a plain clamp may let it through;
    // here it must count as 0.
    const struct
    {
        float in, level;
        int percent;
    } cases[] = { { 0.254f, 0.254f, 25 },
                  { 1.2f, 1.2f, 120 },
                  { 3.0f, 1.5f, 150 },
                  { -0.5f, 0.0f, 0 },
                  { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0 } };
    for (auto c : cases)
    {
        meter.setLevel (c.in);
        EXPECT_FLOAT_EQ (meter.level, c.level) << c.in;
        EXPECT_EQ (meter.shownPercent, c.percent) << c.in;
    }
}

TEST (MeterWidgets, GainReductionBarGrowsWithTheReduction)
{
    bv::GainReductionMeter meter;
    meter.setSize (260, 84);
    bv::BvLookAndFeel lf;
    const auto bar = meter.getBarArea().toNearestInt();
    // A small patch near the bar's right end, which lights only when the bar is almost full.
    const juce::Rectangle<int> upperEnd (bar.getRight() - 12, bar.getCentreY(), 4, 2);

    meter.setShownDb (std::numeric_limits<float>::infinity());
    // Infinity counts as no reduction and not as the 20 dB maximum, so a broken value cannot fill
    // the bar.
    EXPECT_FLOAT_EQ (meter.shownDb, 0.0f);
    const auto idle = edtest::brightestIn (edtest::render (meter, lf), upperEnd);
    meter.setShownDb (25.0f);
    EXPECT_FLOAT_EQ (meter.shownDb, 20.0f);
    const auto full = edtest::brightestIn (edtest::render (meter, lf), upperEnd);
    EXPECT_GT (edtest::colourDistance (full, idle), 100) << full.toString() << " " << idle.toString();
}

TEST (MeterWidgets, ValveGlowsWithItsLevel)
{
    bv::ValveView valve;
    // Without its picture the valve could not be judged by its pixels, so the test stops here.
    ASSERT_TRUE (valve.hasPicture());
    valve.setSize (90, 200);
    bv::BvLookAndFeel lf;
    valve.setLevel (0.0f);
    const auto cold = edtest::render (valve, lf);
    valve.setLevel (2.0f);
    EXPECT_FLOAT_EQ (valve.level, 1.0f);
    const auto hot = edtest::render (valve, lf);
    // The patch is a fixed place in the picture and fits only the 90 x 200 size set above.
    const juce::Rectangle<int> heater (40, 120, 10, 10);
    EXPECT_GT (edtest::brightestIn (hot, heater).getBrightness(), edtest::brightestIn (cold, heater).getBrightness());
}

TEST (MeterWidgets, FaderCapFollowsTheValueBothWays)
{
    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearVertical })
    {
        bv::FaderSlider fader (style, juce::Colour (0xffff2e3a));
        fader.setRange (0.0, 1.0);
        fader.setSize (style == juce::Slider::LinearHorizontal ? 300 : 40,
                       style == juce::Slider::LinearHorizontal ? 40 : 200);
        fader.setValue (0.0, juce::dontSendNotification);
        // The cap's place is read straight from the value, so no notification or repaint is
        // needed.
        const auto low = fader.getCapBounds().getCentre();
        fader.setValue (1.0, juce::dontSendNotification);
        const auto high = fader.getCapBounds().getCentre();
        // The cap must cross more than 200 of 300 px lengthwise or 120 of 200 px upwards, where y
        // gets smaller.
        if (style == juce::Slider::LinearHorizontal)
            EXPECT_GT (high.x, low.x + 200.0f);
        else
            EXPECT_LT (high.y, low.y - 120.0f); // up is louder
        EXPECT_TRUE (fader.getLocalBounds().toFloat().contains (fader.getCapBounds().getCentre()));
    }
}
