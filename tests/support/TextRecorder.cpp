/*
 * Paints a component into a graphics context that ignores shapes and images but records each
 * glyph, then joins the glyphs into lines. The context keeps a stack of states (transform, clip
 * and font), and drawing calls read or change the top one. Clips and glyph positions are held in
 * the painted component's coordinates, whatever child drew them, so they can be compared directly.
 * Grouping depends on the glyphs staying in the order they were drawn.
 */
#include "support/TextRecorder.h"

#include <cmath>

namespace bvtest
{
namespace
{
class RecordingContext final : public juce::LowLevelGraphicsContext
{
public:
    // The bottom state clips to the whole painted area with an identity transform. restoreState
    // never pops it, so there is always a top state to read.
    explicit RecordingContext (juce::Rectangle<int> area) { states.push_back ({ {}, area.toFloat(), {} }); }

    std::vector<DrawnGlyph> glyphs;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { addTransform (juce::AffineTransform::translation (o)); }
    void addTransform (const juce::AffineTransform& t) override
    {
        // The new transform applies first, then the one in force: under a scale of 2, a
        // translation by 5 moves the origin by 10.
        state().transform = t.followedBy (state().transform);
    }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }

    bool clipToRectangle (const juce::Rectangle<int>& r) override { return clipTo (r.toFloat()); }
    bool clipToRectangleList (const juce::RectangleList<int>& list) override
    {
        // The clip is one rectangle, so a list, like a path or an image mask, counts as its
        // bounds.
        return clipTo (list.getBounds().toFloat());
    }
    // A rectangle cannot hold a hole, so the clip stays as it is.
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        clipTo (path.getBoundsTransformed (t));
    }
    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
    {
        clipTo (image.getBounds().toFloat().transformedBy (t));
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override
    {
        return toRoot (r.toFloat()).intersects (state().clip);
    }
    juce::Rectangle<int> getClipBounds() const override
    {
        const auto& s = states.back();
        // The clip is stored in root coordinates but callers expect their own, hence the inverse
        // transform; rounding goes outwards so no visible part is lost.
        return s.clip.transformedBy (s.transform.inverted()).getSmallestIntegerContainer();
    }
    bool isClipEmpty() const override { return states.back().clip.isEmpty(); }

    void saveState() override { states.push_back (states.back()); }
    void restoreState() override
    {
        if (states.size() > 1)
            states.pop_back();
    }
    // A layer only has to keep the state stack balanced; its opacity is ignored, so faded text is
    // recorded too.
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }

    void setFill (const juce::FillType&) override {}
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool) override {}
    void fillRect (const juce::Rectangle<float>&) override {}
    void fillRectList (const juce::RectangleList<float>&) override {}
    void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}

    void setFont (const juce::Font& f) override { state().font = f; }
    const juce::Font& getFont() override { return state().font; }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& s = state();
        const auto toRootSpace = t.followedBy (s.transform);
        juce::Path outline;
        if (auto face = s.font.getTypefacePtr())
            face->getOutlineForGlyph (glyphNumber, outline);
        // JUCE gives glyph outlines for a font height of 1. A height of 20 with a horizontal scale
        // of 0.5 stretches them by 10 across and 20 down.
        const auto glyphScale =
            juce::AffineTransform::scale (s.font.getHeight() * s.font.getHorizontalScale(), s.font.getHeight());
        DrawnGlyph g;
        // Takes glyph numbers as character codes, which holds for typefaces that number their
        // glyphs by character.
        g.character = (juce::juce_wchar) glyphNumber;
        g.font = s.font;
        g.origin = juce::Point<float>().transformedBy (toRootSpace);
        g.advance = s.font.getStringWidthFloat (juce::String::charToString (g.character));
        g.ink = outline.getBoundsTransformed (glyphScale.followedBy (toRootSpace));
        g.clip = s.clip;
        glyphs.push_back (g);
    }

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<float> clip;
        juce::Font font;
    };

    State& state() { return states.back(); }
    juce::Rectangle<float> toRoot (juce::Rectangle<float> r) const { return r.transformedBy (states.back().transform); }

    bool clipTo (juce::Rectangle<float> local)
    {
        auto& clip = state().clip;
        // Intersecting can only shrink the clip; it grows back only when a saved state is
        // restored.
        clip = clip.getIntersection (toRoot (local));
        return ! clip.isEmpty();
    }

    std::vector<State> states;
};
} // namespace

std::vector<DrawnGlyph> recordGlyphs (juce::Component& component)
{
    RecordingContext context (component.getLocalBounds());
    {
        juce::Graphics g (context);
        // With true, the component's own alpha level is ignored.
        component.paintEntireComponent (g, true);
    }
    return std::move (context.glyphs);
}

std::vector<DrawnLine> groupLines (const std::vector<DrawnGlyph>& glyphs)
{
    std::vector<DrawnLine> lines;
    const DrawnGlyph* previous = nullptr;
    for (const auto& g : glyphs)
    {
        const float height = g.font.getHeight();
        // A glyph at 10 with an advance of 6, followed by one at 20, leaves a gap of 4. At font
        // height 20 that is over the 3 that count as a space and under the 20 that start a new
        // line.
        const float gap = previous != nullptr ? g.origin.x - (previous->origin.x + previous->advance) : 0.0f;
        // A glyph left of the previous origin starts a new line even on the same baseline, while a
        // slightly negative gap, as from kerning, does not.
        const bool sameLine = previous != nullptr && previous->font == g.font
                              && std::abs (previous->origin.y - g.origin.y) < 0.5f && g.origin.x >= previous->origin.x
                              && gap < height;
        if (! sameLine)
            lines.push_back ({ {}, g.font, g.ink, false });
        else if (gap > 0.15f * height)
            lines.back().text << ' ';

        auto& line = lines.back();
        line.text << juce::String::charToString (g.character);
        line.ink = line.ink.getUnion (g.ink);
        // Half a pixel of antialiasing may spill over the clip without cutting anything.
        line.clipped = line.clipped || ! g.clip.expanded (0.5f).contains (g.ink);
        previous = &g;
    }
    return lines;
}
} // namespace bvtest
