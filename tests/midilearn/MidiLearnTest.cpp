/*
 * Drives bv::MidiLearn directly, one message at a time, and reads the effect from two small
 * processors acting as decks A and B, from counters behind the action interface and from the
 * number of events left in the buffer. A mapping takes three steps in a fixed order: arm names the
 * target, process captures a message as its source, and commit enters the pair in the map. From
 * then on process writes matching messages straight to the parameter, while the parameter's
 * listeners hear of it at flushNotifications.
 */
#include "processor/MidiLearn.h"
#include "tools/BareProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** A processor with a handful of parameters to map. */
struct MiniProcessor : bv::tools::BareProcessor
{
    MiniProcessor()
    {
        // The range 0 to 10 makes real values ten times the normalised ones: the default 5 reads
        // as 0.5, and a set value of 2.5 as 0.25.
        addParameter (level =
                          new juce::AudioParameterFloat (juce::ParameterID { "level", 1 }, "Level", 0.0f, 10.0f, 5.0f));
        addParameter (mute = new juce::AudioParameterBool (juce::ParameterID { "mute", 1 }, "Mute", false));
    }

    // addParameter hands ownership to the AudioProcessor, which deletes the parameters, so these
    // pointers must not be deleted here.
    juce::AudioParameterFloat* level;
    juce::AudioParameterBool* mute;
};

struct CountingActions : bv::MidiLearn::ActionSink
{
    int autoMix = 0, buildUp = 0, record = 0;
    void autoMixAction() noexcept override { ++autoMix; }
    void buildUpAction() noexcept override { ++buildUp; }
    void recordAction() noexcept override { ++record; }
};

struct MidiLearnFixture : ::testing::Test
{
    MiniProcessor a, b;
    bv::MidiLearn learn;
    CountingActions actions;

    // The buffer holds a single event and process edits it in place, so lastPassedOn becomes 1
    // when the message was left in and 0 when it was used up.
    void send (const juce::MidiMessage& m)
    {
        juce::MidiBuffer buffer;
        buffer.addEvent (m, 0);
        learn.process (buffer, actions);
        lastPassedOn = buffer.getNumEvents();
    }

    // Takes a mapping through all three steps; the message serves as the source and does not act
    // on the target. A failing ASSERT_TRUE returns from this helper alone, so the calling test
    // still runs on.
    void learnFrom (const juce::MidiMessage& m, const juce::String& target, int mode, float value = 0.0f)
    {
        learn.arm (target, mode, value);
        send (m);
        ASSERT_TRUE (learn.commit (a, &b));
    }

    int lastPassedOn = 0;
};
} // namespace

TEST_F (MidiLearnFixture, CaptureCommitAndAbsoluteControl)
{
    learn.arm ("level", bv::MidiMapping::Absolute, 0.0f);
    EXPECT_TRUE (learn.isArmed());
    // A note-off is never captured and passes on.
    send (juce::MidiMessage::noteOff (1, 40));
    EXPECT_TRUE (learn.isArmed());
    EXPECT_EQ (lastPassedOn, 1);

    send (juce::MidiMessage::controllerEvent (2, 7, 10));
    EXPECT_FALSE (learn.isArmed());
    EXPECT_EQ (lastPassedOn, 0);
    // Channel 2 counts as 1 from zero, so controller 7 gives 1 * 128 + 7 = 135. The capture has
    // disarmed the learner, but the map does not change until commit.
    EXPECT_EQ (learn.learnedMessage.load(), (1 + 0) * 128 + 7);
    ASSERT_TRUE (learn.commit (a, &b));
    EXPECT_EQ (learn.describe ("level", 0, 0.0f), "CC 7 ch2");

    send (juce::MidiMessage::controllerEvent (2, 7, 127));
    EXPECT_FLOAT_EQ (a.level->get(), 10.0f);
    send (juce::MidiMessage::controllerEvent (2, 7, 0));
    EXPECT_FLOAT_EQ (a.level->get(), 0.0f);
    // Other channels pass through untouched.
    send (juce::MidiMessage::controllerEvent (1, 7, 127));
    EXPECT_EQ (lastPassedOn, 1);
    EXPECT_FLOAT_EQ (a.level->get(), 0.0f);
}

TEST_F (MidiLearnFixture, ModesAsATable)
{
    struct Step
    {
        juce::MidiMessage message;
        float expectedNormalised;
    };
    struct Case
    {
        const char* name;
        int mode;
        float value;
        // Selects the source to learn, note 60 or controller 20 on channel 1. It has to agree with
        // the messages in steps, or they would not match the mapping.
        bool note;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases {
        { "absolute note",
          bv::MidiMapping::Absolute,
          0.0f,
          true,
          { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 1.0f },
            { juce::MidiMessage::noteOff (1, 60), 0.0f } } },
        { "toggle note",
          bv::MidiMapping::Toggle,
          0.0f,
          true,
          { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 1.0f },
            { juce::MidiMessage::noteOff (1, 60), 1.0f },
            { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0.0f } } },
        { "set value cc",
          bv::MidiMapping::SetValue,
          2.5f,
          false,
          { { juce::MidiMessage::controllerEvent (1, 20, 63), 0.5f },
            { juce::MidiMessage::controllerEvent (1, 20, 64), 0.25f } } },
        { "momentary cc",
          bv::MidiMapping::Momentary,
          0.0f,
          false,
          { { juce::MidiMessage::controllerEvent (1, 20, 64), 1.0f },
            { juce::MidiMessage::controllerEvent (1, 20, 63), 0.0f } } },
        { "momentary note",
          bv::MidiMapping::Momentary,
          0.0f,
          true,
          { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 1.0f },
            { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 0.0f } } },
    };
    for (const auto& c : cases)
    {
        learn.clear (a, &b);
        // The cases share one fixture, so each starts again from an empty map and 0.5. The
        // set-value case depends on this: its controller value 63 is below the press threshold of
        // 64 and must leave 0.5 standing. Because the reset comes before learning, it also shows
        // that the captured value 100, a press, did not already set 0.25.
        a.level->setValueNotifyingHost (0.5f);
        learnFrom (c.note ? juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)
                          : juce::MidiMessage::controllerEvent (1, 20, 100),
                   "level", c.mode, c.value);
        for (const auto& s : c.steps)
        {
            send (s.message);
            // getValue is private in AudioParameterFloat but public in its base class, hence the
            // cast.
            EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (a.level)->getValue(), s.expectedNormalised, 1e-6)
                << c.name;
        }
    }
}

TEST_F (MidiLearnFixture, NewMappingsReplaceConflictingOnes)
{
    learnFrom (juce::MidiMessage::controllerEvent (1, 1, 0), "level", 0);
    // Same control, new source: the old source is dropped.
    learnFrom (juce::MidiMessage::controllerEvent (1, 2, 0), "level", 0);
    ASSERT_EQ (learn.getMap().size(), 1u);
    EXPECT_EQ (learn.getMap()[0].number, 2);
    // Same source, other control: it moves.
    learnFrom (juce::MidiMessage::controllerEvent (1, 2, 0), "mute", bv::MidiMapping::Toggle);
    ASSERT_EQ (learn.getMap().size(), 1u);
    EXPECT_EQ (learn.getMap()[0].target, "mute");
    EXPECT_EQ (learn.describe ("level", 0, 0.0f), "");

    learnFrom (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), "level", bv::MidiMapping::SetValue, 1.0f);
    // Note 60 is named C3, counting octaves as 60 / 12 - 2 = 3. Channel 1 is left out of the text,
    // while channel 2 above appears as "ch2".
    EXPECT_EQ (learn.describe ("level", bv::MidiMapping::SetValue, 1.0f), "Note C3");
    // Mode and value are part of what identifies the entry, so they repeat those it was learnt
    // with. The toggle on "mute" is the one entry that remains.
    learn.remove ("level", bv::MidiMapping::SetValue, 1.0f, a, &b);
    EXPECT_EQ (learn.getMap().size(), 1u);
}

TEST_F (MidiLearnFixture, DeckBTargetsAndActions)
{
    learnFrom (juce::MidiMessage::controllerEvent (1, 3, 0), "B:level", 0);
    learnFrom (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 1), "action:autoMix", 0);
    learnFrom (juce::MidiMessage::noteOn (1, 37, (juce::uint8) 1), "action:buildUp", 0);
    learnFrom (juce::MidiMessage::controllerEvent (1, 4, 0), "action:record", 0);

    send (juce::MidiMessage::controllerEvent (1, 3, 127));
    EXPECT_FLOAT_EQ (b.level->get(), 10.0f);
    EXPECT_FLOAT_EQ (a.level->get(), 5.0f);

    send (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100));
    // The release must not count as a second trigger: autoMix is still expected to be 1 below.
    send (juce::MidiMessage::noteOff (1, 36));
    send (juce::MidiMessage::noteOn (1, 37, (juce::uint8) 100));
    send (juce::MidiMessage::controllerEvent (1, 4, 10)); // a release: nothing
    send (juce::MidiMessage::controllerEvent (1, 4, 100));
    EXPECT_EQ (actions.autoMix, 1);
    EXPECT_EQ (actions.buildUp, 1);
    EXPECT_EQ (actions.record, 1);

    // Without deck B the "B:" mapping compiles to nothing and its messages pass on.
    learn.rebuild (a, nullptr);
    send (juce::MidiMessage::controllerEvent (1, 3, 0));
    EXPECT_EQ (lastPassedOn, 1);
    // Value 0 would have moved the parameter to 0.0 had the mapping still been live, so 10 shows
    // that the message had no effect.
    EXPECT_FLOAT_EQ (b.level->get(), 10.0f);
}

TEST_F (MidiLearnFixture, DroppedCaptures)
{
    learn.arm ("level", 0, 0.0f);
    send (juce::MidiMessage::controllerEvent (1, 9, 1));
    // The message has already been captured here, so cancel must discard a finished capture as
    // well as a waiting one; otherwise commit would still map controller 9.
    learn.cancel();
    EXPECT_FALSE (learn.commit (a, &b));
    EXPECT_TRUE (learn.getMap().empty());

    // A capture with no pending target is dropped too.
    learn.learnedMessage.store (5);
    EXPECT_FALSE (learn.commit (a, &b));
    EXPECT_TRUE (learn.getMap().empty());
}

TEST_F (MidiLearnFixture, AtMost128CompiledEntriesAndFlushTellsListeners)
{
    std::vector<bv::MidiMapping> many;
    for (int i = 0; i < 130; ++i)
    {
        bv::MidiMapping m;
        // Indices 0 to 127 fill channel 1 with controllers 0 to 127; indices 128 and 129 become
        // controllers 0 and 1 on channel 2, so no two mappings share a source.
        m.channel = 1 + i / 128;
        m.number = i % 128;
        m.target = "level";
        m.mode = bv::MidiMapping::SetValue;
        // The value tells which mapping acted: index 127 sets 127 % 10 = 7, the level expected
        // below.
        m.value = (float) (i % 10);
        many.push_back (m);
    }
    learn.setMap (many, a, &b);
    send (juce::MidiMessage::controllerEvent (2, 1, 127)); // the 130th mapping: not compiled
    EXPECT_EQ (lastPassedOn, 1);
    send (juce::MidiMessage::controllerEvent (1, 127, 127)); // the 128th: compiled
    EXPECT_EQ (lastPassedOn, 0);
    EXPECT_FLOAT_EQ (a.level->get(), 7.0f);

    struct Listener : juce::AudioProcessorParameter::Listener
    {
        int calls = 0;
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
    } listener;
    // The message sent above has left a change waiting. Flushing it before the listener is added
    // keeps it out of the count, so the single call expected later belongs to controller 5, which
    // moves the level from 7 to 5.
    learn.flushNotifications();
    a.level->addListener (&listener);
    send (juce::MidiMessage::controllerEvent (1, 5, 127));
    EXPECT_EQ (listener.calls, 0); // nothing on the audio thread
    learn.flushNotifications();
    EXPECT_EQ (listener.calls, 1);
    // The listener is a local of this test, while the parameter lives on in the fixture and would
    // keep a dangling pointer.
    a.level->removeListener (&listener);
}
