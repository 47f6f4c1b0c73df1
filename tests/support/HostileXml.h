#pragma once

// XML texts that JUCE's parser must never see: entity declarations that it
// would expand without limit, and nesting deep enough to overflow its stack.
// Every reader of outside XML (state, preset files, packs) is fed these.

#include <juce_core/juce_core.h>

#include <vector>

namespace bvtest
{
struct HostileXml
{
    const char* what;
    juce::String text;
};

/** Hostile documents whose document element is root, each of which would give a
    valid tree of that type (or hang or crash on the way) if it were parsed. */
inline std::vector<HostileXml> hostileXml (const juce::String& root)
{
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // Nine levels of ten: a thousand million copies of "lol" from some 700 bytes.
    juce::String laughs = header + "<!DOCTYPE " + root + " [\n  <!ENTITY l0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level)
    {
        laughs << "  <!ENTITY l" << level << " \"";
        for (int i = 0; i < 10; ++i)
            laughs << "&l" << (level - 1) << ";";
        laughs << "\">\n";
    }
    laughs << "]>\n<" << root << " name=\"&l9;\"/>";

    const auto nested = [&] (int levels, const juce::String& open, const juce::String& close) {
        juce::String text = header + "<" + root + ">";
        text.preallocateBytes ((size_t) levels * (size_t) (open.length() + close.length()) + 256);
        for (int i = 0; i < levels; ++i)
            text << open;
        for (int i = 0; i < levels; ++i)
            text << close;
        return text + "</" + root + ">";
    };

    return {
        { "billion laughs", laughs },
        { "one declared entity", header + "<!DOCTYPE " + root + " [<!ENTITY e \"x\">]><" + root + " name=\"&e;\"/>" },
        { "doctype without entities", header + "<!DOCTYPE " + root + "><" + root + "/>" },
        { "external doctype", header + "<!DOCTYPE " + root + " SYSTEM \"/etc/hostname\"><" + root + " name=\"&e;\"/>" },
        { "parameter entity",
          header + "<!DOCTYPE " + root + " [<!ENTITY % p \"<!ENTITY q 'x'>\"> %p;]><" + root + " name=\"&q;\"/>" },
        { "entity declaration inside the element", "<" + root + "><!ENTITY e \"x\"></" + root + ">" },
        { "doctype in other letter case", "<!doctype " + root + " [<!ENTITY e \"x\">]><" + root + " name=\"&e;\"/>" },
        { "100000 nested elements", nested (100000, "<a>", "</a>") },
        { "65 nested elements", nested (64, "<a>", "</a>") },
        { "nested elements whose attributes hide closing marks", nested (100000, "<a x=\"/>\" y='</a>'>", "</a>") },
        // JUCE reads an entity reference up to the next ";", past the closing quote:
        // the elements that follow would be parsed, nested, although they sit in "y".
        { "entity reference running past its quote",
          "<" + root + " x=\"&e\" y=\";\">" + juce::String::repeatedString ("<a>", 100000) + "\"/>" },
        { "character reference running past its quote",
          "<" + root + " x=\"&#x\" y=\">" + juce::String::repeatedString ("<a>", 100000) + "\"/>" },
    };
}

/** A settings file holding these values, then 300000 nested elements: read as it is, it
    overflows the XML parser's stack. */
inline juce::String deepSettingsXml (const juce::String& values)
{
    return "<PROPERTIES>" + values + juce::String::repeatedString ("<a>", 300000)
           + juce::String::repeatedString ("</a>", 300000) + "</PROPERTIES>";
}

/** A document nested exactly as deep as outside XML may be: the element root and 63 levels below. */
inline juce::String deepestAcceptedXml (const juce::String& root)
{
    return "<" + root + ">" + juce::String::repeatedString ("<a>", 63) + juce::String::repeatedString ("</a>", 63)
           + "</" + root + ">";
}
} // namespace bvtest
