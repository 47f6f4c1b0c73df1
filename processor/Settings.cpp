#include "Settings.h"

namespace bv::settings
{
namespace
{
void store (const juce::String& key, const juce::var& value)
{
    const auto file = getFile();
    if (file == juce::File())
        return;

    // A failure here surfaces as a failed save below.
    file.getParentDirectory().createDirectory();

    juce::PropertiesFile properties (file, fileOptions());
    const juce::ScopedLock lock (properties.getLock());
    properties.setValue (key, value); // marks the object as changed only when the text differs
    properties.saveIfNeeded();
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
    const auto file = getFile();
    if (file == juce::File())
        return valueIfAbsent;
    juce::PropertiesFile properties (file, fileOptions());
    return properties.getBoolValue (key, valueIfAbsent);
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
    const auto file = getFile();
    if (file == juce::File())
        return 0.0;
    juce::PropertiesFile properties (file, fileOptions());
    return clampKovOffsetMs (properties.getDoubleValue ("kovOffsetMs", 0.0));
}
} // namespace bv::settings
