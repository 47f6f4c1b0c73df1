#pragma once

// Driving the step grid headless: mouse events built by hand and passed to its handlers,
// slice drags as drag-and-drop details, and snapshots saved as PNG for people to look at.

#include "panels/sequencer/SequencerComponent.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace gridtest
{
/** The grid's size inside the editor's sequencer card. */
constexpr int gridWidth = 1132;
constexpr int gridHeight = 334;

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    const auto pos = p.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now,
                             clicks, false);
}

/** Press at the first point, drag through the others, release at the last. */
inline void gesture (bv::SequencerComponent& grid, const std::vector<juce::Point<int>>& points,
                     juce::ModifierKeys mods = {})
{
    ASSERT_FALSE (points.empty());
    grid.mouseDown (mouseAt (grid, points.front(), mods));
    for (size_t i = 1; i < points.size(); ++i)
        grid.mouseDrag (mouseAt (grid, points[i], mods));
    grid.mouseUp (mouseAt (grid, points.back(), mods));
}

inline void click (bv::SequencerComponent& grid, juce::Point<int> p, juce::ModifierKeys mods = {})
{
    gesture (grid, { p }, mods);
}

inline void wheel (bv::SequencerComponent& grid, juce::Point<int> p, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    grid.mouseWheelMove (mouseAt (grid, p), details);
}

inline juce::DragAndDropTarget::SourceDetails sliceDrag (const juce::String& description, juce::Point<int> p)
{
    return { juce::var (description), nullptr, p };
}

/** The middle of step s of a row kind (the lanes show the selected track). */
inline juce::Point<int> cellCentre (const bv::SequencerComponent& grid, int kind, int track, int step)
{
    for (const auto& r : grid.getRows())
        if (r.kind == kind && (kind != bv::SequencerComponent::trackRow || r.track == track))
            return { grid.getStepX (step) + 28, r.y + r.height / 2 };
    ADD_FAILURE() << "no row of kind " << kind;
    return {};
}

inline juce::Point<int> trackCell (const bv::SequencerComponent& grid, int track, int step)
{
    return cellCentre (grid, bv::SequencerComponent::trackRow, track, step);
}

/** All 896 step words of a store, in store order. */
inline std::vector<uint32_t> allWords (const bv::PatternStore& store)
{
    std::vector<uint32_t> words;
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
        words.push_back (store.getWordAt (i));
    return words;
}

/** Saves the component's snapshot under the build folder; returns the image. */
inline juce::Image saveSnapshot (juce::Component& c, const juce::String& name)
{
    auto image = c.createComponentSnapshot (c.getLocalBounds(), false);
    juce::Image onBackground (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        // The grid paints no background of its own: show it on the sequencer card's colour.
        juce::Graphics g (onBackground);
        g.fillAll (juce::Colour (0xff0a0c11));
        g.drawImageAt (image, 0, 0);
    }
    const auto file = juce::File (VELMORA_SNAPSHOT_DIR).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (onBackground, out)) << file.getFullPathName();
    return image;
}
} // namespace gridtest
