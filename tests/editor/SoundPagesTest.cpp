// The Kick, Bass, Snare / Hats and FM pages headless: every combo box shows exactly its
// parameter's choices, every knob has a parameter, the kick-layer grid and its relabelling,
// the layer colours, the oscillator knobs, the snare source gestures, the hat sample rows
// and a snapshot of each page with its voice display drawn.
#include "SoundPagesTestSupport.h"
#include "editor/displays/HitDisplay.h"
#include "editor/displays/KickLayerDisplay.h"
#include "editor/LearnTarget.h"
#include "support/RawAudio.h"

#include <gtest/gtest.h>

using pagetest::OpenEditor;

namespace
{
// Each test opens its own editor on a fresh processor and works in one of two directions. Mostly
// it sets a parameter through OpenEditor::set, which also runs one timer tick, and reads the
// components back; otherwise it operates a control and reads the processor, with GestureLog
// recording the host gestures on the way. Controls are looked up by the parameter ID they carry,
// through learnParam or the knob's getParamId. A test that bypasses set calls timerCallback itself
// before it looks at the editor. The keys below are ID suffixes: "kA_" or "kB_" goes in front, and
// their order gives the knob indices of the grid test.
const char* const kickSourceKeys[] = { "level", "tune", "decay", "pitch", "pdecay", "tone", "char", "click", "ctone" };

juce::String learnParam (juce::Component& c)
{
    // A component without the property yields an empty string, which is how the combo audit
    // recognises boxes that are not tagged.
    return c.getProperties()["midiLearnParam"].toString();
}

/** Records the host gestures the processor reports, as "+id" for a begin and "-id" for an end. */
struct GestureLog : juce::AudioProcessorListener
{
    // Listens from construction to destruction, so the scope of a log decides which gestures it
    // sees. The processor must outlive it.
    explicit GestureLog (BrumvelAudioProcessor& p) : processor (p) { p.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    // The listener interface declares this and the next callback pure virtual, so they need bodies
    // even though the log ignores them.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("+", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("-", index); }

    void add (const char* sign, int index)
    {
        // An index out of range gives a null parameter and one without an ID fails the cast; both
        // are left out of the log.
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            entries.add (sign + p->paramID);
    }

    BrumvelAudioProcessor& processor;
    // Kept in order of arrival, so comparing the whole array also checks which gesture came first
    // and that none was extra.
    juce::StringArray entries;
};
} // namespace

TEST (SoundPages, EveryAttachedComboShowsExactlyItsParametersChoices)
{
    OpenEditor o;
    int audited = 0;
    // Every page's combo boxes: the tagged ones are bound to a parameter (the genre box is not).
    for (auto* box : bvtest::findAll<juce::ComboBox> (*o.editor))
    {
        const auto id = learnParam (*box);
        if (id.isEmpty() || id == "snSource")
            continue; // the snare source box is not attached: its fourth item switches to the sample
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (o.processor->getParameterState().getParameter (id));
        // Fatal, because the parameter is dereferenced next; the streamed ID tells which box was
        // at fault.
        ASSERT_NE (param, nullptr) << id;
        const auto choices = param->getAllValueStrings();
        // Fatal too: the loop below uses one index for both the items and the choices.
        ASSERT_EQ (box->getNumItems(), choices.size()) << id;
        for (int i = 0; i < choices.size(); ++i)
        {
            // JUCE reserves item ID 0 for "nothing selected", so choice 0 has ID 1, choice 1 has
            // ID 2 and so on.
            EXPECT_EQ (box->getItemId (i), i + 1) << id;
            // An item may put a word in front of the choice, hence endsWith. Parameters with two
            // steps may word their items freely; for them the count, the IDs and the selection are
            // still checked.
            EXPECT_TRUE (box->getItemText (i).endsWith (choices[i]) || param->getNumSteps() == 2)
                << id << " item " << i;
            // Selecting by parameter rather than by text proves that the binding, and not just the
            // list, is in the right order.
            o.set (id, (float) i);
            EXPECT_EQ (box->getSelectedId(), i + 1) << id << " shows choice " << i;
        }
        ++audited;
    }
    // Without this floor the test would pass with nothing checked if the boxes lost their tags.
    EXPECT_GE (audited, 8); // 2 layer sources, osc, wobble rate, sub octave, ratio, 2 hat modes
}

TEST (SoundPages, ChoosingAComboItemSetsThatChoice)
{
    OpenEditor o;
    const struct
    {
        const char* card;
        const char* id;
        // Zero-based item index, which is also the expected parameter value: index 7 of wobbleRate
        // reads "Rate 1/16T" and must set the value 7.
        int item;
        const char* text;
    } cases[] = {
        { "FM Synth", "fmRatio", 3, "2" },         { "Bass", "wobbleRate", 2, "Rate 1/4" },
        { "Bass", "wobbleRate", 7, "Rate 1/16T" }, { "Bass", "subOctave", 2, "Sub -2" },
        { "Kick", "kB_type", 2, "Rumble" },
    };
    for (const auto& c : cases)
    {
        auto* box = bvtest::findFirst<juce::ComboBox> (o.card (c.card),
                                                       [&] (juce::ComboBox& b) { return learnParam (b) == c.id; });
        ASSERT_NE (box, nullptr) << c.id;
        EXPECT_EQ (box->getItemText (c.item), c.text) << c.id;
        // The synchronous notification runs the box's listeners before the call returns, so the
        // parameter can be read on the next line without pumping messages.
        box->setSelectedItemIndex (c.item, juce::sendNotificationSync);
        EXPECT_EQ (juce::roundToInt (o.processor->paramValue (c.id)), c.item) << c.id;
    }
}

TEST (SoundPages, EveryKnobOfThePagesHasItsParameter)
{
    OpenEditor o;
    for (auto* knob : bvtest::findAll<bv::Knob> (*o.editor))
    {
        EXPECT_NE (o.processor->getParameterState().getParameter (knob->getParamId()), nullptr) << knob->getParamId();
        // The tag and the knob's own ID have to agree, since the tests here find controls by
        // either one.
        EXPECT_EQ (learnParam (*knob), knob->getParamId());
    }
}

TEST (SoundPages, KickLayerKnobsFillTheirGridForEachSource)
{
    OpenEditor o;
    auto& card = o.card ("Kick");
    const struct
    {
        int type;
        std::vector<int> shown; // knob indices that show, in their order
    } cases[] = {
        { 1, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } }, // Oscillator: the grid as built
        { 2, { 0, 1, 2, 3, 4 } }, // Rumble
        { 3, { 0, 1, 2, 3, 4, 5 } }, // Noise
        { 0, { 0, 1, 2, 3, 4 } }, // Sample
    };
    for (int layer = 0; layer < 2; ++layer)
    {
        // Left edge of the layer's knob grid in card coordinates; both layers use the same columns
        // and rows from there.
        const int x0 = layer == 0 ? 14 : 696;
        const juce::String prefix = layer == 0 ? "kA_" : "kB_";
        for (const auto& c : cases)
        {
            o.set (prefix + "type", (float) c.type);
            // Counts shown knobs only, so a hidden knob must leave no gap in the grid.
            int slot = 0;
            for (int i = 0; i < 9; ++i)
            {
                // Layer A with index 1 looks up "kA_tune".
                auto* knob = o.knob (prefix + kickSourceKeys[i]);
                ASSERT_NE (knob, nullptr);
                const bool shows = std::find (c.shown.begin(), c.shown.end(), i) != c.shown.end();
                EXPECT_EQ (knob->isVisible(), shows) << prefix << kickSourceKeys[i] << " type " << c.type;
                if (! shows)
                    continue;
                // Six columns 68 wide, rows 84 apart. For layer A, slot 7 is column 1 of row 1: x
                // = 14 + 68 = 82 and y = 84 + 84 = 168.
                EXPECT_EQ (bvtest::boundsIn (*knob, card),
                           juce::Rectangle<int> (x0 + (slot % 6) * 68, 84 + (slot / 6) * 84, 68, 80))
                    << prefix << kickSourceKeys[i] << " type " << c.type;
                EXPECT_TRUE (knob->getCaptionText().isNotEmpty());
                ++slot;
            }
        }
    }
    // Rumble names its third knob after the length; the Sample row shows only for samples.
    o.set ("kA_type", 2.0f);
    EXPECT_EQ (o.knob ("kA_decay")->getCaptionText(), "LENGTH");
    // Both layers have buttons with these texts, so the side of the card tells them apart: x below
    // 476 is layer A. Hidden buttons are returned as well, because the checks below are about
    // visibility.
    auto sampleButtons = [&] (int layer) {
        std::vector<juce::Button*> found;
        for (auto* b : bvtest::findAll<juce::TextButton> (card))
            if ((b->getButtonText() == "Load" || b->getButtonText() == "Init") && (b->getX() < 476) == (layer == 0))
                found.push_back (b);
        return found;
    };
    for (auto* b : sampleButtons (0))
        EXPECT_FALSE (b->isVisible()) << "Rumble hides " << b->getButtonText();
    o.set ("kA_type", 0.0f);
    for (auto* b : sampleButtons (0))
        EXPECT_TRUE (b->isVisible()) << "Sample shows " << b->getButtonText();
}

TEST (SoundPages, LayerBTakesTheDerivedColourAndLayerATheKickColour)
{
    OpenEditor o;
    const juce::Colour kick (0xffff1f2e);
    // The kick hue is about 0.989, so adding 0.04 gives 1.029, which wraps round to 0.029: from
    // just below pure red to just above it. brighter (0.25) then moves each channel a fifth of the
    // way to 255.
    const auto layerB =
        juce::Colour (kick.getHue() + 0.04f, kick.getSaturation(), kick.getBrightness(), 1.0f).brighter (0.25f);
    // If both colours were equal, the checks below could not tell the layers apart.
    ASSERT_NE (layerB, kick);

    auto toggle = [&] (const char* text) { return o.button ("Kick", text); };
    ASSERT_NE (toggle ("Layer A"), nullptr);
    ASSERT_NE (toggle ("Layer B"), nullptr);
    EXPECT_EQ (toggle ("Layer A")->findColour (juce::ToggleButton::tickColourId), kick);
    EXPECT_EQ (toggle ("Layer B")->findColour (juce::ToggleButton::tickColourId), layerB);
    EXPECT_EQ (learnParam (*toggle ("Layer B")), "kB_on");
    EXPECT_EQ (o.knob ("kB_drive")->slider.findColour (juce::Slider::rotarySliderFillColourId), layerB);
    EXPECT_EQ (o.knob ("kA_drive")->slider.findColour (juce::Slider::rotarySliderFillColourId), kick);
    EXPECT_EQ (o.knob ("kickMix")->slider.findColour (juce::Slider::rotarySliderFillColourId), kick);

    auto displays = bvtest::findAll<bv::KickLayerDisplay> (o.card ("Kick"));
    // Fatal, because both entries are indexed next. The order matters as well: layer A's display
    // has to be found before layer B's.
    ASSERT_EQ (displays.size(), 2u);
    EXPECT_EQ (displays[0]->accent, kick);
    EXPECT_EQ (displays[1]->accent, layerB);

    // The toggle is bound to the layer's switch.
    o.set ("kB_on", 1.0f);
    EXPECT_TRUE (toggle ("Layer B")->getToggleState());
    o.set ("kB_on", 0.0f);
    EXPECT_FALSE (toggle ("Layer B")->getToggleState());
}

TEST (SoundPages, OscillatorHidesTheKnobsItDoesNotUse)
{
    OpenEditor o;
    auto* wobble = bvtest::findFirst<juce::ComboBox> (
        o.card ("Bass"), [] (juce::ComboBox& b) { return learnParam (b) == "wobbleRate"; });
    ASSERT_NE (wobble, nullptr);
    const struct
    {
        int osc;
        // Expected visibility of the three knobs, in the order of the ids array below.
        bool shown[3];
        // The first knob stays bound to sawDetune throughout; just its caption follows the
        // oscillator.
        const char* first;
        bool wobbleRate;
    } cases[] = {
        { 0, { true, true, true }, "DETUNE", false },
        { 1, { true, false, true }, "DETUNE", false }, // Square
        { 2, { true, true, true }, "PW", false },
        { 4, { true, true, true }, "DEPTH", true }, // Wobble shows its rate
        { 6, { true, true, false }, "BRIGHT", false }, // Pluck
    };
    const char* ids[] = { "sawDetune", "sawMix", "sawWidth" };
    for (const auto& c : cases)
    {
        o.set ("bassOsc", (float) c.osc);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (o.knob (ids[k])->isVisible(), c.shown[k]) << "osc " << c.osc << " knob " << k + 1;
        EXPECT_EQ (o.knob (ids[0])->getCaptionText(), c.first);
        EXPECT_EQ (wobble->isVisible(), c.wobbleRate) << "osc " << c.osc;
    }
}

TEST (SoundPages, SnareSourceChoicesSetTheSwitchAndSourceAsSeparateGestures)
{
    OpenEditor o;
    auto& p = *o.processor;
    auto* box = bvtest::findFirst<juce::ComboBox> (o.card ("Snare"),
                                                   [] (juce::ComboBox& b) { return learnParam (b) == "snSource"; });
    ASSERT_NE (box, nullptr);
    // Fatal, because item 3, the last one, is selected below.
    ASSERT_EQ (box->getNumItems(), 4);
    auto* load = o.button ("Snare", "Load");
    ASSERT_NE (load, nullptr);
    EXPECT_FALSE (load->isVisible()) << "the synth plays: no Load";

    // Starts from a source other than the 1 that "Clap" sets later, so both keeping the source and
    // changing it can be seen.
    o.set ("snSource", 2.0f);
    {
        GestureLog log (p);
        box->setSelectedItemIndex (3, juce::sendNotificationSync); // "Sample"
        // One closed gesture on the switch and none on snSource, so a host records no source
        // change when the sample is chosen.
        EXPECT_EQ (log.entries, juce::StringArray ({ "+snSmp", "-snSmp" }));
    }
    EXPECT_GT (p.paramValue ("snSmp"), 0.5f);
    EXPECT_EQ (p.paramValue ("snSource"), 2.0f) << "Sample keeps the source";
    // The box was operated directly, so the tick that set would have run is made by hand before
    // the controls are checked.
    o.editor->timerCallback();
    EXPECT_TRUE (load->isVisible());
    EXPECT_EQ (o.card ("Snare").getCaptionText (0), "Sample");
    EXPECT_FALSE (o.knob ("snPitch")->isVisible());
    EXPECT_TRUE (o.knob ("snTune")->isVisible());

    {
        GestureLog log (p);
        box->setSelectedItemIndex (1, juce::sendNotificationSync); // "Clap"
        // Leaving the sample changes two parameters. The switch's gesture has to end before the
        // source's begins; nested or swapped pairs would give a different list.
        EXPECT_EQ (log.entries, juce::StringArray ({ "+snSmp", "-snSmp", "+snSource", "-snSource" }));
    }
    EXPECT_LT (p.paramValue ("snSmp"), 0.5f);
    EXPECT_EQ (p.paramValue ("snSource"), 1.0f);
    o.editor->timerCallback();
    EXPECT_FALSE (load->isVisible());
    EXPECT_EQ (o.card ("Snare").getCaptionText (0), "Body");
    EXPECT_EQ (box->getSelectedItemIndex(), 1);
    // This and the next check ask for disabled knobs, not hidden ones.
    EXPECT_FALSE (o.knob ("snTune")->isEnabled()) << "a clap alone has no snare body";
    EXPECT_FALSE (o.knob ("clapBalance")->isEnabled());
}

TEST (SoundPages, HatSampleModeShowsItsRowAndMovesLevel)
{
    OpenEditor o;
    auto& card = o.card ("Hi-Hats");
    auto* level = o.knob ("ohLevel");
    // Both rectangles are taken before the mode changes, as the switch moves Level.
    const auto built = bvtest::boundsIn (*level, card);
    const auto tone = bvtest::boundsIn (*o.knob ("ohTone"), card);

    o.set ("ohSmp", 1.0f);
    EXPECT_FALSE (o.knob ("ohTone")->isVisible());
    EXPECT_FALSE (o.knob ("ohMetal")->isVisible());
    // Level moves into the place the hidden Tone knob leaves free; the size is not compared here.
    EXPECT_EQ (bvtest::boundsIn (*level, card).getPosition(), tone.getPosition());
    EXPECT_TRUE (o.knob ("chTone")->isVisible()) << "the closed hat stays synthesised";
    int loadsShown = 0;
    for (auto* b : bvtest::findAll<juce::TextButton> (card))
        if (b->getButtonText() == "Load" && b->isVisible())
        {
            ++loadsShown;
            EXPECT_EQ (b->getTooltip(), "Load a WAV / AIFF / FLAC file as the open hi-hat");
        }
    // Exactly one Load button may show, so the closed hat's stays hidden while that hat is
    // synthesised.
    EXPECT_EQ (loadsShown, 1);
    // Found by the opening bracket alone, so a change of wording fails the exact comparison below
    // and not the lookup.
    auto* name = bvtest::findFirst<juce::Label> (
        card, [] (juce::Label& l) { return l.isVisible() && l.getText().startsWith ("("); });
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getText(), "(no file: synth plays)");

    o.set ("ohSmp", 0.0f);
    // Compares the full bounds, so going to the sample and back must restore the built layout
    // exactly.
    EXPECT_EQ (bvtest::boundsIn (*level, card), built);
    EXPECT_TRUE (o.knob ("ohTone")->isVisible());
}

TEST (SoundPages, SnapshotsOfTheFourPagesShowTheirDisplays)
{
    OpenEditor o;
    const struct
    {
        int tab;
        const char* name;
    } pages[] = { { 0, "page-kick" }, { 1, "page-bass" }, { 2, "page-snare-hats" }, { 3, "page-fm" } };
    for (const auto& page : pages)
    {
        // Each tab has to be shown and painted before the loop at the end, which expects waveforms
        // that painting produces.
        o.editor->showTab (page.tab);
        o.editor->timerCallback();
        const auto file = bvtest::saveSnapshot (*o.editor, page.name);
        EXPECT_TRUE (file.existsAsFile()) << page.name;
        EXPECT_GT (file.getSize(), 1000) << page.name;
    }
    // Painting rendered the hits of the current sound.
    for (auto* display : bvtest::findAll<bv::HitDisplay> (*o.editor))
        EXPECT_GT (display->waveform.size(), 1u) << display->getTooltip();
}

namespace
{
/** A short decaying tone written as a 16-bit WAV file. */
juce::File writeHit (const juce::File& file)
{
    // One channel, 4410 samples: a tenth of a second at 44.1 kHz.
    juce::AudioBuffer<float> hit (1, 4410);
    // 0.05 radians per sample is about 351 Hz. The envelope falls by a factor of e every 600
    // samples, to below a thousandth at the end.
    for (int i = 0; i < hit.getNumSamples(); ++i)
        hit.setSample (0, i, 0.8f * std::exp (-i / 600.0f) * std::sin (0.05f * (float) i));
    // FileOutputStream appends to an existing file, so a leftover from an earlier run has to go
    // first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream, and both are destroyed on return, so the file is complete and
    // closed before the caller loads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (hit, 0, hit.getNumSamples());
    return file;
}
} // namespace

TEST (SoundPages, LoadAndInitShowTheLayersSampleName)
{
    OpenEditor o;
    o.set ("kA_type", 0.0f);
    // The label is found by its text once and the pointer kept, so the later checks follow this
    // same label as its text changes.
    auto* name =
        bvtest::findFirst<juce::Label> (*o.editor, [] (juce::Label& l) { return l.getText() == "Built-in Kick"; });
    ASSERT_NE (name, nullptr);
    EXPECT_TRUE (name->isVisible());

    // Slot 0 is layer A. The name shown is the file name without its extension.
    ASSERT_TRUE (o.editor->loadSampleFile (0, writeHit (bvtest::testHome().getChildFile ("Deep Hit.wav"))));
    o.editor->timerCallback();
    EXPECT_EQ (name->getText(), "Deep Hit");
    EXPECT_EQ (o.processor->getSampleName (1), "Built-in Kick") << "layer B keeps its sample";

    auto* init = bvtest::findFirst<juce::Button> (
        o.card ("Kick"), [] (juce::Button& b) { return b.getButtonText() == "Init" && b.getX() < 476; });
    ASSERT_NE (init, nullptr);
    // This click is posted and delivered by the message loop, so the helper pumps messages before
    // the result is read.
    pagetest::click (*init);
    o.editor->timerCallback();
    EXPECT_EQ (name->getText(), "Built-in Kick");

    // A file that is not audio leaves the slot alone and says so.
    bvtest::AlertRecorder alerts;
    // The extension says WAV but the content is text, so the load has to fail on the content.
    const auto junk = bvtest::testHome().getChildFile ("notes.wav");
    junk.replaceWithText ("not audio");
    EXPECT_FALSE (o.editor->loadSampleFile (0, junk));
    ASSERT_EQ (alerts.alerts.size(), 1u);
    EXPECT_EQ (alerts.alerts[0].title, "Velmora");
    EXPECT_TRUE (alerts.alerts[0].message.startsWith ("Could not load ")) << alerts.alerts[0].message;
    EXPECT_EQ (o.processor->getSampleName (0), "Built-in Kick");

    // A file with more channels than a sample may have: the alert says how many may.
    const auto wide = bvtest::writeRawWav (bvtest::testHome().getChildFile ("wide.wav"), bvtest::manyChannelWav (12));
    EXPECT_FALSE (o.editor->loadSampleFile (0, wide));
    // The recorder keeps the earlier alert, so the second failure brings the count to 2 and its
    // message is at index 1.
    ASSERT_EQ (alerts.alerts.size(), 2u);
    EXPECT_EQ (alerts.alerts[1].message, "Could not load wide.wav: it has 12 channels, and at most 8 can be loaded.");
}
