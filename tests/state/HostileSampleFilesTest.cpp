// A saved state, a preset or a pack that names a hostile sample file (thousands of
// channels, a header claiming gigabytes) loads at once, with that slot as if it had no file.

#include "StateTestSupport.h"
#include "processor/PresetPacks.h"
#include "support/RawAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace statetest;

namespace
{
/** Names the files for kick layer A, the snare and the slicer in a tree of the processor. */
void nameFiles (juce::ValueTree tree, const juce::String& a, const juce::String& snare, const juce::String& slicer)
{
    // Reuses the child when the tree already has one, so the same helper serves state trees and
    // preset trees; the null argument means no undo manager records the edit.
    auto samples = tree.getOrCreateChildWithName ("Samples", nullptr);
    samples.setProperty ("a", a, nullptr);
    samples.setProperty ("snare", snare, nullptr);
    tree.getOrCreateChildWithName ("Slicer", nullptr).setProperty ("path", slicer, nullptr);
}
} // namespace

// Takes three ways in, each on its own fresh processor, and expects the same outcome from each.
// The two files swap places from one case to the next, so kick A, the snare and the slicer each
// meet both of them.
TEST (HostileSampleFiles, StatePresetAndPackLoadAtOnceWithoutThem)
{
    const auto home = bvtest::testHome();
    const auto many = bvtest::writeRawWav (home.getChildFile ("many.wav"), bvtest::manyChannelWav());
    const auto lying = bvtest::writeRawWav (home.getChildFile ("lying.wav"), bvtest::lyingHeaderWav());

    using Load = std::function<void (BrumvelAudioProcessor&)>;
    struct Case
    {
        const char* name;
        Load load;
    };
    const Case cases[] = {
        { "state restore",
          [&] (BrumvelAudioProcessor& p) {
              // Starts from the processor's own state, so the file names are the only thing edited
              // before the restore.
              auto tree = treeOf (stateOf (p));
              nameFiles (tree, many.getFullPathName(), lying.getFullPathName(), many.getFullPathName());
              restore (p, blockOf (tree));
          } },
        { "preset load",
          [&] (BrumvelAudioProcessor& p) {
              auto tree = p.createPresetTree ("Hostile");
              nameFiles (tree, lying.getFullPathName(), many.getFullPathName(), lying.getFullPathName());
              p.loadPreset (tree, false);
          } },
        { "pack import and load",
          [&] (BrumvelAudioProcessor& p) {
              auto tree = p.createPresetTree ("Hostile");
              nameFiles (tree, many.getFullPathName(), lying.getFullPathName(), many.getFullPathName());
              const auto pack = home.getChildFile ("hostile.vlpack");
              // A failed ASSERT returns from this lambda only, which needs Load to return void;
              // the loop still runs the checks after it.
              ASSERT_TRUE (bv::presets::exportPack (tree, pack).wasOk());
              bv::PresetListEntry entry;
              ASSERT_TRUE (bv::presets::importPreset (pack, entry).wasOk());
              p.loadPreset (bv::presets::loadListedPreset (entry), false);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = bvtest::makePlugin();
        // The clock starts once the processor exists, so building it does not count against the
        // two seconds; for the pack, the export and import do.
        const auto start = std::chrono::steady_clock::now();
        c.load (*p);
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 2.0);

        // Kick A is slot 0 and falls back to the built-in kick with an empty path, while the
        // snare, slot 2, is left with no sample at all.
        EXPECT_EQ (p->getSampleName (0), "Built-in Kick");
        EXPECT_EQ (p->getSamplePath (0), "");
        EXPECT_EQ (p->getSampleBank().getSample (2), nullptr);
        EXPECT_EQ (p->getSampleBank().getSliceSample(), nullptr);
        EXPECT_TRUE (p->getSlicePoints().empty());
    }
}
