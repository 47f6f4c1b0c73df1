/*
 * Runs the real preset functions against a deck whose sample callbacks only keep book. A load goes
 * through the PresetDeck member, which calls the lambdas, and these write to files and the
 * counters. The getter lambda hands files back, so a tree or text made afterwards reflects what
 * the load did.
 */
#pragma once

// A deck for preset tests: a bare deck with sample slots that record what a
// preset load does to them. A file "loads" as a sample when it is not empty; an
// empty file stands for one that exists but cannot be read as audio.

#include "support/TestHelpers.h"
#include "tools/BareDeck.h"

#include <algorithm>

namespace bvtest
{
class PresetTestDeck : public bv::tools::BareDeck
{
public:
    using BareDeck::BareDeck;

    // The id must exist: the assertion is active in debug builds only, and the pointer is
    // dereferenced either way.
    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = parameters.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    float plain (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    // Takes the value in the parameter's own range and converts it, since setValueNotifyingHost
    // expects 0 to 1.
    void setPlain (const juce::String& id, float value)
    {
        param (id).setValueNotifyingHost (param (id).convertTo0to1 (value));
    }

    juce::StringArray load (const juce::ValueTree& preset, bool soundOnly = false)
    {
        return bv::presets::loadPreset (deck, preset, soundOnly);
    }

    juce::ValueTree tree (const juce::String& name = "Test") const
    {
        return bv::presets::createPresetTree (deck, name);
    }
    juce::String text() const { return bv::presets::createPresetText (deck); }
    bool modified() const { return bv::presets::isPresetModified (deck); }

    bv::presets::SampleFiles files;
    int undoPushes = 0;
    int slotResets = 0;
    int slicerClears = 0;

    // The lambdas capture this, so the member works only inside the object that built it.
    bv::presets::PresetDeck deck { parameters,
                                   patterns,
                                   [this] { return files; },
                                   { [this] (int slot, const juce::File& file) {
                                        // Returns before anything is stored, so a failed load
                                        // keeps the slot's previous path.
                                        if (file.getSize() <= 0)
                                            return false;
                                        files.slotPaths[(size_t) slot] = file.getFullPathName();
                                        return true;
                                    },
                                     [this] (int slot) {
                                         files.slotPaths[(size_t) slot] = {};
                                         ++slotResets;
                                     },
                                     [this] (const juce::File& file) {
                                         if (file.getSize() <= 0)
                                             return false;
                                         files.slicerPath = file.getFullPathName();
                                         // Fixed points that differ from what a preset stores,
                                         // until the points callback replaces them.
                                         files.slicePoints = { 0, 1000, 2000, 3000 }; // the automatic slicing
                                         return true;
                                     },
                                     [this] (const std::vector<int>& points) {
                                         // Point 0 is always present, and the result is sorted
                                         // without repeats: { 2000, 500, 500 } becomes { 0, 500,
                                         // 2000 }.
                                         auto sorted = points;
                                         sorted.push_back (0);
                                         std::sort (sorted.begin(), sorted.end());
                                         sorted.erase (std::unique (sorted.begin(), sorted.end()), sorted.end());
                                         files.slicePoints = sorted;
                                     },
                                     [this] {
                                         files.slicerPath = {};
                                         files.slicePoints.clear();
                                         ++slicerClears;
                                     } },
                                   [this] { ++undoPushes; },
                                   presetName,
                                   savedPresetText };
};
} // namespace bvtest
