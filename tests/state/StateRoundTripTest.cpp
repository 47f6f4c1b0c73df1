/*
 * Checks that saved states and presets carry a processor's settings over to another instance:
 * parameters, patterns, sample paths, slices, MIDI mappings and the preset's name and modified
 * flag. The state tests take a block with stateOf, feed it to restore, then look at the live
 * values or at the block the restored processor writes in turn. EditedProcessor supplies a changed
 * starting point where defaults would prove little. Other tests edit the tree inside a block or go
 * through a preset file. Order matters around undo depth and the modified flag, since earlier
 * loads, saves and edits decide both.
 */
#include "StateTestSupport.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
/** An outer processor moved well away from its defaults on both decks. */
struct EditedProcessor
{
    std::unique_ptr<BrumvelAudioProcessor> p = bvtest::makePlugin();
    juce::File kick = writeWav ("kick one.wav");
    juce::File hat = writeWav ("hat.wav");
    juce::File loop = writeWav ("loop.wav", 2, 96000);
    juce::File deckBSnare = writeWav ("b snare.wav");

    // Google Test's ASSERT macros cannot be used in a constructor, so the loads use EXPECT: a
    // failed one is reported and the set-up carries on.
    EditedProcessor()
    {
        set (*p, "snTune", 3.25f);
        set (*p, "bpm", 127.3f);
        set (*p, "pattern", 5.0f);
        set (*p, "compOn", 0.0f);
        set (*p, "liveXfade", 0.375f);
        set (*p, bv::params::soloId (2), 1.0f);
        // A value a hair below its default must come back too, not be taken as "the same".
        param (*p, "fmCutoff").setValueNotifyingHost (std::nextafter (1.0f, 0.0f));
        // A tiny normalised value next to zero, which would be lost if the text form kept only a
        // few decimals.
        param (*p, "liveCueMix").setValueNotifyingHost (1.0e-8f);
        p->getPatterns().setStep (3, 1, 7, bv::Step { true, true, true, 90, -5, 3, 2 });
        p->getPatterns().clearTrack (0, 0);
        EXPECT_TRUE (p->loadSample (0, kick));
        EXPECT_TRUE (p->loadSample (3, hat));
        EXPECT_TRUE (p->loadSliceSample (loop));
        p->setSlicePoints ({ 0, 1200, 7000, 40000 });

        // Deck B gets its own parameter, step and sample, all different from the outer deck's, so
        // a state that mixed up the two decks would show.
        set (*p->getDeckB(), "fmIndex", 6.5f);
        p->getDeckB()->getPatterns().setStep (7, 6, 15, bv::Step { true, false, false, 30, 12, 1, 4 });
        EXPECT_TRUE (p->getDeckB()->loadSample (2, deckBSnare));

        // The fields run isNote, channel, number, target, mode, value. The three entries cover a
        // controller on a plain parameter, a note on a deck B parameter through the "B:" prefix,
        // and a note on an action.
        bv::MidiMapping cc { false, 2, 7, "kickLevel", bv::MidiMapping::Absolute, 0.0f };
        bv::MidiMapping note { true, 10, 36, "B:snTune", bv::MidiMapping::SetValue, -2.5f };
        bv::MidiMapping action { true, 1, 60, "action:buildUp", bv::MidiMapping::Momentary, 0.0f };
        p->setMidiMap ({ cc, note, action });
    }
};

// Lists the children that are not parameters in tree order, so comparing the result checks their
// order as well as their presence.
std::vector<juce::String> childTypes (const juce::ValueTree& t)
{
    std::vector<juce::String> types;
    for (const auto& c : t)
        if (! c.hasType ("PARAM"))
            types.push_back (c.getType().toString());
    return types;
}

/** Where two texts part, with a little of each from there. */
std::string firstDifference (const juce::String& a, const juce::String& b)
{
    // Compares UTF-8 bytes, not characters. If one text is the start of the other, i stops at the
    // shorter length.
    const std::string x = a.toStdString(), y = b.toStdString();
    size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i])
        ++i;
    // Backs up at most 40 bytes for context: a difference at byte 100 shows bytes 60 to 139 of
    // each text, one at byte 25 shows them from the start. As from never exceeds either length,
    // substr cannot throw.
    const size_t from = i > 40 ? i - 40 : 0;
    return "at byte " + std::to_string (i) + ": " + x.substr (from, 80) + " | " + y.substr (from, 80);
}

// Counts direct children only, so the parameters nested under DeckB are not part of the outer
// processor's number.
int paramChildren (const juce::ValueTree& t)
{
    int n = 0;
    for (const auto& c : t)
        n += c.hasType ("PARAM") ? 1 : 0;
    return n;
}
} // namespace

// Writes a state, restores it elsewhere and writes it again. Equal blocks alone could hide a value
// that is stored but not applied, so the live values are checked too.
TEST (PluginState, RoundTripIntoASecondInstanceIsByteEqual)
{
    EditedProcessor edited;
    const auto first = stateOf (*edited.p);

    auto second = bvtest::makePlugin();
    restore (*second, first);
    const auto back = stateOf (*second);

    EXPECT_EQ (back.getSize(), first.getSize());
    EXPECT_TRUE (back == first) << xmlTextOf (back).substring (0, 400);

    // What the second instance now holds, not just what it writes.
    EXPECT_FLOAT_EQ (value (*second, "snTune"), 3.25f);
    EXPECT_FLOAT_EQ (value (*second, "bpm"), 127.3f);
    EXPECT_FLOAT_EQ (value (*second, "liveXfade"), 0.375f);
    // Compared exactly, because EXPECT_FLOAT_EQ accepts values up to four float steps apart and
    // could pass a cutoff that had snapped to its default one step away.
    EXPECT_EQ (value (*second, "fmCutoff"), value (*edited.p, "fmCutoff"));
    EXPECT_EQ (value (*second, "liveCueMix"), value (*edited.p, "liveCueMix"));
    EXPECT_FLOAT_EQ (value (*second->getDeckB(), "fmIndex"), 6.5f);
    EXPECT_EQ (allWords (second->getPatterns()), allWords (edited.p->getPatterns()));
    EXPECT_EQ (allWords (second->getDeckB()->getPatterns()), allWords (edited.p->getDeckB()->getPatterns()));
    EXPECT_EQ (second->getSamplePath (0), edited.kick.getFullPathName());
    EXPECT_EQ (second->getSamplePath (3), edited.hat.getFullPathName());
    // Slot 1 was never given a file, so it must still have the built-in sample after the restore.
    EXPECT_EQ (second->getSampleName (1), "Built-in Kick");
    EXPECT_EQ (second->getDeckB()->getSamplePath (2), edited.deckBSnare.getFullPathName());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ (second->getSlicePoints(), (std::vector<int> { 0, 1200, 7000, 40000 }));

    const auto map = second->getMidiMap();
    // Must be an ASSERT: the lines below index into the map.
    ASSERT_EQ (map.size(), 3u);
    EXPECT_EQ (map[1].target, "B:snTune");
    EXPECT_TRUE (map[1].isNote);
    EXPECT_EQ (map[1].channel, 10);
    EXPECT_EQ (map[1].number, 36);
    EXPECT_EQ (map[1].mode, bv::MidiMapping::SetValue);
    EXPECT_FLOAT_EQ (map[1].value, -2.5f);
    // Mappings that target deck B still live in the outer processor's map; deck B's own stays
    // empty.
    EXPECT_TRUE (second->getDeckB()->getMidiMap().empty());
}

TEST (PluginState, RandomHostSetValuesOnEveryParameterComeBackByteEqual)
{
    // Hosts set any normalised value; on skewed ranges mapping the stored plain value
    // back to normalised can land one float step away, so hand-picked values are not enough.
    for (int seed = 1; seed <= 8; ++seed)
    {
        // The seeds are fixed, so a failure names the seed that brings the same values back.
        SCOPED_TRACE (seed);
        juce::Random random (seed);
        auto source = bvtest::makePlugin();
        // One random stream runs through the outer deck and then deck B, so the two get different
        // values. nextFloat stays below 1, so the exact top of a range is not drawn here.
        for (auto* deck : { source.get(), source->getDeckB() })
            for (auto* q : deck->getParameters())
                q->setValueNotifyingHost (random.nextFloat());
        const auto first = stateOf (*source);

        auto second = bvtest::makePlugin();
        restore (*second, first);
        const auto back = stateOf (*second);
        // Stops at the first seed that fails and prints only the spot where the texts part, as a
        // whole state is too long to read.
        ASSERT_TRUE (back == first) << firstDifference (xmlTextOf (first), xmlTextOf (back));
        // Restoring into the instance that wrote it, or again into the same one, changes nothing.
        restore (*source, first);
        EXPECT_TRUE (stateOf (*source) == first);
        restore (*second, first);
        EXPECT_TRUE (stateOf (*second) == first);
    }
}

TEST (PluginState, BlockHeaderAndLayout)
{
    EditedProcessor edited;
    const auto block = stateOf (*edited.p);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    // Makes sure that the eight header bytes and the closing byte read below exist.
    ASSERT_GT (block.getSize(), 9u);

    // Read as a little-endian number, the bytes 56 43 32 21 give this value; as characters they
    // are "VC2!", which the next check spells out.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field counts the XML text alone. The other 9 bytes are the 4 of the magic, the 4
    // of the length itself and the closing zero.
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ ((size_t) length + 9, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto root = treeOf (block);
    ASSERT_TRUE (root.hasType ("BrumvelState"));
    EXPECT_EQ (paramChildren (root), edited.p->getParameters().size());
    EXPECT_EQ (childTypes (root), (std::vector<juce::String> { "Patterns", "Slicer", "Samples", "MidiMap", "DeckB" }));
    // No preset was ever loaded on the outer deck, so its name is empty and its many edits do not
    // mark it as modified.
    EXPECT_EQ (root.getProperty ("presetName").toString(), "");
    EXPECT_EQ (root.getProperty ("presetModified").toString(), "0");

    // Every PARAM sits before the processor's own children.
    for (int i = 0; i < root.getNumChildren(); ++i)
    {
        if (root.getChild (i).hasType ("PARAM"))
        {
            // With the count checked above, this proves that the parameters fill the first places
            // without a gap: N of them, none at index N or later.
            EXPECT_LT (i, edited.p->getParameters().size());
        }
    }

    const auto samples = root.getChildWithName ("Samples");
    // The names are checked by position too. Their order is that of the sample slots, so the file
    // loaded into slot 3 turns up under "ch".
    ASSERT_EQ (samples.getNumProperties(), 5);
    const char* keys[] = { "a", "b", "snare", "ch", "oh" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (samples.getPropertyName (i).toString(), keys[i]);
    EXPECT_EQ (samples["a"].toString(), edited.kick.getFullPathName());
    EXPECT_EQ (samples["b"].toString(), "");
    EXPECT_EQ (samples["ch"].toString(), edited.hat.getFullPathName());

    const auto slicer = root.getChildWithName ("Slicer");
    EXPECT_EQ (slicer["path"].toString(), edited.loop.getFullPathName());
    EXPECT_EQ (slicer["slices"].toString(), "0 1200 7000 40000");

    const auto map = root.getChildWithName ("MidiMap");
    ASSERT_EQ (map.getNumChildren(), 3);
    const auto first = map.getChild (0);
    EXPECT_TRUE (first.hasType ("Map"));
    const char* mapKeys[] = { "note", "ch", "num", "target", "mode", "value" };
    ASSERT_EQ (first.getNumProperties(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (first.getPropertyName (i).toString(), mapKeys[i]);
    // Values parsed from XML attributes are strings, so flags and numbers are compared as text
    // here.
    EXPECT_EQ (first["note"].toString(), "0");
    EXPECT_EQ (first["ch"].toString(), "2");
    EXPECT_EQ (first["num"].toString(), "7");
    EXPECT_EQ (first["target"].toString(), "kickLevel");
    EXPECT_EQ (map.getChild (1)["note"].toString(), "1");

    const auto deckB = root.getChildWithName ("DeckB");
    // Deck B is stored as a complete state of the same type inside a wrapper, but without a
    // MidiMap or a DeckB of its own.
    ASSERT_EQ (deckB.getNumChildren(), 1);
    const auto b = deckB.getChild (0);
    EXPECT_TRUE (b.hasType ("BrumvelState"));
    EXPECT_EQ (childTypes (b), (std::vector<juce::String> { "Patterns", "Slicer", "Samples" }));
    EXPECT_EQ (paramChildren (b), edited.p->getDeckB()->getParameters().size());
    EXPECT_EQ (b["presetName"].toString(), "Deep House");
    EXPECT_EQ (b["presetModified"].toString(), "1"); // its snare and FM index were changed
}

// Follows the modified flag through a clean state and a changed one. What a restored processor
// does on the next edit shows whether it knows what to compare with.
TEST (PluginState, PresetModifiedFollowsLoadAndChange)
{
    auto p = bvtest::makePlugin();
    const auto factory = bv::presets::listFactoryPresets();
    ASSERT_FALSE (factory.empty());
    p->loadPreset (bv::presets::loadListedPreset (factory[0]), false);

    const auto clean = stateOf (*p);
    EXPECT_EQ (treeOf (clean)["presetModified"].toString(), "0");
    EXPECT_EQ (treeOf (clean)["presetName"].toString(), factory[0].name);

    auto restored = bvtest::makePlugin();
    restore (*restored, clean);
    EXPECT_EQ (restored->getPresetName(), factory[0].name);
    EXPECT_FALSE (restored->isPresetModified());
    set (*restored, "snTune", 7.0f);
    EXPECT_TRUE (restored->isPresetModified()); // the baseline came back with the state

    // Kept so that the second instance can be set back to the preset's own value further down.
    const float before = value (*p, "snTune");
    set (*p, "snTune", before + 1.0f);
    const auto dirty = stateOf (*p);
    EXPECT_EQ (treeOf (dirty)["presetModified"].toString(), "1");

    auto second = bvtest::makePlugin();
    restore (*second, dirty);
    EXPECT_TRUE (second->isPresetModified());
    set (*second, "snTune", before);
    EXPECT_TRUE (second->isPresetModified()); // stays modified until the next load or save
    // Saving takes the current values as the new baseline, which clears the flag without changing
    // a parameter.
    second->markPresetSaved ("Mine");
    EXPECT_FALSE (second->isPresetModified());
}

TEST (PluginState, RestoringNeverTouchesTheUndoStack)
{
    EditedProcessor edited;
    const auto block = stateOf (*edited.p);

    auto p = bvtest::makePlugin();
    // Set before the snapshots, so undo has a value to return to that differs from the 3.25 in the
    // block.
    set (*p, "snTune", -4.0f);
    p->pushUndoSnapshot();
    p->pushUndoSnapshot();
    p->getDeckB()->pushUndoSnapshot();
    restore (*p, block);
    // Two snapshots against one: the differing depths show that each deck keeps its own stack and
    // that the restore neither adds to nor clears either.
    EXPECT_EQ (p->getUndoDepth(), 2u);
    EXPECT_EQ (p->getDeckB()->getUndoDepth(), 1u);
    EXPECT_FLOAT_EQ (value (*p, "snTune"), 3.25f);

    // The snapshots are still the ones taken before the restore.
    EXPECT_TRUE (p->undo());
    EXPECT_FLOAT_EQ (value (*p, "snTune"), -4.0f);
}

TEST (PluginState, MidiMapOnlyWithMappingsAndEmptiedByAStateWithout)
{
    auto p = bvtest::makePlugin();
    const auto empty = stateOf (*p);
    // An empty map writes no child at all, so on restore a missing child has to mean "no mappings"
    // and not "keep the present ones".
    EXPECT_FALSE (treeOf (empty).getChildWithName ("MidiMap").isValid());

    p->setMidiMap ({ bv::MidiMapping { false, 1, 1, "snTune", bv::MidiMapping::Absolute, 0.0f } });
    EXPECT_TRUE (treeOf (stateOf (*p)).getChildWithName ("MidiMap").isValid());

    restore (*p, empty);
    EXPECT_TRUE (p->getMidiMap().empty());

    // The emptied map no longer dispatches: the controller reaches nothing.
    Renderer r (*p);
    const float before = param (*p, "snTune").getValue();
    // Matches the removed mapping exactly, channel 1 and controller 1.
    r.send (juce::MidiMessage::controllerEvent (1, 1, 127));
    EXPECT_FLOAT_EQ (param (*p, "snTune").getValue(), before);
}

TEST (PluginState, MapEntriesAreClampedAndBadOnesDropped)
{
    auto p = bvtest::makePlugin();
    // A fresh processor has no MidiMap in its state, so the one appended below is the only one.
    auto tree = treeOf (stateOf (*p));

    juce::ValueTree map ("MidiMap");
    auto add = [&map] (std::initializer_list<std::pair<const char*, juce::var>> props) {
        juce::ValueTree m ("Map");
        for (const auto& [k, v] : props)
            m.setProperty (k, v, nullptr);
        map.appendChild (m, nullptr);
    };
    // Channel 0 is raised to 1 and number 200 lowered to 127.
    add ({ { "note", "0" },
           { "ch", "0" },
           { "num", "200" },
           { "target", "snTune" },
           { "mode", "0" },
           { "value", "0" } });
    // Channel 40 comes down to 16 and number -3 up to 0; the absent mode reads as 0.
    add ({ { "note", "1" }, { "ch", "40" }, { "num", "-3" }, { "target", "B:fmIndex" } });
    add ({ { "note", "1" }, { "ch", "3" }, { "num", "5" }, { "target", "" } }); // no target: dropped
    add ({ { "ch", "3" }, { "num", "6" } }); // missing target: dropped
    add ({ { "target", "snTune" },
           { "mode", "2" },
           { "value", "nan" } }); // defaults; a value that is no number reads as 0
    // A ValueTree is a handle to a shared node, and a node has one parent, so deck B below is
    // given a copy.
    tree.appendChild (map, nullptr);
    // Deck B's own tree never carries a map; one there is ignored.
    tree.getChildWithName ("DeckB").getChild (0).appendChild (map.createCopy(), nullptr);

    restore (*p, blockOf (tree));
    const auto m = p->getMidiMap();
    // Of the five entries the two without a target are gone; the rest keep their order, so m[2] is
    // the one with only target, mode and value.
    ASSERT_EQ (m.size(), 3u);
    EXPECT_FALSE (m[0].isNote);
    EXPECT_EQ (m[0].channel, 1);
    EXPECT_EQ (m[0].number, 127);
    EXPECT_TRUE (m[1].isNote);
    EXPECT_EQ (m[1].channel, 16);
    EXPECT_EQ (m[1].number, 0);
    EXPECT_EQ (m[1].mode, 0);
    EXPECT_FALSE (m[2].isNote);
    EXPECT_EQ (m[2].channel, 1);
    EXPECT_EQ (m[2].number, 0);
    // NaN equals nothing, not even itself, so an entry that kept it could never be matched by its
    // value.
    EXPECT_TRUE (std::isfinite (m[2].value));
    // ...so the panels can still find and remove it.
    EXPECT_EQ (p->describeMidiMapping ("snTune", bv::MidiMapping::SetValue, 0.0f), "CC 0");
    // Takes out the one entry whose target, mode and value all match; the first entry has the same
    // target but another mode, and stays.
    p->removeMidiMapping ("snTune", bv::MidiMapping::SetValue, 0.0f);
    EXPECT_EQ (p->getMidiMap().size(), 2u);
    EXPECT_TRUE (p->getDeckB()->getMidiMap().empty());
}

TEST (FactoryDeck, FreshProcessorHasDeepHouseOnDeckBAndNothingToUndo)
{
    auto p = bvtest::makeStandalone();
    const auto factory = bv::presets::listFactoryPresets();
    ASSERT_GE (factory.size(), 2u);
    EXPECT_EQ (factory[1].name, "Deep House");

    auto& b = *p->getDeckB();
    EXPECT_EQ (b.getPresetName(), factory[1].name);
    EXPECT_FALSE (b.isPresetModified());
    EXPECT_EQ (b.getUndoDepth(), 0u);
    EXPECT_FALSE (b.undo());
    EXPECT_EQ (p->getUndoDepth(), 0u);
    // Decks nest one level only: the inner processor has no deck B.
    EXPECT_EQ (b.getDeckB(), nullptr);

    // Every stored value of the preset, tempo and swing included, is on deck B.
    const auto preset = bv::presets::loadListedPreset (factory[1]);
    int checked = 0;
    for (const auto& entry : preset.getChildWithName ("Params"))
    {
        const auto id = entry["id"].toString();
        auto* q = b.getParameterState().getParameter (id);
        // A stored id without a matching parameter ends the test here, before q is used.
        ASSERT_NE (q, nullptr) << id;
        // The margin is 0.0001 up to a magnitude of 1 and grows with the value beyond it: 0.012
        // for a stored 120. This leaves room for the rounding of the trip through the normalised
        // range.
        EXPECT_NEAR (q->convertFrom0to1 (q->getValue()), (double) entry["v"],
                     1.0e-4 * std::max (1.0, std::abs ((double) entry["v"])))
            << id;
        ++checked;
    }
    // If the "Params" child were missing, the loop would run zero times and pass, so the count
    // guards against an empty check.
    EXPECT_GT (checked, 100);

    // Deck A keeps its defaults.
    EXPECT_EQ (p->getPresetName(), "");
    EXPECT_FLOAT_EQ (param (*p, "snTune").getValue(), param (*p, "snTune").getDefaultValue());
}

TEST (FactoryDeck, PresetSaveAndLoadThroughTheProcessor)
{
    auto p = bvtest::makePlugin();
    const auto kick = writeWav ("saved kick.wav");
    set (*p, "snTune", 2.5f);
    set (*p, "bpm", 121.0f);
    ASSERT_TRUE (p->loadSample (0, kick));
    p->getPatterns().setStep (2, 3, 4, bv::Step { true, false, false, 64, 0, 1, 1 });

    const auto file = bv::presets::fileForName ("My Kit");
    ASSERT_TRUE (bv::presets::saveTreeToFile (p->createPresetTree ("My Kit"), file));
    p->markPresetSaved ("My Kit");
    EXPECT_FALSE (p->isPresetModified());
    // Taken after the save, as the text that the freshly loaded processor has to reproduce.
    const auto savedText = p->createPresetText();

    auto fresh = bvtest::makePlugin();
    const auto listed = bv::presets::listUserPresets();
    // Expects the file just saved to be the only user preset, so this fails if another one is
    // already in the folder.
    ASSERT_EQ (listed.size(), 1u);
    const auto missing = fresh->loadPreset (bv::presets::loadListedPreset (listed[0]), false);
    EXPECT_TRUE (missing.isEmpty());
    EXPECT_EQ (fresh->getPresetName(), "My Kit");
    EXPECT_FALSE (fresh->isPresetModified());
    EXPECT_EQ (fresh->createPresetText(), savedText);
    EXPECT_FLOAT_EQ (value (*fresh, "bpm"), 121.0f);
    EXPECT_EQ (fresh->getSamplePath (0), kick.getFullPathName());
    // Loading a preset adds one undo step, unlike restoring a state, which adds none.
    EXPECT_EQ (fresh->getUndoDepth(), 1u);

    set (*fresh, "snTune", 0.0f);
    EXPECT_TRUE (fresh->isPresetModified());
    set (*fresh, bv::params::soloId (0), 1.0f);
    // Back at the saved value while the solo is still on, so the flag can only clear if solos are
    // left out of the comparison. Here undoing an edit by hand does clear it, unlike after
    // restoring a state that was already modified.
    set (*fresh, "snTune", 2.5f);
    EXPECT_FALSE (fresh->isPresetModified()); // a solo never counts

    // A sound-only load into deck B keeps its tempo and patterns.
    const float bBpm = value (*fresh->getDeckB(), "bpm");
    // Tempo and patterns are noted before the load. The file holds a tempo of 121 and an edited
    // step, while snTune must change to the file's 2.5, which shows that the load did take place.
    const auto bWords = allWords (fresh->getDeckB()->getPatterns());
    fresh->getDeckB()->loadPreset (bv::presets::loadPresetFile (file), true);
    EXPECT_FLOAT_EQ (value (*fresh->getDeckB(), "bpm"), bBpm);
    EXPECT_EQ (allWords (fresh->getDeckB()->getPatterns()), bWords);
    EXPECT_FLOAT_EQ (value (*fresh->getDeckB(), "snTune"), 2.5f);
}
