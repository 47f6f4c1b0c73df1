/*
 * Loads damaged state blocks into a processor and checks that it ends up in a defined state. A
 * fixture saves one good block from a processor with unusual values; the first test bends its
 * bytes, the second wraps hostile XML in a header, and the last damages the parsed tree before it
 * is encoded again. A block that can't be read must leave the state exactly as it was, while a
 * readable tree with damaged parts still restores its sound parts. States are compared as whole
 * blocks, so the earlier state has to be saved before the bad block goes in.
 */
#include "StateTestSupport.h"
#include "support/HostileXml.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// Replaces the length field in bytes 4 to 7 and leaves magic and text alone. The block comes in by
// value, so the caller's stays as it was; it must hold at least 8 bytes.
juce::MemoryBlock withLength (juce::MemoryBlock block, int32_t length)
{
    juce::ByteOrder::littleEndianInt (block.getData()); // keep the magic
    auto* bytes = static_cast<uint8_t*> (block.getData());
    // Lowest byte first. The cast to unsigned makes the shift well defined for negative lengths:
    // -5 is 0xfffffffb and is written as fb ff ff ff.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (uint8_t) (((uint32_t) length >> (8 * i)) & 0xff);
    return block;
}

// MemoryBlock copies the bytes, so the vector may go out of scope afterwards.
juce::MemoryBlock bytesOf (std::initializer_list<uint8_t> b)
{
    std::vector<uint8_t> v (b);
    return juce::MemoryBlock (v.data(), v.size());
}

/** A state that differs from a fresh processor's in values that a bad block must not touch. */
struct Fixture
{
    std::unique_ptr<BrumvelAudioProcessor> source = bvtest::makePlugin();
    // A real file on disk, since the state refers to samples by path. The tests also check that it
    // is still there after each load.
    juce::File kick = writeWav ("my kick.wav");
    juce::MemoryBlock good;

    Fixture()
    {
        // The two decks get different values for the same parameter, so a block restored into the
        // wrong deck would show.
        set (*source, "snTune", 5.0f);
        set (*source, "fmIndex", 7.0f);
        set (*source->getDeckB(), "snTune", -6.0f);
        source->loadSample (0, kick);
        source->getPatterns().setStep (0, 0, 1, bv::Step { true, true, false, 127, 0, 1, 1 });
        // Taken last: the block is a snapshot and would miss any change made after it.
        good = stateOf (*source);
    }
};

enum class Expect
{
    unchanged, ///< the whole state reads back as it was
    restored ///< the good block's content arrives
};

// One way to spoil a block. make gets the good block and returns a new one, so the cases do not
// affect each other.
struct BadBlockCase
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& good)> make;
    Expect expect;
};
} // namespace

TEST (BadState, MalformedBlocksChangeNothing)
{
    Fixture f;
    // A fixed seed gives the same random bytes on each run, so a failure can be repeated.
    juce::Random random (1234);

    // A wrong length is not always fatal. If it is larger than the data, what is there is read,
    // and as the text is whole the good state arrives. If it is shorter, the text is cut off and
    // no longer parses, so nothing changes. The truncated block fails in the same way: its length
    // field is right, but half of the text is gone.
    const std::vector<BadBlockCase> cases = {
        { "empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); }, Expect::unchanged },
        { "exactly eight bytes", [] (const juce::MemoryBlock& g) { return juce::MemoryBlock (g.getData(), 8); },
          Expect::unchanged },
        { "truncated", [] (const juce::MemoryBlock& g) { return juce::MemoryBlock (g.getData(), g.getSize() / 2); },
          Expect::unchanged },
        { "header and one byte", [] (const juce::MemoryBlock& g) { return juce::MemoryBlock (g.getData(), 9); },
          Expect::unchanged },
        { "zero length", [] (const juce::MemoryBlock& g) { return withLength (g, 0); }, Expect::unchanged },
        { "negative length", [] (const juce::MemoryBlock& g) { return withLength (g, -5); }, Expect::unchanged },
        { "most negative length",
          [] (const juce::MemoryBlock& g) { return withLength (g, std::numeric_limits<int32_t>::min()); },
          Expect::unchanged },
        { "length larger than the data",
          [] (const juce::MemoryBlock& g) { return withLength (g, (int32_t) g.getSize() * 4); }, Expect::restored },
        { "largest length",
          [] (const juce::MemoryBlock& g) { return withLength (g, std::numeric_limits<int32_t>::max()); },
          Expect::restored },
        { "length shorter than the text",
          [] (const juce::MemoryBlock& g) { return withLength (g, (int32_t) g.getSize() / 3); }, Expect::unchanged },
        { "other magic",
          [] (const juce::MemoryBlock& g) {
              // Only the last character of the magic is changed; the length and the text would
              // still be readable.
              auto b = g;
              static_cast<char*> (b.getData())[3] = '?';
              return b;
          },
          Expect::unchanged },
        { "foreign root",
          [] (const juce::MemoryBlock&) {
              // A well-formed block from the same encoder, so only the type of the root can give
              // it away.
              return blockOf (juce::ValueTree ("SomeOtherPlugin").setProperty ("x", 1, nullptr));
          },
          Expect::unchanged },
        { "root in other letter case",
          [] (const juce::MemoryBlock& g) {
              // All properties and children are the good ones and only the root's name differs in
              // case, so a comparison that ignores case would let it through.
              auto t = treeOf (g);
              auto c = juce::ValueTree ("brumvelstate");
              c.copyPropertiesAndChildrenFrom (t, nullptr);
              return blockOf (c);
          },
          Expect::unchanged },
        { "plain XML text without header",
          [] (const juce::MemoryBlock&) {
              // The bytes do start with a header: magic, then the length 3 for "<a>", then the
              // text and its terminator. The header is in order, but the element is never closed.
              return bytesOf ({ 'V', 'C', '2', '!', 3, 0, 0, 0, '<', 'a', '>', 0 });
          },
          Expect::unchanged },
        { "random bytes",
          [&random] (const juce::MemoryBlock&) {
              juce::MemoryBlock b (4000);
              random.fillBitsRandomly (b.getData(), b.getSize());
              return b;
          },
          Expect::unchanged },
        { "magic then random bytes",
          [&random] (const juce::MemoryBlock& g) {
              // Correct magic and a correct length, 4000 - 8 = 3992, take the block past the
              // header checks, so the random bytes reach the XML parser.
              juce::MemoryBlock b (4000);
              random.fillBitsRandomly (b.getData(), b.getSize());
              b.copyFrom (g.getData(), 0, 4);
              return withLength (b, 3992);
          },
          Expect::unchanged },
        { "the good block", [] (const juce::MemoryBlock& g) { return g; }, Expect::restored },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each case, so that nothing left by one case can hide or cause a
        // failure in the next.
        auto p = bvtest::makePlugin();
        const auto before = stateOf (*p);
        const auto block = c.make (f.good);
        p->setStateInformation (block.getData(), (int) block.getSize());

        if (c.expect == Expect::unchanged)
        {
            // Compares all bytes of the saved state, so a change to any saved value is noticed,
            // not only to those the fixture sets.
            EXPECT_TRUE (stateOf (*p) == before);
        }
        else
        {
            // The fresh processor had other values, so being equal to the good block means that
            // its whole content arrived.
            EXPECT_TRUE (stateOf (*p) == f.good);
        }
    }

    // A null pointer with a size is ignored as well.
    auto p = bvtest::makePlugin();
    // With a size of 100 a check of the size alone would go on to read from the null pointer.
    const auto before = stateOf (*p);
    p->setStateInformation (nullptr, 100);
    EXPECT_TRUE (stateOf (*p) == before);
    EXPECT_TRUE (f.kick.existsAsFile());
}

TEST (BadState, DeclarationsAndDeepNestingChangeNothing)
{
    // State blocks as a damaged or hostile project file could carry them; each is
    // a "BrumvelState" to JUCE's parser, after endless expansion or a stack overflow.
    auto p = bvtest::makePlugin();
    // Taken once for all cases. The processor is kept from case to case, so a change made by one
    // of them would also show in those after it.
    const auto before = stateOf (*p);
    for (const auto& c : bvtest::hostileXml ("BrumvelState"))
    {
        // The length counts UTF-8 bytes without the terminator, while the block carries the
        // terminator too: 8 + length + 1 bytes in all.
        const auto length = c.text.getNumBytesAsUTF8();
        // The size is given because the literal contains zero bytes. The four zeros are room for
        // the length, which withLength fills in below.
        juce::MemoryBlock block ("VC2!\0\0\0\0", 8);
        block.append (c.text.toRawUTF8(), length + 1);
        restore (*p, withLength (block, (int32_t) length));
        EXPECT_TRUE (stateOf (*p) == before) << c.what;
    }
}

TEST (BadState, DamagedTreesGiveADefinedState)
{
    Fixture f;

    // damage changes the tree in place before it is encoded. check then gets the processor that
    // loaded it and, as previous, a fresh one that loaded nothing.
    struct TreeCase
    {
        const char* name;
        std::function<void (juce::ValueTree&)> damage;
        std::function<void (BrumvelAudioProcessor& restored, BrumvelAudioProcessor& previous)> check;
    };

    // Finds a parameter's child by its id. A ValueTree is a handle to shared data, so setting a
    // property on the result changes the tree passed in. An invalid tree comes back if the id is
    // missing.
    const auto paramChild = [] (juce::ValueTree& t, const juce::String& id) {
        for (auto c : t)
            if (c.hasType ("PARAM") && c["id"].toString() == id)
                return c;
        return juce::ValueTree();
    };

    const std::vector<TreeCase> cases = {
        { "DeckB without a child",
          [] (juce::ValueTree& t) { t.getChildWithName ("DeckB").removeAllChildren (nullptr); },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor& previous) {
              // The good block held -6 for this deck; with its child gone, the deck stays as a
              // fresh processor has it.
              EXPECT_FLOAT_EQ (value (*p.getDeckB(), "snTune"), value (*previous.getDeckB(), "snTune"));
              EXPECT_EQ (p.getDeckB()->getPresetName(), "Deep House");
              EXPECT_FLOAT_EQ (value (p, "snTune"), 5.0f); // deck A is restored
          } },
        { "DeckB holding a foreign tree",
          [] (juce::ValueTree& t) {
              // Unlike the case above there is a child to read, but of the wrong type, so checking
              // only that a child exists would not do.
              auto d = t.getChildWithName ("DeckB");
              d.removeAllChildren (nullptr);
              d.appendChild (juce::ValueTree ("Other"), nullptr);
          },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) {
              EXPECT_EQ (p.getDeckB()->getPresetName(), "Deep House");
              EXPECT_FLOAT_EQ (value (p, "snTune"), 5.0f);
          } },
        { "no DeckB at all", [] (juce::ValueTree& t) { t.removeChild (t.getChildWithName ("DeckB"), nullptr); },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) {
              EXPECT_EQ (p.getDeckB()->getPresetName(), "Deep House");
          } },
        { "missing PARAM children keep their values",
          [paramChild] (juce::ValueTree& t) {
              t.removeChild (paramChild (t, "fmIndex"), nullptr);
              t.removeChild (paramChild (t, "bpm"), nullptr);
          },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) {
              // 2.25 and 99 are set in the loop below just before loading. They are neither the
              // defaults nor the saved values (fmIndex was saved as 7), so they prove that the
              // current value was kept.
              EXPECT_FLOAT_EQ (value (p, "fmIndex"), 2.25f);
              EXPECT_FLOAT_EQ (value (p, "bpm"), 99.0f);
              EXPECT_FLOAT_EQ (value (p, "snTune"), 5.0f);
          } },
        { "non-finite and unreadable values keep the current value",
          [paramChild] (juce::ValueTree& t) {
              // Written as text, the way they would stand in the XML. The last line takes the
              // value away altogether, while the child and its id stay.
              paramChild (t, "fmIndex").setProperty ("value", "nan", nullptr);
              paramChild (t, "bpm").setProperty ("value", "inf", nullptr);
              paramChild (t, "swing").setProperty ("value", "-inf", nullptr);
              paramChild (t, "snTune").removeProperty ("value", nullptr);
          },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) {
              EXPECT_FLOAT_EQ (value (p, "fmIndex"), 2.25f);
              EXPECT_FLOAT_EQ (value (p, "bpm"), 99.0f);
              // swing is not set beforehand, so only its being finite is checked.
              EXPECT_TRUE (std::isfinite (value (p, "swing")));
              // The 1 set before loading stays; the saved 5 was lost with its property.
              EXPECT_FLOAT_EQ (value (p, "snTune"), 1.0f);
          } },
        { "out-of-range values are snapped into the range",
          [paramChild] (juce::ValueTree& t) {
              // Finite but far outside: 5000 ends at the upper limit of 200 and -3 at the lower
              // limit of 0. Unlike "nan" and "inf", these do replace the current value.
              paramChild (t, "bpm").setProperty ("value", 5000.0, nullptr);
              paramChild (t, "fmIndex").setProperty ("value", -3.0, nullptr);
          },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) {
              EXPECT_FLOAT_EQ (value (p, "bpm"), 200.0f);
              EXPECT_FLOAT_EQ (value (p, "fmIndex"), 0.0f);
          } },
        { "unknown PARAM ids and extra children are ignored",
          [] (juce::ValueTree& t) {
              // Placed beside the real parameters with a readable value, so only the unknown id
              // tells it apart.
              juce::ValueTree extra ("PARAM");
              extra.setProperty ("id", "noSuchParameter", nullptr).setProperty ("value", 3.0, nullptr);
              t.appendChild (extra, nullptr);
              t.appendChild (juce::ValueTree ("Unexpected"), nullptr);
          },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) { EXPECT_FLOAT_EQ (value (p, "snTune"), 5.0f); } },
        { "relative and missing sample paths fall back",
          [] (juce::ValueTree& t) {
              auto s = t.getChildWithName ("Samples");
              // A bare name, although the fixture wrote a file with that very name: a path that is
              // not absolute must not be looked up in some current folder. The two below are
              // absolute, one to a missing file and one to a folder.
              s.setProperty ("a", "my kick.wav", nullptr);
              s.setProperty ("snare", "../../etc/passwd", nullptr);
              s.setProperty ("ch", bvtest::testHome().getChildFile ("gone.wav").getFullPathName(), nullptr);
              s.setProperty ("oh", bvtest::testHome().getFullPathName(), nullptr); // a folder
              t.getChildWithName ("Slicer").setProperty ("path", "loop.wav", nullptr);
          },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) {
              EXPECT_EQ (p.getSampleName (0), "Built-in Kick");
              EXPECT_EQ (p.getSamplePath (0), "");
              for (int slot = 2; slot < 5; ++slot)
                  EXPECT_EQ (p.getSamplePath (slot), "");
              // The slicer's path is relative too, so no loop is loaded and there is nothing to
              // slice.
              EXPECT_TRUE (p.getSlicePoints().empty());
          } },
        { "a sample file that is no audio falls back",
          [] (juce::ValueTree& t) {
              // The path is absolute, the file exists and its extension fits, so only trying to
              // decode it shows that it holds no audio.
              const auto junk = bvtest::testHome().getChildFile ("junk.wav");
              junk.replaceWithText ("not audio");
              t.getChildWithName ("Samples").setProperty ("a", junk.getFullPathName(), nullptr);
          },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) {
              EXPECT_EQ (p.getSampleName (0), "Built-in Kick");
              // A file that can't be loaded is left where it is.
              EXPECT_TRUE (bvtest::testHome().getChildFile ("junk.wav").existsAsFile());
          } },
        { "no Samples, Slicer or Patterns",
          [] (juce::ValueTree& t) {
              for (auto id : { "Samples", "Slicer", "Patterns" })
                  t.removeChild (t.getChildWithName (id), nullptr);
          },
          [] (BrumvelAudioProcessor& p, BrumvelAudioProcessor&) {
              EXPECT_EQ (p.getSampleName (0), "Built-in Kick");
              EXPECT_EQ (p.getPatterns().getStep (0, 0, 1), bv::Step {}); // the patterns as they were
          } },
        { "damaged patterns and slices",
          [] (juce::ValueTree& t) {
              // An index far out of range, steps that are no numbers, and slice positions that are
              // text, negative or too large for 32 bits. This case has no check of its own: the
              // common checks at the end of the loop must hold for it.
              auto pat = t.getChildWithName ("Patterns");
              pat.removeAllChildren (nullptr);
              juce::ValueTree bad ("Pattern");
              bad.setProperty ("index", 99, nullptr).setProperty ("kick", "x,y,,", nullptr);
              pat.appendChild (bad, nullptr);
              t.getChildWithName ("Slicer").setProperty ("slices", "a -5  999999999999", nullptr);
          },
          [] (BrumvelAudioProcessor&, BrumvelAudioProcessor&) {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Never loaded or changed, so it shows the values a processor starts with.
        auto previous = bvtest::makePlugin();
        auto p = bvtest::makePlugin();
        // These values differ from those in the good block, so each check can tell a kept value
        // from a restored one.
        set (*p, "fmIndex", 2.25f);
        set (*p, "bpm", 99.0f);
        set (*p, "snTune", 1.0f);
        // The good block has this step switched on. Blank here, it shows whether patterns were
        // kept or replaced.
        p->getPatterns().setStep (0, 0, 1, bv::Step {});
        p->pushUndoSnapshot();

        // Decoded anew for each case, because damage works on the tree itself and would otherwise
        // add up.
        auto tree = treeOf (f.good);
        c.damage (tree);
        restore (*p, blockOf (tree));
        c.check (*p, *previous);

        // One snapshot was pushed before loading, and the undo depth must still be one afterwards.
        EXPECT_EQ (p->getUndoDepth(), 1u);
        EXPECT_TRUE (f.kick.existsAsFile());
        // Whatever arrived, the processor renders and writes a state it reads back the same.
        Renderer r (*p);
        r.block();
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (std::isfinite (r.buffer.getMagnitude (ch, 0, r.blockSize)));
        // Saved after rendering, so the state that is written belongs to a processor that has
        // already run with the loaded values.
        const auto written = stateOf (*p);
        auto again = bvtest::makePlugin();
        // A second, fresh processor loads what was written and must save the same bytes. A damaged
        // value that was let in and then written differently the next time would show up here.
        restore (*again, written);
        EXPECT_TRUE (stateOf (*again) == written);
    }
}
