// The built layout against the golden table: order, ids, names, kinds, ranges, defaults,
// labels and texts, and that every value text reads back to the value it shows.
#include "params/GoldenParameters.h"
#include "processor/Parameters.h"

#include "params/LayoutHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using bvtest::LayoutHost;

// GoogleTest builds a new fixture object for each TEST_F, so every test starts with its own
// parameter tree at the defaults. The helpers take and return real values such as seconds or note
// numbers, while JUCE's text functions work on normalised 0 to 1 values, and the conversion
// happens here.
class ParameterLayout : public ::testing::Test
{
protected:
    LayoutHost host;

    // A mistyped id throws with its name instead of handing back null, so callers can use the
    // reference without a check. The parameter stays owned by the host and lives as long as the
    // fixture.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = host.state.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    /** The text a host shows for a real value. */
    juce::String textFor (const char* id, float value)
    {
        // convertTo0to1 first clamps and snaps the value to the parameter's range, so the text
        // belongs to the nearest legal value and not always to the exact argument.
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (value), 0);
    }

    /** The real value a host's typed text sets. */
    float valueFor (const char* id, const juce::String& text)
    {
        auto& p = param (id);
        // The way back also clamps and snaps, which is why an entry outside the range yields the
        // nearest limit.
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};

// Tells the kind by the concrete JUCE class. The result indexes the four counters in
// CountsAndEnds, so the enum values have to stay within 0 to 3, and any other class throws before
// it can reach them.
golden::Kind kindOf (juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
        return golden::Kind::Float;
    if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
        return golden::Kind::Bool;
    if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr)
        return golden::Kind::Int;
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr)
        return golden::Kind::Choice;
    throw std::runtime_error ("unknown parameter kind");
}
} // namespace

TEST_F (ParameterLayout, CountsAndEnds)
{
    const auto& all = host.getParameters();
    // Fatal, because the first and last parameter are dereferenced below. The total has to agree
    // with the counts per kind: 161 + 35 + 8 + 13 = 217, so a new parameter changes two numbers
    // here as well as the set size.
    ASSERT_EQ (all.size(), 217);
    int counts[4] = {};
    std::set<juce::String> ids;
    for (auto* p : all)
    {
        ++counts[(int) kindOf (p)];
        ids.insert (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->getParameterID());
    }
    EXPECT_EQ (ids.size(), 217u); // no id repeated
    EXPECT_EQ (counts[(int) golden::Kind::Float], 161);
    EXPECT_EQ (counts[(int) golden::Kind::Bool], 35);
    EXPECT_EQ (counts[(int) golden::Kind::Int], 8);
    EXPECT_EQ (counts[(int) golden::Kind::Choice], 13);
    // Fixing both ends catches a parameter added before the first or after the last even when the
    // counts were raised to match.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (all.getFirst())->getParameterID(), "run");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (all.getLast())->getParameterID(), "liveB_cue");
    // One flat list: no groups.
    EXPECT_EQ (host.getParameterTree().getSubgroups (false).size(), 0);
}

TEST_F (ParameterLayout, MatchesTheGoldenTable)
{
    const auto& all = host.getParameters();
    // Checked first because the loop indexes the list by the table's positions.
    ASSERT_EQ ((size_t) all.size(), golden::params.size());

    for (const auto& g : golden::params)
    {
        SCOPED_TRACE (g.id);
        // Positions in the table count from 1. Fetching by position and then comparing the id
        // tests the order too, which a lookup by id would not.
        auto* base = all[g.position - 1];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), g.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        // The argument is a maximum length, set high so that long names are not cut before the
        // comparison.
        EXPECT_EQ (p->getName (1024), g.name);
        // Fatal, since the switch below casts to the class the table names and uses the pointer
        // unchecked.
        ASSERT_EQ (kindOf (p), g.kind);
        EXPECT_EQ (p->getLabel(), g.label);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, (float) g.minimum);
        EXPECT_FLOAT_EQ (range.end, (float) g.maximum);

        switch (g.kind)
        {
            case golden::Kind::Float:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
                EXPECT_FLOAT_EQ (range.interval, (float) g.step);
                // The tolerance is relative to the skew itself, so small skews are held as tightly
                // as large ones: 0.25 may be off by 0.00000025.
                EXPECT_NEAR (range.skew, g.skew, 1.0e-6 * g.skew);
                EXPECT_FALSE (range.symmetricSkew);
                // Reads the current value, which equals the default only because nothing has
                // touched this host yet.
                EXPECT_FLOAT_EQ (f->get(), (float) g.defaultValue);
                // The default passes through the normalised form and back, which costs some float
                // precision. The slack therefore grows with the range: a range 100 wide allows
                // 0.001.
                EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), g.defaultValue,
                             1.0e-5 * (g.maximum - g.minimum));
                break;
            }
            case golden::Kind::Bool:
                EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (p)->get(), g.defaultValue != 0.0);
                break;
            case golden::Kind::Int:
                EXPECT_EQ (dynamic_cast<juce::AudioParameterInt*> (p)->get(), (int) g.defaultValue);
                break;
            case golden::Kind::Choice:
                EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (p)->getIndex(), (int) g.defaultValue);
                break;
        }

        // What a host shows for the default, both from the default and from the current value.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 0), g.defaultText);
        EXPECT_EQ (p->getCurrentValueAsText(), g.defaultText);
    }
}

TEST_F (ParameterLayout, ChoiceItemsMatchTheGoldenLists)
{
    for (const auto& list : golden::choiceLists)
    {
        SCOPED_TRACE (list.parameterId);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (list.parameterId));
        ASSERT_NE (choice, nullptr);
        juce::StringArray expected;
        for (int i = 0; i < list.size; ++i)
            expected.add (list.items[(size_t) i]);
        // Compares the whole arrays, so a missing, extra, renamed or reordered item fails. Order
        // matters because a choice parameter's value is the item's index.
        EXPECT_EQ (choice->choices, expected);
    }
}

TEST_F (ParameterLayout, ShowsTheTextsOfTheEdgeCases)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Values are in the parameter's own unit, and for a choice they are the item index: fmRatio 0
    // shows "0.5" and subOctave 2 shows "-2". Times held in seconds show as milliseconds, 0.45 as
    // "450" but 0.035 as "35.0" with a decimal. Rounding must not leave a minus sign on zero, so
    // -0.04 shows "0.0".
    const Case cases[] = {
        { "kA_decay", 0.45f, "450" },
        { "kA_pdecay", 0.035f, "35.0" },
        { "bassRoot", 36, "C1" },
        { "snNote", 38, "D1" },
        { "kickNote", 36, "36" },
        { "fmIndex", 1.5f, "1.50" },
        { "fmFine", -0.04f, "0.0" },
        { "limCeiling", -0.3f, "-0.3" },
        { "compRatio", 3.0f, "3.0" },
        { "compRelease", 1234.5678f, "1234.57" },
        { "liveB_low", -40.0f, "KILL" },
        { "liveA_filter", 0.0004f, "OFF" },
        { "liveA_filter", -0.25f, "LPF 25" },
        { "liveCueLevel", -3.04f, "-3.0 dB" },
        { "swing", 0.3f, "30" },
        { "rvbPreDelay", 20.4f, "20" },
        { "limRelease", 100.0f, "100" },
        { "fmRatio", 0, "0.5" },
        { "subOctave", 2, "-2" },
        { "mute_snare", 1, "On" },
        { "pattern", 8, "8" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textFor (c.id, c.value), c.text) << c.id << " at " << c.value;

    EXPECT_EQ (param ("compRatio").getLabel(), ":1");
    EXPECT_EQ (param ("liveCueLevel").getLabel(), "dB");
    EXPECT_EQ (param ("kA_decay").getLabel(), "ms");
    // -8 lies exactly halfway along the normalised travel of this control.
    EXPECT_FLOAT_EQ (param ("liveB_low").convertTo0to1 (-8.0f), 0.5f);
}

TEST_F (ParameterLayout, RangesClampAndSnap)
{
    EXPECT_FLOAT_EQ (valueFor ("bpm", "250"), 200.0f);
    EXPECT_FLOAT_EQ (valueFor ("bpm", "12"), 60.0f);
    // The entry falls between two steps and snaps to the nearest tenth.
    EXPECT_NEAR (valueFor ("bpm", "134.07"), 134.1f, 1.0e-4f);
    // With C1 as 36, G8 is note 127 and is cut to 63, just as the plain number 100 is. C-2 is note
    // 0 and is raised to 12.
    EXPECT_EQ ((int) valueFor ("smpNote", "G8"), 63);
    EXPECT_EQ ((int) valueFor ("smpNote", "100"), 63);
    EXPECT_EQ ((int) valueFor ("bassRoot", "C-2"), 12);
}

// Typed entries read back to the value their text shows, keywords and prefixes included.
TEST_F (ParameterLayout, TypedTextsSetTheValueTheyShow)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // A pair text is read by its second share: "A70 B30" gives 0.3 and "CUE 75 MAIN 25" gives
    // 0.25. A bare number for the filter or crossfader is the raw value, whereas "55" for swing is
    // a percentage. Choices are compared by index, so "1/4" has to be item 7.
    const Case cases[] = {
        { "liveA_filter", "LPF 50", -0.5f },
        { "liveB_filter", "HPF 25", 0.25f },
        { "liveA_filter", "OFF", 0.0f },
        { "liveA_filter", "-0.3", -0.3f },
        { "liveXfade", "A70 B30", 0.3f },
        { "liveXfade", "B", 1.0f },
        { "liveXfade", "A", 0.0f },
        { "liveXfade", "0.6", 0.6f },
        { "liveA_low", "KILL", -40.0f },
        { "liveB_high", "-12.5", -12.5f },
        { "liveCueMix", "MAIN", 1.0f },
        { "liveCueMix", "CUE", 0.0f },
        { "liveCueMix", "CUE 75 MAIN 25", 0.25f },
        { "liveCueLevel", "-3.0 dB", -3.0f },
        { "bassRoot", "C1", 36.0f },
        { "bassRoot", "36", 36.0f },
        { "snNote", "D1", 38.0f },
        { "chNote", "F#1", 42.0f },
        { "fmRoot", "C2", 48.0f },
        { "kickNote", "40", 40.0f },
        { "kA_decay", "450", 0.45f },
        { "swing", "55", 0.55f },
        { "compAttack", "2.5", 2.5f },
        { "dlyTime", "1/4", 7.0f },
        { "liveFxTarget", "Deck B", 1.0f },
        { "compOn", "Off", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (valueFor (c.id, c.text), c.value, 1.0e-4f) << c.id << " from \"" << c.text << "\"";
}

// For every parameter and a spread of values: value -> text -> value -> text gives the same text,
// and the value read back lies within what the text can show.
TEST_F (ParameterLayout, EveryTextReadsBackToItsValue)
{
    // Takes both ends, points just inside them where keyword texts give way to numbers, and
    // fractions such as 0.3333 that seldom fall on a step.
    const float normalised[] = { 0.0f, 0.001f, 0.1f, 0.25f, 0.3333f, 0.5f, 0.618f, 0.75f, 0.9f, 0.999f, 1.0f };
    for (const auto& g : golden::params)
    {
        auto& p = param (g.id);
        std::vector<float> values (std::begin (normalised), std::end (normalised));
        values.push_back (p.getDefaultValue());
        for (float v : values)
        {
            const float shown = p.convertFrom0to1 (v);
            const auto text = p.getText (v, 0);
            // This is normalised, like v, so it can go straight back into getText, but it needs
            // converting before it is compared with shown.
            const float readBack = p.getValueForText (text);
            EXPECT_EQ (p.getText (readBack, 0), text) << g.id << " at " << shown;

            // How far the value behind one text may lie from the value read back.
            const std::string style = g.style;
            // Styles not named below get no rounding allowance, only the step and range slack
            // added afterwards.
            double tolerance = 0.0;
            if (style == "percent" || style == "filter" || style == "crossfader" || style == "cuemix")
                tolerance = 0.005;
            else if (style == "seconds")
                tolerance = shown < 0.1f ? 0.00005 : 0.5e-5 * shown + 0.0005;
            else if (style == "unit" || style == "level" || style == "kill")
                tolerance = g.decimals == 0 && style == "unit" ? 0.5 : 0.05;
            else if (style == "milliseconds")
                tolerance = g.decimals == 1 ? 0.05 : 0.5e-5 * shown + 0.0005;
            // The value read back snaps to the grid, which can move it by half a step. The last
            // term covers float error across the range.
            tolerance += g.step / 2 + 1.0e-4 * (g.maximum - g.minimum);
            // Replaces the sum instead of adding to it: the keyword may stand only for values
            // within 0.06 of the one it reads back to, and anything further away must show a
            // number.
            if (style == "kill" && text == "KILL")
                tolerance = 0.06;
            EXPECT_NEAR (p.convertFrom0to1 (readBack), shown, tolerance) << g.id << " text \"" << text << "\"";
        }
    }
}
