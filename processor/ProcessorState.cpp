// What a deck keeps and gives back: the plug-in state of both decks, undo
// snapshots, and the preset operations bound to this deck.

#include "PluginProcessor.h"
#include "processor/SafeXml.h"

namespace ids = bv::params::ids;

namespace
{
// Names of properties and children in the stored state. createStateTree writes them and
// restoreStateTree looks them up, so after a rename, states saved earlier would lose that part
// when loaded.
const juce::Identifier presetNameId ("presetName");
const juce::Identifier presetModifiedId ("presetModified");
const juce::Identifier deckBId ("DeckB");
const juce::Identifier midiMapId ("MidiMap");
const juce::Identifier mapId ("Map");
const juce::Identifier patternsId ("Patterns");
const juce::Identifier samplesId ("Samples");
const juce::Identifier slicerId ("Slicer");

// Turns a stored path into a file that can be loaded, or an empty File, which the callers take as
// "nothing to load". The check for an absolute path comes before the File is built, because
// juce::File expects an absolute path in its constructor.
juce::File existingAbsoluteFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    const juce::File f (path);
    return f.existsAsFile() ? f : juce::File {};
}

// Reads back the space-separated list that createStateTree joins from the slice points. Text
// without digits at its start counts as 0, and empty text gives an empty list.
std::vector<int> parseSlicePoints (const juce::String& text)
{
    std::vector<int> points;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
    {
        if (token.isEmpty())
            continue;
        const long long v = std::strtoll (token.toRawUTF8(), nullptr, 10);
        // The clamp happens in 64 bits, before the cast, so a huge number cannot wrap to a wrong
        // sign: "0 4410 99999999999" gives 0, 4410 and 2147483647.
        points.push_back (
            (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v));
    }
    return points;
}

/** The normalised value that makes a parameter report plain again. A stored value
    is what the parameter state reported for the parameter: its range's mapping
    from normalised, then to normalised and back (JUCE's adapter). Mapping plain
    to normalised once lands now and then one float step beside the value that
    was set on a skewed range, and the state would come back changed, so the few
    normalised values around it are tried for one that reports plain exactly. */
float normalisedReporting (const juce::RangedAudioParameter& p, float plain)
{
    // The same three mappings that a stored value has been through, so the comparisons below can
    // be exact.
    const auto reported = [&p] (float norm) { return p.convertFrom0to1 (p.convertTo0to1 (p.convertFrom0to1 (norm))); };
    const float first = p.convertTo0to1 (plain);
    if (reported (first) == plain)
        return first;
    float up = first, down = first;
    // Tries up to 32 float steps on each side, the nearest first, and the upper one before the
    // lower at equal distance. At the ends of the range nextafter stays at 1 or 0, so no candidate
    // leaves 0..1. If none matches, the plain conversion is used.
    for (int step = 0; step < 32; ++step)
    {
        up = std::nextafter (up, 1.0f);
        if (reported (up) == plain)
            return up;
        down = std::nextafter (down, 0.0f);
        if (reported (down) == plain)
            return down;
    }
    return first;
}
} // namespace

//==============================================================================
bv::presets::PresetDeck BrumvelAudioProcessor::makePresetDeckFor (BrumvelAudioProcessor& p)
{
    // The callbacks hold the processor by reference, so the PresetDeck must not outlive it. They
    // run its own load and reset methods, so a preset load takes the same path as a direct call.
    bv::presets::SampleOperations ops;
    ops.loadSample = [&p] (int slot, const juce::File& f) { return p.loadSample (slot, f); };
    ops.resetSampleSlot = [&p] (int slot) { p.resetSampleSlot (slot); };
    ops.loadSliceSample = [&p] (const juce::File& f) { return p.loadSliceSample (f); };
    ops.setSlicePoints = [&p] (const std::vector<int>& points) { p.setSlicePoints (points); };
    ops.clearSliceSample = [&p] { p.clearSliceSample(); };

    return { p.parameters,
             p.patterns,
             [&p] {
                 // Collected anew at each call, so the preset code sees the paths and slice points
                 // of that moment, not those from when the deck was bound.
                 bv::presets::SampleFiles files;
                 const auto paths = p.samples.getPaths();
                 for (int i = 0; i < bv::presets::numSampleSlots; ++i)
                     files.slotPaths[(size_t) i] = paths.slots[i];
                 files.slicerPath = paths.slicer;
                 files.slicePoints = p.samples.getSlicePoints();
                 return files;
             },
             std::move (ops),
             [&p] { p.pushUndoSnapshot(); },
             p.presetName,
             p.savedPresetText };
}

juce::ValueTree BrumvelAudioProcessor::createPresetTree (const juce::String& name) const
{
    return bv::presets::createPresetTree (presetDeck, name);
}

juce::String BrumvelAudioProcessor::createPresetText() const
{
    return bv::presets::createPresetText (presetDeck);
}

juce::StringArray BrumvelAudioProcessor::loadPreset (const juce::ValueTree& tree, bool soundOnly)
{
    // Only a tree that is a preset makes the deck forget its preset file; another tree leaves
    // presetFile as it was.
    if (bv::presets::isPresetTree (tree))
        presetFile = juce::File();

    return bv::presets::loadPreset (presetDeck, tree, soundOnly);
}

bool BrumvelAudioProcessor::isPresetModified() const
{
    return bv::presets::isPresetModified (presetDeck);
}

void BrumvelAudioProcessor::markPresetSaved (const juce::String& name)
{
    // Any file set before this call is forgotten, so a caller that wants to keep one must set
    // presetFile afterwards.
    presetFile = juce::File();
    bv::presets::markPresetSaved (presetDeck, name);
}

//==============================================================================
juce::ValueTree BrumvelAudioProcessor::createStateTree()
{
    // Works on a copy, so the edits below never reach the live parameter state. The inner loop
    // runs until no child of that name is left, since a leftover would sit in front of the one
    // appended below and be found first by getChildWithName on restore.
    auto tree = parameters.copyState();
    for (const auto& id : { patternsId, samplesId, slicerId, midiMapId, deckBId })
        for (auto child = tree.getChildWithName (id); child.isValid(); child = tree.getChildWithName (id))
            tree.removeChild (child, nullptr);

    tree.appendChild (patterns.toValueTree(), nullptr);

    const auto paths = samples.getPaths();
    juce::ValueTree slicer (slicerId);
    slicer.setProperty ("path", paths.slicer, nullptr);
    // Slice points are stored as one string, such as "0 4410 8820", which parseSlicePoints splits
    // again.
    juce::StringArray points;
    for (int p : samples.getSlicePoints())
        points.add (juce::String (p));
    slicer.setProperty ("slices", points.joinIntoString (" "), nullptr);
    tree.appendChild (slicer, nullptr);

    juce::ValueTree sampleTree (samplesId);
    for (int slot = 0; slot < bv::numSampleSlots; ++slot)
        sampleTree.setProperty (bv::getSampleSlotKey (slot), paths.slots[slot], nullptr);
    tree.appendChild (sampleTree, nullptr);

    tree.setProperty (presetNameId, presetName, nullptr);
    tree.setProperty (presetModifiedId, isPresetModified(), nullptr);

    const auto map = midiLearn.getMap();
    // An empty map writes no child at all. On restore a missing child reads as an empty map, so
    // both come to the same.
    if (! map.empty())
    {
        juce::ValueTree mapTree (midiMapId);
        for (const auto& m : map)
        {
            juce::ValueTree entry (mapId);
            entry.setProperty ("note", m.isNote, nullptr);
            entry.setProperty ("ch", m.channel, nullptr);
            entry.setProperty ("num", m.number, nullptr);
            entry.setProperty ("target", m.target, nullptr);
            entry.setProperty ("mode", m.mode, nullptr);
            entry.setProperty ("value", (double) m.value, nullptr);
            mapTree.appendChild (entry, nullptr);
        }
        tree.appendChild (mapTree, nullptr);
    }
    return tree;
}

void BrumvelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Values that mapped MIDI has set since the last timer tick belong in the state too.
    if (juce::MessageManager::existsAndIsCurrentThread())
        midiLearn.flushNotifications();

    auto tree = createStateTree();
    // Deck B's whole state goes in as the single child of a DeckB node. A processor made with
    // DeckOnly has no deckB, so the nesting ends after one level.
    if (deckB != nullptr)
    {
        juce::ValueTree deck (deckBId);
        deck.appendChild (deckB->createStateTree(), nullptr);
        tree.appendChild (deck, nullptr);
    }
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void BrumvelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // JUCE's binary form: magic, a 32-bit length, then the XML text.
    if (data == nullptr || sizeInBytes <= 8)
        return;
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return;
    // Read as signed, so a length with the top bit set comes out negative and is refused with
    // zero.
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return;
    // The stated length is capped by what the block really holds: a block of 108 bytes that claims
    // 1000 is read as 100 bytes of text.
    const size_t textBytes = std::min ((size_t) length, (size_t) sizeInBytes - 8);
    // The text may end with the block's zero byte.
    size_t used = textBytes;
    while (used > 0 && bytes[8 + used - 1] == 0)
        --used;
    const auto text = bv::textFromOutsideBytes (bytes + 8, used);
    if (! text)
        return;
    auto xml = bv::parseOutsideXml (*text);
    if (xml == nullptr)
        return;

    // A tree of another type is refused here, before either deck has been changed.
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return;

    // Deck B's part is taken out first, so that deck A's restore does not see it. A state without
    // that part leaves deck B as it is.
    auto deck = tree.getChildWithName (deckBId);
    if (deck.isValid())
        tree.removeChild (deck, nullptr);
    if (deckB != nullptr && deck.isValid() && deck.getNumChildren() > 0)
        deckB->restoreStateTree (deck.getChild (0));

    restoreStateTree (tree);
}

// Puts one deck back from its tree: patterns, samples, slicer, name, MIDI map and then parameters.
// It runs for deck A and, through setStateInformation, for deck B, whose tree has had no type
// check before this one.
void BrumvelAudioProcessor::restoreStateTree (juce::ValueTree tree)
{
    if (tree.getType() != parameters.state.getType())
        return;

    // A ValueTree is a handle to shared data, so without the copy the removals below would change
    // the caller's tree.
    tree = tree.createCopy();

    const auto patternTree = tree.getChildWithName (patternsId);
    if (patternTree.isValid())
        patterns.fromValueTree (patternTree);

    // Every slot is either loaded or reset, so no sample of the earlier state remains. If the
    // Samples child is missing, each path reads as empty and all slots are reset.
    const auto sampleTree = tree.getChildWithName (samplesId);
    for (int slot = 0; slot < bv::numSampleSlots; ++slot)
    {
        const auto file = existingAbsoluteFile (sampleTree.getProperty (bv::getSampleSlotKey (slot)).toString());
        if (file == juce::File() || ! loadSample (slot, file))
            resetSampleSlot (slot);
    }

    const auto slicer = tree.getChildWithName (slicerId);
    const auto slicerFile = existingAbsoluteFile (slicer.getProperty ("path").toString());
    if (slicerFile != juce::File() && loadSliceSample (slicerFile))
    {
        const auto points = parseSlicePoints (slicer.getProperty ("slices").toString());
        // Slice points are set only after the slice sample has loaded. With an empty list, those
        // that loadSliceSample leaves in place stay.
        if (! points.empty())
            setSlicePoints (points);
    }
    else
    {
        clearSliceSample();
    }

    presetName = tree.getProperty (presetNameId).toString();
    presetFile = juce::File();
    // Read before the property is removed just below; it is needed again at the very end.
    const bool wasModified = (bool) tree.getProperty (presetModifiedId, false);
    tree.removeProperty (presetNameId, nullptr);
    tree.removeProperty (presetModifiedId, nullptr);
    if (auto deck = tree.getChildWithName (deckBId); deck.isValid())
        tree.removeChild (deck, nullptr);

    // Only the processor that has a deck B takes a MIDI map; in deck B's own restore a MidiMap
    // child is ignored and dropped.
    if (deckB != nullptr)
    {
        std::vector<bv::MidiMapping> map;
        for (const auto& child : tree.getChildWithName (midiMapId))
        {
            bv::MidiMapping m;
            m.isNote = (bool) child.getProperty ("note", false);
            // Channel and number are brought into the MIDI ranges, so a stored channel of 0
            // becomes 1 and a number of 200 becomes 127.
            m.channel = juce::jlimit (1, 16, (int) child.getProperty ("ch", 1));
            m.number = juce::jlimit (0, 127, (int) child.getProperty ("num", 0));
            m.target = child.getProperty ("target").toString();
            m.mode = (int) child.getProperty ("mode", 0);
            // A value that is no finite number reads as a missing one.
            const auto v = (double) child.getProperty ("value", 0.0);
            m.value = std::isfinite (v) ? (float) v : 0.0f;
            // A mapping without a target is left out.
            if (m.target.isNotEmpty())
                map.push_back (m);
        }
        setMidiMap (std::move (map));
    }

    for (const auto& id : { midiMapId, patternsId, samplesId, slicerId })
        for (auto child = tree.getChildWithName (id); child.isValid(); child = tree.getChildWithName (id))
            tree.removeChild (child, nullptr);

    // Each parameter takes the value of its PARAM child; one without keeps its value.
    for (const auto& child : tree)
    {
        if (! child.hasType ("PARAM"))
            continue;
        const auto id = child.getProperty ("id").toString();
        auto* p = parameters.getParameter (id);
        if (p == nullptr || ! child.hasProperty ("value"))
            continue;
        // A number too large for a float, such as 1e39, becomes infinite here and is skipped by
        // the next check, as is NaN; the parameter then keeps its value.
        const float v = (float) (double) child.getProperty ("value");
        if (! std::isfinite (v))
            continue;
        // Any difference counts: a tolerance here would keep a value that sits a
        // hair away from the stored one, and the state would not come back whole.
        const float norm = normalisedReporting (*p, v);
        // The raw value is compared as well, because two plain values can share one normalised
        // value. A parameter that already matches in both is not touched, and the host gets no
        // notification for it.
        if (norm != p->getValue() || parameters.getRawParameterValue (id)->load() != v)
            p->setValueNotifyingHost (norm);
    }

    // Must come last, since the text describes the deck as it now stands, after all the steps
    // above. It stays empty for an unnamed or modified preset, so there is no saved text to
    // compare with.
    savedPresetText = (presetName.isNotEmpty() && ! wasModified) ? createPresetText() : juce::String();
}

//==============================================================================
bool BrumvelAudioProcessor::isExcludedFromUndo (const juce::String& id)
{
    // Transport, tempo, swing, pattern choice and the parameters whose id starts with "live" keep
    // their current values through an undo.
    return id == ids::run || id == ids::hostSync || id == ids::bpm || id == ids::swing || id == ids::pattern
           || id.startsWith ("live");
}

// Call this before a change: it stores the values as they are now, and undo returns to them.
void BrumvelAudioProcessor::pushUndoSnapshot()
{
    bv::UndoSnapshot snapshot;
    // The snapshot keeps plain pointers to the parameters, which the processor owns for its whole
    // life. Parameters without an id are passed over.
    for (auto* p : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            if (! isExcludedFromUndo (withId->paramID))
                snapshot.values.emplace_back (p, p->getValue());

    snapshot.patternWords.resize ((size_t) bv::PatternStore::numWords);
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
        snapshot.patternWords[(size_t) i] = patterns.getWordAt (i);

    undoStack.push_back (std::move (snapshot));
    // At most 32 steps are kept: the 33rd push drops the oldest.
    if (undoStack.size() > 32)
        undoStack.erase (undoStack.begin());
}

bool BrumvelAudioProcessor::undo()
{
    if (undoStack.empty())
        return false;

    // The snapshot leaves the stack before it is applied, so each one is used once and there is no
    // way forward again.
    const auto snapshot = std::move (undoStack.back());
    undoStack.pop_back();

    for (const auto& [p, value] : snapshot.values)
    {
        // Parameters that have not moved are skipped. Each one that has gets its own gesture, so
        // the host sees a complete, separate change.
        if (std::abs (p->getValue() - value) > 1.0e-6f)
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (value);
            p->endChangeGesture();
        }
    }

    // The smaller of the two counts keeps the read inside the snapshot and the write inside the
    // store.
    const int count = std::min ((int) snapshot.patternWords.size(), (int) bv::PatternStore::numWords);
    patterns.setWords (snapshot.patternWords.data(), count);
    return true;
}
