// The editor's timer tick, called directly (headless JUCE never counts as the foreground
// process): the pattern slots' play tint, the grid's play step, deck B on the Live tab, the
// CPU meter's rise and fall, the gain-reduction text and the tempo knob of each client.
#include "editor/PluginEditor.h"
#include "editor/widgets/CpuMeter.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Section.h"
#include "panels/sequencer/SequencerComponent.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"
#include "support/AudioSide.h"

#include <gtest/gtest.h>

namespace
{
// Builds a real processor and editor, writes the values the audio side would publish, calls
// timerCallback() by hand and reads what the widgets then show. Writing has to come before the
// tick, because the checks look at what that tick carried from the processor to the screen.
// Ticking owns the pair and finds the slots and the grid, and publish() sets the sequencer state
// of either deck. The CPU meter's test stands apart: it drives a meter on its own, with no editor.
const juce::Colour playTint (0x4cff2e3a), plainSlot (0xff10141b);

struct Ticking
{
    explicit Ticking (juce::AudioProcessor::WrapperType client = juce::AudioProcessor::wrapperType_VST3)
        : processor (bvtest::makeProcessor (client)),
          editor (dynamic_cast<BrumvelAudioProcessorEditor*> (processor->createEditor()))
    {}

    // Declared before the editor so that it exists when createEditor() is called on it, and so
    // that it outlives the editor on destruction.
    std::unique_ptr<BrumvelAudioProcessor> processor;
    std::unique_ptr<BrumvelAudioProcessorEditor> editor;

    juce::Component& card()
    {
        // Looked up afresh on each call and under either title, so the helpers also work once the
        // Live tab is open.
        return *bvtest::findFirst<bv::Section> (
            *editor, [] (bv::Section& s) { return s.getTitle() == "Sequencer" || s.getTitle() == "Edit"; });
    }
    // Indices count from 0 and button texts from 1: slot (4) is the button "5".
    juce::Button& slot (int i) { return *bvtest::findButton (card(), juce::String (i + 1)); }
    bv::SequencerComponent& grid()
    {
        return *bvtest::findFirst<bv::SequencerComponent> (*editor, [] (auto&) { return true; });
    }

    /** The slots carrying the play tint. */
    std::vector<int> tinted()
    {
        std::vector<int> found;
        for (int i = 0; i < 8; ++i)
        {
            const auto c = slot (i).findColour (juce::TextButton::buttonColourId);
            // A third colour fails here, so a slot with an unexpected colour cannot pass as merely
            // untinted.
            EXPECT_TRUE (c == playTint || c == plainSlot) << i << " " << c.toString();
            if (c == playTint)
                found.push_back (i);
        }
        return found;
    }
};

void publish (BrumvelAudioProcessor& deck, bool running, int step, int playing)
{
    // Step and pattern are both counted from 0 here, unlike the "pattern" parameter, which counts
    // from 1.
    deck.getDeckEngine().sequencer.sequencerRunning.store (running);
    deck.getDeckEngine().sequencer.currentStep.store (step);
    deck.getDeckEngine().sequencer.playingPattern.store (playing);
}
} // namespace

TEST (EditorTimer, OnlyAPlayingSlotThatIsNotEditedIsTinted)
{
    Ticking t;
    const struct
    {
        bool running;
        int playing, edited;
        std::vector<int> tint;
        int playStep;
    } cases[] = {
        { true, 4, 1, { 4 }, 9 }, // plays 5 while 2 is edited
        { true, 2, 2, {}, 9 }, // the edited slot plays: toggle on, no tint
        { false, 4, 1, {}, -1 }, // stopped: no tint and no play step
        { true, 0, 7, { 0 }, 9 },
    };
    // One editor serves all rows, so each row also checks that the state of the one before is
    // gone: the second passes only if slot 4 has lost its tint.
    for (const auto& c : cases)
    {
        // Edited slot 1 is written as parameter value 2.
        t.processor->setParameterFromUi ("pattern", (float) (c.edited + 1));
        publish (*t.processor, c.running, 9, c.playing);
        t.editor->timerCallback();
        EXPECT_EQ (t.tinted(), c.tint) << c.playing << " " << c.edited;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (t.slot (i).getToggleState(), i == c.edited);
        EXPECT_EQ (t.grid().getPlayStep(), c.playStep);
        EXPECT_EQ (t.grid().getEditedPattern(), c.edited);
    }
}

TEST (EditorTimer, DeckBOnTheLiveTabPlaysOnlyWhileLiveRuns)
{
    Ticking t;
    ASSERT_NE (t.processor->getDeckB(), nullptr);
    auto& deckB = *t.processor->getDeckB();
    t.editor->showTab (7);
    bvtest::findButton (t.card(), "B")->triggerClick();
    // triggerClick() posts a message instead of clicking at once, so the queue has to run before
    // deck B is the edited deck.
    bvtest::pumpMessages (20);

    deckB.setParameterFromUi ("pattern", 3.0f);
    publish (deckB, true, 5, 6);
    // Deck A is stopped, so a tint or play step seen below could come only from deck B's published
    // state.
    publish (*t.processor, false, -1, 0);
    t.editor->timerCallback();
    EXPECT_EQ (&t.grid().getPatternStore(), &deckB.getPatterns());
    EXPECT_TRUE (t.slot (2).getToggleState());
    EXPECT_EQ (t.tinted(), std::vector<int> {}) << "Live is off: deck B is not heard";
    EXPECT_EQ (t.grid().getPlayStep(), -1);

    t.processor->setParameterFromUi ("liveOn", 1.0f);
    t.processor->prepareToPlay (44100.0, 512);
    ASSERT_TRUE (t.processor->isLiveRunning());
    // Published again so that the tick sees these values whatever prepareToPlay() did to deck B's
    // sequencer.
    publish (deckB, true, 5, 6);
    t.editor->timerCallback();
    EXPECT_EQ (t.tinted(), std::vector<int> { 6 });
    EXPECT_EQ (t.grid().getPlayStep(), 5);

    // Undo follows deck B's history.
    EXPECT_FALSE (bvtest::findButton (*t.editor, "Undo")->isEnabled());
    // The snapshot goes straight to deck B, and the button is read after a tick because no click
    // has told the editor about it.
    deckB.pushUndoSnapshot();
    t.editor->timerCallback();
    EXPECT_TRUE (bvtest::findButton (*t.editor, "Undo")->isEnabled());
}

TEST (EditorTimer, CpuMeterRisesAtOnceAndFallsByEightPercentOfTheGap)
{
    bv::CpuMeter meter;
    meter.follow (0.5f);
    EXPECT_FLOAT_EQ (meter.level, 0.5f);
    EXPECT_EQ (meter.shownPercent, 50);

    meter.follow (0.0f);
    EXPECT_FLOAT_EQ (meter.level, 0.46f);
    EXPECT_EQ (meter.shownPercent, 46);
    // A fall closes 8 % of the gap, whatever its size: from 0.46 towards 0.1 the level drops by
    // 0.0288 to 0.4312.
    meter.follow (0.1f);
    EXPECT_FLOAT_EQ (meter.level, 0.46f + (0.1f - 0.46f) * 0.08f);

    meter.follow (0.9f);
    EXPECT_FLOAT_EQ (meter.level, 0.9f);
    meter.follow (7.0f);
    EXPECT_FLOAT_EQ (meter.level, 1.5f) << "clamped";
    // Not a number counts as a load of 0, so the level falls from 1.5 to 1.38 and stays finite.
    meter.follow (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (meter.level, 1.5f * 0.92f);
}

TEST (EditorTimer, GainReductionTextRisesAtOnceFallsSlowlyAndIgnoresSmallSteps)
{
    Ticking t;
    auto* label =
        bvtest::findFirst<juce::Label> (*t.editor, [] (juce::Label& l) { return l.getText().startsWith ("GR "); });
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "GR 0.0 dB");

    const struct
    {
        float measured;
        const char* text;
    } ticks[] = {
        { 6.0f, "GR 6.0 dB" }, // a rise shows at once
        { 6.04f, "GR 6.0 dB" }, // a change of 0.05 dB or less is not shown
        { 6.2f, "GR 6.2 dB" },  { 0.0f, "GR 5.9 dB" }, // falls 0.3 dB a tick
        { 0.0f, "GR 5.6 dB" },  { 5.5f, "GR 5.5 dB" }, // never below the measured value
        { 5.5f, "GR 5.5 dB" },  { -3.0f, "GR 5.2 dB" }, // a negative reading counts as 0
    };
    for (const auto& tick : ticks)
    {
        bvtest::AudioSide::compressor (*t.processor).gainReductionDb.store (tick.measured);
        t.editor->timerCallback();
        EXPECT_EQ (label->getText(), tick.text) << tick.measured;
    }
    // The reading is still -3. From 5.2 dB the text needs 18 ticks to reach 0, and the other 22
    // check that it stays there.
    for (int i = 0; i < 40; ++i)
        t.editor->timerCallback();
    EXPECT_EQ (label->getText(), "GR 0.0 dB") << "and never below 0";
}

TEST (EditorTimer, TheStandaloneTempoKnobNeverShowsTheDawTempo)
{
    for (auto client : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        Ticking t (client);
        auto* tempo = bvtest::findFirst<bv::Knob> (*t.editor, [] (bv::Knob& k) { return k.getParamId() == "bpm"; });
        ASSERT_NE (tempo, nullptr);
        // Both clients get the same host tempo, so the client type alone decides whether the knob
        // stays attached to its parameter.
        bvtest::AudioSide::positionSource (*t.processor).hostBpm.store (133.0);
        t.editor->timerCallback();
        const bool plugin = client != juce::AudioProcessor::wrapperType_Standalone;
        EXPECT_EQ (tempo->isAttached(), ! plugin);
        EXPECT_EQ (tempo->getCaptionText() == "TEMPO", ! plugin) << tempo->getCaptionText();
    }
}
