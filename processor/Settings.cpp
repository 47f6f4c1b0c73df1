#include "Settings.h"

#include "processor/SafeXml.h"

namespace bv::settings
{
namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

/** The file's entry for a key: its value as an element when it is XML that the outside
    checks pass (as JUCE's properties files store XML), else as "val". Nothing when neither
    form would pass the reader's checks in the file. A value kept from an older file is
    never handed to JUCE's parser unchecked. */
std::unique_ptr<juce::XmlElement> makeEntry (const juce::String& name, const juce::String& value)
{
    const auto readableInTheFile = [] (const juce::XmlElement& entry) {
        juce::XmlElement doc (fileTag);
        doc.addChildElement (new juce::XmlElement (entry));
        return bv::isOutsideXmlParsable (doc.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    };

    auto entry = std::make_unique<juce::XmlElement> (valueTag);
    entry->setAttribute (nameAttribute, name);

    if (auto child = bv::parseOutsideXml (value))
    {
        entry->addChildElement (child.release());
        if (readableInTheFile (*entry))
            return entry;
        entry->deleteAllChildElements();
    }

    entry->setAttribute (valueAttribute, value);
    return readableInTheFile (*entry) ? std::move (entry) : nullptr;
}

/** The file's document for these keys, in JUCE's layout; nothing when a value could not be
    written in a form the next read takes, or the file would grow beyond what it reads. */
std::unique_ptr<juce::XmlElement> makeDocument (const juce::StringPairArray& all)
{
    auto doc = std::make_unique<juce::XmlElement> (fileTag);

    for (int i = 0; i < all.size(); ++i)
    {
        auto entry = makeEntry (all.getAllKeys()[i], all.getAllValues()[i]);
        if (entry == nullptr)
            return nullptr;
        doc->addChildElement (entry.release());
    }

    return (size_t) doc->toString().getNumBytesAsUTF8() <= bv::maxOutsideTextBytes ? std::move (doc) : nullptr;
}

/** The keys stored in the file, read as JUCE's properties files store them: one "VALUE" per
    key, its value in "val" or, when it holds XML, as its first child element. The file is
    outside text: one that is no regular file, is too large, is not strict UTF-8 or is XML
    that JUCE's parser cannot take (a few hundred thousand nested elements overflow its
    stack) reads as no file, and is left as it is until the next save replaces it. So does
    a file holding a value that could not be written back in a form the next read takes
    (such as raw "<" by the thousand in an attribute, which JUCE's writer would turn into as
    many references): a write then never turns a file that read as something into one that
    reads as nothing. */
juce::PropertySet readStored (const juce::File& file)
{
    juce::PropertySet stored (false);
    const auto text = file != juce::File() ? bv::textFromOutsideFile (file) : std::nullopt;
    const auto xml = text ? bv::parseOutsideXml (*text) : nullptr;

    if (xml == nullptr || ! xml->hasTagName (fileTag))
        return stored;

    for (auto* e : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isNotEmpty())
            stored.getAllProperties().set (name, e->getFirstChildElement() != nullptr
                                                     ? e->getFirstChildElement()->toString (
                                                         juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                     : e->getStringAttribute (valueAttribute));
    }

    if (makeDocument (stored.getAllProperties()) == nullptr)
        return juce::PropertySet (false);

    return stored;
}

void store (const juce::String& key, const juce::var& value)
{
    const auto file = getFile();
    if (file == juce::File() || key.isEmpty())
        return;

    auto stored = readStored (file);
    const auto text = value.toString();
    if (stored.containsKey (key) && stored.getValue (key) == text)
        return;

    // A failure here surfaces as a failed save below.
    file.getParentDirectory().createDirectory();

    // Written through a temporary file that then replaces the target.
    stored.setValue (key, text);
    if (const auto doc = makeDocument (stored.getAllProperties()))
        doc->writeTo (file, {});
}
} // namespace

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    options.ignoreCaseOfKeyNames = false;
    options.processLock = nullptr;
    return options;
}

juce::File getFile()
{
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (base == juce::File())
        return {};
    return base.getChildFile ("Tarvix").getChildFile ("Velmora").getChildFile ("settings.xml");
}

bool getBool (const juce::String& key, bool valueIfAbsent)
{
    return readStored (getFile()).getBoolValue (key, valueIfAbsent);
}

void setBool (const juce::String& key, bool value)
{
    store (key, value);
}
void setDouble (const juce::String& key, double value)
{
    store (key, value);
}

double clampKovOffsetMs (double offsetMs)
{
    // A stored "nan" reads as NaN, which a clamp would let through.
    return std::isnan (offsetMs) ? 0.0 : juce::jlimit (-kovOffsetLimitMs, kovOffsetLimitMs, offsetMs);
}

double readKovOffsetMs()
{
    return clampKovOffsetMs (readStored (getFile()).getDoubleValue ("kovOffsetMs", 0.0));
}
} // namespace bv::settings
