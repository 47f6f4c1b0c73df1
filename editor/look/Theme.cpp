#include "editor/look/Theme.h"

namespace bv
{
juce::Colour getTrackColour (int track) noexcept
{
    static constexpr juce::uint32 colours[] = { 0xffff1f2e, 0xffff5a2e, 0xffff3d6e, 0xffff6b6b,
                                                0xffe0304f, 0xffff7a45, 0xffff4f9a };
    if (track < 0 || track >= (int) std::size (colours))
        return theme::accent;
    return juce::Colour (colours[track]);
}

const juce::String& uiTypefaceName()
{
    static const juce::String name = [] {
#if JUCE_LINUX
        // Asked for by family: JUCE finds the installed files itself. Both the regular and
        // the bold style must be there, or bold texts would fall back to the regular face.
        const juce::String noto ("Noto Sans");
        const auto styles = juce::Font::findAllTypefaceStyles (noto);
        if (styles.contains ("Regular") && styles.contains ("Bold"))
            return noto;
#endif
        return juce::Font::getDefaultSansSerifFontName();
    }();
    return name;
}

juce::Font makePlainUiFont (float height, int styleFlags)
{
    // Always a named family: an empty typeface name would leave a bold font without any
    // face to draw with.
    return { uiTypefaceName(), height, styleFlags };
}

juce::Font makeUiFont (float height, int styleFlags)
{
    auto font = makePlainUiFont (height, styleFlags);
    font.setExtraKerningFactor (theme::uiFontKerning);
    return font;
}

juce::Typeface::Ptr headerTypeface()
{
    // Asked for by name first; where that face is missing the font system hands back
    // some other family, so check the family it really found before falling back.
    static const juce::Typeface::Ptr face = [] {
        for (const char* name : { "Segoe UI", "DejaVu Sans", "Liberation Sans" })
        {
            juce::Font f (name, "Bold", 20.0f);
            if (auto t = f.getTypefacePtr(); t != nullptr && t->getName() == name)
                return t;
        }
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::bold).getTypefacePtr();
    }();
    return face;
}

juce::Path makeTextPath (const juce::String& text, float height, float x, float y)
{
    juce::Font font (headerTypeface());
    font.setHeight (height);
    font.setExtraKerningFactor (theme::headerKerning);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, y);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

void drawNameWithMark (juce::Graphics& g, const juce::String& name, const juce::String& mark, juce::Rectangle<int> area,
                       float minimumHorizontalScale)
{
    const auto font = g.getCurrentFont();
    const auto box = area.toFloat();
    const float markWidth = juce::jmin (box.getWidth(), font.getStringWidthFloat (mark));
    const auto nameBox = box.withTrimmedRight (markWidth);

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, name, nameBox.getX(), nameBox.getY(), nameBox.getWidth(), nameBox.getHeight(),
                          juce::Justification::centredLeft, 1, minimumHorizontalScale);
    glyphs.draw (g);
    if (mark.isEmpty())
        return;

    const float nameEnd = glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getRight() : nameBox.getX();
    g.drawText (mark, juce::Rectangle<float> (nameEnd, box.getY(), markWidth + 1.0f, box.getHeight()),
                juce::Justification::centredLeft, false);
}

void drawPlate (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour outline, float radius)
{
    const auto area = bounds.toFloat().reduced (0.5f);
    g.setColour (fill);
    g.fillRoundedRectangle (area, radius);
    g.setColour (outline);
    g.drawRoundedRectangle (area, radius, 1.0f);
}
}
