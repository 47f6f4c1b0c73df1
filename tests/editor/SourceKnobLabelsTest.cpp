// Kick-layer and bass-oscillator knob captions, tooltips, visibility and placement per source.

#include "editor/SourceKnobLabels.h"

#include <gtest/gtest.h>

namespace
{
// Checks the label tables directly, without an editor: each set of labels is flattened into one
// string, with "-" for a hidden knob, so a single comparison covers captions, order and
// visibility. The size is a template parameter so that the kick layer's nine labels and the bass
// oscillator's three share the helper. Positions and tooltips are not in the string and are
// checked separately.
template <size_t N>
juce::String shownCaptions (const std::array<bv::SourceKnobLabel, N>& labels)
{
    juce::StringArray captions;
    for (const auto& l : labels)
        captions.add (l.visible ? l.caption : "-");
    return captions.joinIntoString (" ");
}
} // namespace

TEST (SourceKnobLabels, KickLayerKnobsFollowTheSourceTypeAndPackIntoRowsOfSix)
{
    // Not zero, so a position that ignored the origin would fail.
    const juce::Point<int> origin (12, 30);
    struct Case
    {
        int type;
        const char* captions;
        bool sample;
    };
    const Case cases[] = {
        { 0, "LEVEL TUNE DECAY START FADE IN - - - -", true },
        { 1, "LEVEL TUNE DECAY PITCH P.DECAY TONE SHAPE CLICK CLK TONE", false },
        { 2, "LEVEL TUNE LENGTH PITCH P.DECAY - - - -", false },
        { 3, "LEVEL TUNE DECAY SWEEP S.DECAY FREQ - - -", false },
        { -4, "LEVEL TUNE DECAY START FADE IN - - - -", true }, // clamped to Sample
        { 9, "LEVEL TUNE DECAY SWEEP S.DECAY FREQ - - -", false }, // clamped to Noise
    };
    for (const auto& c : cases)
    {
        const auto labels = bv::kickLayerKnobLabels (c.type, origin);
        EXPECT_EQ (shownCaptions (labels), c.captions) << c.type;
        // The type is clamped here before the call; the label function above gets the raw number
        // and has to clamp it itself.
        EXPECT_EQ (bv::kickLayerShowsSample (juce::jlimit (0, 3, c.type)), c.sample) << c.type;
    }

    // Rumble: five knobs side by side in the first row.
    const auto rumble = bv::kickLayerKnobLabels (2, origin);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rumble[(size_t) i].position, origin.translated (68 * i, 0)) << i;
    EXPECT_EQ (rumble[2].tooltip, "Length of the rumble");

    // The synthesised body: the seventh shown knob starts the second row.
    const auto body = bv::kickLayerKnobLabels (1, origin);
    // Index 5 is the last column, 5 * 68 = 340. Index 6 wraps to column 0 one row (84) down, and
    // index 8 lands at 2 * 68 = 136 in that row.
    EXPECT_EQ (body[5].position, origin.translated (340, 0));
    EXPECT_EQ (body[6].position, origin.translated (0, 84));
    EXPECT_EQ (body[8].position, origin.translated (136, 84));
    EXPECT_EQ (body[6].tooltip, "Waveshaping: from clean sine to distorted");
}

TEST (SourceKnobLabels, BassOscillatorKnobsFollowTheOscillator)
{
    // Indexed by oscillator number.
    const char* expected[] = {
        "DETUNE MIX WIDTH",  "DETUNE - WIDTH",     "PW PWM PWM RATE", "DETUNE FOLD WIDTH",
        "DEPTH SHAPE WIDTH", "DETUNE DRIFT WIDTH", "BRIGHT DECAY -",
    };
    for (int osc = 0; osc < 7; ++osc)
    {
        EXPECT_EQ (shownCaptions (bv::bassOscKnobLabels (osc)), expected[osc]) << osc;
        EXPECT_EQ (bv::bassShowsWobbleRate (osc), osc == 4) << osc;
    }
    // A number past the end falls back to the last oscillator, so 12 shows the captions of 6.
    EXPECT_EQ (shownCaptions (bv::bassOscKnobLabels (12)), expected[6]);
    EXPECT_EQ (bv::bassOscKnobLabels (1)[0].tooltip, "Detune of the second oscillator");
    EXPECT_EQ (bv::bassOscKnobLabels (5)[1].tooltip, "Slow movement of the detune");
}
