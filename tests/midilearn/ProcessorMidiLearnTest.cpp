/*
 * Checks MIDI mappings end to end through BrumvelAudioProcessor, with blocks and timer ticks
 * called by hand so that the work of each can be told apart. A block captures the source and
 * applies mapped values at once; entering a learnt mapping in the map and starting or stopping a
 * recording wait for timerCallback. Later tests save the state of one processor and restore it
 * into a second, which must then respond to the same messages, or set the map directly to reach
 * values and event counts that learning would not give.
 */
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
using juce::MidiMessage;

/** Arms a target, sends the source through processBlock and lets the timer commit it. */
void learn (BrumvelAudioProcessor& p, Renderer& r, const MidiMessage& source, const juce::String& target,
            int mode = bv::MidiMapping::Absolute, float v = 0.0f)
{
    // The order matters: the message is taken as a source only while a target is armed, and the
    // mapping exists only after the tick. The captured message is not applied to the target.
    p.armMidiLearn (target, mode, v);
    EXPECT_TRUE (p.isMidiLearnArmed());
    r.send (source);
    EXPECT_FALSE (p.isMidiLearnArmed());
    p.timerCallback();
}
} // namespace

TEST (ProcessorMidiLearn, CaptureCommitThenTheParameterFollows)
{
    auto p = bvtest::makePlugin();
    Renderer r (*p);

    learn (*p, r, MidiMessage::controllerEvent (2, 7, 10), "fmIndex");
    const auto map = p->getMidiMap();
    ASSERT_EQ (map.size(), 1u);
    EXPECT_FALSE (map[0].isNote);
    EXPECT_EQ (map[0].channel, 2);
    EXPECT_EQ (map[0].number, 7);
    EXPECT_EQ (p->describeMidiMapping ("fmIndex", 0, 0.0f), "CC 7 ch2");

    // The capture itself set nothing; values that follow do, at once and for the host.
    EXPECT_FLOAT_EQ (value (*p, "fmIndex"), 1.5f);
    r.send (MidiMessage::controllerEvent (2, 7, 127));
    // fmIndex runs from 0 to 8, so controller value 127 lands on 8.0 and 0 on 0.0.
    EXPECT_FLOAT_EQ (value (*p, "fmIndex"), 8.0f);
    r.send (MidiMessage::controllerEvent (2, 7, 0));
    EXPECT_FLOAT_EQ (value (*p, "fmIndex"), 0.0f);
    p->timerCallback();
    // The parameter state keeps this raw value up to date through a parameter listener, so it is a
    // separate copy from the parameter itself and is checked after the tick.
    EXPECT_FLOAT_EQ ((float) p->getParameterState().getRawParameterValue ("fmIndex")->load(), 0.0f);

    // The same controller on another channel is not mapped and plays on.
    r.send (MidiMessage::controllerEvent (3, 7, 127));
    EXPECT_FLOAT_EQ (value (*p, "fmIndex"), 0.0f);
}

TEST (ProcessorMidiLearn, ModesAsATable)
{
    struct Case
    {
        const char* name;
        const char* target;
        // The numbers follow the case names: 0 is absolute, 1 toggle, 2 set value and 3 momentary.
        int mode;
        float setValue;
        // Notes and controllers are not mixed within a case, because the first message decides
        // which kind of source is learnt.
        std::vector<MidiMessage> sent;
        float expected; // real value afterwards
    };
    const auto on = [] (int v = 100) { return MidiMessage::noteOn (1, 60, (juce::uint8) v); };
    const auto off = [] { return MidiMessage::noteOff (1, 60); };
    const auto cc = [] (int v) { return MidiMessage::controllerEvent (1, 20, v); };

    // Expected values build on the defaults of a new processor: compOn starts at 1, so one toggle
    // gives 0 and two give 1 again, and fmIndex stays at 1.5 when a message does nothing. A set
    // value of 40 lies beyond the range and ends at its top, 8.
    const std::vector<Case> cases = {
        { "absolute note press", "fmIndex", 0, 0.0f, { on() }, 8.0f },
        { "absolute note release", "fmIndex", 0, 0.0f, { on(), off() }, 0.0f },
        { "absolute controller", "fmIndex", 0, 0.0f, { cc (127) }, 8.0f },
        { "toggle press", "compOn", 1, 0.0f, { on() }, 0.0f },
        { "toggle twice", "compOn", 1, 0.0f, { on(), on() }, 1.0f },
        { "toggle release does nothing", "compOn", 1, 0.0f, { off() }, 1.0f },
        { "toggle controller 64 presses", "compOn", 1, 0.0f, { cc (64) }, 0.0f },
        { "toggle controller 63 does nothing", "compOn", 1, 0.0f, { cc (63) }, 1.0f },
        { "set value on press", "fmIndex", 2, 4.25f, { on() }, 4.25f },
        { "set value ignores release", "fmIndex", 2, 4.25f, { off() }, 1.5f },
        { "set value is snapped to the range", "fmIndex", 2, 40.0f, { on() }, 8.0f },
        { "momentary press", "compScKick", 3, 0.0f, { on() }, 1.0f },
        { "momentary release", "compScKick", 3, 0.0f, { on(), off() }, 0.0f },
        { "momentary note-on velocity 0 releases", "compScKick", 3, 0.0f, { on(), on (0) }, 0.0f },
        { "momentary controller 63 releases", "compScKick", 3, 0.0f, { cc (64), cc (63) }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for every case keeps one case's map and parameter values out of the
        // next.
        auto p = bvtest::makePlugin();
        Renderer r (*p);
        const bool controller = c.sent.front().isController();
        // The source matches what the case sends: note 60 or controller 20, both on channel 1. For
        // the toggle cases the learnt note is itself a press; had it acted, compOn would already
        // be 0 and the results would be reversed.
        learn (*p, r, controller ? cc (1) : on(), c.target, c.mode, c.setValue);
        ASSERT_EQ (p->getMidiMap().size(), 1u);
        for (const auto& m : c.sent)
            r.send (m);
        EXPECT_FLOAT_EQ (value (*p, c.target), c.expected);
    }
}

TEST (ProcessorMidiLearn, DeckBTargetsAndActions)
{
    auto p = bvtest::makePlugin();
    Renderer r (*p);

    learn (*p, r, MidiMessage::controllerEvent (1, 30, 5), "B:fmIndex");
    // Read before the message is sent, so that deck A is compared with its own earlier value and a
    // "B:" target leaking into deck A would show.
    const float deckA = value (*p, "fmIndex");
    r.send (MidiMessage::controllerEvent (1, 30, 127));
    EXPECT_FLOAT_EQ (value (*p->getDeckB(), "fmIndex"), 8.0f);
    EXPECT_FLOAT_EQ (value (*p, "fmIndex"), deckA);

    learn (*p, r, MidiMessage::noteOn (16, 10, (juce::uint8) 100), "action:autoMix", bv::MidiMapping::Momentary);
    learn (*p, r, MidiMessage::noteOn (16, 11, (juce::uint8) 100), "action:buildUp", bv::MidiMapping::Momentary);
    EXPECT_EQ (p->getAutoMixState(), bv::autoMixIdle);
    EXPECT_EQ (p->getBuildUpState(), bv::buildUpIdle);

    r.send (MidiMessage::noteOff (16, 11)); // releases never act
    EXPECT_EQ (p->getBuildUpState(), bv::buildUpIdle);
    r.send (MidiMessage::noteOn (16, 11, (juce::uint8) 100));
    // The test asks only that build-up has left idle, not which of its other states it is in.
    EXPECT_NE (p->getBuildUpState(), bv::buildUpIdle);
    r.send (MidiMessage::noteOn (16, 11, (juce::uint8) 100)); // a second press cancels
    EXPECT_EQ (p->getBuildUpState(), bv::buildUpIdle);

    r.send (MidiMessage::noteOn (16, 10, (juce::uint8) 100));
    EXPECT_NE (p->getAutoMixState(), bv::autoMixIdle);
    r.send (MidiMessage::noteOn (16, 10, (juce::uint8) 100));
    // Build-up is checked straight after the block that cancels it, whereas the auto mix state is
    // checked after a timer tick.
    p->timerCallback();
    EXPECT_EQ (p->getAutoMixState(), bv::autoMixIdle);
}

TEST (ProcessorMidiLearn, RecordActionRecordsInTheStandaloneOnly)
{
    for (const bool standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        auto p = standalone ? bvtest::makeStandalone() : bvtest::makePlugin();
        Renderer r (*p);
        // The learnt value 127 is already a press, and learn ends with a timer tick. The first
        // check of isRecordingNow below would therefore fail in the standalone if capturing also
        // triggered the action.
        learn (*p, r, MidiMessage::controllerEvent (1, 50, 127), "action:record");
        const auto folder = BrumvelAudioProcessor::getRecordingsFolder();
        // Counted before the press, so that the plug-in case can show that no file was created,
        // besides not being in the recording state.
        const auto filesBefore = folder.getNumberOfChildFiles (juce::File::findFiles);

        r.send (MidiMessage::controllerEvent (1, 50, 127));
        EXPECT_FALSE (p->isRecordingNow()); // the timer starts it
        p->timerCallback();
        EXPECT_EQ (p->isRecordingNow(), standalone);

        if (! standalone)
        {
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), filesBefore);
            continue;
        }
        // Fetched while the recording is running and kept, because the last check looks for this
        // same file after the recording has stopped.
        const auto file = p->getRecordingFile();
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_TRUE (file.getFileName().startsWith ("Velmora "));
        r.block();
        r.send (MidiMessage::controllerEvent (1, 50, 0)); // release: nothing
        p->timerCallback();
        EXPECT_TRUE (p->isRecordingNow());
        // 100 is at or above the press threshold of 64, so it acts as a second press and ends the
        // recording, again at the next tick. The 0 sent before it was a release and left the
        // recording running.
        r.send (MidiMessage::controllerEvent (1, 50, 100));
        p->timerCallback();
        EXPECT_FALSE (p->isRecordingNow());
        EXPECT_TRUE (file.existsAsFile());
    }
}

TEST (ProcessorMidiLearn, TheMapLivesInTheState)
{
    auto p = bvtest::makePlugin();
    Renderer r (*p);
    learn (*p, r, MidiMessage::noteOn (4, 62, (juce::uint8) 90), "B:snTune", bv::MidiMapping::SetValue, 3.5f);
    learn (*p, r, MidiMessage::controllerEvent (1, 1, 0), "fmIndex");

    auto q = bvtest::makePlugin();
    restore (*q, stateOf (*p));
    ASSERT_EQ (q->getMidiMap().size(), 2u);
    // The lookup needs the same target, mode and value as were learnt, so a non-empty text also
    // shows that 3.5 survived the state. Note 62 is D3: 62 = 5 * 12 + 2, octave 5 - 2 = 3.
    EXPECT_EQ (q->describeMidiMapping ("B:snTune", bv::MidiMapping::SetValue, 3.5f), "Note D3 ch4");

    // The restored map dispatches: the lookup was rebuilt with deck B known.
    Renderer rq (*q);
    rq.send (MidiMessage::noteOn (4, 62, (juce::uint8) 90));
    EXPECT_FLOAT_EQ (value (*q->getDeckB(), "snTune"), 3.5f);
    rq.send (MidiMessage::controllerEvent (1, 1, 127));
    EXPECT_FLOAT_EQ (value (*q, "fmIndex"), 8.0f);
}

TEST (ProcessorMidiLearn, AnActionLearntByTheOverlayKeepsItsModeThroughTheState)
{
    // The overlay and the Live panel learn actions with the mode Action.
    auto p = bvtest::makePlugin();
    Renderer r (*p);
    learn (*p, r, MidiMessage::controllerEvent (3, 20, 127), "action:buildUp", bv::MidiMapping::Action);
    EXPECT_EQ (p->describeMidiMapping ("action:buildUp", bv::MidiMapping::Action, 0.0f), "CC 20 ch3");

    auto q = bvtest::makePlugin();
    restore (*q, stateOf (*p));
    ASSERT_EQ (q->getMidiMap().size(), 1u);
    // Action targets are learnt with other modes elsewhere in these tests and still work, so a
    // mode altered on restore would not show in the behaviour alone; it is compared directly.
    EXPECT_EQ (q->getMidiMap()[0].mode, (int) bv::MidiMapping::Action);
    Renderer rq (*q);
    rq.send (MidiMessage::controllerEvent (3, 20, 127));
    EXPECT_NE (q->getBuildUpState(), bv::buildUpIdle);
}

TEST (ProcessorMidiLearn, AValueThatIsNoNumberNeverReachesAParameter)
{
    auto p = bvtest::makePlugin();
    Renderer r (*p);
    // setMidiMap enters the mapping without learning. The fields are, in order: note or
    // controller, channel, number, target, mode and value.
    p->setMidiMap ({ bv::MidiMapping { false, 1, 5, "fmIndex", bv::MidiMapping::SetValue,
                                       std::numeric_limits<float>::quiet_NaN() } });
    r.send (MidiMessage::controllerEvent (1, 5, 127));
    // Comparisons with a NaN are false, so an ordinary clamp to the range can let it through. Both
    // the real and the normalised value are checked.
    EXPECT_TRUE (std::isfinite (value (*p, "fmIndex")));
    EXPECT_TRUE (std::isfinite (param (*p, "fmIndex").getValue()));
}

TEST (ProcessorMidiLearn, TheStateHoldsTheLatestMappedValueHoweverManyEventsCame)
{
    // Searches only the direct children of the given tree. A missing entry returns -1000, which
    // cannot be mistaken for the 8.0 expected of fmIndex, as a default of 0 might be for some
    // other parameter.
    const auto storedValue = [] (const juce::ValueTree& deck, const juce::String& id) {
        for (const auto& c : deck)
            if (c.hasType ("PARAM") && c["id"].toString() == id)
                return (float) c["value"];
        return -1000.0f;
    };

    struct Case
    {
        const char* what;
        // Events are counted per mapping, and two mappings are fed, so the first case sends 1200
        // messages in its block and the second 80 in each of 25 blocks.
        int blocks, eventsPerBlock;
        bool timerTick;
    };
    for (const auto& c : { Case { "600 events in one block, then a timer tick", 1, 600, true },
                           Case { "25 blocks of 40 events, no tick before the save", 25, 40, false } })
    {
        SCOPED_TRACE (c.what);
        auto p = bvtest::makePlugin();
        Renderer r (*p);
        p->setMidiMap ({ { false, 1, 1, "fmIndex", bv::MidiMapping::Absolute, 0.0f },
                         { false, 1, 2, "B:snTune", bv::MidiMapping::Absolute, 0.0f } });

        int sent = 0;
        for (int b = 0; b < c.blocks; ++b)
        {
            juce::MidiBuffer midi;
            // sent runs on across blocks, so the values keep changing instead of restarting with
            // every block. The remainder by blockSize keeps the sample position inside the block
            // even when there are more events than samples.
            for (int i = 0; i < c.eventsPerBlock; ++i, ++sent)
            {
                midi.addEvent (MidiMessage::controllerEvent (1, 1, sent % 128), i % r.blockSize);
                // Steps of 7 give deck B a different sequence from deck A: at sent = 19 the values
                // are 133 % 128 = 5 and 19. Swapped targets would therefore not go unnoticed.
                midi.addEvent (MidiMessage::controllerEvent (1, 2, (sent * 7) % 128), i % r.blockSize);
            }
            r.block (midi);
        }
        // The last events set 127/127 of fmIndex's range and a known value of deck B's snTune.
        juce::MidiBuffer last;
        last.addEvent (MidiMessage::controllerEvent (1, 1, 127), 0);
        last.addEvent (MidiMessage::controllerEvent (1, 2, 0), 1);
        r.block (last);
        if (c.timerTick)
            p->timerCallback();

        // In the case without a tick, nothing but the save itself can bring the latest values into
        // the stored tree.
        const auto state = treeOf (stateOf (*p));
        EXPECT_FLOAT_EQ (value (*p, "fmIndex"), 8.0f);
        EXPECT_FLOAT_EQ (storedValue (state, "fmIndex"), 8.0f);
        // Controller value 0 maps to the normalised 0, so the expected number is taken from the
        // parameter's own range.
        const float lowest = param (*p->getDeckB(), "snTune").convertFrom0to1 (0.0f);
        EXPECT_FLOAT_EQ (value (*p->getDeckB(), "snTune"), lowest);
        // Deck B's parameters are stored one level further down, in the first child of the "DeckB"
        // node, and storedValue does not descend by itself.
        EXPECT_FLOAT_EQ (storedValue (state.getChildWithName ("DeckB").getChild (0), "snTune"), lowest);
    }
}
