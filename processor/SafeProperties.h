#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Properties files in JUCE's XML layout (a root "PROPERTIES" with one "VALUE" per key, its
    value in "val" or, when it holds XML, as its first child element), read as outside text.
    Both the application settings and the standalone application's own settings file are
    read and written here. */
namespace bv
{
/** How the values are used once read. JUCE's own reading of a key as XML
    (PropertySet::getXmlValue, by which the standalone window reads its audio device setup)
    hands the text to its parser unchecked; text that does not start with "<" after white
    space never reaches an element there. */
enum class PropertyValues
{
    readAsText,
    mayBeReadAsXml, // a value that would start an element must pass the outside XML checks
};

/** The keys stored in the file, with letter case kept. A file that is no regular file, too
    large, not strict UTF-8 or XML that JUCE's parser cannot take (a few hundred thousand
    nested elements overflow its stack) reads as no file: no key at all. So does a file
    holding a value that could not be written back in a form the next read takes, or that
    the use refuses. Reading leaves the file as it is. */
juce::PropertySet readPropertiesFile (const juce::File& file, PropertyValues use);

/** A property set kept in a properties file, in place of JUCE's PropertiesFile, whose loading
    takes the file unchecked. It loads the file once, through readPropertiesFile, and after a
    change writes the whole set back when the save delay has passed, when saveIfNeeded is
    called or when it is destroyed; a file that read as nothing stays on disk as it is until
    then. Keys are compared with letter case. Message thread only. */
class StoredPropertySet final : public juce::PropertySet,
                                private juce::Timer
{
public:
    StoredPropertySet (const juce::File& file, PropertyValues use, int millisecondsBeforeSaving);
    ~StoredPropertySet() override;

    /** Writes the set when it has changed since it was loaded or last written; true when
        nothing was left to write. */
    bool saveIfNeeded();

private:
    void propertyChanged() override;
    void timerCallback() override;

    const juce::File file;
    const PropertyValues use;
    const int millisecondsBeforeSaving;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE (StoredPropertySet)
};
} // namespace bv
