// The titled section card: captions, dividers and what it paints.
#include "EditorTestSupport.h"
#include "editor/look/Theme.h"
#include "editor/widgets/Section.h"

#include <gtest/gtest.h>

// Checks a section card's caption bookkeeping and then the pixels it paints. addCaption hands out
// indices from 0 in call order, and setCaptionText ignores an index outside that range, so neither
// 2 nor -1 changes or adds a caption here.
TEST (Section, CaptionIndicesAndIgnoredUpdates)
{
    bv::Section section ("Reverb", bv::theme::accent);
    EXPECT_EQ (section.addCaption ("Size", { 10, 40, 80, 14 }), 0);
    EXPECT_EQ (section.addCaption ("Damp", { 90, 40, 80, 14 }), 1);

    section.setCaptionText (1, "Damping");
    section.setCaptionText (2, "Ignored"); // index equal to the count
    section.setCaptionText (-1, "Ignored");
    EXPECT_EQ (section.getNumCaptions(), 2);
    EXPECT_EQ (section.getCaptionText (0), "Size");
    EXPECT_EQ (section.getCaptionText (1), "Damping");
}

TEST (Section, PaintsCardDotTitleCaptionsAndDividers)
{
    bv::BvLookAndFeel lf;
    const juce::Colour accent (0xff00c0ff);
    bv::Section section ("Tube Compressor", accent);
    section.setSize (400, 180);
    section.addCaption ("Drive", { 20, 60, 120, 14 });
    section.addDivider ({ 200.0f, 40.0f, 1.0f, 120.0f });
    // The white backdrop differs from the card's colours, so a pixel the card leaves unpainted can
    // be recognised.
    const auto image = edtest::render (section, lf, juce::Colours::white);
    bvtest::saveImage (image, "section-card");

    // The rounded card leaves its very corner to the background.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);
    // Samples near the top and bottom edges of the 180-pixel card must match different colours,
    // panel above and panelDark below.
    EXPECT_LT (edtest::colourDistance (image.getPixelAt (200, 5), bv::theme::panel), 4);
    EXPECT_LT (edtest::colourDistance (image.getPixelAt (200, 175), bv::theme::panelDark), 4);
    EXPECT_LT (edtest::colourDistance (image.getPixelAt (17, 16), accent.brighter (0.4f)), 10);
    EXPECT_LT (edtest::colourDistance (image.getPixelAt (200, 100), bv::theme::outline), 4);

    // Glyph edges are blended with the card, so the brightest pixel in the area stands for the
    // text colour.
    EXPECT_LT (edtest::colourDistance (edtest::brightestIn (image, { 28, 6, 220, 21 }), bv::theme::text), 30);
    const auto captionInk = edtest::brightestIn (image, { 20, 60, 120, 14 });
    // The accent has no red and full blue, so this pair shows that the caption is tinted with it.
    EXPECT_GT (captionInk.getBlue(), 180);
    EXPECT_LT (captionInk.getRed(), 60);
}
