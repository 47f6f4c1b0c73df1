// What the sound pages' buttons do to the sound: each Trigger is heard in the next block and
// two presses inside one block give one hit; Randomize changes only its own voice and one
// Undo takes the whole roll back.
#include "SoundPagesTestSupport.h"

#include <gtest/gtest.h>

using pagetest::OpenEditor;

namespace
{
// Clicks the sound pages' buttons in an open editor and judges them by rendered audio or by a
// snapshot of the parameter values. Trigger tests prepare the processor, render before the click
// and render again after it, since a click is only a request that the next processed block picks
// up. Randomize tests compare snapshots taken before the click, after it and after one undo, with
// a fixed seed so that a roll can be repeated.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

/** Renders blocks after the audition request and returns the left channel. */
std::vector<float> render (BrumvelAudioProcessor& p, int blocks)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        // The same buffer serves all blocks, so the previous block's output is wiped before the
        // next one is rendered.
        buffer.clear();
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return out;
}

float rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    // An empty input gives 0 instead of a division by zero.
    return x.empty() ? 0.0f : (float) std::sqrt (sum / (double) x.size());
}

// The tooltip is part of the lookup because the Hi-Hats card has two buttons that both read Trig.
struct TriggerCase
{
    const char* card;
    const char* text;
    const char* tooltip;
};

const TriggerCase triggers[] = {
    { "Kick", "Trigger", "Play the kick" },          { "Bass", "Trigger", "Play a bass note" },
    { "Snare", "Trigger", "Play the snare / clap" }, { "Hi-Hats", "Trig", "Play the closed hi-hat" },
    { "Hi-Hats", "Trig", "Play the open hi-hat" },   { "FM Synth", "Trigger", "Play an FM note" },
};

std::map<juce::String, float> allValues (BrumvelAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            values[withId->paramID] = param->getValue();
    return values;
}
} // namespace

TEST (SoundPagesAudio, EachTriggerIsHeardInTheNextBlocks)
{
    for (const auto& t : triggers)
    {
        // A new processor for each button keeps the tail of one voice out of the silence check of
        // the next.
        OpenEditor o;
        o.processor->prepareToPlay (sampleRate, blockSize);
        // Eight blocks are 4096 samples, about 93 ms.
        EXPECT_LT (rms (render (*o.processor, 8)), 1e-5f) << "nothing plays before the click";

        auto* button = o.button (t.card, t.text, t.tooltip);
        ASSERT_NE (button, nullptr) << t.tooltip;
        pagetest::click (*button);
        EXPECT_GT (rms (render (*o.processor, 8)), 1e-3f) << t.tooltip;
    }
}

TEST (SoundPagesAudio, TwoTriggerClicksInOneBlockGiveOneHit)
{
    std::vector<float> outputs[2];
    // Both runs are identical except for the number of clicks; outputs[0] holds the single click
    // and outputs[1] the double one.
    for (int clicks = 1; clicks <= 2; ++clicks)
    {
        OpenEditor o;
        o.processor->prepareToPlay (sampleRate, blockSize);
        render (*o.processor, 2);
        auto* trigger = o.button ("Kick", "Trigger");
        ASSERT_NE (trigger, nullptr);
        // No block is rendered between the clicks, so both requests are waiting when the next
        // block starts.
        for (int c = 0; c < clicks; ++c)
            pagetest::click (*trigger);
        // 40 blocks are 20480 samples, about 0.46 s, long enough for a late second hit to show as
        // a difference.
        outputs[clicks - 1] = render (*o.processor, 40);
    }
    // Without this check, two silent renders would also count as equal.
    ASSERT_GT (rms (outputs[0]), 1e-3f);
    ASSERT_EQ (outputs[0].size(), outputs[1].size());
    for (size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_NEAR (outputs[0][i], outputs[1][i], 1e-6f) << "sample " << i;
}

TEST (SoundPagesAudio, RandomizeLayerBChangesOnlyLayerBAndOneUndoRestoresIt)
{
    bvtest::ScopedEditorSeed seed (7);
    OpenEditor o;
    auto* randomize = o.button ("Kick", "Randomize", "Randomize Layer B (undoable)");
    ASSERT_NE (randomize, nullptr);
    const auto before = allValues (*o.processor);

    pagetest::click (*randomize);
    const auto after = allValues (*o.processor);
    int changed = 0;
    for (const auto& [id, value] : after)
        if (std::abs (value - before.at (id)) > 1e-6f)
        {
            EXPECT_TRUE (id.startsWith ("kB_")) << id << " changed";
            ++changed;
        }
    // Guards against a roll that moves next to nothing, which would make the check on the kB_
    // prefix and the undo trivial.
    EXPECT_GT (changed, 3);

    ASSERT_TRUE (o.processor->undo());
    for (const auto& [id, value] : allValues (*o.processor))
        EXPECT_NEAR (value, before.at (id), 1e-6f) << id;
}

TEST (SoundPagesAudio, EveryRandomizeIsUndoneByOneUndo)
{
    bvtest::ScopedEditorSeed seed (11);
    const struct
    {
        const char* card;
        const char* tooltip;
    } cases[] = {
        { "Bass", "Randomize the bass sound (undoable)" },
        { "Kick", "Randomize Layer A (undoable)" },
        { "Snare", "Randomize the snare / clap sound (undoable)" },
        { "Hi-Hats", "Randomize the hi-hat sounds (undoable)" },
        { "FM Synth", "Randomize the FM sound (undoable)" },
    };
    for (const auto& c : cases)
    {
        OpenEditor o;
        auto* randomize = o.button (c.card, "Randomize", c.tooltip);
        ASSERT_NE (randomize, nullptr) << c.tooltip;
        const auto before = allValues (*o.processor);
        // The depth must grow by exactly one, so the many values of a roll share a single undo
        // step.
        const auto depth = o.processor->getUndoDepth();
        pagetest::click (*randomize);
        EXPECT_EQ (o.processor->getUndoDepth(), depth + 1) << c.tooltip;
        EXPECT_NE (allValues (*o.processor), before) << c.tooltip << " changed nothing";

        ASSERT_TRUE (o.processor->undo());
        for (const auto& [id, value] : allValues (*o.processor))
            EXPECT_NEAR (value, before.at (id), 1e-6f) << c.tooltip << ": " << id;
    }
}

TEST (SoundPagesAudio, RandomizeRelabelsTheSourceKnobs)
{
    // Whatever source the roll picks, the layer's third knob is named after it at once,
    // without waiting for the timer.
    for (juce::int64 s = 1; s <= 6; ++s)
    {
        bvtest::ScopedEditorSeed seed (s);
        OpenEditor o;
        // With the timer stopped, a new caption can only come from the click handler itself.
        o.editor->stopTimer();
        // Calling onClick runs the handler immediately, so no messages need to be pumped before
        // the caption is read.
        o.button ("Kick", "Randomize", "Randomize Layer A (undoable)")->onClick();
        const int type = juce::roundToInt (o.processor->paramValue ("kA_type"));
        // The expected caption follows the type that was rolled: type 2 reads LENGTH and the
        // others read DECAY.
        EXPECT_EQ (o.knob ("kA_decay")->getCaptionText(), type == 2 ? "LENGTH" : "DECAY") << "type " << type;
    }
}
