#include "SafeProperties.h"

#include "processor/SafeXml.h"

namespace bv
{
namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

/** How a value held as an element reads: the element as one line without a header, as
    JUCE's properties files read it and as JUCE's PropertySet stores XML it is given. */
juce::String elementText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** The file's entry for a key: its value as an element when it is XML that the outside
    checks pass and that reads back as the same text (as JUCE's properties files store the
    XML they are given), else as "val", so that a value never changes by being written. Nothing
    when neither form would pass the reader's checks in the file, or the use refuses the
    value. A value kept from an older file is never handed to JUCE's parser unchecked. */
std::unique_ptr<juce::XmlElement> makeEntry (const juce::String& name, const juce::String& value, PropertyValues use)
{
    // String::trimStart skips the same white space as JUCE's parser.
    if (use == PropertyValues::mayBeReadAsXml && value.trimStart().startsWithChar ('<')
        && ! bv::isOutsideXmlParsable (value))
        return nullptr;

    const auto readableInTheFile = [] (const juce::XmlElement& entry) {
        juce::XmlElement doc (fileTag);
        doc.addChildElement (new juce::XmlElement (entry));
        return bv::isOutsideXmlParsable (elementText (doc));
    };

    auto entry = std::make_unique<juce::XmlElement> (valueTag);
    entry->setAttribute (nameAttribute, name);

    if (auto child = bv::parseOutsideXml (value); child != nullptr && elementText (*child) == value)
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
std::unique_ptr<juce::XmlElement> makeDocument (const juce::StringPairArray& all, PropertyValues use)
{
    auto doc = std::make_unique<juce::XmlElement> (fileTag);

    for (int i = 0; i < all.size(); ++i)
    {
        auto entry = makeEntry (all.getAllKeys()[i], all.getAllValues()[i], use);
        if (entry == nullptr)
            return nullptr;
        doc->addChildElement (entry.release());
    }

    return (size_t) doc->toString().getNumBytesAsUTF8() <= bv::maxOutsideTextBytes ? std::move (doc) : nullptr;
}

/** Writes the keys in JUCE's XML layout through a temporary file that then replaces the
    target (the parent folder must exist). Writes nothing and returns false when a value
    could not be written in a form the next read takes, the file would grow beyond what is
    read, or the write fails. */
bool writePropertiesFile (const juce::File& file, const juce::StringPairArray& properties, PropertyValues use)
{
    const auto doc = makeDocument (properties, use);
    return doc != nullptr && doc->writeTo (file, {});
}
} // namespace

/** A file holding a value that could not be written back (such as raw "<" by the thousand in
    an attribute, which JUCE's writer would turn into as many references) reads as nothing as
    a whole: a write then never turns a file that read as something into one that reads as
    nothing, nor drops a key that was read. */
juce::PropertySet readPropertiesFile (const juce::File& file, PropertyValues use)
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
                                                     ? elementText (*e->getFirstChildElement())
                                                     : e->getStringAttribute (valueAttribute));
    }

    if (makeDocument (stored.getAllProperties(), use) == nullptr)
        return juce::PropertySet (false);

    return stored;
}

StoredPropertySet::StoredPropertySet (const juce::File& f, PropertyValues valueUse, int delayMs)
    : juce::PropertySet (false), file (f), use (valueUse), millisecondsBeforeSaving (delayMs)
{
    getAllProperties() = readPropertiesFile (file, use).getAllProperties();
}

StoredPropertySet::~StoredPropertySet()
{
    saveIfNeeded();
}

bool StoredPropertySet::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    stopTimer();

    if (! needsWriting)
        return true;
    if (file == juce::File())
        return false;

    // A failure here surfaces as a failed write.
    file.getParentDirectory().createDirectory();
    if (! writePropertiesFile (file, getAllProperties(), use))
        return false;

    needsWriting = false;
    return true;
}

void StoredPropertySet::propertyChanged()
{
    needsWriting = true;

    if (millisecondsBeforeSaving > 0)
        startTimer (millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void StoredPropertySet::timerCallback()
{
    saveIfNeeded();
}
} // namespace bv
