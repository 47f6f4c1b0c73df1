#include "Settings.h"

#include "processor/SafeProperties.h"

namespace bv::settings
{
namespace
{
// Every value here is read as text.
constexpr auto valueUse = bv::PropertyValues::readAsText;

void store (const juce::String& key, const juce::var& value)
{
    const auto file = getFile();
    if (file == juce::File() || key.isEmpty())
        return;

    // Loads the keys already stored and writes the whole file at once, through a temporary
    // file, unless the key already holds that text.
    bv::StoredPropertySet (file, valueUse, 0).setValue (key, value);
}
} // namespace

juce::File getFile()
{
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (base == juce::File())
        return {};
    return base.getChildFile ("Tarvix").getChildFile ("Velmora").getChildFile ("settings.xml");
}

bool getBool (const juce::String& key, bool valueIfAbsent)
{
    return bv::readPropertiesFile (getFile(), valueUse).getBoolValue (key, valueIfAbsent);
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
    return clampKovOffsetMs (bv::readPropertiesFile (getFile(), valueUse).getDoubleValue ("kovOffsetMs", 0.0));
}
} // namespace bv::settings
