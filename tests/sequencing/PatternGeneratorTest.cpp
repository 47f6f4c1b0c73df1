/*
 * Checks the generated patterns against rules for each genre rather than against a second
 * implementation. The helpers build settings, run the generator with a freshly seeded random, and
 * reduce the PatternStore to word lists or sets of sounding steps that the tests compare. Two
 * sources of chance are kept apart throughout: the seed in the settings fixes the harmony, and the
 * caller's random decides the rest. Rules that depend on chance are tried over many random seeds,
 * and several tests also record that the case in question came up at all.
 */
#include "engine/sequencing/PatternGenerator.h"
#include "StoreHelpers.h"

#include "engine/Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

using bv::GeneratorSettings;
using bv::PatternGenerator;
using bv::PatternStore;

namespace
{
constexpr int kick = bv::Track::kick, bass = bv::Track::bass, snare = bv::Track::snare, chh = bv::Track::closedHat,
              ohh = bv::Track::openHat, fm = bv::Track::fm, smp = bv::Track::slicer;

// The whole bank as one flat list, pattern after pattern, with 7 * 16 = 112 words each. The last
// test relies on that order to find where pattern 7 begins.
std::vector<uint32_t> allWords (const PatternStore& store)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < PatternStore::numWords; ++i)
        words.push_back (store.getWordAt (i));
    return words;
}

std::vector<uint32_t> patternWords (const PatternStore& store, int pattern)
{
    std::vector<uint32_t> words;
    for (int t = 0; t < 7; ++t)
        for (int s = 0; s < 16; ++s)
            words.push_back (store.getWord (pattern, t, s));
    return words;
}

// Takes the bytes of each word from the lowest up by shifting, so the result does not depend on
// the machine's byte order. The multiplication is meant to wrap, which unsigned arithmetic
// defines.
uint64_t digest (const std::vector<uint32_t>& words)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (auto w : words)
        for (int b = 0; b < 4; ++b)
        {
            h ^= (w >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    return h;
}

std::set<int> onSet (const PatternStore& store, int pattern, int track)
{
    const auto steps = seqtest::onSteps (store, pattern, track);
    return { steps.begin(), steps.end() };
}

// The argument order carries the meaning: required steps go first to check that all are present,
// played steps go first to check that none is outside the permitted ones. An empty first set
// passes.
bool isSubset (const std::set<int>& a, const std::set<int>& b)
{
    for (int x : a)
        if (b.count (x) == 0)
            return false;
    return true;
}

// By default there are no slices, so the slicer track stays empty unless a test asks for it.
GeneratorSettings settingsFor (int genre, float density = 0.7f, bool variation = false, int slices = 0, int seed = 99)
{
    GeneratorSettings s;
    s.genre = genre;
    s.density = density;
    s.variation = variation;
    s.numSlices = slices;
    s.seed = seed;
    return s;
}

/** Generates one pattern with a fresh caller random. */
void generateOne (PatternStore& store, const GeneratorSettings& settings, int64_t randomSeed, int pattern = 0)
{
    juce::Random random (randomSeed);
    PatternGenerator().generate (store, pattern, settings, random);
}
} // namespace

TEST (PatternGenerator, GenreTable)
{
    EXPECT_EQ (PatternGenerator::getGenreNames(),
               juce::StringArray ({ "Techno", "House", "Jungle", "EDM", "Trap", "Breakbeat" }));
    const std::pair<float, float> expected[] = { { 132.0f, 0.0f }, { 124.0f, 0.25f }, { 170.0f, 0.1f },
                                                 { 128.0f, 0.0f }, { 140.0f, 0.15f }, { 132.0f, 0.2f },
                                                 { 124.0f, 0.0f }, { 124.0f, 0.0f } };
    // The last two indices are outside the table and get a fallback of 124 and 0. They are not
    // clamped to the nearest genre, unlike in generate, where 9 acts as 5.
    const int genres[] = { 0, 1, 2, 3, 4, 5, 6, -1 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (PatternGenerator::getGenreDefaults (genres[i]), expected[i]) << genres[i];
}

TEST (PatternGenerator, SameRandomStateGivesTheSameBankAndTheDigestPinsTheDrawOrder)
{
    // Digests of the 896 words written by generateAll from Random (2024), seed 77, 8 slices.
    const uint64_t golden[] = {
        0x5065432bfcdcbbedull, 0x8916a47df7d993dfull, 0xa3456c311ac836f0ull,
        0x92e381bc807bc826ull, 0x1483c18f0748a302ull, 0xef2935563664881aull,
    };
    for (int genre = 0; genre < 6; ++genre)
    {
        std::vector<uint32_t> banks[2];
        // Store, settings and random are all created anew for each run. Reusing the settings would
        // spoil the comparison, since generateAll changes them, and reusing the random would
        // continue its sequence.
        for (auto& bank : banks)
        {
            PatternStore store;
            auto settings = settingsFor (genre, 0.5f, false, 8, 77);
            juce::Random random (2024);
            PatternGenerator().generateAll (store, settings, random);
            bank = allWords (store);
        }
        EXPECT_EQ (banks[0], banks[1]) << genre;
        // Equal banks only show that a run can be repeated. The fixed digest also catches a change
        // in the order or number of draws, and the message prints the new value in hex.
        EXPECT_EQ (digest (banks[0]), golden[genre])
            << "genre " << genre << " digest 0x" << std::hex << digest (banks[0]);
    }
}

TEST (PatternGenerator, GenerateAllUsesTheBankLayoutAndAnUnsignedSecondSeed)
{
    // INT_MAX would overflow in signed arithmetic. Added as unsigned, INT_MAX + 7919 becomes
    // -2147475730 as an int, and -1 + 7919 becomes 7918.
    for (int seed : { 12345, INT_MAX, -1 })
    {
        PatternStore all;
        auto settings = settingsFor (bv::PatternGenerator::house, 0.1f, false, 4, seed);
        juce::Random random (5);
        PatternGenerator().generateAll (all, settings, random);

        const int second = (int) ((uint32_t) seed + 7919u);
        // The caller's settings come back holding the values of the last pattern, not the density
        // 0.1 and the seed passed in.
        EXPECT_EQ (settings.seed, second);
        EXPECT_FLOAT_EQ (settings.density, 1.0f);
        EXPECT_TRUE (settings.variation);

        // The same draws, one pattern at a time.
        struct Slot
        {
            float density;
            bool variation;
            int seed;
        };
        // The first four patterns share the given seed and so one harmony, the last four the
        // second seed. Patterns 3 and 7 have the variation.
        const Slot slots[] = { { 0.35f, false, seed },  { 0.6f, false, seed },   { 0.8f, false, seed },
                               { 0.75f, true, seed },   { 0.6f, false, second }, { 0.85f, false, second },
                               { 1.0f, false, second }, { 1.0f, true, second } };
        PatternStore single;
        // One random runs through all eight patterns. Seeding it again for each would give
        // different draws from generateAll.
        juce::Random replay (5);
        for (int p = 0; p < 8; ++p)
            PatternGenerator().generate (
                single, p,
                settingsFor (bv::PatternGenerator::house, slots[p].density, slots[p].variation, 4, slots[p].seed),
                replay);
        EXPECT_EQ (allWords (all), allWords (single)) << seed;
    }
}

TEST (PatternGenerator, SeedFixesTheHarmonyWhateverTheCallerRandom)
{
    // Techno's FM line plays riff[i mod 8]: two different caller randoms with one
    // seed agree on every FM note they both play.
    std::map<int, int> riff;
    // Counts the comparisons really made, so the test cannot pass merely because no two notes met.
    int shared = 0;
    for (int64_t r = 1; r <= 40; ++r)
    {
        PatternStore store;
        generateOne (store, settingsFor (bv::PatternGenerator::techno, 1.0f, false, 0, 31337), r);
        for (int s : onSet (store, 0, fm))
        {
            const int note = store.getStep (0, fm, s).note;
            // The first note seen for a riff position is stored, and later ones are compared with
            // it. Steps 3 and 11 share position 3.
            const auto [it, added] = riff.emplace (s % 8, note);
            if (! added)
            {
                EXPECT_EQ (it->second, note) << "step " << s;
                ++shared;
            }
        }
    }
    EXPECT_GT (shared, 10);
}

TEST (PatternGenerator, OutOfRangeGenreIsClamped)
{
    for (auto [given, clamped] : { std::pair { 9, 5 }, std::pair { -3, 0 }, std::pair { INT_MIN, 0 } })
    {
        // Same seed and same random on both sides, so the two patterns can differ only through the
        // genre.
        PatternStore a, b;
        generateOne (a, settingsFor (given, 0.7f, true, 3), 11);
        generateOne (b, settingsFor (clamped, 0.7f, true, 3), 11);
        EXPECT_EQ (patternWords (a, 0), patternWords (b, 0)) << given;
    }
}

TEST (PatternGenerator, DensityIsClampedAndZeroKeepsTheSureSteps)
{
    for (int genre = 0; genre < 6; ++genre)
    {
        PatternStore one, above;
        generateOne (one, settingsFor (genre, 1.0f), 3);
        generateOne (above, settingsFor (genre, 7.0f), 3);
        EXPECT_EQ (patternWords (one, 0), patternWords (above, 0)) << genre;
    }

    // Indexed by genre. These steps have to sound even at density 0, whatever the random gives.
    const std::set<int> sureKicks[] = {
        { 0, 4, 8, 12 }, { 0, 4, 8, 12 }, { 0, 10 }, { 0, 4, 8, 12 }, { 0 }, { 0, 10 }
    };
    const std::set<int> sureSnares[] = { { 4, 12 }, { 4, 12 }, { 4, 12 }, { 4, 12 }, { 8 }, { 4, 12 } };
    for (int genre = 0; genre < 6; ++genre)
        for (int64_t r = 1; r <= 10; ++r)
        {
            PatternStore store;
            generateOne (store, settingsFor (genre, 0.0f), r);
            EXPECT_TRUE (isSubset (sureKicks[genre], onSet (store, 0, kick))) << genre;
            EXPECT_TRUE (isSubset (sureSnares[genre], onSet (store, 0, snare))) << genre;
            // Written as an implication: for the other genres the first half is true and the bass
            // is not examined.
            EXPECT_TRUE (genre != bv::PatternGenerator::edm || isSubset ({ 2, 6, 10, 14 }, onSet (store, 0, bass)));
        }
}

TEST (PatternGenerator, EachGenreKeepsItsPlacementScaleLengthsAndSlides)
{
    // What a genre may do. The sure kicks must be there, and all kicks must lie within kickMay.
    // The accents must match exactly: a kick on a listed step is accented, one elsewhere is not.
    struct Rules
    {
        std::set<int> kickSure, kickMay, kickAccents;
        std::set<int> snareMay;
        std::vector<std::vector<int>> scales; // one of these holds every melodic note
        std::set<int> bassLengths, fmLengths;
        bool bassSlides;
    };
    const std::vector<int> minor { 0, 2, 3, 5, 7, 8, 10 }, phryg { 0, 1, 3, 5, 7, 8, 10 }, pent { 0, 3, 5, 7, 10 },
        dor { 0, 2, 3, 5, 7, 9, 10 };
    // In genre order, as the loop index picks the row. The snare steps include quiet extra hits as
    // well as the main beats.
    const Rules rules[] = {
        { { 0, 4, 8, 12 },
          { 0, 4, 8, 12, 15 },
          { 0, 4, 8, 12 },
          { 3, 4, 7, 11, 12, 14 },
          { phryg, minor },
          { 1, 2 },
          { 1, 2 },
          false },
        { { 0, 4, 8, 12 },
          { 0, 4, 8, 12 },
          { 0, 4, 8, 12 },
          { 4, 12, 15 },
          { dor, pent },
          { 1, 2, 3 },
          { 1, 2 },
          true },
        { { 0, 10 }, { 0, 2, 10, 11, 15 }, { 0 }, { 4, 7, 9, 12, 14, 15 }, { minor }, { 8 }, { 4, 8 }, true },
        { { 0, 4, 8, 12 }, { 0, 4, 8, 12 }, { 0, 4, 8, 12 }, { 4, 12 }, { minor }, { 2 }, { 1 }, false },
        { { 0 }, { 0, 7, 10, 14, 15 }, { 0 }, { 8, 15 }, { minor, phryg }, { 8 }, { 2, 4 }, true },
        { { 0, 10 }, { 0, 6, 10, 13 }, { 0 }, { 4, 7, 9, 12, 15 }, { pent }, { 2, 4 }, { 2, 4 }, false },
    };

    for (int genre = 0; genre < 6; ++genre)
    {
        const auto& rule = rules[genre];
        // Gathered over all 60 runs of a genre, since a single pattern may happen to contain no
        // slide.
        bool sawSlide = false;
        for (int64_t r = 1; r <= 60; ++r)
        {
            PatternStore store;
            // The density cycles through 0, 0.25, 0.5, 0.75 and 1, and the harmony seed changes
            // with each run. Run 7, for example, uses density 0.5 and seed 49.
            generateOne (store, settingsFor (genre, (float) (r % 5) / 4.0f, false, 0, (int) r * 7), r);
            const auto kicks = onSet (store, 0, kick);
            EXPECT_TRUE (isSubset (rule.kickSure, kicks)) << genre;
            EXPECT_TRUE (isSubset (kicks, rule.kickMay)) << genre;
            for (int s : kicks)
                EXPECT_EQ (store.getStep (0, kick, s).accent, rule.kickAccents.count (s) > 0) << genre << " step " << s;
            EXPECT_TRUE (isSubset (onSet (store, 0, snare), rule.snareMay)) << genre;
            EXPECT_TRUE (onSet (store, 0, smp).empty());

            // Closed hats never sound with the open hat where the genre keeps them apart.
            const bool hatsApart = genre != bv::PatternGenerator::trap && genre != bv::PatternGenerator::jungle;
            for (int s : onSet (store, 0, ohh))
                EXPECT_FALSE (hatsApart && store.getStep (0, chh, s).on) << genre << " step " << s;
            const bool offBeatOpenHat = genre == bv::PatternGenerator::techno || genre == bv::PatternGenerator::house
                                        || genre == bv::PatternGenerator::edm;
            EXPECT_TRUE (! offBeatOpenHat || onSet (store, 0, ohh) == (std::set<int> { 2, 6, 10, 14 })) << genre;
            EXPECT_TRUE (genre != bv::PatternGenerator::trap
                         || isSubset ({ 0, 2, 4, 6, 8, 10, 12, 14 }, onSet (store, 0, chh)));

            // Drums carry note 0; melodic notes stay in -24..24 and in one of the genre's scales.
            std::set<int> pitchClasses;
            for (int t = 0; t < 7; ++t)
                for (int s = 0; s < 16; ++s)
                {
                    const auto step = store.getStep (0, t, s);
                    // Checked before the test for on, so silent steps must have a single repeat as
                    // well.
                    EXPECT_EQ (step.repeats, 1);
                    if (! step.on)
                        continue;
                    if (t == bass || t == fm)
                    {
                        EXPECT_GE (step.note, -24);
                        EXPECT_LE (step.note, 24);
                        // In C++ the remainder of a negative number is negative, so 12 is added
                        // before the second modulo: -5 becomes 7.
                        pitchClasses.insert (((step.note % 12) + 12) % 12);
                    }
                    else
                    {
                        EXPECT_EQ (step.note, 0);
                        EXPECT_EQ (step.length, 1);
                    }
                }
            // One scale has to hold every pitch class of bass and FM together. The classes 0, 1
            // and 2 fail for genre 0, because neither of its scales has both 1 and 2.
            bool fits = false;
            for (const auto& scale : rule.scales)
                fits = fits || std::all_of (pitchClasses.begin(), pitchClasses.end(), [&] (int pc) {
                           return std::find (scale.begin(), scale.end(), pc) != scale.end();
                       });
            EXPECT_TRUE (fits) << genre;

            // Lengths: one of the genre's choices, cut at the next note and the pattern end.
            for (int t : { (int) bass, (int) fm })
                for (int s : onSet (store, 0, t))
                {
                    const auto step = store.getStep (0, t, s);
                    // The distance to the next note limits how long this one may be. A choice of 8
                    // with a gap of 3 is expected as 3, so notes on one track do not overlap.
                    const int gap = store.stepsToNextNote (0, t, s);
                    std::set<int> allowed;
                    for (int l : (t == bass ? rule.bassLengths : rule.fmLengths))
                        allowed.insert (std::max (1, std::min (gap, l)));
                    EXPECT_EQ (allowed.count (step.length), 1u) << genre << " track " << t << " step " << s;
                    EXPECT_LE (step.length, gap);
                    // Slides belong to the bass alone. An FM step with one is an error in every
                    // genre.
                    EXPECT_FALSE (t == fm && step.slide);
                    if (t == bass && step.slide)
                        sawSlide = true;
                }
        }
        // Works both ways: a genre with slides must have shown at least one, and a genre without
        // them none.
        EXPECT_EQ (sawSlide, rule.bassSlides) << genre;
    }
}

TEST (PatternGenerator, VelocitiesFollowTheGenre)
{
    for (int64_t r = 1; r <= 30; ++r)
    {
        // One store serves all three genres, so the checks rely on each generate replacing what
        // the last one left in pattern 0.
        PatternStore store;
        generateOne (store, settingsFor (bv::PatternGenerator::techno, 1.0f), r);
        for (int s : { 0, 4, 8, 12 })
        {
            const auto v = store.getStep (0, kick, s).velocity;
            EXPECT_TRUE (v >= 109 && v <= 121) << v;
        }
        generateOne (store, settingsFor (bv::PatternGenerator::trap, 1.0f), r);
        for (int s : onSet (store, 0, bass))
            EXPECT_EQ (store.getStep (0, bass, s).velocity, 110);
        generateOne (store, settingsFor (bv::PatternGenerator::edm, 1.0f), r);
        // These steps may stay silent, but if they sound they have exactly this velocity.
        for (int s : { 3, 7, 11, 15 })
            EXPECT_TRUE (! store.getStep (0, bass, s).on || store.getStep (0, bass, s).velocity == 80);
    }
}

// The fill is a rising snare roll with fixed velocities, so it can be checked exactly although the
// rest of the pattern is random.
TEST (PatternGenerator, VariationFillsTheEndOfThePattern)
{
    struct Case
    {
        int genre;
        std::vector<std::pair<int, int>> snares; // step, velocity
        bool kick14Cleared;
    };
    // Velocities rise by 14 per step from 60. The six-step rolls would reach 130 at step 15 and
    // stop at 127. Genre 4 fills only steps 12 and 14, but its velocity still counts the step
    // between: 60 + 2 * 14 = 88.
    const Case cases[] = {
        { 0, { { 12, 60 }, { 13, 74 }, { 14, 88 }, { 15, 102 } }, true },
        { 1, { { 12, 60 }, { 13, 74 }, { 14, 88 }, { 15, 102 } }, false },
        { 2, { { 10, 60 }, { 11, 74 }, { 12, 88 }, { 13, 102 }, { 14, 116 }, { 15, 127 } }, false },
        { 3, { { 12, 60 }, { 13, 74 }, { 14, 88 }, { 15, 102 } }, true },
        { 4, { { 12, 60 }, { 14, 88 } }, false },
        { 5, { { 10, 60 }, { 11, 74 }, { 12, 88 }, { 13, 102 }, { 14, 116 }, { 15, 127 } }, false },
    };
    for (const auto& c : cases)
    {
        // Patterns 3 and 7 of the bank carry the fill.
        PatternStore store;
        // The density and variation given here do not matter, as generateAll sets its own for each
        // pattern.
        auto settings = settingsFor (c.genre, 0.5f, false, 0, 5);
        juce::Random random (8);
        PatternGenerator().generateAll (store, settings, random);
        for (int p : { 3, 7 })
        {
            for (const auto& [step, velocity] : c.snares)
            {
                const auto s = store.getStep (p, snare, step);
                EXPECT_TRUE (s.on) << c.genre << " step " << step;
                EXPECT_EQ (s.velocity, velocity) << c.genre << " step " << step;
                // Of the fill's snares only the one on step 15 is accented, which is what the
                // check on the other patterns below looks for.
                EXPECT_EQ (s.accent, step == 15) << c.genre << " step " << step;
            }
            // Compares the whole word, so the closed hat step must be fully reset and not just
            // switched off.
            EXPECT_EQ (store.getWord (p, chh, 14), PatternStore::emptyStepWord);
            EXPECT_EQ (store.getStep (p, ohh, 14).velocity, 100);
            EXPECT_TRUE (store.getStep (p, ohh, 14).on);
            // Only the genres marked in the table must lose this kick. For the others the first
            // operand is false and the step may hold anything.
            EXPECT_FALSE (c.kick14Cleared && store.getStep (p, kick, 14).on);
        }
        // No other pattern has the fill: no genre accents its snare otherwise.
        for (int p : { 0, 1, 2, 4, 5, 6 })
            EXPECT_FALSE (store.getStep (p, snare, 15).accent) << c.genre << " pattern " << p;
    }
}

TEST (PatternGenerator, SlicerHitsNeedASample)
{
    for (int genre = 0; genre < 6; ++genre)
    {
        bool sawHit = false;
        for (int64_t r = 1; r <= 20; ++r)
        {
            // Three cases per random seed: without slices the track is silent, with one slice
            // genre jungle still plays no hits, and with 100 the notes must stay within 0 to 63.
            PatternStore none, one, many;
            generateOne (none, settingsFor (genre, 1.0f, false, 0), r);
            EXPECT_TRUE (onSet (none, 0, smp).empty());
            generateOne (one, settingsFor (genre, 1.0f, false, 1), r);
            EXPECT_TRUE (genre != bv::PatternGenerator::jungle || onSet (one, 0, smp).empty());
            generateOne (many, settingsFor (genre, 1.0f, false, 100), r);
            for (int s : onSet (many, 0, smp))
            {
                EXPECT_LE (many.getStep (0, smp, s).note, 63);
                EXPECT_GE (many.getStep (0, smp, s).note, 0);
                sawHit = true;
            }
            EXPECT_TRUE (genre != bv::PatternGenerator::jungle
                         || isSubset ({ 0, 2, 4, 6, 8, 10, 12, 14 }, onSet (many, 0, smp)));
        }
        // A hit is left to chance in any single pattern, so it is required only once over the 20
        // runs. Without this, the range checks could pass on empty tracks.
        EXPECT_TRUE (sawHit) << genre;
    }
}

TEST (PatternGenerator, GenerateWritesOnlyItsPattern)
{
    PatternStore store;
    // Taken before generating, so the untouched patterns can be compared word by word with the
    // store's initial state.
    const auto before = allWords (store);
    const auto count = store.getChangeCount();
    generateOne (store, settingsFor (bv::PatternGenerator::edm), 1, 12); // pattern clamped to 7
    const auto after = allWords (store);
    // Covers patterns 0 to 6, which are the first 784 words. Pattern 7 is left out because the
    // clamped index sends the new steps there.
    for (int i = 0; i < 7 * 7 * 16; ++i)
        EXPECT_EQ (after[(size_t) i], before[(size_t) i]);
    EXPECT_FALSE (onSet (store, 7, kick).empty());
    // A lower bound: 112 steps and at least four changes more, so the counter moves even when a
    // step is written twice.
    EXPECT_GE (store.getChangeCount() - count, 7u * 16u + 4u);
}
