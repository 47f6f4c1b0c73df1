// The embedded resources and the ten factory presets: lookup, the valve
// picture, the factory list, the stored values against the design table, the
// text form and the style of the patterns.

#include "PresetTestDeck.h"
#include "processor/Resources.h"
#include "tools/FactoryPresetDesign.h"

#include <gtest/gtest.h>

namespace presets = bv::presets;

namespace
{
// The text of a resource by its place in the list; factory preset i, counted from zero, stands at
// i + 1. The length comes from the lookup, and a failed lookup gives an empty string.
juce::String embeddedText (int index)
{
    int size = 0;
    const auto* data = bv::getNamedResource (bv::namedResourceList[index], size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

// What one track does in one pattern, counted over the steps that are on.
struct TrackStats
{
    // A track with no step on keeps longest at 0 and shortest at 99, so a lower limit on shortest
    // passes for an empty track. Tests that need notes have to check on as well.
    int on = 0, accented = 0, repeated = 0, longest = 0, shortest = 99;
    bool slides = false;
};

TrackStats statsOf (const bv::PatternStore& store, int pattern, int track)
{
    TrackStats s;
    for (int step = 0; step < 16; ++step)
    {
        const auto st = store.getStep (pattern, track, step);
        // Steps that are off are left out, so whatever accent or slide they store does not count.
        if (! st.on)
            continue;
        ++s.on;
        s.accented += st.accent ? 1 : 0;
        // Counts steps that repeat, not the hits: a step with 4 repeats adds 1, and a step with 1
        // repeat adds nothing.
        s.repeated += st.repeats > 1 ? 1 : 0;
        s.slides = s.slides || st.slide;
        const auto length = store.getNoteLength (pattern, track, step);
        s.longest = std::max (s.longest, length);
        s.shortest = std::min (s.shortest, length);
    }
    return s;
}
} // namespace

TEST (Resources, LookupByName)
{
    // Starts at a value no lookup gives here, and is set again before each failing call, so the
    // zero below has to be written by the call itself.
    int size = 123;
    EXPECT_EQ (bv::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    size = 123;
    EXPECT_EQ (bv::getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);
    size = 123;
    // Differs from the real name only in the case of its last letters, so the lookup has to
    // respect case.
    EXPECT_EQ (bv::getNamedResource ("valve_12ax7_PNG", size), nullptr);
    EXPECT_EQ (size, 0);

    for (int i = 0; i < bv::numNamedResources; ++i)
    {
        const auto* data = bv::getNamedResource (bv::namedResourceList[i], size);
        ASSERT_NE (data, nullptr) << bv::resourceFilenames[i];
        EXPECT_GT (size, 1000) << bv::resourceFilenames[i];
        // The byte just past the reported size can be read, and size does not include it.
        EXPECT_EQ (data[size], 0) << "a zero byte follows the data";
    }

    const auto* valve = bv::resources::valve_12ax7_png (size);
    ASSERT_NE (valve, nullptr);
    const auto image = juce::ImageFileFormat::loadFrom (valve, (size_t) size);
    EXPECT_EQ (image.getWidth(), 360);
    EXPECT_EQ (image.getHeight(), 800);
    EXPECT_FALSE (image.hasAlphaChannel());
    // A light background around the valve.
    EXPECT_GT (image.getPixelAt (5, 5).getBrightness(), 0.85f);
    // The picture is 360 by 800, so this point lies at the right edge, halfway down.
    EXPECT_GT (image.getPixelAt (354, 400).getBrightness(), 0.8f);
}

TEST (FactoryPresets, ListedInFileNameOrderByTheirNames)
{
    const auto list = presets::listFactoryPresets();
    ASSERT_EQ (list.size(), 10u);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (list[(size_t) i].name, bv::factory::presetNames[(size_t) i]);
        // factoryIndex counts from 1 and equals the preset's place in the resource list. The empty
        // file is what a built-in entry has instead of a path.
        EXPECT_EQ (list[(size_t) i].factoryIndex, i + 1);
        EXPECT_EQ (list[(size_t) i].file, juce::File());
        EXPECT_EQ (juce::String (bv::resourceFilenames[i + 1]), bv::factory::presetFileNames[(size_t) i]);
    }

    // A literal name, since the loop above only compares the list with another table.
    EXPECT_EQ (list[1].name, "Deep House");
    // Indices 0 and 11 lie just outside 1 to 10 and give an invalid tree, although resource 0 does
    // exist.
    EXPECT_FALSE (presets::loadListedPreset ({ "Valve", {}, 0 }).isValid());
    EXPECT_FALSE (presets::loadListedPreset ({ "None", {}, 11 }).isValid());

    // Loading by place in the list gives the listed preset, and nothing past the end.
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_TRUE (presets::loadFactoryPresetAt (i).isEquivalentTo (presets::loadListedPreset (list[i]))) << i;
    EXPECT_FALSE (presets::loadFactoryPresetAt (list.size()).isValid());
}

TEST (FactoryPresets, LoadWithTheDesignValuesAndRewriteToTheirOwnText)
{
    const auto list = presets::listFactoryPresets();
    ASSERT_EQ (list.size(), 10u);

    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (bv::factory::presetNames[(size_t) i]);
        const auto text = embeddedText (i + 1);
        const auto tree = presets::loadListedPreset (list[(size_t) i]);
        ASSERT_TRUE (tree.isValid());

        EXPECT_EQ (tree.getProperty ("formatVersion").toString(), "1");
        // The embedded texts carry no application version, which is why the rewritten tree below
        // has to drop its own before the comparison.
        EXPECT_FALSE (tree.hasProperty ("appVersion"));
        EXPECT_EQ (tree.getChildWithName ("Params").getNumChildren(), 172);
        EXPECT_EQ (tree.getChildWithName ("Patterns").getNumChildren(), 8);
        const auto samples = tree.getChildWithName ("Samples");
        for (auto* key : presets::sampleSlotKeys)
            EXPECT_EQ (samples.getProperty (key).toString(), "") << key;

        // A new deck for each preset, so the counters below belong to this one load.
        bvtest::PresetTestDeck deck;
        EXPECT_TRUE (deck.load (tree).isEmpty()) << "no missing samples";
        // All sample paths are empty, so each of the 5 slots goes back to its built-in sound and
        // the slicer is cleared once.
        EXPECT_EQ (deck.slotResets, 5);
        EXPECT_EQ (deck.slicerClears, 1);
        EXPECT_EQ (deck.presetName, bv::factory::presetNames[(size_t) i]);
        EXPECT_FALSE (deck.modified());

        int stored = 0;
        for (auto* p : deck.getParameters())
        {
            auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto id = ranged.getParameterID();
            float design = 0.0f;
            const bool known = bv::factory::designValue (i, id.toRawUTF8(), design);

            // Holds in both directions: the design table knows an ID exactly when the parameter
            // has a preset scope. A new stored parameter without a design value fails here.
            EXPECT_EQ (known, presets::getPresetScope (id) != 0) << id;
            if (! known)
                continue;

            ++stored;
            // The tolerance is relative above 1 and absolute below: a design value of 6000 may be
            // off by 0.6, one of 0.25 by 0.0001.
            EXPECT_NEAR (deck.plain (id), design, 1.0e-4f * std::max (1.0f, std::abs (design))) << id;
        }
        // The same number as the children of "Params" above, so the file and the deck's stored
        // parameters cover each other in count.
        EXPECT_EQ (stored, 172);

        auto rewritten = deck.tree (deck.presetName);
        rewritten.removeProperty ("appVersion", nullptr);
        // Compares the whole text, so a changed attribute order, number form or line break fails
        // even where the values are equal.
        EXPECT_EQ (presets::toPresetText (rewritten), text);
    }
}

TEST (FactoryPresets, SpotValuesAsDesigned)
{
    // One literal value to look up; preset counts from zero, and value is in the parameter's own
    // units.
    struct Case
    {
        int preset;
        const char* id;
        float value;
    };
    // These values are written out here and not taken from the design table, so a wrong entry
    // there cannot hide itself. The second row, for example, wants 124 for the tempo of "Deep
    // House".
    const Case cases[] = {
        { 0, "bpm", 132.0f },       { 1, "bpm", 124.0f },      { 2, "bpm", 170.0f },         { 9, "bpm", 142.0f },
        { 1, "swing", 0.25f },      { 6, "resonance", 0.85f }, { 7, "wobbleRate", 4.0f },    { 3, "compScKick", 1.0f },
        { 0, "kB_cutoff", 400.0f }, { 4, "kA_type", 2.0f },    { 9, "glide", 0.22f },        { 1, "fmCutoff", 6000.0f },
        { 5, "kB_type", 3.0f },     { 2, "mute_snare", 0.0f }, { 8, "compRelease", 250.0f }, { 0, "kA_tune", -2.0f },
    };

    const auto list = presets::listFactoryPresets();
    ASSERT_EQ (list.size(), 10u);
    for (const auto& c : cases)
    {
        bvtest::PresetTestDeck deck;
        deck.load (presets::loadListedPreset (list[(size_t) c.preset]));
        EXPECT_NEAR (deck.plain (c.id), c.value, 1.0e-3f) << c.preset << " " << c.id;
    }

    // Round values of skewed ranges and zero tunings keep the writer's form.
    const auto first = embeddedText (1);
    // Pins the written form, in which a whole number keeps one decimal.
    EXPECT_TRUE (first.contains ("<P id=\"bpm\" v=\"132.0\"/>"));
    // Matched only up to the opening quote, so any value passes.
    EXPECT_TRUE (first.contains ("<P id=\"kB_tune\" v=\""));
}

TEST (FactoryPresets, PatternsFollowEachPresetsStyle)
{
    const auto list = presets::listFactoryPresets();
    ASSERT_EQ (list.size(), 10u);

    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (bv::factory::presetNames[(size_t) i]);
        // The style checks below use numbers from 1, while i counts from 0.
        const int number = i + 1;
        bvtest::PresetTestDeck deck;
        deck.load (presets::loadListedPreset (list[(size_t) i]));
        const auto& store = deck.patterns;

        // Summed over all eight patterns and compared after the loop.
        int hatRepeats = 0, snareRepeats = 0;
        for (int p = 0; p < 8; ++p)
        {
            SCOPED_TRACE (p);
            for (int track = 0; track < 7; ++track)
            {
                for (int step = 0; step < 16; ++step)
                {
                    // Bit 0 of a step word is its on flag. A step that is off must hold exactly
                    // the empty word, so no old velocity or pitch may stay behind in it.
                    if (const auto word = store.getWord (p, track, step); (word & 1) == 0)
                    {
                        ASSERT_EQ (word, presets::emptyStepWord) << track << " " << step;
                    }
                }
            }

            EXPECT_EQ (statsOf (store, p, bv::slicer).on, 0);
            // Each pattern needs bass notes. The length limits further down rely on this, since an
            // empty track would pass some of them.
            EXPECT_GT (statsOf (store, p, bv::bass).on, 0);

            const auto kick = statsOf (store, p, bv::kick);
            const auto bass = statsOf (store, p, bv::bass);
            const auto hats = statsOf (store, p, bv::closedHat);
            const auto open = statsOf (store, p, bv::openHat);
            hatRepeats += hats.repeated;
            snareRepeats += statsOf (store, p, bv::snare).repeated;

            // The four-to-the-floor presets. Steps 0, 4, 8 and 12 have an accented kick, and no
            // other step may have one.
            if (number == 1 || number == 2 || number == 4 || number == 7)
            {
                for (int step = 0; step < 16; ++step)
                {
                    const auto k = store.getStep (p, bv::kick, step);
                    const bool quarter = step % 4 == 0;
                    EXPECT_EQ (k.on && k.accent, quarter) << step;
                    // Presets 1 and 7 may add a kick on step 15, without an accent because of the
                    // check above. Presets 2 and 4 may not.
                    if (! quarter && (step != 15 || number == 2 || number == 4))
                    {
                        EXPECT_FALSE (k.on) << step;
                    }
                    // Open hats fall exactly on 2, 6, 10 and 14, halfway between the kicks.
                    EXPECT_EQ (store.getStep (p, bv::openHat, step).on, step % 4 == 2) << step;
                }
            }
            else
            {
                EXPECT_EQ (kick.accented, 1);
                EXPECT_TRUE (store.getStep (p, bv::kick, 0).accent);
                EXPECT_GE (kick.on, 2);
                // Refuses four kicks that include steps 4, 8 and 12. The same places with a fifth
                // kick would pass.
                EXPECT_FALSE (kick.on == 4 && store.getStep (p, bv::kick, 4).on && store.getStep (p, bv::kick, 8).on
                              && store.getStep (p, bv::kick, 12).on)
                    << "broken, not four to the floor";
            }

            if (number == 3)
            {
                EXPECT_GE (bass.shortest, 2);
                EXPECT_LE (bass.longest, 8);
                const auto fm = statsOf (store, p, bv::fm);
                EXPECT_GT (fm.on, 0);
                // Shortest and longest are both 8, so every FM note in the pattern lasts 8 steps.
                EXPECT_EQ (fm.shortest, 8);
                EXPECT_EQ (fm.longest, 8);
            }

            if (number == 5 || number == 8 || number == 9 || number == 10)
            {
                EXPECT_LE (bass.longest, 8);
                EXPECT_GE (bass.longest, 4);
                // Slides are wanted in each pattern here, while preset 3 needs them only in one of
                // its first two and is checked after the loop.
                EXPECT_TRUE (bass.slides);
                EXPECT_GT (hats.on, 8) << "closed hats on most steps";
            }

            if (number == 9 || number == 10)
            {
                EXPECT_EQ (open.on, 0);
            }
        }

        if (number == 3)
        {
            EXPECT_TRUE (statsOf (store, 0, bv::bass).slides || statsOf (store, 1, bv::bass).slides);
        }
        // Totals of repeating steps over the eight patterns, such as 38 for preset 9. Adding or
        // removing one repeat in any pattern of these presets means changing the number here.
        EXPECT_EQ (hatRepeats, number == 9 ? 38 : (number == 10 ? 40 : 0));
        EXPECT_EQ (snareRepeats, number == 9 ? 2 : (number == 10 ? 6 : 0));
    }
}
