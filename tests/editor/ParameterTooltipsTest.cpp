// Parameter tool-tips: the kick-layer and per-track rules, the fixed table, and ids that
// have none.
#include "editor/ParameterTooltips.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

// Compares getParameterTooltip with expected texts for sample ids, then checks the fixed tip table
// against the parameters a standalone processor registers. The first test needs no processor,
// while the second collects the registered ids once and uses them both ways: fixed tips must name
// a registered id, and registered EQ and send ids must yield a tip.
TEST (ParameterTooltips, RulesAndTable)
{
    // An empty text means the id has no tip. The row kA_tone shows that a layer prefix alone is
    // not enough, and BPM beside bpm shows that matching is case-sensitive.
    const struct
    {
        const char* id;
        const char* text;
    } cases[] = {
        { "kA_drive", "Saturation of this layer" },
        { "kB_cutoff", "Low-pass filter cutoff of this layer" },
        { "kB_reso", "Filter resonance of this layer" },
        { "kA_tone", "" },
        { "eqLow_chh", "CL HAT: low shelf EQ at 100 Hz" },
        { "eqMid_kick", "KICK: peak EQ at 1 kHz" },
        { "eqHigh_ohh", "OP HAT: high shelf EQ at 6 kHz" },
        { "rvbSend_smp", "SAMPLE: amount sent to the reverb" },
        { "dlySend_fm", "FM: amount sent to the delay" },
        { "mute_kick", "" },
        { "bpm", "Tempo of the internal sequencer (shows the host tempo while Host Sync is on)" },
        { "BPM", "" },
        { "bassDrive", "Saturation / distortion" },
        { "fmDrive", "Saturation / distortion" },
        { "fmRoot", "Root note: the sequencer's note 0 plays this pitch" },
        { "smpNote", "MIDI note of slice 1 (channel 3); each next slice is one semitone higher" },
        { "dlyReturn", "Delay level in the mix" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bv::getParameterTooltip (c.id), juce::String (c.text)) << c.id;
}

TEST (ParameterTooltips, EveryTipBelongsToARealParameter)
{
    // A tip under a misspelt id would never show.
    const auto processor = bvtest::makeStandalone();
    // The ids come through a cast because the parameter base class carries none; a parameter
    // without an id is skipped.
    juce::StringArray ids;
    for (auto* p : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.add (withId->paramID);
    for (const auto& [id, text] : bv::getFixedParameterTooltips())
        EXPECT_TRUE (ids.contains (id)) << id;
    // Every track's EQ and send controls are covered by the per-track rule.
    for (const auto& id : ids)
        for (const char* base : { "eqLow_", "eqMid_", "eqHigh_", "rvbSend_", "dlySend_" })
        {
            // The five prefixes exclude one another, so an id is checked at most once here.
            if (id.startsWith (base))
            {
                EXPECT_TRUE (bv::getParameterTooltip (id).isNotEmpty()) << id;
            }
        }
}
