#pragma once

// Text and XML that come from outside (preset files, packs, saved state).
// JUCE's UTF-8 decoding assumes valid input: on bytes that are not valid UTF-8
// its string and XML code can read past the end of the text. So bytes are
// checked strictly here before they become a juce::String, and XML text is
// checked for what JUCE's parser cannot take.

#include "engine/files/OutsideFile.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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

/** The most bytes of text taken from an outside file or pack entry. A preset is some
    13 KB and the settings file far less; anything larger is none of ours, and reading
    it whole could exhaust memory. */
constexpr size_t maxOutsideTextBytes = 16 * 1024 * 1024;

/** A file's text, or nothing when it is no regular file, holds more than
    maxOutsideTextBytes, cannot be read or is not strict UTF-8. */
inline std::optional<juce::String> textFromOutsideFile (const juce::File& file)
{
    const auto bytes = readRegularFile (file, maxOutsideTextBytes);
    if (! bytes)
        return std::nullopt;
    return textFromOutsideBytes (bytes->getData(), bytes->getSize());
}

/** The deepest element nesting taken from outside. JUCE's parser (and the trees
    built from what it parses) recurse once per level, so a few kilobytes of
    nested tags would overflow the stack; our own files nest five levels deep. */
constexpr int maxOutsideXmlDepth = 64;

/** The most work JUCE's parser may be given by one attribute value. It appends to the
    value once for the text before each reference and once for each reference, every
    time running over all of the value so far: the work grows with the number of
    references times the value's length, and a few megabytes of "&lt;" take minutes.
    Our own values stay far below (a long path written as character references, one per
    character, comes to some 15 million). */
constexpr size_t maxOutsideAttributeWork = (size_t) 1 << 26;

/** True when outside XML text may be handed to JUCE's parser: no DOCTYPE,
    ENTITY or other declaration (JUCE expands declared entities without any
    limit, so a few hundred bytes can grow without end), no processing
    instruction but a leading XML declaration (one inside element content sends
    the parser into an endless loop), elements nested at most maxOutsideXmlDepth
    deep, and no attribute value whose references times its length exceed
    maxOutsideAttributeWork.

    The nesting is counted along the document element with the grammar JUCE's
    parser uses; every construct this check does not follow exactly (names
    outside plain ASCII name characters, unquoted attributes, a "&" that does
    not start a complete entity reference, anything unterminated) refuses the
    text, so that the parser can never nest deeper than the count says. */
inline bool isOutsideXmlParsable (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    const char* const end = p + std::strlen (p);

    const auto at = [&] (const char* literal) {
        const size_t n = std::strlen (literal);
        return (size_t) (end - p) >= n && std::memcmp (p, literal, n) == 0;
    };
    // Moves past the next occurrence of literal; false when there is none.
    const auto skipPast = [&] (const char* literal) {
        const size_t n = std::strlen (literal);
        for (const char* q = p; (size_t) (end - q) >= n; ++q)
            if (std::memcmp (q, literal, n) == 0)
            {
                p = q + n;
                return true;
            }
        return false;
    };
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto isNameChar = [] (char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    };
    const auto skipSpace = [&] {
        while (p < end && isSpace (*p))
            ++p;
    };
    // At a "&": moves past a complete reference ("&name;", "&#123;", "&#x1F;").
    // A character reference must name a character: JUCE's parser would overflow
    // its number on long ones and put code points that UTF-8 cannot hold (zero,
    // surrogates, beyond U+10FFFF) into the text.
    const auto skipEntity = [&] {
        const char* q = p + 1;
        int digits = 0;
        if (q < end && *q == '#')
        {
            ++q;
            const bool hex = q < end && (*q == 'x' || *q == 'X');
            if (hex)
                ++q;
            uint32_t code = 0;
            for (; q < end && digits < 8; ++q, ++digits)
            {
                const int d = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *q)
                                  : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
                if (d < 0)
                    break;
                code = code * (hex ? 16u : 10u) + (uint32_t) d;
            }
            if (digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
        }
        else
        {
            for (; q < end && isNameChar (*q); ++q)
                ++digits;
            if (digits == 0)
                return false;
        }
        if (q >= end || *q != ';')
            return false;
        p = q + 1;
        return true;
    };

    skipSpace();
    if (at ("<?") && ! skipPast ("?>"))
        return false;

    int depth = 0;
    while (p < end)
    {
        if (*p == '&')
        {
            if (! skipEntity())
                return false;
            continue;
        }
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (at ("<!--"))
        {
            p += 4;
            if (! skipPast ("-->"))
                return false;
            continue;
        }
        if (at ("<![CDATA["))
        {
            if (! skipPast ("]]>"))
                return false;
            continue;
        }
        if (at ("<!") || at ("<?"))
            return false; // a declaration or a processing instruction
        if (at ("</"))
        {
            if (! skipPast (">") || --depth < 0)
                return false;
            if (depth == 0)
                return true; // the parser stops after the document element
            continue;
        }

        // A start tag: name, then quoted attributes, then "/>" or ">".
        ++p;
        if (p >= end || ! isNameChar (*p))
            return false;
        while (p < end && isNameChar (*p))
            ++p;
        for (;;)
        {
            skipSpace();
            if (at ("/>"))
            {
                p += 2;
                if (depth == 0)
                    return true;
                break;
            }
            if (at (">"))
            {
                ++p;
                if (++depth > maxOutsideXmlDepth)
                    return false;
                break;
            }
            if (p >= end || ! isNameChar (*p))
                return false;
            while (p < end && isNameChar (*p))
                ++p;
            skipSpace();
            if (! at ("="))
                return false;
            ++p;
            skipSpace();
            if (p >= end || (*p != '"' && *p != '\''))
                return false;
            const char quote = *p++;
            const char* const valueStart = p;
            size_t references = 0;
            while (p < end && *p != quote)
            {
                if (*p == '&')
                {
                    if (! skipEntity())
                        return false;
                    ++references;
                }
                else
                {
                    ++p;
                }
            }
            if (p >= end || references * (size_t) (p - valueStart) > maxOutsideAttributeWork)
                return false;
            ++p;
        }
    }
    return false; // no complete document element
}

/** Parses XML text from outside, or gives nothing when isOutsideXmlParsable
    refuses it. */
inline std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    if (! isOutsideXmlParsable (text))
        return nullptr;

    return juce::parseXML (text);
}
} // namespace bv
