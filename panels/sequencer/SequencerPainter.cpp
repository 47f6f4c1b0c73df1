/*
 * Draws the sequencer from the pattern store and the component's play, hover and selection state,
 * without changing any of it. paint asks for the current rows and hands each to paintGrid or
 * paintLanes, with the playhead column laid underneath and the slice hover on top. The cells come
 * from the same row and step geometry that the mouse code uses, so what is drawn and what can be
 * clicked stay aligned. Steps without a note still show their lane values, only fainter.
 */
#include "panels/sequencer/SequencerComponent.h"

#include "editor/look/Theme.h"

#include <cmath>
#include <tuple>

namespace bv
{
namespace
{
constexpr int numSteps = PatternStore::numSteps;
const juce::Colour slicerColour = getTrackColour (slicer);
const juce::Colour litText = theme::litText;
const juce::Colour playOutline = theme::pointer;

juce::Rectangle<float> insetHalf (juce::Rectangle<int> r)
{
    // A 1 pixel line is centred on its path. Half a pixel inwards, it fills the box's outermost
    // pixels instead of blurring across the edge.
    return r.toFloat().reduced (0.5f);
}
} // namespace

//==============================================================================
void SequencerComponent::paint (juce::Graphics& g)
{
    const auto rows = getRows();
    const int stepWidth = (int) getStepWidth();
    const int gridBottom = 28 * 6 + 24; // bottom of the slicer track's row

    // The playhead shows only while the pattern on screen is the one playing. It is drawn before
    // the rows, so their boxes lie over it and the tint shows in the gaps.
    if (playStep >= 0 && playStep < numSteps && editedPattern == playPattern)
    {
        g.setColour (theme::accent.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle ((float) (getStepX (playStep) - 2), -3.0f, (float) stepWidth, (float) (gridBottom + 6),
                                5.0f);
    }

    g.setColour (theme::outline);
    // The divider between the track grid, which ends at y 192, and the lanes lies at y 199.
    g.fillRect (0, 208 - 9, getWidth(), 1);

    for (const auto& row : rows)
    {
        if (row.kind == trackRow)
            paintGrid (g, row);
        else
            paintLanes (g, row);
    }

    // Last, because the hover column has to tint the finished track rows.
    paintSliceHover (g, rows);
}

void SequencerComponent::paintSliceHover (juce::Graphics& g, const std::vector<RowBounds>& rows)
{
    if (hoverStep < 0)
        return;

    // Indexing by track number needs getRows to list the track rows first and in track order.
    const auto& slicerRow = rows[(size_t) slicer];
    const auto cell = getStepSpanBounds (slicerRow, hoverStep, 1);
    g.setColour (slicerColour.withAlpha ((juce::uint8) 0x1f));
    // The column runs from the component's top to the slicer row's bottom, so it marks the step
    // across the tracks above as well.
    g.fillRoundedRectangle (
        juce::Rectangle<int> (cell.getX(), 0, cell.getWidth(), slicerRow.y + slicerRow.height).toFloat(), 4.0f);
    g.setColour (slicerColour.withAlpha ((juce::uint8) 0x8c));
    g.fillRoundedRectangle (cell.toFloat(), 4.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (insetHalf (cell), 4.0f, 2.0f);
    g.setFont (makeUiFont (11.0f, juce::Font::bold));
    // Slices count from 0 inside and from 1 on screen: hoverSlice 0 shows as "1".
    g.drawText (juce::String (hoverSlice + 1), cell, juce::Justification::centred, false);
}

void SequencerComponent::paintGrid (juce::Graphics& g, const RowBounds& row)
{
    const int t = row.track;
    const auto c = getTrackColour (t);

    // The solo and mute callbacks may be unset; the tracks then count as neither soloed nor muted.
    bool anySoloed = false;
    if (isTrackSoloed)
        for (int i = 0; i < PatternStore::numTracks; ++i)
            anySoloed = anySoloed || isTrackSoloed (i);
    const bool soloed = isTrackSoloed && isTrackSoloed (t);
    const bool muted = isTrackMuted && isTrackMuted (t);
    // As soon as one track is soloed, mute no longer decides: a track that is both soloed and
    // muted is drawn bright, and an unmuted one without solo is dimmed.
    const bool dimmed = anySoloed ? ! soloed : muted;
    const bool selected = t == selectedTrack;

    if (selected)
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle (juce::Rectangle<int> (0, row.y, 134, row.height).toFloat(), 4.0f);
        g.setColour (c);
        g.fillRoundedRectangle (juce::Rectangle<int> (0, row.y + 3, 3, row.height - 6).toFloat(), 1.5f);
    }

    g.setFont (makeUiFont (12.0f, juce::Font::bold));
    g.setColour (selected ? c.brighter (0.3f) : theme::text.withAlpha (dimmed ? 0.4f : 0.85f));
    g.drawText (trackDisplayName (t), juce::Rectangle<int> (10, row.y, 68, row.height),
                juce::Justification::centredLeft, false);

    // The "S" and "M" buttons.
    g.setFont (makeUiFont (10.5f, juce::Font::bold));
    // The boxes sit 2 pixels inside the click areas that handleMouse tests, which start at x 78
    // and 104.
    for (auto [x, letter, lit] : { std::tuple { 80, "S", soloed }, std::tuple { 106, "M", muted } })
    {
        const juce::Rectangle<int> box (x, row.y + 3, 22, row.height - 6);
        if (lit)
        {
            g.setGradientFill (juce::ColourGradient::vertical (theme::accent.brighter (0.35f), (float) box.getY(),
                                                               theme::accent.darker (0.15f), (float) box.getBottom()));
            g.fillRoundedRectangle (box.toFloat(), 3.0f);
            g.setColour (litText);
        }
        else
        {
            g.setColour (theme::controlBackground);
            g.fillRoundedRectangle (box.toFloat(), 3.0f);
            g.setColour (theme::controlOutline);
            g.drawRoundedRectangle (insetHalf (box), 3.0f, 1.0f);
            g.setColour (theme::textDim);
        }
        g.drawText (letter, box, juce::Justification::centred, false);
    }

    const bool melodic = PatternStore::isMelodicTrack (t);
    // The loop advances by the span drawn, so a melodic note becomes one wide box and its covered
    // steps are not drawn as empty. A note on step 4 with length 3 fills steps 4 to 6, and the
    // loop goes on at 7. A span below 1 would never end it.
    for (int s = 0; s < numSteps;)
    {
        const auto step = store->getStep (editedPattern, t, s);
        const int span = step.on && melodic ? store->getNoteLength (editedPattern, t, s) : 1;
        const auto box = getStepSpanBounds (row, s, span);
        if (step.on)
        {
            paintLitBox (g, box, c, step, t, dimmed);
        }
        else
        {
            // Groups of four steps alternate in shade to make the beats countable: 0 to 3 and 8 to
            // 11 are the lighter ones.
            const bool lighterGroup = (s / 4) % 2 == 0;
            g.setColour (lighterGroup ? theme::surface.brighter (0.1f) : theme::surface);
            g.fillRoundedRectangle (box.toFloat(), 4.0f);
            g.setColour (theme::outline);
            g.drawRoundedRectangle (insetHalf (box), 4.0f, 1.0f);
        }
        s += span;
    }

    if (playStep >= 0 && playStep < numSteps && editedPattern == playPattern)
    {
        g.setColour (playOutline.withAlpha (0.8f));
        // The outline marks a single step, even inside a longer note, and comes after the boxes so
        // that they don't cover it.
        g.drawRoundedRectangle (insetHalf (getStepSpanBounds (row, playStep, 1)), 4.0f, 1.0f);
    }
}

void SequencerComponent::paintLitBox (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c, const Step& step,
                                      int track, bool dimmed)
{
    // Velocity 127 gives full brightness and 64 about 0.73. The base of 0.45 keeps the quietest
    // notes visible, and a dimmed track takes 0.35 of the result.
    float brightness = 0.45f + 0.55f * (float) step.velocity / 127.0f;
    if (dimmed)
        brightness *= 0.35f;
    const auto colour = c.withMultipliedBrightness (brightness);
    const auto area = box.toFloat();

    // A soft glow: three widening layers, fainter outwards.
    const float glowAlpha[] = { 0.16f, 0.09f, 0.04f };
    for (int layer = 0; layer < 3; ++layer)
    {
        // The corner radius grows with the layer, so the rings at 1.5, 3 and 4.5 pixels follow the
        // box's shape. Their alpha is scaled by the brightness, so quiet or dimmed notes glow
        // less.
        const float grow = 1.5f * (float) (layer + 1);
        g.setColour (colour.withAlpha (glowAlpha[layer] * brightness));
        g.fillRoundedRectangle (area.expanded (grow), 4.0f + grow);
    }

    g.setGradientFill (
        juce::ColourGradient::vertical (colour.brighter (0.25f), area.getY(), colour.darker (0.35f), area.getBottom()));
    g.fillRoundedRectangle (area, 4.0f);

    if (step.accent)
    {
        g.setColour (theme::accentPale);
        // The accent bar is inset 5 pixels on each side; the limit keeps its width from going
        // negative in a box narrower than 10 pixels.
        g.fillRoundedRectangle (area.getX() + 5.0f, area.getY() + 3.0f, juce::jmax (0.0f, area.getWidth() - 10.0f),
                                2.0f, 1.0f);
    }

    if (PatternStore::isMelodicTrack (track) || track == slicer)
    {
        g.setColour (litText);
        g.setFont (makeUiFont (10.5f, juce::Font::bold));
        g.drawText (formatNoteOffset (track, step.note), box, juce::Justification::centred, false);
    }
}

void SequencerComponent::paintLanes (juce::Graphics& g, const RowBounds& row)
{
    const int t = row.track;
    const auto c = getTrackColour (t);
    const bool melodic = PatternStore::isMelodicTrack (t);
    // A lane that has no meaning for the track keeps its place and a faded caption, but gets no
    // cells. handleMouse and changeLaneValue use the same test to ignore it.
    const bool applies = laneApplies (row.kind, t);

    juce::String caption;
    switch (row.kind)
    {
        case accentLane: caption = "Accent"; break;
        case velocityLane: caption = "Velocity"; break;
        case slideLane: caption = "Slide"; break;
        case lengthLane: caption = melodic ? "Length" : "Repeat"; break;
        default: caption = t == slicer ? "Slice" : "Note"; break;
    }

    int captionX = 10;
    if (row.kind == accentLane && t >= 0 && t < PatternStore::numTracks)
    {
        // The selected track's name, with the caption after it.
        const auto nameFont = makeUiFont (10.0f, juce::Font::bold);
        g.setFont (nameFont);
        g.setColour (c.brighter (0.3f));
        g.drawText (trackDisplayName (t), juce::Rectangle<int> (10, row.y - 2, 126, 12),
                    juce::Justification::centredLeft, false);
        // Measured with the font the name was drawn in. A name 31.2 pixels wide moves the caption
        // to 10 + 32 + 6 = 48; it still ends at 136, so a long name leaves it less room.
        captionX += (int) std::ceil (nameFont.getStringWidthFloat (trackDisplayName (t))) + 6;
    }

    g.setFont (makeUiFont (10.0f, juce::Font::plain));
    g.setColour (theme::textDim.withAlpha (applies ? (juce::uint8) 0xff : (juce::uint8) 0x4c));
    g.drawText (caption, juce::Rectangle<int> (captionX, row.y, 136 - captionX, row.height),
                juce::Justification::centredLeft, false);

    if (! applies)
        return;

    const int p = editedPattern;
    for (int s = 0; s < numSteps; ++s)
    {
        const auto step = store->getStep (p, t, s);
        const auto cell = getStepSpanBounds (row, s, 1);
        const auto area = cell.toFloat();
        // Lane values can be edited on steps without a note, so they are drawn faintly rather than
        // hidden. The later steps of a long melodic note count as off here too, since only its
        // first step is on.
        const float opacity = step.on ? 1.0f : 0.3f;

        g.setColour (theme::surface);
        g.fillRoundedRectangle (area, 3.0f);

        switch (row.kind)
        {
            case accentLane:
            case slideLane:
            {
                const bool flag = row.kind == accentLane ? step.accent : step.slide;
                if (! flag)
                    break;
                const auto colour = row.kind == accentLane ? theme::accentPale : theme::accentPink;
                g.setColour (colour.withAlpha (opacity * 0.18f));
                g.fillRoundedRectangle (area.expanded (1.5f), 4.0f);
                g.setColour (colour.withAlpha (opacity));
                g.fillRoundedRectangle (area, 3.0f);
                break;
            }

            case velocityLane:
            {
                // The bar's height is velocity / 127 of the cell, the inverse of the mapping in
                // dragStep, so its top follows the pointer while dragging.
                const float top = area.getY() + area.getHeight() - (float) step.velocity * area.getHeight() / 127.0f;
                g.setGradientFill (juce::ColourGradient::vertical (c.brighter (0.4f).withAlpha (opacity * 0.9f), top,
                                                                   c.darker (0.4f).withAlpha (opacity * 0.7f),
                                                                   area.getBottom()));
                g.fillRoundedRectangle (area.withTop (top), 3.0f);
                break;
            }

            case lengthLane:
                // Melodic tracks get just the cell background here. Their boxes span several
                // cells, and the backgrounds of later cells would paint over them, so they wait
                // until this loop is done.
                if (! melodic)
                {
                    // One block per hit of the step, side by side.
                    const float gap = 2.0f;
                    // The gaps are taken off before dividing: 3 repeats in 22 pixels give blocks 6
                    // wide, starting at 0, 8 and 16. Repeats must be at least 1, as they are the
                    // divisor; the mouse code keeps them in 1 to 4.
                    const float blockWidth =
                        (area.getWidth() - gap * (float) (step.repeats - 1)) / (float) step.repeats;
                    g.setColour (c.withAlpha (opacity * 0.8f));
                    for (int r = 0; r < step.repeats; ++r)
                        g.fillRoundedRectangle (area.getX() + (float) r * (blockWidth + gap), area.getY() + 2.0f,
                                                blockWidth, area.getHeight() - 4.0f, 2.0f);
                }
                break;

            case noteLane:
            {
                // Slices stand at (slice + 1) / 64 of the lane; notes at their place in -24..24.
                const float level = t == slicer
                                        ? (float) (step.note + 1) / 64.0f
                                        : (float) (step.note - noteMin (t)) / (float) (noteMax (t) - noteMin (t));
                // A slice is a bar rising from the bottom, at least 2 pixels high so that slice 0
                // can be seen. A note is a 3 pixel mark that moves up and down instead.
                const float markHeight = t == slicer ? juce::jmax (2.0f, level * area.getHeight()) : 3.0f;
                // The mark's own 3 pixels are taken off its travel, so the lowest note rests on
                // the cell's bottom and the highest touches its top without leaving the cell.
                const float markTop = t == slicer ? area.getBottom() - markHeight
                                                  : area.getBottom() - 3.0f - level * (area.getHeight() - 3.0f);
                g.setColour (c.withAlpha (opacity * (t == slicer ? 0.55f : 0.9f)));
                g.fillRoundedRectangle (area.getX() + 2.0f, markTop, area.getWidth() - 4.0f, markHeight, 1.5f);
                g.setColour (theme::text.withAlpha (opacity));
                g.setFont (makeUiFont (10.0f, juce::Font::bold));
                g.drawText (formatNoteOffset (t, step.note), cell, juce::Justification::centred, false);
                break;
            }

            default: break;
        }
    }

    if (row.kind == lengthLane && melodic)
    {
        // One box per note over the steps it sounds.
        g.setFont (makeUiFont (10.0f, juce::Font::bold));
        // Visits single steps and draws where a note starts. The length comes from getNoteLength,
        // as in the grid, so both show the same span.
        for (int s = 0; s < numSteps; ++s)
        {
            if (! store->getStep (p, t, s).on)
                continue;
            const int length = store->getNoteLength (p, t, s);
            const auto box = getStepSpanBounds (row, s, length);
            g.setColour (c.withAlpha (0.55f));
            g.fillRoundedRectangle (box.toFloat(), 3.0f);
            g.setColour (theme::text.withAlpha ((juce::uint8) 0xf2));
            g.drawText (stepLengthText (length), box, juce::Justification::centred, false);
        }
    }
}
} // namespace bv
