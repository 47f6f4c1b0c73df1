// The value-text styles, their readers and the small id, choice and bar-count helpers.
#include "params/GoldenParameters.h"
#include "processor/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace bp = bv::params;

// The skew is the power that brings the centre's share of the span to one half: log 0.5 / log
// ((centre - minimum) / (maximum - minimum)). For 20 to 20000 around 1000 the share is 980 / 19980
// = 0.049, which gives 0.2299. For -40 to 6 around -8 it is 32 / 46 = 0.696, past the middle, so
// the skew is above 1.
TEST (ParameterRanges, CentredSkewPutsTheCentreInTheMiddle)
{
    struct Case
    {
        float minimum, maximum, centre, skew;
    };
    for (auto c : { Case { 20.0f, 20000.0f, 1000.0f, 0.2299f }, Case { 0.02f, 2.5f, 0.4f, 0.3695f },
                    Case { -40.0f, 6.0f, -8.0f, 1.9100f } })
    {
        EXPECT_NEAR (bp::skewForCentre (c.minimum, c.maximum, c.centre), c.skew, 1.0e-4f);
        const auto range = bp::rangeWithCentre (c.minimum, c.maximum, c.centre);
        // Without a fourth argument the range is continuous; values do not snap to steps.
        EXPECT_FLOAT_EQ (range.interval, 0.0f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_NEAR (range.convertTo0to1 (c.centre), 0.5f, 1.0e-6f);
        EXPECT_FLOAT_EQ (range.convertTo0to1 (c.minimum), 0.0f);
        EXPECT_FLOAT_EQ (range.convertTo0to1 (c.maximum), 1.0f);
    }
    // The fourth argument sets the interval and must leave the skew alone. This checks the
    // opposite direction too: position 0.5 comes back as the centre.
    const auto band = bp::rangeWithCentre (-40.0f, 6.0f, -8.0f, 0.1f);
    EXPECT_FLOAT_EQ (band.interval, 0.1f);
    EXPECT_NEAR (band.convertFrom0to1 (0.5f), -8.0f, 1.0e-4f);
}

TEST (ValueTexts, Styles)
{
    struct Case
    {
        // std::function lets one table hold plain functions beside lambdas that carry a digit
        // count.
        std::function<juce::String (float)> format;
        float value;
        const char* text;
    };
    // Each factory binds the digit count and returns a formatter of one float, the shape the table
    // needs. The inner lambda captures n by value because it outlives the call that made it.
    const auto unit = [] (int n) { return [n] (float v) { return bp::unitText (v, n); }; };
    const auto ms = [] (int n) { return [n] (float v) { return bp::millisecondsText (v, n); }; };
    // The rows sit close to the rounding limits. 0.125, 0.375 and 0.625 are exact in binary, so
    // percent meets true ties: 12.5 becomes 12 and 37.5 becomes 38. The kill text rounds to one
    // decimal before it compares with the minimum, so -39.95 already reads KILL while -39.9 is
    // still a number. The crossfader works in whole percent: 0.3 gives B30 and A the rest, 70, and
    // 0.004 rounds to 0 and shows the bare end name.
    const Case cases[] = {
        // percent: to the nearest integer, ties to even
        { bp::percentText, 0.55f, "55" },
        { bp::percentText, 0.125f, "12" },
        { bp::percentText, 0.375f, "38" },
        { bp::percentText, 0.625f, "62" },
        { bp::percentText, 0.0f, "0" },
        { bp::percentText, 1.0f, "100" },
        // seconds shown as milliseconds: fixed 1 below 0.1 s, general from there
        { bp::secondsText, 0.035f, "35.0" },
        { bp::secondsText, 0.45f, "450" },
        { bp::secondsText, 0.0999f, "99.9" },
        { bp::secondsText, 0.1f, "100" },
        { bp::secondsText, 1.2345678f, "1234.57" },
        { bp::secondsText, 0.0f, "0.0" },
        { bp::secondsText, 0.0005f, "0.5" },
        // unit(n): rounded with halves away from zero, never "-0"
        { unit (1), -3.04f, "-3.0" },
        { unit (1), -0.04f, "0.0" },
        { unit (1), 0.25f, "0.3" },
        { unit (1), -0.25f, "-0.3" },
        { unit (1), 3.0f, "3.0" },
        { unit (2), 1.5f, "1.50" },
        { unit (2), 0.125f, "0.13" },
        { unit (2), -0.004f, "0.00" },
        { unit (0), 2.5f, "3" },
        { unit (0), -2.5f, "-3" },
        { unit (0), -0.4f, "0" },
        { unit (0), 20000.0f, "20000" },
        { unit (0), 1234.5678f, "1235" },
        // milliseconds(n): not rounded first
        { ms (1), 10.0f, "10.0" },
        { ms (1), 0.1f, "0.1" },
        { ms (0), 250.0f, "250" },
        { ms (0), 456.7f, "456.7" },
        { ms (0), 1234.5678f, "1234.57" },
        // level, kill, filter, crossfader, cue mix
        { bp::dbText, -3.04f, "-3.0 dB" },
        { bp::dbText, -0.04f, "0.0 dB" },
        { bp::dbText, 6.0f, "6.0 dB" },
        { bp::killDbText, -40.0f, "KILL" },
        { bp::killDbText, -39.95f, "KILL" },
        { bp::killDbText, -39.9f, "-39.9" },
        { bp::killDbText, -0.04f, "0.0" },
        { bp::killDbText, 6.0f, "6.0" },
        { bp::filterText, 0.004f, "OFF" },
        { bp::filterText, -0.004f, "OFF" },
        { bp::filterText, -1.0f, "LPF 100" },
        { bp::filterText, 0.25f, "HPF 25" },
        { bp::filterText, -0.5f, "LPF 50" },
        { bp::crossfaderText, 0.0f, "A" },
        { bp::crossfaderText, 1.0f, "B" },
        { bp::crossfaderText, 0.5f, "A50 B50" },
        { bp::crossfaderText, 0.3f, "A70 B30" },
        { bp::crossfaderText, 0.004f, "A" },
        { bp::crossfaderText, 0.996f, "B" },
        { bp::cueMixText, 0.0f, "CUE" },
        { bp::cueMixText, 1.0f, "MAIN" },
        { bp::cueMixText, 0.25f, "CUE 75 MAIN 25" },
    };
    // juce::String compares by content with the C string, so this is a text comparison and not one
    // of pointers.
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << "value " << c.value;
}

// The octave is note / 12 - 2 and the remainder picks the name: 61 is 5 * 12 + 1, so C#3, and 127
// is 10 * 12 + 7, so G8. Each row is checked both ways, so the names written must also be names
// that can be read. Black keys are written as sharps.
TEST (ValueTexts, NoteNames)
{
    struct Case
    {
        int note;
        const char* name;
    };
    for (auto c : { Case { 0, "C-2" }, Case { 1, "C#-2" }, Case { 23, "B-1" }, Case { 24, "C0" }, Case { 36, "C1" },
                    Case { 38, "D1" }, Case { 42, "F#1" }, Case { 60, "C3" }, Case { 61, "C#3" }, Case { 127, "G8" } })
    {
        EXPECT_EQ (bp::noteName (c.note), c.name);
        EXPECT_EQ (bp::noteNumber (c.name), c.note) << c.name;
    }
}

// Reading is more lenient than writing: case, outer spaces and a trailing unit do not matter, and
// text without a usable number or keyword gives 0 instead of an error.
TEST (ValueTexts, ReadersTakeKeywordsPrefixesAndPlainNumbers)
{
    struct Case
    {
        std::function<float (const juce::String&)> read;
        const char* text;
        float value;
    };
    // KILL has no number of its own, so the reader needs the bottom of the range; here it is bound
    // to -40.
    const auto kill = [] (const juce::String& t) { return bp::killDbValue (t, -40.0f); };
    const auto note = [] (const juce::String& t) { return (float) bp::noteNumber (t); };
    // In the two-sided texts either half is enough. A70 means 1 - 0.70 = 0.3 and B30 means 0.3
    // directly; likewise "cue 10" is 1 - 0.10 = 0.9. A number without a keyword is taken as the
    // raw value, so 0.4 is not read as a percentage. For filters LPF makes the amount negative and
    // HPF positive. Notes accept flats, so Db3 equals C#3, and a bare 36 is the note number
    // itself.
    const Case cases[] = {
        { bp::numberValue, "12.5 dB", 12.5f },
        { bp::numberValue, "abc", 0.0f },
        { bp::numberValue, " -3", -3.0f },
        { bp::percentValue, "55", 0.55f },
        { bp::percentValue, "55 %", 0.55f },
        { bp::secondsValue, "450", 0.45f },
        { bp::secondsValue, "35.0 ms", 0.035f },
        { kill, "KILL", -40.0f },
        { kill, " kill ", -40.0f },
        { kill, "-12.5", -12.5f },
        { kill, "0.0", 0.0f },
        { bp::filterValue, "LPF 50", -0.5f },
        { bp::filterValue, "HPF 25", 0.25f },
        { bp::filterValue, "OFF", 0.0f },
        { bp::filterValue, "lpf50", -0.5f },
        { bp::filterValue, "-0.3", -0.3f },
        { bp::filterValue, "0.75", 0.75f },
        { bp::filterValue, "LPF", 0.0f },
        { bp::filterValue, "nonsense", 0.0f },
        { bp::crossfaderValue, "A", 0.0f },
        { bp::crossfaderValue, "B", 1.0f },
        { bp::crossfaderValue, "A70 B30", 0.3f },
        { bp::crossfaderValue, "a50 b50", 0.5f },
        { bp::crossfaderValue, "A70", 0.3f },
        { bp::crossfaderValue, "B30", 0.3f },
        { bp::crossfaderValue, "0.4", 0.4f },
        { bp::cueMixValue, "CUE", 0.0f },
        { bp::cueMixValue, "MAIN", 1.0f },
        { bp::cueMixValue, "CUE 75 MAIN 25", 0.25f },
        { bp::cueMixValue, "cue 10", 0.9f },
        { bp::cueMixValue, "MAIN 40", 0.4f },
        { bp::cueMixValue, "0.6", 0.6f },
        { note, "c3", 60.0f },
        { note, "Db3", 61.0f },
        { note, " D1 ", 38.0f },
        { note, "36", 36.0f },
        { note, "H3", 0.0f },
    };
    // The tolerance covers float error from dividing by 100 and subtracting from 1.
    for (const auto& c : cases)
        EXPECT_NEAR (c.read (c.text), c.value, 1.0e-6f) << "\"" << c.text << "\"";
}

// Out-of-range indexes give a valid id rather than an empty one. Tracks clamp to the first and
// last, so -3 is kick and 9 is smp. For layers and decks, 0 picks A, and the higher indexes tried
// here, 1, 3 and 5, pick B.
TEST (ParameterIds, BuildersClampTracksAndPickLayersAndDecks)
{
    struct Case
    {
        juce::String id;
        const char* expected;
    };
    const Case cases[] = {
        { bp::kickLayerId (0, "pdecay"), "kA_pdecay" },
        { bp::kickLayerId (1, "on"), "kB_on" },
        { bp::kickLayerId (5, "on"), "kB_on" },
        { bp::trackParamId ("eqLow", 3), "eqLow_chh" },
        { bp::trackParamId ("eqLow", 9), "eqLow_smp" },
        { bp::trackParamId ("rvbSend", -2), "rvbSend_kick" },
        { bp::muteId (-3), "mute_kick" },
        { bp::muteId (4), "mute_ohh" },
        { bp::soloId (7), "solo_smp" },
        { bp::soloId (5), "solo_fm" },
        { bp::deckParamId (0, "fader"), "liveA_fader" },
        { bp::deckParamId (1, "killMid"), "liveB_killMid" },
        { bp::deckParamId (3, "cue"), "liveB_cue" },
        { bv::trackDisplayName (-1), "KICK" },
        { bv::trackDisplayName (3), "CL HAT" },
        { bv::trackDisplayName (7), "SAMPLE" },
        { bv::trackKey (bv::openHat), "ohh" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.id, c.expected);
}

// A build-up lasts 2 << index bars and an auto mix twice as long: index 2 gives 8 and 16. The
// index is first clamped to 0..3, so -1 acts as 0 and 7 as 3.
TEST (ParameterIds, BarCounts)
{
    struct Case
    {
        int index, buildUp, autoMix;
    };
    for (auto c : { Case { -1, 2, 4 }, Case { 0, 2, 4 }, Case { 1, 4, 8 }, Case { 2, 8, 16 }, Case { 3, 16, 32 },
                    Case { 7, 16, 32 } })
    {
        EXPECT_EQ (bp::buildUpBars (c.index), c.buildUp) << c.index;
        EXPECT_EQ (bp::autoMixBars (c.index), c.autoMix) << c.index;
    }
    // The bar counts match the items of their choice lists.
    for (int i = 0; i < 4; ++i)
    {
        // The item text is rebuilt from the number, so the list and the function must be changed
        // together. An index past the end of a StringArray yields an empty string, so a list that
        // is too short fails here without crashing.
        EXPECT_EQ (bp::buildUpBarChoices()[i], juce::String (bp::buildUpBars (i)) + " bars");
        EXPECT_EQ (bp::autoMixBarChoices()[i], juce::String (bp::autoMixBars (i)) + " bars");
    }
}

TEST (ChoiceLists, FunctionsGiveTheParameterItems)
{
    struct Case
    {
        const char* parameterId;
        juce::StringArray (*list)();
    };
    const Case cases[] = {
        { "kA_type", bp::kickLayerTypeChoices },
        { "kB_type", bp::kickLayerTypeChoices },
        { "bassOsc", bp::bassOscChoices },
        { "wobbleRate", bp::wobbleRateChoices },
        { "fmRatio", bp::fmRatioChoices },
        { "dlyTime", bp::delayTimeChoices },
        { "liveXfCurve", bp::crossfaderCurveChoices },
        { "liveFxType", bp::liveFxTypeChoices },
        { "liveFxTarget", bp::fxTargetChoices },
        { "liveAutoBars", bp::autoMixBarChoices },
        { "liveBuildBars", bp::buildUpBarChoices },
    };
    for (const auto& c : cases)
    {
        // Wrapping the id in juce::String makes the search compare characters, not addresses.
        const auto golden = std::find_if (golden::choiceLists.begin(), golden::choiceLists.end(), [&] (const auto& l) {
            return juce::String (l.parameterId) == c.parameterId;
        });
        // This must be an ASSERT: the lines below dereference the iterator, which is not allowed
        // for end().
        ASSERT_NE (golden, golden::choiceLists.end()) << c.parameterId;
        juce::StringArray expected;
        for (int i = 0; i < golden->size; ++i)
            expected.add (golden->items[(size_t) i]);
        // StringArray equality includes length and order. Order matters because a choice is picked
        // by its index.
        EXPECT_EQ (c.list(), expected) << c.parameterId;
    }
}

TEST (ChoiceLists, FmRatioTextsComeFromTheTable)
{
    const auto& ratios = bp::fmRatios();
    const float expected[] = { 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
    const auto texts = bp::fmRatioChoices();
    ASSERT_EQ (texts.size(), 10);
    for (size_t i = 0; i < ratios.size(); ++i)
    {
        EXPECT_FLOAT_EQ (ratios[i], expected[i]);
        // getFloatValue parses the number at the start of the text, so the check ties each text to
        // the table entry of the same index without fixing how the number is written.
        EXPECT_FLOAT_EQ (texts[(int) i].getFloatValue(), ratios[i]);
    }
}
