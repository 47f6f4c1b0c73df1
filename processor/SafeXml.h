#pragma once

#include <juce_core/juce_core.h>

namespace bv
{
/** Parses XML text from outside (preset files, packs, saved state), refusing
    what JUCE's parser cannot take safely: text that is not valid UTF-8 (the
    parser reads past its end) and processing instructions other than the
    leading XML declaration (one inside element content sends the parser into
    an endless loop). */
inline std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    const char* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return nullptr;

    auto body = text.trimStart();
    if (body.startsWith ("<?"))
    {
        const int end = body.indexOf ("?>");
        if (end < 0)
            return nullptr;
        body = body.substring (end + 2);
    }
    if (body.contains ("<?"))
        return nullptr;

    return juce::parseXML (text);
}
} // namespace bv
