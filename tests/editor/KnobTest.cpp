// The parameter knob: layout, colours, binding, the external (host tempo) value and its
// return to the parameter.
#include "EditorTestSupport.h"
#include "editor/widgets/Knob.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Each test builds its knobs over a plugin of its own and compares three things that can drift
// apart: the slider's value, the text in its box and the parameter behind it. Knobs are locals of
// the test body, so they are gone before the fixture drops the processor whose state they are
// bound to.
class KnobTest : public ::testing::Test
{
protected:
    // Must stay above state, which is initialised from it: members are built in order of
    // declaration.
    std::unique_ptr<BrumvelAudioProcessor> processor = bvtest::makePlugin();
    juce::AudioProcessorValueTreeState& state = processor->getParameterState();

    // The slider's value box is a Label child. Without one the result is an empty string, so a
    // comparison fails instead of crashing.
    juce::String textBoxText (bv::Knob& knob)
    {
        auto* box = bvtest::findFirst<juce::Label> (knob.slider, [] (juce::Label&) { return true; });
        return box != nullptr ? box->getText() : juce::String();
    }

    void setBpm (float bpm)
    {
        auto* p = state.getParameter ("bpm");
        // The host-side setter takes a value from 0 to 1, so the tempo is converted first.
        p->setValueNotifyingHost (p->convertTo0to1 (bpm));
    }
};
} // namespace

TEST_F (KnobTest, CaptionTakesFifteenPixelsOrAllOfASmallKnob)
{
    bv::Knob knob (state, "swing", "Swing", 0xffff2e3a);
    // The caption gets the smaller of 15 and the height, the slider the rest: 80 gives 15 + 65,
    // while 10 gives 10 + 0.
    const struct
    {
        int height, caption, slider;
    } cases[] = { { 80, 15, 65 }, { 15, 15, 0 }, { 10, 10, 0 } };
    for (auto c : cases)
    {
        knob.setSize (68, c.height);
        // The slider's value box is a Label too, so the search accepts only a direct child of the
        // knob.
        auto* caption =
            bvtest::findFirst<juce::Label> (knob, [&] (juce::Label& l) { return l.getParentComponent() == &knob; });
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (0, 0, 68, c.caption)) << c.height;
        EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, c.caption, 68, c.slider)) << c.height;
    }

    knob.useCompactLayout();
    // The knob is still 10 high from the last case, where the slider had no height, so the old
    // layout could not pass here.
    EXPECT_EQ (knob.slider.getBounds(), knob.getLocalBounds());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 40);
    // The caption remains a child and is merely hidden, which is why the same search still finds
    // it.
    EXPECT_FALSE (bvtest::findFirst<juce::Label> (knob, [&] (juce::Label& l) {
                      return l.getParentComponent() == &knob;
                  })->isVisible());
}

TEST_F (KnobTest, BindsToItsParameterWithCaptionColoursAndLearnTag)
{
    bv::Knob knob (state, "bpm", "Tempo", 0xffff0000);
    knob.setSize (64, 64);
    EXPECT_EQ (knob.getCaptionText(), "TEMPO");
    EXPECT_TRUE (knob.isAttached());
    EXPECT_DOUBLE_EQ (knob.slider.getMinimum(), 60.0);
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 200.0);

    setBpm (150.0f);
    EXPECT_NEAR (knob.slider.getValue(), 150.0, 1e-3);
    // Sent synchronously, so that the parameter has the value before the next line reads it.
    knob.slider.setValue (90.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor->paramValue ("bpm"), 90.0f, 1e-3f);

    // Value text: the accent's hue at saturation 0.25, brightened by 0.4.
    const auto text = knob.slider.findColour (juce::Slider::textBoxTextColourId);
    // Red at saturation 0.25 has green and blue near 191; brightening by 0.4 moves them to 255 -
    // 64 / 1.4, about 209. The distance of 1 leaves room for rounding.
    EXPECT_LE (edtest::colourDistance (text, juce::Colour (255, 209, 209)), 1) << text.toDisplayString (true);
    EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xffff0000u);

    // ParameterGesturesTest finds the bound controls by this property and reads the mode beside
    // it.
    EXPECT_EQ (knob.getProperties()["midiLearnParam"].toString(), "bpm");
    EXPECT_EQ ((int) knob.getProperties()["midiLearnMode"], 0);

    knob.setTooltip ("Tempo of the sequencer");
    EXPECT_EQ (knob.slider.getTooltip(), "Tempo of the sequencer");
    auto* box = bvtest::findFirst<juce::Label> (knob.slider, [] (juce::Label&) { return true; });
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getTooltip(), "Tempo of the sequencer");
}

TEST_F (KnobTest, ExternalValueDetachesAndReattaches)
{
    bv::Knob knob (state, "bpm", "Tempo", 0xffff2e3a);
    knob.setSize (64, 64);
    setBpm (134.0f);

    // "No value" on an attached knob changes nothing, not even a caption set since.
    knob.setCaptionText ("Custom");
    knob.showExternalValue (std::nullopt, "DAW Tempo");
    EXPECT_TRUE (knob.isAttached());
    EXPECT_EQ (knob.getCaptionText(), "CUSTOM");

    knob.showExternalValue (120.0, "DAW Tempo");
    EXPECT_FALSE (knob.isAttached());
    EXPECT_FALSE (knob.slider.isEnabled());
    EXPECT_EQ (knob.getCaptionText(), "DAW TEMPO");
    EXPECT_EQ (textBoxText (knob), "120.0");
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 120.0);

    // Detached: the parameter no longer moves it; the same value again does not touch it.
    setBpm (99.0f);
    // The parameter is now at 99 and the slider still at the external 120, so nothing links the
    // two.
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 120.0);
    // 77 is a marker: had the repeated 120 been applied again, the slider would be back at 120.
    knob.slider.setValue (77.0, juce::dontSendNotification);
    knob.showExternalValue (120.0, "DAW Tempo");
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 77.0);

    // Outside the range: the knob sits at its end, the text keeps the real value.
    knob.showExternalValue (250.0, "DAW Tempo");
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 200.0);
    EXPECT_EQ (textBoxText (knob), "250.0");
    // Still the 99 set while detached, so neither 120 nor 250 was written to the parameter.
    EXPECT_NEAR (processor->paramValue ("bpm"), 99.0f, 1e-3f);

    // Back to the parameter with the construction caption, following it again.
    knob.showExternalValue (std::nullopt, "DAW Tempo");
    EXPECT_TRUE (knob.isAttached());
    EXPECT_TRUE (knob.slider.isEnabled());
    EXPECT_EQ (knob.getCaptionText(), "TEMPO");
    // Reattaching takes the parameter's present value, 99, not the 134 it had before the external
    // phase.
    EXPECT_NEAR (knob.slider.getValue(), 99.0, 1e-3);
    EXPECT_EQ (textBoxText (knob), knob.slider.getTextFromValue (knob.slider.getValue()));
    EXPECT_NE (textBoxText (knob), "250.0");
    setBpm (140.0f);
    EXPECT_NEAR (knob.slider.getValue(), 140.0, 1e-3);

    // A second external phase shows the new value even if it equals the one before.
    knob.showExternalValue (250.0, "DAW Tempo");
    // Returning to the parameter has to forget the last external value. Otherwise the shortcut for
    // equal values would skip this 250 and leave the text for 140 in the box.
    EXPECT_EQ (textBoxText (knob), "250.0");
}

TEST_F (KnobTest, PaintsWithTheLookAndFeel)
{
    bv::BvLookAndFeel lf;
    bv::Knob knob (state, "masterGain", "Master", 0xffff2e3a);
    knob.setSize (68, 80);
    knob.setLookAndFeel (&lf);
    const auto file = bvtest::saveSnapshot (knob, "knob-master");
    // JUCE asserts when a look-and-feel is destroyed while a component still refers to it, so the
    // link is cut here.
    knob.setLookAndFeel (nullptr);
    EXPECT_TRUE (file.existsAsFile());
}
