#pragma once

// Text and XML that come from outside (preset files, packs, saved state).
// JUCE's UTF-8 decoding assumes valid input: on bytes that are not valid UTF-8
// its string and XML code can read past the end of the text. So bytes are
// checked strictly here before they become a juce::String, and XML text is
// checked for what JUCE's parser cannot take.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bv
{
/** True when the bytes are well-formed UTF-8 without a NUL: every sequence has
    its right number of continuation bytes, no overlong forms, no surrogates
    and nothing beyond U+10FFFF. */
inline bool isStrictUtf8 (const void* data, size_t size) noexcept
{
    const auto* p = static_cast<const uint8_t*> (data);
    size_t i = 0;
    while (i < size)
    {
        const uint8_t c = p[i];
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        uint32_t minimum = 0, value = 0;
        if ((c & 0xe0) == 0xc0)
        {
            extra = 1;
            minimum = 0x80;
            value = c & 0x1f;
        }
        else if ((c & 0xf0) == 0xe0)
        {
            extra = 2;
            minimum = 0x800;
            value = c & 0x0f;
        }
        else if ((c & 0xf8) == 0xf0)
        {
            extra = 3;
            minimum = 0x10000;
            value = c & 0x07;
        }
        else
        {
            return false;
        }

        if (size - i <= (size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const uint8_t cc = p[i + (size_t) k];
            if ((cc & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (cc & 0x3f);
        }
        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}

/** The bytes as text, or nothing when they are not strict UTF-8. A leading
    byte-order mark is dropped. */
inline std::optional<juce::String> textFromOutsideBytes (const void* data, size_t size)
{
    const auto* p = static_cast<const char*> (data);
    if (size >= 3 && (uint8_t) p[0] == 0xef && (uint8_t) p[1] == 0xbb && (uint8_t) p[2] == 0xbf)
    {
        p += 3;
        size -= 3;
    }
    if (size == 0)
        return juce::String();
    if (size > (size_t) std::numeric_limits<int>::max() || ! isStrictUtf8 (p, size))
        return std::nullopt;
    return juce::String::fromUTF8 (p, (int) size);
}

/** A file's text, or nothing when it cannot be read or is not strict UTF-8. */
inline std::optional<juce::String> textFromOutsideFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return std::nullopt;
    return textFromOutsideBytes (bytes.getData(), bytes.getSize());
}

/** Parses XML text from outside, refusing processing instructions other than
    the leading XML declaration: one inside element content sends JUCE's parser
    into an endless loop. */
inline std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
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
