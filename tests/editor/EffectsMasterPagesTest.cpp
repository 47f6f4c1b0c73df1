// The Effects and Master pages: every control in its place and bound to its parameter, the
// toggles' learn tags, the delay-time items, the valve view letting clicks through and the
// compressor meters' easing per timer tick.

#include "editor/PluginEditor.h"
#include "editor/look/Theme.h"
#include "editor/widgets/Knob.h"
#include "editor/widgets/Section.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"
#include "support/AudioSide.h"

#include <gtest/gtest.h>

namespace
{
// Opens the editor on a fresh processor and checks the Effects and Master pages card by card:
// where each control sits, which parameter it is bound to and how the compressor meters move.
// Cards are found by title, and knobs and toggles inside them by parameter id, so a control bound
// to the wrong parameter is not found or sits in the wrong place. Parameters are checked in both
// directions, from control to value and back. The meter tests write a gain reduction on the audio
// side and call timerCallback() themselves, so each step of the easing can be worked out exactly.
class Pages : public ::testing::Test
{
protected:
    // The processor can be used here although it is declared further down, because member
    // initialisers run before the constructor's body.
    Pages() { editor.reset (dynamic_cast<BrumvelAudioProcessorEditor*> (processor->createEditor())); }

    bv::Section& card (const juce::String& title)
    {
        auto* c = bvtest::findFirst<bv::Section> (*editor, [&] (bv::Section& s) { return s.getTitle() == title; });
        EXPECT_NE (c, nullptr) << title;
        return *c;
    }

    bv::Knob* knob (juce::Component& root, const juce::String& id)
    {
        // Null means that no knob under the root has this id, which one test uses to prove that an
        // id does not exist.
        return bvtest::findFirst<bv::Knob> (root, [&] (bv::Knob& k) { return k.getParamId() == id; });
    }

    juce::ToggleButton* toggle (juce::Component& root, const juce::String& id)
    {
        // Matched by the learn tag and not by the text, since the compressor's and the limiter's
        // switches both read "On".
        return bvtest::findFirst<juce::ToggleButton> (
            root, [&] (juce::ToggleButton& b) { return b.getProperties()["midiLearnParam"].toString() == id; });
    }

    // This is the value in the parameter's own range, not 0 to 1: decibels for an EQ band, the
    // choice index for the delay time.
    float value (const juce::String& id) { return processor->getParameterState().getRawParameterValue (id)->load(); }

    std::unique_ptr<BrumvelAudioProcessor> processor = bvtest::makePlugin();
    std::unique_ptr<BrumvelAudioProcessorEditor> editor;
};

// The index in this list is the row on the page and the number given to getTrackColour(), so it
// must keep the same order as rowTexts.
const char* const trackKeys[] = { "kick", "bass", "snare", "chh", "ohh", "fm", "smp" };
const char* const rowTexts[] = { "KICK", "BASS", "SNARE", "CL HAT", "OP HAT", "FM", "SAMPLE" };
const char* const columnIds[] = { "eqLow", "eqMid", "eqHigh", "rvbSend", "dlySend" };
// One entry for each of columnIds. Columns are 82 pixels apart, except for the step of 112 between
// the EQ bands and the sends.
constexpr int columnXs[] = { 118, 200, 282, 394, 476 };
} // namespace

TEST_F (Pages, EffectsTrackRowsHoldFiveCompactKnobsEachInTheirColumns)
{
    auto& eq = card ("Track EQ / Sends");
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 5; ++i)
        {
            // The column's id comes first, as in "eqLow_kick" for the top left knob.
            const auto id = juce::String (columnIds[i]) + "_" + trackKeys[j];
            auto* k = knob (eq, id);
            ASSERT_NE (k, nullptr) << id;
            // Rows are 44 pixels apart and knobs 38 high, so 6 pixels stay free between rows.
            EXPECT_EQ (k->getBounds(), juce::Rectangle<int> (columnXs[i], 44 * j + 60, 78, 38)) << id;
            EXPECT_EQ (k->slider.getTextBoxPosition(), juce::Slider::TextBoxRight) << id << " compact";
            EXPECT_EQ (k->getCaptionText(), "") << id;
            EXPECT_EQ (k->slider.findColour (juce::Slider::rotarySliderFillColourId), bv::getTrackColour (j)) << id;
        }
    // Base id first: the OP HAT row's delay knob.
    auto* ohhDelay = knob (eq, "dlySend_ohh");
    ASSERT_NE (ohhDelay, nullptr);
    // OP HAT is row 4, and 44 * 4 + 60 gives 236.
    EXPECT_EQ (ohhDelay->getPosition(), juce::Point<int> (476, 236));
    // The reversed order of the two parts must not exist as an id.
    EXPECT_EQ (knob (eq, "ohh_dlySend"), nullptr);

    for (int j = 0; j < 7; ++j)
    {
        auto* label = bvtest::findFirst<juce::Label> (eq, [&] (juce::Label& l) { return l.getText() == rowTexts[j]; });
        ASSERT_NE (label, nullptr) << rowTexts[j];
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (14, 44 * j + 66, 96, 24));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), bv::getTrackColour (j).brighter (0.3f));
    }
    // The card carries the column captions once, which is why the knobs' own captions have to be
    // empty.
    ASSERT_EQ (eq.getNumCaptions(), 5);
    const char* captions[] = { "Low", "Mid", "High", "Reverb", "Delay" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (eq.getCaptionText (i), captions[i]);

    // A turn of a knob reaches its parameter.
    auto* kickLow = knob (eq, "eqLow_kick");
    // The synchronous notification makes the slider tell its listeners before setValue() returns,
    // so the parameter can be read on the next line.
    kickLow->slider.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (value ("eqLow_kick"), -6.0f, 0.05f);
}

TEST_F (Pages, ReverbAndDelayCards)
{
    auto& reverb = card ("Reverb");
    const char* reverbIds[] = { "rvbSize", "rvbDamp", "rvbWidth", "rvbPreDelay", "rvbLowCut", "rvbReturn" };
    for (int k = 0; k < 6; ++k)
    {
        auto* kn = knob (reverb, reverbIds[k]);
        ASSERT_NE (kn, nullptr) << reverbIds[k];
        // A step of 74 with a width of 68 leaves 6 pixels between knobs; the sixth starts at 384.
        EXPECT_EQ (kn->getBounds(), juce::Rectangle<int> (14 + 74 * k, 40, 68, 80)) << reverbIds[k];
    }

    auto& delay = card ("Delay");
    const char* delayIds[] = { "dlyFeedback", "dlyTone", "dlyReturn" };
    // The knobs start at 118 to leave room for the delay-time box, which ends at 104.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (knob (delay, delayIds[k])->getBounds(), juce::Rectangle<int> (118 + 74 * k, 40, 68, 80))
            << delayIds[k];

    auto* box = bvtest::findFirst<juce::ComboBox> (delay, [] (auto&) { return true; });
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (14, 66, 90, 24));
    ASSERT_EQ (box->getNumItems(), 9);
    const char* items[] = { "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/4D" };
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (box->getItemText (i), items[i]);
        // JUCE keeps item id 0 for "nothing selected", so the ids start at 1 while the parameter's
        // choices start at 0.
        EXPECT_EQ (box->getItemId (i), i + 1);
    }
    EXPECT_EQ (box->getProperties()["midiLearnParam"].toString(), "dlyTime");
    EXPECT_EQ ((int) box->getProperties()["midiLearnMode"], 0);
    // Choice index i shows as item id i + 1, both ways.
    EXPECT_EQ (box->getSelectedId(), juce::roundToInt (value ("dlyTime")) + 1);
    // The last item, id 9, must arrive as choice 8.
    box->setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (juce::roundToInt (value ("dlyTime")), 8);
    auto* time = processor->getParameterState().getParameter ("dlyTime");
    // The host-side setter takes a value from 0 to 1, so choice 0 is converted first. The box
    // stood at id 9 before, so showing id 1 needs a real update.
    time->setValueNotifyingHost (time->convertTo0to1 (0.0f));
    bvtest::pumpMessages (30);
    EXPECT_EQ (box->getSelectedId(), 1);

    auto* pingPong = toggle (delay, "dlyPingPong");
    ASSERT_NE (pingPong, nullptr);
    EXPECT_EQ (pingPong->getButtonText(), "Ping-Pong");
    EXPECT_EQ (pingPong->getBounds(), juce::Rectangle<int> (350, 66, 120, 24));
    EXPECT_EQ ((int) pingPong->getProperties()["midiLearnMode"], 1);
    const bool was = value ("dlyPingPong") > 0.5f;
    pingPong->triggerClick();
    bvtest::pumpMessages (20);
    // Compared with the state before the click, so the test holds whichever way the switch is set
    // by default.
    EXPECT_NE (value ("dlyPingPong") > 0.5f, was);
}

TEST_F (Pages, MasterControlsInPlaceTheirTogglesLearnAsToggles)
{
    // This one card also holds the limiter's controls, whose ids start with "lim".
    auto& master = card ("Tube Compressor");
    const struct
    {
        const char* id;
        const char* text;
        juce::Rectangle<int> bounds;
    } toggles[] = {
        { "compOn", "On", { 200, 6, 70, 24 } },
        { "compScKick", "SC: Kick", { 280, 6, 110, 24 } },
        { "limOn", "On", { 694, 314, 70, 24 } },
    };
    for (const auto& t : toggles)
    {
        auto* b = toggle (master, t.id);
        ASSERT_NE (b, nullptr) << t.id;
        EXPECT_EQ (b->getButtonText(), t.text);
        EXPECT_EQ (b->getBounds(), t.bounds) << t.id;
        EXPECT_EQ ((int) b->getProperties()["midiLearnMode"], 1) << t.id;
        EXPECT_FALSE (b->getTooltip().isEmpty()) << t.id;
        const bool was = value (t.id) > 0.5f;
        b->triggerClick();
        // The click is delivered through the message queue, so the parameter is read after the
        // queue has run. The switches stay flipped, which does not matter to the position checks
        // below.
        bvtest::pumpMessages (20);
        EXPECT_NE (value (t.id) > 0.5f, was) << t.id;
    }
    // With the same text on both switches, the tooltip is what tells the user which one is which.
    EXPECT_NE (toggle (master, "compOn")->getTooltip(), toggle (master, "limOn")->getTooltip());

    const struct
    {
        const char* id;
        int x, y;
    } knobs[] = { { "compDrive", 344, 46 },   { "compThresh", 424, 46 },   { "compRatio", 504, 46 },
                  { "compAttack", 584, 46 },  { "compRelease", 344, 156 }, { "compTube", 424, 156 },
                  { "compMakeup", 504, 156 }, { "compMix", 584, 156 },     { "limInput", 814, 284 },
                  { "limCeiling", 888, 284 }, { "limRelease", 962, 284 } };
    for (const auto& k : knobs)
    {
        auto* kn = knob (master, k.id);
        ASSERT_NE (kn, nullptr) << k.id;
        // Bounds are relative to the card. The compressor's knobs form two rows of four, 80 pixels
        // apart, and the limiter's three stand 74 apart.
        EXPECT_EQ (kn->getBounds(), juce::Rectangle<int> (k.x, k.y, 68, 80)) << k.id;
    }

    auto* valve = bvtest::findFirst<bv::ValveView> (master, [] (auto&) { return true; });
    auto* meter = bvtest::findFirst<bv::GainReductionMeter> (master, [] (auto&) { return true; });
    ASSERT_TRUE (valve != nullptr && meter != nullptr);
    EXPECT_EQ (valve->getBounds(), juce::Rectangle<int> (0, 44, 340, 250));
    EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (694, 46, 442, 230));
    // A click on the valve reaches the card, never the valve.
    EXPECT_EQ (master.getComponentAt (valve->getBounds().getCentre()), &master);
    // Both start as true so that the checks can pass only if the call has written false.
    bool allowsClick = true, allowsChildren = true;
    valve->getInterceptsMouseClicks (allowsClick, allowsChildren);
    EXPECT_FALSE (allowsClick);
    EXPECT_FALSE (allowsChildren);

    // The gain-reduction text sits inside the card.
    auto* gr = bvtest::findFirst<juce::Label> (master, [] (juce::Label& l) { return l.getText().startsWith ("GR "); });
    ASSERT_NE (gr, nullptr);
    EXPECT_TRUE (master.getLocalBounds().contains (gr->getBounds())) << gr->getBounds().toString();
}

TEST_F (Pages, CompressorMetersEaseUpAndDownPerTick)
{
    auto& master = card ("Tube Compressor");
    auto* valve = bvtest::findFirst<bv::ValveView> (master, [] (auto&) { return true; });
    auto* meter = bvtest::findFirst<bv::GainReductionMeter> (master, [] (auto&) { return true; });
    auto* gr = bvtest::findFirst<juce::Label> (master, [] (juce::Label& l) { return l.getText().startsWith ("GR "); });
    ASSERT_TRUE (valve != nullptr && meter != nullptr && gr != nullptr);
    // Switched off, the compressor would give a dim valve and a falling meter, so the expected
    // values below need it on.
    ASSERT_GT (value ("compOn"), 0.5f);
    EXPECT_EQ (gr->getText(), "GR 0.0 dB");

    // Up by 0.45 of the gap a tick; the text jumps to the value.
    bvtest::AudioSide::compressor (*processor).gainReductionDb.store (10.0f);
    float expected = 0.0f;
    for (int tick = 0; tick < 3; ++tick)
    {
        editor->timerCallback();
        // From 0 towards 10 this gives 4.5, 6.975 and then about 8.34.
        expected += (10.0f - expected) * 0.45f;
        EXPECT_NEAR (meter->shownDb, expected, 1e-4f) << tick;
        // The valve's level stays near 0.35 while the meter climbs, so it does not follow the gain
        // reduction here.
        EXPECT_NEAR (valve->level, 0.35f, 0.02f);
    }
    EXPECT_EQ (gr->getText(), "GR 10.0 dB");

    // Down by 0.12 of the gap a tick; the text falls 0.3 dB a tick.
    bvtest::AudioSide::compressor (*processor).gainReductionDb.store (2.0f);
    const char* texts[] = { "GR 9.7 dB", "GR 9.4 dB", "GR 9.1 dB" };
    for (int tick = 0; tick < 3; ++tick)
    {
        editor->timerCallback();
        // The meter starts this fall from about 8.34 and the text from 10.0, since each eases at
        // its own rate; the meter reaches about 6.32.
        expected += (2.0f - expected) * 0.12f;
        EXPECT_NEAR (meter->shownDb, expected, 1e-4f) << tick;
        EXPECT_EQ (gr->getText(), texts[tick]);
    }

    // Switched off, the valve dims to 0.08 and the meter falls towards 0.
    processor->getParameterState().getParameter ("compOn")->setValueNotifyingHost (0.0f);
    // One tick is enough for the valve to dim, while the meter still eases.
    editor->timerCallback();
    EXPECT_FLOAT_EQ (valve->level, 0.08f);
    // The measured value is still 2 dB. Falling towards 0 gives about 5.56, while falling towards
    // 2 would give about 5.80, so the check tells the two apart.
    EXPECT_NEAR (meter->shownDb, expected * 0.88f, 1e-4f);
}

TEST_F (Pages, SnapshotsOfTheEffectsAndMasterPages)
{
    bvtest::AudioSide::compressor (*processor).gainReductionDb.store (6.0f);
    // Eight ticks bring the meter to about 5.95 of the 6 dB, so the picture shows it almost
    // settled.
    for (int i = 0; i < 8; ++i)
        editor->timerCallback();
    editor->showTab (5);
    EXPECT_TRUE (bvtest::saveSnapshot (*editor, "page-effects").existsAsFile());
    editor->showTab (6);
    EXPECT_TRUE (bvtest::saveSnapshot (*editor, "page-master").existsAsFile());
}
