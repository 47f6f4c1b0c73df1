/*
 * Builds the mixer card between the two decks and keeps its controls in step with the processor.
 * Input goes out through parameter attachments, through setChoiceParameter for the effect and
 * target buttons, and through direct requests such as Auto Mix. State comes back in refresh, which
 * hands the snapshot to both decks, stores it in `feed` and calls show; show combines `feed` with
 * the current parameter values. paint reads the tempo text, the beat and the rectangles that show
 * and resized have stored, so a new tempo or beat is only seen after show's repaint.
 */
#include "panels/live/LivePanel.h"

#include "editor/look/Theme.h"
#include "panels/live/LiveCard.h"
#include "processor/PluginProcessor.h"
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace bv
{
namespace
{
const juce::Colour deckBColour = theme::deckB;

// Indexed like the choices of ids::liveFxType: button i takes its name from the parameter, its
// tooltip from here, and sets index i. Reordering the choices means reordering these too.
constexpr const char* fxTooltips[6] = {
    "Echo: beat-synced delay. Let go and the echoes ring out (echo out)",
    "Reverb: send to a big reverb. Let go and the tail rings out",
    "Roll: repeats the audio from the moment you press, in beat-long slices",
    "Gate: chops the volume in time with the beat",
    "Flanger: jet-plane sweep locked to the beat. X = sweep length, Y = depth / feedback",
    "Crush: lo-fi bitcrusher. X = sample rate (right = rougher), Y = fewer bits",
};
// Texts and tooltips in the index order of ids::liveFxTarget. Unlike the effect names, they are
// fixed here and not read from the parameter.
constexpr const char* targetTexts[3] = { "A", "B", "Master" };
constexpr const char* targetTooltips[3] = {
    "The effect works on deck A (after its fader)",
    "The effect works on deck B (after its fader)",
    "The effect works on the whole mix",
};

juce::StringArray choicesOf (BrumvelAudioProcessor& p, const char* id)
{
    // The cast yields null both for an unknown id and for a parameter that isn't a choice, so
    // either case gives an empty list.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p.getParameterState().getParameter (id)))
        return choice->choices;
    return {};
}

void styleCueSlider (juce::Slider& s, juce::Component& popupParent)
{
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setColour (juce::Slider::trackColourId, theme::accent);
    s.setColour (juce::Slider::thumbColourId, theme::accent.brighter (0.3f));
    // With no text box, this popup is where the value can be read, on drag and on hover. Giving it
    // a parent keeps it inside the panel instead of opening a desktop window.
    s.setPopupDisplayEnabled (true, true, &popupParent, 2000);
    s.setDoubleClickReturnValue (true, 0.0);
}
} // namespace

// Members are initialised in the order the header declares them, so `processor` is set after the
// decks and the pad; these take `p` directly for that reason.
LivePanel::LivePanel (BrumvelAudioProcessor& p)
    : deckA (p, 0), deckB (p, 1), pad (p), crossfader (juce::Slider::LinearHorizontal, theme::accent), processor (p)
{
    addAndMakeVisible (deckA);
    addAndMakeVisible (deckB);
    // The outer callbacks are tested when they fire, not here, so the owner can assign them after
    // construction. Preset loads are forwarded for deck A alone, pattern changes for both decks
    // with the deck's index.
    deckA.onPresetLoaded = [this] {
        if (onDeckPresetLoaded)
            onDeckPresetLoaded();
    };
    deckA.onPatternChanged = [this] {
        if (onDeckPatternChanged)
            onDeckPatternChanged (0);
    };
    deckB.onPatternChanged = [this] {
        if (onDeckPatternChanged)
            onDeckPatternChanged (1);
    };

    buildMixer();
    // Runs show once with the default feed, so that the button texts and the tempo are filled in
    // before the first real snapshot.
    refresh (feed);
}

// Members are destroyed in reverse order of declaration. The attachments are declared after the
// widgets, so they detach while their buttons, boxes and sliders still exist; keep that order in
// the header.
LivePanel::~LivePanel() = default;

void LivePanel::buildMixer()
{
    liveButton.setTooltip ("Live on: deck B plays along and both decks go through the mixer and crossfader. "
                           "Off: only deck A (the other tabs) is heard, as usual.");
    // The attachment passes on the button's toggle state after a click, so the button has to flip
    // that state itself.
    liveButton.setClickingTogglesState (true);
    addAndMakeVisible (liveButton);
    liveAttachment = std::make_unique<ButtonAttachment> (processor.getParameterState(), ids::liveOn, liveButton);

    recButton.onClick = [this] { toggleRecording(); };
    recButton.onRightClick = [this] { showRecordingsMenu(); };
    addChildComponent (recButton);
    // Must be settled before the first layout, because resized reads this visibility to choose the
    // width of the Live button.
    recButton.setVisible (processor.isStandalone());

    const auto fxNames = choicesOf (processor, ids::liveFxType);
    for (int i = 0; i < (int) fxButtons.size(); ++i)
    {
        auto& b = fxButtons[(size_t) i];
        b.setButtonText (fxNames[i]);
        b.setTooltip (fxTooltips[i]);
        // The button doesn't toggle itself: it only sets the parameter, and show then lights the
        // one whose index matches. That way a change from elsewhere, such as automation, moves the
        // light too.
        b.onClick = [this, i] { setChoiceParameter (ids::liveFxType, i); };
        addAndMakeVisible (b);
    }
    for (int i = 0; i < (int) targetButtons.size(); ++i)
    {
        auto& b = targetButtons[(size_t) i];
        b.setButtonText (targetTexts[i]);
        b.setTooltip (targetTooltips[i]);
        b.setColour (juce::TextButton::buttonOnColourId, i == 1 ? deckBColour : theme::accent);
        b.onClick = [this, i] { setChoiceParameter (ids::liveFxTarget, i); };
        addAndMakeVisible (b);
    }

    holdButton.setTooltip ("Keep the effect on after you let go of the pad (click again to stop)");
    holdButton.setClickingTogglesState (true);
    // Hold has no parameter here; the button's own toggle state is the source and is handed to the
    // pad on each click.
    holdButton.onClick = [this] { pad.setHold (holdButton.getToggleState()); };
    addAndMakeVisible (holdButton);
    addAndMakeVisible (pad);

    addChoiceBox (curveBox, ids::liveXfCurve,
                  "Crossfader curve. Smooth: gradual blend. Power: no level dip in the middle. "
                  "Cut: both open except at the ends (fast cuts)",
                  true);
    addChoiceBox (autoBarsBox, ids::liveAutoBars, "Length of the Auto Mix", true);

    autoMixButton.setTooltip ("From the next bar, move the crossfader to the other deck over the chosen length. "
                              "Click again (or move the crossfader) to stop.");
    autoMixButton.onClick = [this] {
        processor.requestAutoMix();
        show();
    };
    addAndMakeVisible (autoMixButton);

    // The build-up stays reachable through its MIDI action; its controls are never shown.
    buildUpButton.setTooltip ("Build-up: from the next bar the snare rolls faster and faster, a high-pass filter rises "
                              "and a noise riser grows over the chosen length, then everything drops on the next bar. "
                              "Click again to drop now.");
    buildUpButton.setColour (juce::TextButton::buttonOnColourId, theme::accent);
    buildUpButton.onClick = [this] {
        processor.requestBuildUp();
        show();
    };
    addChildComponent (buildUpButton);
    addChoiceBox (buildBarsBox, ids::liveBuildBars, "Length of the build-up", false);

    cueMixSlider.setTooltip ("Cue Mix: what the headphones play. Left = only the cued decks, right = only the main mix "
                             "(in between: both, to check the next track against the one that's playing). "
                             "Double-click: cue only");
    cueLevelSlider.setTooltip ("Cue Vol: headphone (Cue output) level. Double-click: 0 dB");
    crossfader.setTooltip ("Crossfader: left = deck A, right = deck B. Double-click: centre");
    crossfader.setDoubleClickReturnValue (true, 0.5);
    const std::pair<juce::Slider*, const char*> sliders[] = { { &cueMixSlider, ids::liveCueMix },
                                                              { &cueLevelSlider, ids::liveCueLevel },
                                                              { &crossfader, ids::liveXfade } };
    // The crossfader got its style in the constructor, so only the two cue sliders are styled
    // here; all three are then attached to their parameters.
    for (auto [slider, id] : sliders)
    {
        if (slider != &crossfader)
            styleCueSlider (*slider, *this);
        addAndMakeVisible (*slider);
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (processor.getParameterState(), id, *slider));
    }
}

void LivePanel::addChoiceBox (juce::ComboBox& box, const char* paramId, const juce::String& tooltip, bool shown)
{
    // The items must be in the box before the attachment is made, since that selects the current
    // choice at once. Ids start at 1 because a ComboBox uses 0 for "nothing selected": choice 0
    // has id 1.
    box.addItemList (choicesOf (processor, paramId), 1);
    box.setTooltip (tooltip);
    addChildComponent (box);
    box.setVisible (shown);
    boxAttachments.push_back (std::make_unique<ComboBoxAttachment> (processor.getParameterState(), paramId, box));
}

float LivePanel::value (const char* id) const
{
    // Parameters store a normalised 0 to 1 value; this converts it to the real range, so a choice
    // comes back as its index. An unknown id reads as 0.
    if (auto* p = processor.getParameterState().getParameter (id))
        return p->convertFrom0to1 (p->getValue());
    return 0.0f;
}

void LivePanel::setChoiceParameter (const juce::String& id, int index)
{
    processor.setParameterFromUi (id, (float) index); // snapped to the range, in one gesture
    // Lights the chosen button now instead of at the next refresh.
    show();
}

void LivePanel::refresh (const EditorSnapshot& snapshot)
{
    deckA.refresh (snapshot);
    deckB.refresh (snapshot);
    feed = snapshot;
    show();
}

// Parameter values are read afresh on each call, while the Auto Mix, build-up, recording and beat
// states are as old as the last snapshot.
void LivePanel::show()
{
    pad.refresh (feed.liveRunning);

    liveButton.setButtonText (value (ids::liveOn) > 0.5f ? "Live On" : "Live Off");

    const int fx = juce::roundToInt (value (ids::liveFxType));
    const int target = juce::roundToInt (value (ids::liveFxTarget));
    // dontSendNotification matters here: a notification would run onClick, which calls
    // setChoiceParameter and so comes back into show.
    for (int i = 0; i < (int) fxButtons.size(); ++i)
        fxButtons[(size_t) i].setToggleState (i == fx, juce::dontSendNotification);
    for (int i = 0; i < (int) targetButtons.size(); ++i)
        targetButtons[(size_t) i].setToggleState (i == target, juce::dontSendNotification);

    // State 0 is idle, 1 waits for the bar, 2 and 3 show direction and progress. A target of 1
    // with progress 0.42 reads "> B 42%"; a target of 0 reads "< A 42%".
    juce::String mixText = "Auto Mix";
    if (feed.autoMixState == 1)
        mixText = "Next bar...";
    else if (feed.autoMixState == 2 || feed.autoMixState == 3)
        mixText = (feed.autoMixTarget > 0.5f ? "> B " : "< A ")
                  + juce::String (juce::roundToInt (feed.autoMixProgress * 100.0f)) + "%";
    autoMixButton.setButtonText (mixText);
    autoMixButton.setToggleState (feed.autoMixState != 0, juce::dontSendNotification);

    juce::String buildText = "Build Up";
    if (feed.buildUpState == 1)
        buildText = "Next bar...";
    else if (feed.buildUpState == 2)
        buildText = "Build " + juce::String (juce::roundToInt (feed.buildUpProgress * 100.0f)) + "%";
    buildUpButton.setButtonText (buildText);
    buildUpButton.setToggleState (feed.buildUpState != 0, juce::dontSendNotification);

    if (const auto rec = recText(); rec != lastRecText)
    {
        lastRecText = rec;
        recButton.setButtonText (rec);
    }
    recButton.setToggleState (feed.recording, juce::dontSendNotification);

    const auto& deck = feed.decks[0];
    // The host's tempo wins when deck A reports one; zero or less means there is none, and the
    // tempo parameter is shown.
    const double bpm = deck.hostBpm > 0.0 ? deck.hostBpm : (double) value (ids::bpm);
    const auto tempo = juce::String (bpm, 1) + " BPM";
    // Four steps make a beat: steps 0 to 3 give 0 and step 13 gives 3. When stopped or before the
    // first step it is -1, which matches no cell in paint.
    const int beat = deck.sequencerRunning && deck.currentStep >= 0 ? deck.currentStep / 4 : -1;
    // Compares the rounded text, not the number, so a drift from 120.01 to 120.02 repaints
    // nothing. shownBeat starts at -2, a value never computed here, so the first call always
    // repaints.
    if (tempo != tempoText || beat != shownBeat)
    {
        tempoText = tempo;
        shownBeat = beat;
        repaint (cardArea);
    }
}

// Appends to `out` without clearing it, decks first. Each effect and target button is its own
// SetValue target carrying its index, the same number its click would set. Hold and the hidden
// build-up controls add none.
void LivePanel::collectLearnTargets (std::vector<LearnTarget>& out)
{
    deckA.collectLearnTargets (out);
    deckB.collectLearnTargets (out);
    out.push_back ({ &liveButton, ids::liveOn, MidiMapping::Toggle, 0.0f, false });
    for (int i = 0; i < (int) fxButtons.size(); ++i)
        out.push_back ({ &fxButtons[(size_t) i], ids::liveFxType, MidiMapping::SetValue, (float) i, false });
    for (int i = 0; i < (int) targetButtons.size(); ++i)
        out.push_back ({ &targetButtons[(size_t) i], ids::liveFxTarget, MidiMapping::SetValue, (float) i, false });
    out.push_back ({ &pad, ids::liveFxX, MidiMapping::Absolute, 0.0f, true });
    out.push_back ({ &curveBox, ids::liveXfCurve, MidiMapping::Absolute, 0.0f, false });
    out.push_back ({ &autoBarsBox, ids::liveAutoBars, MidiMapping::Absolute, 0.0f, false });
    out.push_back ({ &autoMixButton, learnTargets::autoMix, MidiMapping::Action, 0.0f, false });
    out.push_back ({ &recButton, learnTargets::record, MidiMapping::Action, 0.0f, false });
    out.push_back ({ &crossfader, ids::liveXfade, MidiMapping::Absolute, 0.0f, false });
    out.push_back ({ &cueMixSlider, ids::liveCueMix, MidiMapping::Absolute, 0.0f, false });
    out.push_back ({ &cueLevelSlider, ids::liveCueLevel, MidiMapping::Absolute, 0.0f, false });
}

void LivePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The inner width: 424 pixels are kept on each side, 400 for the deck, 10 for the gap and 14
    // for the card's margin. A panel 1248 wide gives 400. Widths written as `w - something` below
    // end at the same right edge, w - 424.
    const int d = w - 848;

    deckA.setBounds (0, 0, 400, h);
    deckB.setBounds (w - 400, 0, 400, h);
    cardArea = { 410, 0, w - 820, h };
    // Without Rec the Live button also takes its place: 424 + 174 ends at 598, just where Rec
    // would end (524 + 74).
    liveButton.setBounds (424, 32, recButton.isVisible() ? 96 : 174, 34);
    recButton.setBounds (524, 32, 74, 34);
    tempoArea = { 604, 32, w - 1028, 26 };
    beatArea = { 608, 60, w - 1032, 6 };
    // Three columns by two rows: button 4 lands in column 1, row 1. With d = 400 a column is 133
    // wide and the button 131, leaving a gap of 2.
    for (int i = 0; i < 6; ++i)
        fxButtons[(size_t) i].setBounds (424 + (i % 3) * (d / 3), 74 + (i / 3) * 25, d / 3 - 2, 23);
    for (int k = 0; k < 3; ++k)
        targetButtons[(size_t) k].setBounds (424 + k * (d / 4), 126, d / 4 - 2, 23);
    // Takes what is left after three quarters, so the rounding of d / 4 doesn't shift the right
    // edge: d = 402 gives three columns of 100 and a Hold of 102.
    holdButton.setBounds (424 + 3 * (d / 4), 126, d - 3 * (d / 4), 23);
    pad.setBounds (424, 154, d, 82);
    cueMixLabelArea = { 424, 242, 56, 20 };
    cueMixSlider.setBounds (480, 242, 98, 20);
    cueLevelLabelArea = { 586, 242, 54, 20 };
    cueLevelSlider.setBounds (640, 242, w - 1064, 20);
    // These bounds overlap the cue row above, which works only while the build-up controls stay
    // hidden.
    buildUpButton.setBounds (424, 238, 104, 26);
    buildBarsBox.setBounds (532, 239, 82, 24);
    curveBox.setBounds (424, 270, 90, 24);
    autoBarsBox.setBounds (520, 270, 88, 24);
    autoMixButton.setBounds (614, 269, w - 1038, 26);
    crossfader.setBounds (424, 300, d, 46);
    deckLabelArea = { 424, 346, d, 18 };
}

void LivePanel::paint (juce::Graphics& g)
{
    drawLiveCard (g, cardArea, "Mixer", theme::accent);

    g.setColour (theme::text);
    g.setFont (makeUiFont (20.0f, juce::Font::bold));
    g.drawText (tempoText, tempoArea, juce::Justification::centredRight, true);

    // Each cell loses 2 pixels on either side: a beat area 216 wide gives steps of 54 and cells of
    // 50.
    const int m = beatArea.getWidth() / 4;
    for (int i = 0; i < 4; ++i)
    {
        const juce::Rectangle<float> cell ((float) (beatArea.getX() + i * m + 2), (float) beatArea.getY(),
                                           (float) (m - 4), (float) beatArea.getHeight());
        if (i == shownBeat)
        {
            // The glow is drawn first so that the cell covers its middle. The first beat of the
            // bar is lit brighter than the other three.
            juce::Path lit;
            lit.addRoundedRectangle (cell, 2.0f);
            juce::DropShadow (theme::accent, 6, {}).drawForPath (g, lit);
            g.setColour (theme::accent.brighter (i == 0 ? 0.5f : 0.1f));
        }
        else
        {
            g.setColour (theme::surface.darker (0.15f));
        }
        g.fillRoundedRectangle (cell, 2.0f);
    }

    g.setColour (theme::textDim.darker (0.4f));
    g.setFont (makeUiFont (10.0f, juce::Font::bold));
    g.drawText ("CUE MIX", cueMixLabelArea, juce::Justification::centredLeft, true);
    g.drawText ("CUE VOL", cueLevelLabelArea, juce::Justification::centredLeft, true);

    g.setColour (theme::text);
    g.setFont (makeUiFont (12.0f, juce::Font::bold));
    // Both letters share one rectangle as wide as the crossfader, so the opposite alignments put
    // them under its two ends.
    g.drawText ("A", deckLabelArea, juce::Justification::centredLeft, true);
    g.drawText ("B", deckLabelArea, juce::Justification::centredRight, true);
}
} // namespace bv
