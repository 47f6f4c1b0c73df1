/*
 * Checks the processor's undo by pushing snapshots, changing parameters and step words, then
 * undoing and comparing the result with the expected state. The expectations come largely from
 * allValues, which gives normalised values in parameter order, and allWords, which gives the
 * pattern store's raw words. Ids for which isExcludedFromUndo is true, such as tempo and the live
 * controls, must keep their current value through an undo. HostLog listens as a host would, so
 * that the notifications of one undo can be counted.
 */
#include "StateTestSupport.h"

#include "processor/SoundRandomizer.h"

#include <gtest/gtest.h>

#include <set>

using namespace statetest;

namespace
{
/** Counts what the host hears: gestures and value changes per parameter index. */
struct HostLog : juce::AudioProcessorListener
{
    std::vector<int> gestures, changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changes.push_back (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        gestures.push_back (index);
    }
};

// The index doubles as the position in the vectors from allValues, since both follow
// getParameters().
int indexOf (BrumvelAudioProcessor& p, const juce::String& id)
{
    return param (p, id).getParameterIndex();
}
} // namespace

TEST (Undo, ThirtyThreePushesKeepTheNewestThirtyTwo)
{
    auto p = bvtest::makePlugin();
    // Push i stores fmIndex 0.1 * i and a step of velocity i, so the snapshots can be told apart.
    // With room for 32, push 33 drops push 1.
    for (int i = 1; i <= 33; ++i)
    {
        set (*p, "fmIndex", 0.1f * (float) i);
        p->getPatterns().setWord (0, 0, 0, bv::PatternStore::packStep (bv::Step { true, false, false, i, 0, 1, 1 }));
        p->pushUndoSnapshot();
    }
    EXPECT_EQ (p->getUndoDepth(), 32u);
    // No snapshot holds this value, so the first undo has to move the parameter from 7.5 to 3.3.
    set (*p, "fmIndex", 7.5f);

    // The newest comes first: undo 0 gives 0.1 * 33 = 3.3 and undo 31 gives 0.1 * 2 = 0.2.
    for (int i = 0; i < 32; ++i)
    {
        ASSERT_TRUE (p->undo()) << i;
        EXPECT_NEAR (value (*p, "fmIndex"), 0.1f * (float) (33 - i), 1.0e-4f);
    }
    EXPECT_FALSE (p->undo());
    EXPECT_EQ (p->getUndoDepth(), 0u);

    // The state reached is the second push's.
    EXPECT_NEAR (value (*p, "fmIndex"), 0.2f, 1.0e-4f);
    EXPECT_EQ (p->getPatterns().getStep (0, 0, 0).velocity, 2);

    // An undo on an empty stack returns false and must write nothing, so the change count stands
    // still as well.
    const auto counter = p->getPatterns().getChangeCount();
    EXPECT_FALSE (p->undo());
    EXPECT_EQ (p->getPatterns().getChangeCount(), counter);
    EXPECT_NEAR (value (*p, "fmIndex"), 0.2f, 1.0e-4f);
}

TEST (Undo, ExcludedIdsAreUntouchedAndEverythingElseComesBack)
{
    auto p = bvtest::makePlugin();
    const std::vector<std::pair<juce::String, float>> excluded = {
        { "run", 1.0f },          { "hostSync", 0.0f },      { "bpm", 171.0f },     { "swing", 0.6f },
        { "pattern", 6.0f },      { "liveOn", 1.0f },        { "liveXfade", 0.8f }, { "liveFxX", 0.3f },
        { "liveA_fader", 0.25f }, { "liveB_killLow", 1.0f },
    };
    const std::vector<std::pair<juce::String, float>> kept = {
        { "fmIndex", 6.0f },
        { "snTune", -7.0f },
        { bv::params::muteId (3), 1.0f },
        { bv::params::soloId (1), 1.0f },
        { "kickNote", 40.0f },
        { "masterGain", -12.0f },
        { "compOn", 0.0f },
    };

    // Nothing is edited between this copy and the push, so it equals the snapshot. Comparing with
    // values read back, here and in afterEdits, keeps the conversion from real to normalised
    // values out of the checks.
    const auto snapshotValues = allValues (*p);
    p->pushUndoSnapshot();
    for (const auto& [id, v] : excluded)
        set (*p, id, v);
    for (const auto& [id, v] : kept)
        set (*p, id, v);
    const auto afterEdits = allValues (*p);

    ASSERT_TRUE (p->undo());
    for (const auto& [id, v] : excluded)
    {
        // param() has only a jassert before it dereferences the pointer, so a missing id has to
        // end the test here.
        ASSERT_NE (p->getParameterState().getParameter (id), nullptr) << id;
        EXPECT_FLOAT_EQ (param (*p, id).getValue(), afterEdits[(size_t) indexOf (*p, id)]) << id;
        EXPECT_TRUE (BrumvelAudioProcessor::isExcludedFromUndo (id)) << id;
    }
    for (const auto& [id, v] : kept)
    {
        ASSERT_NE (p->getParameterState().getParameter (id), nullptr) << id;
        EXPECT_FLOAT_EQ (param (*p, id).getValue(), snapshotValues[(size_t) indexOf (*p, id)]) << id;
        EXPECT_FALSE (BrumvelAudioProcessor::isExcludedFromUndo (id)) << id;
    }

    // Prefixes count only at the start, and letter case counts.
    EXPECT_FALSE (BrumvelAudioProcessor::isExcludedFromUndo ("Run"));
    // An id such as bpm has to match whole, while live works as a prefix and also matches on its
    // own.
    EXPECT_FALSE (BrumvelAudioProcessor::isExcludedFromUndo ("bpmX"));
    EXPECT_FALSE (BrumvelAudioProcessor::isExcludedFromUndo ("xlive"));
    EXPECT_TRUE (BrumvelAudioProcessor::isExcludedFromUndo ("live"));
}

TEST (Undo, StepWordsComeBackWithOneCounterBumpAndEqualValuesGetNoGesture)
{
    auto p = bvtest::makePlugin();
    set (*p, "fmIndex", 3.0f);
    const auto words = allWords (p->getPatterns());
    p->pushUndoSnapshot();

    juce::Random random (99);
    // Every stored word is rewritten, yet the undo may raise the change count by only one: the
    // restore has to count as a single edit.
    for (int i = 0; i < bv::PatternStore::numWords; ++i)
        p->getPatterns().setWordAt (i, bv::PatternStore::packStep (bv::Step { true, random.nextBool(), false,
                                                                              1 + random.nextInt (127), 0, 1, 1 }));
    ASSERT_NE (allWords (p->getPatterns()), words);
    set (*p, "fmIndex", 5.0f);

    // Attached after the edits, so that only the undo's own gestures and changes are logged.
    HostLog log;
    p->addListener (&log);
    const auto counter = p->getPatterns().getChangeCount();
    ASSERT_TRUE (p->undo());
    p->removeListener (&log);

    EXPECT_EQ (allWords (p->getPatterns()), words);
    EXPECT_EQ (p->getPatterns().getChangeCount(), counter + 1);
    // One gesture and one notification, for the one parameter that moved.
    EXPECT_EQ (log.gestures, (std::vector<int> { indexOf (*p, "fmIndex") }));
    EXPECT_EQ (log.changes, (std::vector<int> { indexOf (*p, "fmIndex") }));
    EXPECT_FLOAT_EQ (value (*p, "fmIndex"), 3.0f);
}

TEST (Undo, AfterAPresetLoadSoundAndPatternsReturnButNotTempoOrSamples)
{
    auto p = bvtest::makePlugin();
    const auto kick = writeWav ("own kick.wav");
    ASSERT_TRUE (p->loadSample (0, kick));
    set (*p, "snTune", 4.0f);
    set (*p, "bpm", 100.0f);
    set (*p, "swing", 0.5f);
    const auto sound = allValues (*p);
    const auto words = allWords (p->getPatterns());

    const auto factory = bv::presets::listFactoryPresets();
    ASSERT_GE (factory.size(), 3u);
    p->loadPreset (bv::presets::loadListedPreset (factory[2]), false);
    // The test pushed nothing itself, so this one snapshot is loadPreset's own.
    ASSERT_EQ (p->getUndoDepth(), 1u);
    // Read after the load, because undo has to leave the preset's tempo and swing in place. The
    // check below that the tempo is not 100 keeps the later comparison meaningful.
    const float presetBpm = value (*p, "bpm");
    const float presetSwing = value (*p, "swing");
    ASSERT_NE (presetBpm, 100.0f);
    ASSERT_NE (allWords (p->getPatterns()), words);
    set (*p, "pattern", 4.0f);
    EXPECT_EQ (p->getSampleName (0), "Built-in Kick");

    ASSERT_TRUE (p->undo());
    EXPECT_EQ (allWords (p->getPatterns()), words);
    EXPECT_FLOAT_EQ (value (*p, "snTune"), 4.0f);
    for (auto* q : p->getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (q)->paramID;
        if (! BrumvelAudioProcessor::isExcludedFromUndo (id))
        {
            EXPECT_NEAR (q->getValue(), sound[(size_t) q->getParameterIndex()], 1.0e-6f) << id;
        }
    }
    EXPECT_FLOAT_EQ (value (*p, "bpm"), presetBpm);
    EXPECT_FLOAT_EQ (value (*p, "swing"), presetSwing);
    EXPECT_FLOAT_EQ (value (*p, "pattern"), 4.0f);
    EXPECT_EQ (p->getSampleName (0), "Built-in Kick");
    // The preset's name outlives the undo, but the sound no longer matches it, hence the modified
    // flag.
    EXPECT_EQ (p->getPresetName(), factory[2].name);
    EXPECT_TRUE (p->isPresetModified());
}

TEST (Undo, RandomiseThenUndoRestoresTheSound)
{
    for (int voice = 0; voice <= bv::SoundRandomizer::voiceAll; ++voice)
    {
        SCOPED_TRACE (voice);
        auto p = bvtest::makeStandalone();
        auto& deck = voice % 2 == 0 ? *p : *p->getDeckB(); // either deck keeps its own stack
        const auto before = allValues (deck);
        const auto words = allWords (deck.getPatterns());

        deck.pushUndoSnapshot();
        juce::Random random ((juce::int64) (7 + voice));
        bv::SoundRandomizer::randomizeVoice (deck.getParameterState(), voice, random);
        // If the random draw changed nothing, the checks after the undo would pass without proving
        // anything.
        ASSERT_NE (allValues (deck), before);

        ASSERT_TRUE (deck.undo());
        const auto after = allValues (deck);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR (after[i], before[i], 1.0e-6f) << i;
        EXPECT_EQ (allWords (deck.getPatterns()), words);
        // One push allows one undo, so this also shows that randomizeVoice adds no snapshot of its
        // own.
        EXPECT_FALSE (deck.undo());
    }
}
