/*
 * Checks the packed step word, the edits made on a store of such words, the bank a new store
 * holds, and the text tree it is saved to and read from. Tests that need silence start from an
 * EmptyStore, because a plain PatternStore already has notes in its first two patterns. Steps
 * built with makeStep are compared as a whole, so a changed field that an edit should have left
 * alone fails too. The tree tests work on the same words: toValueTree writes them as hexadecimal
 * text, and fromValueTree normalises what it reads.
 */
#include "engine/sequencing/PatternStore.h"
#include "StoreHelpers.h"

#include <gtest/gtest.h>

using bv::PatternStore;
using bv::Step;
using seqtest::onSteps;

namespace
{
// Passes the values on without clamping, so a test can hand packStep a velocity of 300.
Step makeStep (bool on, bool accent, bool slide, int velocity, int note, int length, int repeats)
{
    Step s;
    s.on = on;
    s.accent = accent;
    s.slide = slide;
    s.velocity = velocity;
    s.note = note;
    s.length = length;
    s.repeats = repeats;
    return s;
}

/** A store whose 896 words are all the empty step. */
struct EmptyStore : PatternStore
{
    EmptyStore() { clearAll(); }
    void clearAll()
    {
        // Track -1 clears all seven tracks. Every cleared step also moves the change counter, so
        // tests read the counter after construction and compare against that.
        for (int p = 0; p < numPatterns; ++p)
            clearTrack (p, -1);
    }
};

} // namespace

TEST (StepWord, PackClampsEachFieldAndUnpackReadsItBack)
{
    struct Case
    {
        Step in;
        Step expected;
        // On, accent and slide sit in bits 0 to 2, velocity starts at bit 8, note + 64 at bit 16,
        // length - 1 at bit 24 and repeats - 1 at bit 28. So 0x307f0104 is slide, velocity 1, note
        // 127 - 64 = 63, length 1 and repeats 4.
        uint32_t word;
    };
    // The first row ties a default Step to emptyStepWord. The last two leave the ranges at both
    // ends: velocity 1 to 127, note -64 to 63, length 1 to 16, repeats 1 to 4.
    const Case cases[] = {
        { Step {}, Step {}, PatternStore::emptyStepWord },
        { makeStep (true, true, true, 127, 63, 16, 4), makeStep (true, true, true, 127, 63, 16, 4), 0x3f7f7f07u },
        { makeStep (true, false, false, 1, -64, 1, 1), makeStep (true, false, false, 1, -64, 1, 1), 0x00000101u },
        { makeStep (false, false, true, 0, 100, 0, 9), makeStep (false, false, true, 1, 63, 1, 4), 0x307f0104u },
        { makeStep (true, true, false, 300, -100, 40, -3), makeStep (true, true, false, 127, -64, 16, 1), 0x0f007f03u },
    };
    for (const auto& c : cases)
    {
        const auto word = PatternStore::packStep (c.in);
        EXPECT_EQ (word, c.word) << std::hex << word;
        EXPECT_EQ (PatternStore::unpackStep (word), c.expected);
    }

    // Every value of every field survives the round trip.
    for (int v = 1; v <= 127; ++v)
        EXPECT_EQ (
            PatternStore::unpackStep (PatternStore::packStep (makeStep (true, false, false, v, 0, 1, 1))).velocity, v);
    // The stored values here run from 0 to 127, so a lost sign would show up in the lower half.
    for (int n = -64; n <= 63; ++n)
        EXPECT_EQ (PatternStore::unpackStep (PatternStore::packStep (makeStep (true, false, false, 100, n, 1, 1))).note,
                   n);
    for (int l = 1; l <= 16; ++l)
        EXPECT_EQ (
            PatternStore::unpackStep (PatternStore::packStep (makeStep (true, false, false, 100, 0, l, 1))).length, l);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ (
            PatternStore::unpackStep (PatternStore::packStep (makeStep (true, false, false, 100, 0, 1, r))).repeats, r);
}

TEST (StepWord, VelocityZeroReadsAsOneAndReservedBitsAreCleared)
{
    // A raw word can hold velocity 0 although packStep clamps it away, so reading has to lift it
    // to 1.
    EXPECT_EQ (PatternStore::unpackStep (0x00400001u).velocity, 1);
    // Bits 3 to 7, 30 and 31 belong to no field. Of the low byte 0xf9 only bit 0, the on flag, is
    // left.
    EXPECT_EQ (PatternStore::normaliseWord (0xc00000f9u | PatternStore::emptyStepWord),
               PatternStore::emptyStepWord | 1u);
}

TEST (PatternStore, IndicesAreClampedAndEveryWriteBumpsTheCounter)
{
    EmptyStore store;
    const auto before = store.getChangeCount();
    // Pattern 99 becomes 7, track -5 becomes 0 and step 40 becomes 15.
    store.setStep (99, -5, 40, makeStep (true, false, false, 90, 0, 1, 1));
    EXPECT_EQ (store.getChangeCount(), before + 1);
    EXPECT_TRUE (store.getStep (7, 0, 15).on);

    // Clearing counts as 16 writes although only step 15 was on: 1 + 16 = 17.
    store.clearTrack (7, 0);
    EXPECT_EQ (store.getChangeCount(), before + 17);
    EXPECT_FALSE (store.getStep (7, 0, 15).on);

    store.setStep (3, 2, 5, makeStep (true, false, false, 90, 0, 1, 1));
    // A track past the end is not clamped as in setStep; clamping 7 to 6 would add 16 to the
    // counter.
    store.clearTrack (3, 7); // no such track: nothing
    EXPECT_EQ (store.getChangeCount(), before + 18);
    EXPECT_TRUE (store.getStep (3, 2, 5).on);
    store.clearTrack (3, -1); // whole pattern
    EXPECT_EQ (store.getChangeCount(), before + 18 + 7 * 16);
    EXPECT_FALSE (store.getStep (3, 2, 5).on);
}

TEST (PatternStore, NoteLengthsAndNoteSearch)
{
    EmptyStore store;
    // Track 1 is melodic. The note would run to step 20, so 16 - 12 = 4 steps remain until the
    // note at 14 shortens it to 2.
    store.setStep (0, 1, 12, makeStep (true, false, false, 100, 0, 8, 1));
    EXPECT_EQ (store.getNoteLength (0, 1, 12), 4); // cut at the pattern end
    store.setStep (0, 1, 14, makeStep (true, false, false, 100, 0, 1, 1));
    EXPECT_EQ (store.getNoteLength (0, 1, 12), 2); // ended by the next note
    EXPECT_EQ (store.getNoteLength (0, 0, 12), 1); // drum tracks have no lengths

    EXPECT_EQ (store.stepsToNextNote (0, 1, 12), 2);
    // No note follows step 14, so the distance stops at the pattern end: 16 - 14 = 2.
    EXPECT_EQ (store.stepsToNextNote (0, 1, 14), 2);

    // Step 13 is off but lies under the note that starts at 12. The result is the start step, and
    // -1 means no note.
    EXPECT_EQ (store.findNoteAt (0, 1, 13), 12);
    EXPECT_EQ (store.findNoteAt (0, 1, 15), -1); // the note at 14 lasts one step
    EXPECT_EQ (store.findNoteAt (0, 1, 3), -1);
    EXPECT_EQ (store.findNoteAt (0, 1, 16), -1);
    store.setStep (0, 0, 3, makeStep (true, false, false, 100, 0, 1, 1));
    EXPECT_EQ (store.findNoteAt (0, 0, 3), 3);
    EXPECT_EQ (store.findNoteAt (0, 0, 4), -1);
}

TEST (PatternStore, PlaceNoteCutsTheNoteBeforeAndClearsTheStepsItCovers)
{
    EmptyStore store;
    // This note covers steps 2 to 9, so the one placed on 4 to 7 starts inside it and lies over
    // the note at 6.
    store.setStep (0, 1, 2, makeStep (true, false, false, 100, 0, 8, 1));
    store.setStep (0, 1, 6, makeStep (true, true, true, 77, 5, 3, 2));
    store.placeNote (0, 1, 4, 4);

    EXPECT_EQ (store.getStep (0, 1, 2).length, 2);
    // A covered step loses its on flag and goes back to length 1, but keeps accent, slide,
    // velocity, note and repeats.
    EXPECT_EQ (store.getStep (0, 1, 6), makeStep (false, true, true, 77, 5, 1, 2));
    // Velocity 100 and note 0 come from the empty step that was there; placeNote adds only on and
    // length.
    EXPECT_EQ (store.getStep (0, 1, 4), makeStep (true, false, false, 100, 0, 4, 1));

    // Lengths are cut at the pattern end; drum tracks only switch the step on.
    store.placeNote (0, 5, 14, 8);
    EXPECT_EQ (store.getStep (0, 5, 14).length, 2);
    store.setStep (0, 6, 3, makeStep (false, false, false, 50, 9, 1, 3));
    store.placeNote (0, 6, 3, 4);
    EXPECT_EQ (store.getStep (0, 6, 3), makeStep (true, false, false, 50, 9, 1, 3));
}

TEST (PatternStore, DefaultBank)
{
    PatternStore store;
    using V = std::vector<int>;

    // The outer parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ (onSteps (store, 0, 0), (V { 0, 4, 8, 12 }));
    EXPECT_EQ (store.getStep (0, 0, 0), makeStep (true, true, false, 110, 0, 1, 1));
    EXPECT_EQ (store.getStep (0, 0, 4), makeStep (true, false, false, 110, 0, 1, 1));
    EXPECT_EQ (onSteps (store, 0, 1), (V { 2, 3, 6, 7, 10, 11, 14, 15 }));
    EXPECT_EQ (store.getStep (0, 1, 6), makeStep (true, true, false, 105, 0, 1, 1));
    EXPECT_EQ (store.getStep (0, 1, 7), makeStep (true, false, false, 85, 0, 1, 1));
    EXPECT_EQ (onSteps (store, 0, 2), (V { 4, 12 }));
    EXPECT_EQ (store.getStep (0, 2, 4), makeStep (true, false, false, 100, 0, 1, 1));
    EXPECT_EQ (store.getStep (0, 2, 12), makeStep (true, true, false, 105, 0, 1, 1));
    EXPECT_EQ (onSteps (store, 0, 3), (V { 0, 4, 8, 12 }));
    EXPECT_EQ (store.getStep (0, 3, 8).velocity, 70);
    EXPECT_EQ (onSteps (store, 0, 4), (V { 2, 6, 10, 14 }));
    EXPECT_EQ (store.getStep (0, 4, 10).velocity, 90);
    EXPECT_EQ (onSteps (store, 0, 5), V {});
    EXPECT_EQ (onSteps (store, 0, 6), V {});

    EXPECT_EQ (onSteps (store, 1, 0), (V { 0, 3, 6, 10, 12 }));
    EXPECT_TRUE (store.getStep (1, 0, 10).accent);
    EXPECT_FALSE (store.getStep (1, 0, 6).accent);
    EXPECT_EQ (onSteps (store, 1, 1), (V { 1, 4, 7, 8, 13, 14 }));
    // One note for each on step, in order: entry 3, note 5, belongs to step 8, the accented one.
    const int bassNotes[] = { 0, 0, 3, 5, 7, 0 };
    for (int i = 0; i < 6; ++i)
    {
        const int s = onSteps (store, 1, 1)[(size_t) i];
        EXPECT_EQ (store.getStep (1, 1, s), makeStep (true, s == 8, false, 100, bassNotes[i], 1, 1));
    }
    EXPECT_EQ (onSteps (store, 1, 2), (V { 4, 12, 15 }));
    EXPECT_EQ (store.getStep (1, 2, 15), makeStep (true, false, false, 60, 0, 1, 1));
    EXPECT_EQ (store.getStep (1, 2, 12), makeStep (true, true, false, 110, 0, 1, 1));
    // The closed hat rests on the one step where track 4 plays in this pattern.
    EXPECT_EQ (store.getWord (1, 3, 14), PatternStore::emptyStepWord);
    for (int s = 0; s < 16; ++s)
    {
        if (s != 14)
        {
            EXPECT_EQ (store.getStep (1, 3, s),
                       makeStep (true, s == 2 || s == 6 || s == 10, false, s % 2 == 0 ? 100 : 60, 0, 1, 1));
        }
    }
    // Braces make a list that holds the step 14; V (14) would be fourteen zeros.
    EXPECT_EQ (onSteps (store, 1, 4), V { 14 });
    EXPECT_EQ (onSteps (store, 1, 5), (V { 0, 3, 7, 10, 11 }));
    const int fmNotes[] = { 12, 12, 15, 10, 12 };
    for (int i = 0; i < 5; ++i)
    {
        const int s = onSteps (store, 1, 5)[(size_t) i];
        // The slide is on step 10, whose direct neighbour 11 is also on, so note 10 leads into
        // note 12.
        EXPECT_EQ (store.getStep (1, 5, s), makeStep (true, s == 0, s == 10, 95, fmNotes[i], 1, 1));
    }
    EXPECT_EQ (onSteps (store, 1, 6), V {});

    for (int p = 2; p < 8; ++p)
        for (int t = 0; t < 7; ++t)
            for (int s = 0; s < 16; ++s)
                EXPECT_EQ (store.getWord (p, t, s), PatternStore::emptyStepWord);
}

TEST (PatternsTree, RoundTripReproducesEveryNormalisedWord)
{
    PatternStore source;
    // The fixed seed gives the same words on every run. Random bits can also fall outside the
    // fields or give velocity 0.
    juce::Random random (1234);
    for (int i = 0; i < PatternStore::numWords; ++i)
        source.setWordAt (i, (uint32_t) random.nextInt());

    const auto tree = source.toValueTree();
    ASSERT_EQ (tree.getType().toString(), "Patterns");
    ASSERT_EQ (tree.getNumChildren(), 8);
    EXPECT_EQ (tree.getChild (3).getType().toString(), "Pattern");
    EXPECT_EQ ((int) tree.getChild (3).getProperty ("index"), 3);

    // Starts empty so that a word the tree fails to bring shows as the empty step.
    EmptyStore copy;
    copy.fromValueTree (tree);
    for (int i = 0; i < PatternStore::numWords; ++i)
        EXPECT_EQ (copy.getWordAt (i), PatternStore::normaliseWord (source.getWordAt (i))) << i;
}

TEST (PatternsTree, DefaultBankTextForm)
{
    PatternStore store;
    const auto tree = store.toValueTree();
    juce::StringArray empty;
    for (int i = 0; i < 16; ++i)
        empty.add ("406400");
    EXPECT_EQ (tree.getChild (2).getProperty ("kick").toString(), empty.joinIntoString (","));
    // In 406e03, 40 is note 0, 6e is velocity 110 and 03 is on with accent; 01 is on alone.
    EXPECT_EQ (tree.getChild (0).getProperty ("kick").toString(),
               "406e03,406400,406400,406400,406e01,406400,406400,406400,406e01,406400,406400,406400,406e01,406400,"
               "406400,406400");
    // In track order. The fm and smp tracks of pattern 0 are empty and still get their property.
    const char* keys[] = { "kick", "bass", "snare", "chh", "ohh", "fm", "smp" };
    for (auto* key : keys)
        EXPECT_TRUE (tree.getChild (0).hasProperty (key)) << key;
}

TEST (PatternsTree, BadInputIsClampedOrIgnored)
{
    // Builds a tree with one child that names only the kick track. Index -2 leaves the index out,
    // and the child's type is arbitrary because reading does not depend on it.
    auto element = [] (int index, const juce::String& kick) {
        juce::ValueTree tree ("Patterns");
        juce::ValueTree child ("Whatever");
        if (index != -2)
            child.setProperty ("index", index, nullptr);
        child.setProperty ("kick", kick, nullptr);
        tree.appendChild (child, nullptr);
        return tree;
    };

    PatternStore store;
    const auto original = store.toValueTree();
    const auto unchanged = [&] { return store.toValueTree().isEquivalentTo (original); };

    store.fromValueTree (juce::ValueTree());
    EXPECT_TRUE (unchanged());
    juce::ValueTree wrongType ("Pattern");
    // The child itself is valid, so only the root type can be the reason to ignore it. A tree node
    // has one parent at a time, hence the copy.
    wrongType.appendChild (element (0, "1").getChild (0).createCopy(), nullptr);
    store.fromValueTree (wrongType);
    EXPECT_TRUE (unchanged());
    // Index 9 is dropped, not clamped to 7 as setStep would do.
    store.fromValueTree (element (9, "1"));
    EXPECT_TRUE (unchanged());
    store.fromValueTree (element (-2, "1")); // no index
    EXPECT_TRUE (unchanged());

    // Tokens: a word, an empty token, the empty step; the rest default.
    const auto countBefore = store.getChangeCount();
    // The word 1 has velocity 0, which becomes 1: 0x101. An empty token counts as 0 and gives
    // 0x100, unlike a missing token, which gives the empty step.
    store.fromValueTree (element (0, "1,,406400"));
    EXPECT_EQ (store.getChangeCount(), countBefore + 7 * 16);
    EXPECT_EQ (store.getWord (0, 0, 0), 0x101u);
    EXPECT_EQ (store.getWord (0, 0, 1), 0x100u);
    for (int s = 2; s < 16; ++s)
        EXPECT_EQ (store.getWord (0, 0, s), PatternStore::emptyStepWord);
    // Tracks that the child does not name are emptied; other patterns are kept.
    EXPECT_FALSE (store.getStep (0, 1, 2).on);
    EXPECT_TRUE (store.getStep (1, 0, 0).on);

    // Non-digits are skipped, overlong tokens keep their last eight digits,
    // out-of-range fields are clamped and extra tokens are ignored.
    juce::StringArray tokens { " 0x40-64 01 ", "zz", "ffffffffff", "7fffff01" };
    // That makes 24 tokens for 16 steps, so the last eight go unused.
    for (int i = 0; i < 20; ++i)
        tokens.add ("406401");
    store.fromValueTree (element (4, tokens.joinIntoString (",")));
    EXPECT_EQ (store.getWord (4, 0, 0), 0x406401u);
    EXPECT_EQ (store.getWord (4, 0, 1), 0x100u);
    EXPECT_EQ (store.getWord (4, 0, 2), PatternStore::normaliseWord (0xffffffffu));
    // In 7fffff01 bit 30 is cleared and the fields are read at their highest values, while the
    // flags byte 01 leaves accent and slide off.
    EXPECT_EQ (store.getStep (4, 0, 3), makeStep (true, false, false, 127, 63, 16, 4));
    EXPECT_EQ (store.getWord (4, 0, 15), 0x406401u);
}
