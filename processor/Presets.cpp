#include "processor/Presets.h"
#include "processor/SafeXml.h"

#include "engine/ParameterIds.h"
#include "engine/sequencing/PatternStore.h"
#include "processor/Resources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace ids = bv::params::ids;

namespace bv::presets
{
const char* const sampleSlotKeys[numSampleSlots] = { "a", "b", "snare", "ch", "oh" };
const char* const presetTreeType = "VelmoraPreset";
const char* const presetFileExtension = ".vlpreset";
const char* const presetAppVersion = "1.1.6";

namespace
{
constexpr int numPatterns = 8;

// The names of a parameter's entry, looked up once rather than for every parameter.
const juce::Identifier entryType ("P");
const juce::Identifier entryIdKey ("id");
const juce::Identifier entryValueKey ("v");

template <typename Fn>
void forEachRangedParameter (juce::AudioProcessorValueTreeState& state, Fn&& fn)
{
    for (auto* p : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            fn (*ranged, ranged->getParameterID());
}

void setWithGesture (juce::RangedAudioParameter& p, float normalised)
{
    if (std::abs (normalised - p.getValue()) > 1.0e-6f)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
    }
}

// "Params" as a map from id to plain value; later duplicates win. A value that is
// no finite number is left out, so the parameter returns to its default.
std::map<juce::String, float> readStoredValues (const juce::ValueTree& params)
{
    std::map<juce::String, float> values;

    for (const auto& child : params)
    {
        const auto value = (float) (double) child.getProperty (entryValueKey);
        const auto id = child.getProperty (entryIdKey).toString();

        if (std::isfinite (value))
            values[id] = value;
        else
            values.erase (id);
    }

    return values;
}

void applyParameters (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& preset, bool soundOnly)
{
    const auto values = readStoredValues (preset.getChildWithName ("Params"));

    forEachRangedParameter (state, [&] (juce::RangedAudioParameter& p, const juce::String& id) {
        const auto scope = getPresetScope (id);

        if (scope == 0 || (soundOnly && scope == 1))
            return;

        const auto found = values.find (id);
        setWithGesture (p, found != values.end() ? p.convertTo0to1 (found->second) : p.getDefaultValue());
    });
}

void applyPatterns (PatternStore& patterns, const juce::ValueTree& preset)
{
    for (int pattern = 0; pattern < numPatterns; ++pattern)
        patterns.clearTrack (pattern, -1);

    patterns.fromValueTree (preset.getChildWithName ("Patterns"));
}

// Slice points as C's atol reads them: leading blanks, a sign, digits; anything else is 0.
int readSlicePoint (const juce::String& token)
{
    const auto value = std::strtoll (token.toRawUTF8(), nullptr, 10);
    return (int) std::clamp<long long> (value, INT_MIN, INT_MAX);
}

void applySamples (const SampleOperations& ops, const juce::ValueTree& preset, juce::StringArray& missing)
{
    const auto samples = preset.getChildWithName ("Samples");

    for (int slot = 0; slot < numSampleSlots; ++slot)
    {
        const auto path = samples.getProperty (sampleSlotKeys[slot]).toString();

        if (auto file = resolveSampleFile (missing, path))
        {
            if (! ops.loadSample (slot, *file))
                ops.resetSampleSlot (slot);
        }
        else
        {
            ops.resetSampleSlot (slot);
        }
    }

    const auto slicer = preset.getChildWithName ("Slicer");
    const auto file = resolveSampleFile (missing, slicer.getProperty ("path").toString());

    if (file && ops.loadSliceSample (*file))
    {
        std::vector<int> points;

        for (const auto& token : juce::StringArray::fromTokens (slicer.getProperty ("slices").toString(), " ", ""))
            if (token.isNotEmpty())
                points.push_back (readSlicePoint (token));

        if (! points.empty())
            ops.setSlicePoints (points);
    }
    else
    {
        ops.clearSliceSample();
    }
}

bool isAbsoluteFilePath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

std::unique_ptr<juce::XmlElement> presetXmlFromText (const juce::String& text)
{
    if (auto xml = bv::parseOutsideXml (text))
        if (xml->getTagName() == presetTreeType)
            return xml;

    return nullptr;
}

juce::ValueTree treeFromXmlText (const juce::String& text)
{
    const auto xml = presetXmlFromText (text);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}
} // namespace

//==============================================================================
int getPresetScope (const juce::String& id)
{
    if (id == ids::run || id == ids::hostSync || id == ids::pattern || id.startsWith ("solo_") || id == ids::kickNote
        || id == ids::snNote || id == ids::chNote || id == ids::ohNote || id == ids::smpNote || id.startsWith ("live"))
        return 0;

    if (id == ids::bpm || id == ids::swing || id.startsWith ("mute_"))
        return 1;

    return 2;
}

double roundPresetValue (float plainValue)
{
    return std::round ((double) plainValue * 100000.0) / 100000.0;
}

juce::ValueTree createPresetTree (const PresetDeck& deck, const juce::String& name)
{
    juce::ValueTree tree (presetTreeType);
    tree.setProperty ("name", name, nullptr);
    tree.setProperty ("formatVersion", 1, nullptr);
    tree.setProperty ("appVersion", presetAppVersion, nullptr);

    juce::ValueTree params ("Params");
    forEachRangedParameter (deck.parameters, [&] (juce::RangedAudioParameter& p, const juce::String& id) {
        if (getPresetScope (id) == 0)
            return;

        juce::ValueTree entry (entryType);
        entry.setProperty (entryIdKey, id, nullptr);
        entry.setProperty (entryValueKey, roundPresetValue (p.convertFrom0to1 (p.getValue())), nullptr);
        params.appendChild (entry, nullptr);
    });
    tree.appendChild (params, nullptr);

    tree.appendChild (deck.patterns.toValueTree(), nullptr);

    const auto files = deck.readSampleFiles ? deck.readSampleFiles() : SampleFiles {};

    juce::ValueTree samples ("Samples");
    for (int slot = 0; slot < numSampleSlots; ++slot)
        samples.setProperty (sampleSlotKeys[slot], files.slotPaths[(size_t) slot], nullptr);

    juce::StringArray points;
    for (auto point : files.slicePoints)
        points.add (juce::String (point));

    juce::ValueTree slicer ("Slicer");
    slicer.setProperty ("path", files.slicerPath, nullptr);
    slicer.setProperty ("slices", points.joinIntoString (" "), nullptr);

    tree.appendChild (samples, nullptr);
    tree.appendChild (slicer, nullptr);
    return tree;
}

juce::String toPresetText (const juce::ValueTree& tree)
{
    if (auto xml = tree.createXml())
        return xml->toString();

    return {};
}

juce::String createPresetText (const PresetDeck& deck)
{
    auto tree = createPresetTree (deck, {});
    tree.removeProperty ("appVersion", nullptr);
    return toPresetText (tree);
}

bool isPresetTree (const juce::ValueTree& tree)
{
    return tree.isValid() && tree.getType().toString() == presetTreeType;
}

juce::StringArray loadPreset (PresetDeck& deck, const juce::ValueTree& preset, bool soundOnly)
{
    juce::StringArray missing;

    if (! isPresetTree (preset))
        return missing;

    if (deck.pushUndoSnapshot)
        deck.pushUndoSnapshot();

    applyParameters (deck.parameters, preset, soundOnly);

    if (! soundOnly)
        applyPatterns (deck.patterns, preset);

    applySamples (deck.samples, preset, missing);

    deck.presetName = preset.getProperty ("name").toString();
    deck.savedPresetText = createPresetText (deck);
    return missing;
}

bool isPresetModified (const PresetDeck& deck)
{
    if (deck.presetName.isEmpty())
        return false;

    if (deck.savedPresetText.isEmpty())
        return true;

    return createPresetText (deck) != deck.savedPresetText;
}

void markPresetSaved (PresetDeck& deck, const juce::String& name)
{
    deck.presetName = name;
    deck.savedPresetText = createPresetText (deck);
}

std::optional<juce::File> resolveSampleFile (juce::StringArray& missing, const juce::String& path)
{
    if (path.isEmpty())
        return std::nullopt;

    if (isAbsoluteFilePath (path))
        return juce::File (path);

    missing.add (path);
    return std::nullopt;
}

//==============================================================================
namespace
{
/** The factory preset resources (file name, resource index) in byte order of their
    UTF-8 file names (std::string compares chars as unsigned). */
std::vector<std::pair<std::string, int>> sortedFactoryResources()
{
    std::vector<std::pair<std::string, int>> found;

    for (int index = 0; index < numNamedResources; ++index)
        if (juce::String (resourceFilenames[index]).endsWithIgnoreCase (presetFileExtension))
            found.emplace_back (resourceFilenames[index], index);

    std::sort (found.begin(), found.end());
    return found;
}

/** The parsed preset of a resource, or nothing when it holds no preset. */
std::unique_ptr<juce::XmlElement> parseFactoryXml (int index)
{
    int size = 0;
    const auto* data = getNamedResource (namedResourceList[index], size);

    if (data == nullptr || size <= 0)
        return nullptr;

    const auto text = bv::textFromOutsideBytes (data, (size_t) size);
    return text ? presetXmlFromText (*text) : nullptr;
}

/** The preset tree of a resource, or an invalid tree. */
juce::ValueTree parseFactoryResource (int index)
{
    const auto xml = parseFactoryXml (index);
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}
} // namespace

std::vector<PresetListEntry> listFactoryPresets()
{
    std::vector<PresetListEntry> list;

    for (const auto& [fileName, index] : sortedFactoryResources())
    {
        const auto tree = parseFactoryResource (index);

        if (! tree.isValid())
            continue;

        PresetListEntry entry;
        entry.name = tree.hasProperty ("name") ? tree.getProperty ("name").toString()
                                               : juce::String (fileName).upToLastOccurrenceOf (".", false, false);
        entry.factoryIndex = index;
        list.push_back (entry);
    }

    return list;
}

juce::ValueTree loadFactoryPresetAt (size_t position)
{
    size_t valid = 0;

    // A preset before the one asked for is parsed only to know that it counts; its
    // tree is never built (an element named "VelmoraPreset" always gives a valid one).
    for (const auto& resource : sortedFactoryResources())
        if (const auto xml = parseFactoryXml (resource.second); xml != nullptr && valid++ == position)
            return juce::ValueTree::fromXml (*xml);

    return {};
}

std::vector<PresetListEntry> listUserPresets()
{
    std::vector<PresetListEntry> list;

    for (const auto& file :
         getUserFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension))
    {
        // A named pipe, a device or a broken link is no preset, and loading one could block or never end.
        if (! bv::isRegularFile (file))
            continue;

        PresetListEntry entry;
        entry.name = file.getFileNameWithoutExtension();
        entry.file = file;
        entry.factoryIndex = -1;
        list.push_back (entry);
    }

    std::sort (list.begin(), list.end(),
               [] (const PresetListEntry& a, const PresetListEntry& b) { return a.name.compareNatural (b.name) < 0; });

    return list;
}

juce::ValueTree loadListedPreset (const PresetListEntry& entry)
{
    if (entry.factoryIndex < 0)
    {
        auto tree = loadPresetFile (entry.file);

        if (tree.isValid())
            tree.setProperty ("name", entry.name, nullptr);

        return tree;
    }

    // Only the preset indices of the resource table are looked up.
    if (entry.factoryIndex < 1 || entry.factoryIndex >= numNamedResources)
        return {};

    return parseFactoryResource (entry.factoryIndex);
}

juce::ValueTree loadPresetFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return {};

    const auto text = bv::textFromOutsideFile (file);
    return text ? parsePresetText (*text) : juce::ValueTree();
}

juce::ValueTree parsePresetText (const juce::String& xmlText)
{
    return treeFromXmlText (xmlText);
}

bool saveTreeToFile (const juce::ValueTree& preset, const juce::File& file)
{
    const auto xml = preset.createXml();

    if (xml == nullptr)
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    return xml->writeTo (file);
}

juce::File getUserFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tarvix")
        .getChildFile ("Velmora")
        .getChildFile ("Presets");
}

namespace
{
// File::createLegalFileName keeps at most this many characters of a name.
constexpr int maxNameCharacters = 128;

// A file name holds at most 255 bytes. A preset's file adds ".vlpreset" to its name, and
// the temporary file it is written through adds "_temp" and up to eight hex digits before
// that: a name of at most this many bytes of UTF-8 leaves room for both.
constexpr size_t maxNameBytes = 255 - 9 - 13;

/** stem, cut on a character boundary so that stem and tail together keep within the
    characters and bytes of a sanitised name, with blanks at the cut dropped; stem as it is
    when it fits. */
juce::String fitBefore (const juce::String& stem, const juce::String& tail)
{
    const int maxCharacters = maxNameCharacters - tail.length();
    const size_t maxBytes = maxNameBytes - tail.getNumBytesAsUTF8();

    if (stem.length() <= maxCharacters && stem.getNumBytesAsUTF8() <= maxBytes)
        return stem;

    size_t used = 0;
    int characters = 0;
    for (auto p = stem.getCharPointer(); characters < juce::jmin (stem.length(), maxCharacters); ++characters)
    {
        used += juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());
        if (used > maxBytes)
            break;
    }

    return stem.substring (0, characters).trimEnd();
}
} // namespace

juce::String sanitiseName (const juce::String& name)
{
    auto legal = juce::File::createLegalFileName (name.trim()).trim();

    // A leading "~" would name a home folder to File::getChildFile on this
    // platform, so it goes the way of leading dots.
    while (legal.startsWithChar ('.') || legal.startsWithChar ('~'))
        legal = legal.substring (1);

    // The extension stays whole and the text before it is shortened.
    const auto extension = shortExtensionOf (legal);
    return fitBefore (legal.dropLastCharacters (extension.length()), extension) + extension;
}

juce::String shortExtensionOf (const juce::String& name)
{
    // As in the legal file name's own cut: a last "." among the last 12 characters.
    const int dot = name.lastIndexOfChar ('.');
    return dot > juce::jmax (0, name.length() - 12) ? name.substring (dot) : juce::String();
}

juce::String firstFreeName (const juce::String& name, const juce::String& extension,
                            const std::function<bool (const juce::String&)>& isTaken)
{
    for (int number = 1;; ++number)
    {
        const auto tail = (number > 1 ? " " + juce::String (number) : juce::String()) + extension;
        const auto candidate = fitBefore (name, tail) + tail;

        if (! isTaken (candidate))
            return candidate;
    }
}

juce::File fileForName (const juce::String& name)
{
    return getUserFolder().getChildFile (sanitiseName (name) + presetFileExtension);
}

int stepPresetIndex (const std::vector<PresetListEntry>& list, const juce::String& currentName, int delta)
{
    const auto count = (int) list.size();

    if (count == 0)
        return -1;

    int current = -1;
    for (int i = 0; i < count; ++i)
        if (list[(size_t) i].name == currentName)
            current = i;

    if (current < 0)
        return delta <= 0 ? count - 1 : 0;

    return ((current + delta) % count + count) % count;
}
} // namespace bv::presets
