/*
 * Shows and controls one deck: its preset, patterns, track mutes, channel strip, step strip and
 * level meter. Strip and cue controls are attached to the main processor's parameters, while
 * patterns, mutes and presets go to engine, which on deck B is a processor of its own if there is
 * one. refresh copies the deck's playing state into feed and calls show, which compares it with
 * what is on screen and repaints the strip, meter and info text only on a change. paint draws from
 * those kept values and never asks the engine.
 */
#include "panels/live/DeckPanel.h"

#include "editor/Alerts.h"
#include "editor/look/Popups.h"
#include "editor/look/Theme.h"
#include "panels/live/LiveCard.h"
#include "panels/presets/PresetBrowsing.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include "engine/ParameterIds.h"

namespace ids = bv::params::ids;

namespace bv
{
namespace
{
namespace strip = params::deckStrip;
// The band arrays share one index (0 high, 1 mid, 2 low), which is also the order of the first
// three knobs and of the kill buttons.
constexpr strip::Key bandKeys[3] = { strip::high, strip::mid, strip::low };
constexpr strip::Key killKeys[3] = { strip::killHigh, strip::killMid, strip::killLow };
constexpr const char* bandCaptions[3] = { "High", "Mid", "Low" };
// Tooltip text only; editing it does not move the bands of the isolator.
constexpr const char* bandRanges[3] = { "above 2.5 kHz", "250 Hz - 2.5 kHz", "below 250 Hz" };
const juce::Colour deckBColour = theme::deckB;
const juce::Colour idlePatternColour = theme::controlBackground;
const juce::Colour mutedTextColour = theme::textDim.withAlpha ((juce::uint8) 0x73);
} // namespace

// isMirrored and deckColour are computed from deck, so the class must declare deck before them.
// Without a deck B processor the second panel works on main.
DeckPanel::DeckPanel (BrumvelAudioProcessor& m, int deckIndex)
    : fader (juce::Slider::LinearVertical, deckIndex == 0 ? theme::accent : deckBColour), main (m),
      engine (deckIndex == 1 && m.getDeckB() != nullptr ? *m.getDeckB() : m), deck (deckIndex == 1 ? 1 : 0),
      isMirrored (deck == 1), deckColour (deck == 0 ? theme::accent : deckBColour)
{
    prevButton.setTooltip ("Previous preset");
    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.setTooltip ("Next preset");
    nextButton.onClick = [this] { stepPreset (1); };
    nameButton.setTooltip (
        deck == 0 ? "Load a preset into deck A (the sound of the other tabs). The tempo stays as it is."
                  : "Load a preset into deck B (sound + patterns). Deck B plays at the tempo of deck A / the DAW.");
    nameButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameButton.onClick = [this] { showPresetMenu(); };
    for (auto* b : { (juce::Component*) &prevButton, (juce::Component*) &nextButton, (juce::Component*) &nameButton })
        addAndMakeVisible (*b);

    for (int i = 0; i < (int) patternButtons.size(); ++i)
    {
        auto& b = patternButtons[(size_t) i];
        b.setButtonText (juce::String (i + 1));
        b.setTooltip ("Play pattern " + juce::String (i + 1) + " of this deck (switches at the start of the next bar)");
        b.setColour (juce::TextButton::buttonOnColourId, deckColour);
        // The pattern parameter counts from 1 and the buttons from 0, so the first button writes
        // 1. The lit button follows from the parameter in show, not from the click.
        b.onClick = [this, i] {
            setParameter (ids::pattern, (float) (i + 1));
            if (onPatternChanged)
                onPatternChanged();
        };
        addAndMakeVisible (b);
    }

    for (int k = 0; k < (int) muteButtons.size(); ++k)
    {
        auto& b = muteButtons[(size_t) k];
        b.setButtonText (trackShortName (k));
        b.setTooltip (
            juce::String (bv::trackDisplayName (k))
            + ": click to mute / unmute it on this deck (e.g. drop the kick for a break). Greyed out = muted.");
        b.onClick = [this, k] { toggleMute (k); };
        addAndMakeVisible (b);
    }

    for (int j = 0; j < 3; ++j)
    {
        // Strip parameters live in the main processor for both decks, so this uses main and a
        // per-deck id instead of engine.
        auto knob = std::make_unique<Knob> (main.getParameterState(), stripId (bandKeys[j]), bandCaptions[j],
                                            deckColour.getARGB());
        knob->setTooltip (juce::String (bandCaptions[j]) + " band of the isolator (" + bandRanges[j]
                          + "). Fully down = off. Double-click: 0 dB");
        knob->slider.setDoubleClickReturnValue (true, 0.0);
        addAndMakeVisible (*knob);
        // The order of insertion matters: resized and collectLearnTargets expect the bands at 0 to
        // 2 and the filter, added after this loop, at 3.
        knobs.push_back (std::move (knob));

        auto& kill = killButtons[(size_t) j];
        kill.setButtonText ("Kill");
        kill.setTooltip ("Cut the " + juce::String (bandCaptions[j]).toLowerCase() + " band completely");
        kill.setClickingTogglesState (true);
        addAndMakeVisible (kill);
        // An attachment keeps a reference to its control, so it has to be destroyed before the
        // button it serves.
        killAttachments.push_back (
            std::make_unique<ButtonAttachment> (main.getParameterState(), stripId (killKeys[j]), kill));
    }

    auto filter =
        std::make_unique<Knob> (main.getParameterState(), stripId (strip::filter), "Filter", deckColour.getARGB());
    filter->setTooltip ("DJ filter: left = low-pass, right = high-pass, centre = off. Double-click: off");
    filter->slider.setDoubleClickReturnValue (true, 0.0);
    addAndMakeVisible (*filter);
    knobs.push_back (std::move (filter));

    fader.setTooltip (juce::String ("Channel fader of deck ") + (deck == 0 ? "A" : "B"));
    addAndMakeVisible (fader);
    faderAttachment = std::make_unique<SliderAttachment> (main.getParameterState(), stripId (strip::fader), fader);

    syncButton.setTooltip (
        "Set the tempo to the one saved in deck B's preset (standalone; in a DAW the DAW sets the tempo)");
    // Copies the tempo held by this deck's engine to the main processor. On deck A both are the
    // same object, which is why the button stays hidden there.
    syncButton.onClick = [this] { main.setParameterFromUi (ids::bpm, engineValue (ids::bpm)); };
    if (deck == 1)
        addAndMakeVisible (syncButton);
    else
        addChildComponent (syncButton);

    cueButton.setTooltip (
        "Cue: hear this deck in the headphones (the Cue output), whatever its fader and the crossfader do. "
        "Standalone: outputs 3-4 of the audio device (Options > Audio/MIDI Settings). In a DAW: the Cue "
        "output of the multi-output version. Works while Live is on.");
    cueButton.setClickingTogglesState (true);
    cueButton.setColour (juce::TextButton::buttonOnColourId, deckColour);
    addAndMakeVisible (cueButton);
    cueAttachment = std::make_unique<ButtonAttachment> (main.getParameterState(), params::deckCueIds[deck], cueButton);
}

DeckPanel::~DeckPanel() = default;

const char* DeckPanel::stripId (int key) const
{
    return params::deckStripIds[deck][key];
}

// Gives the value in the parameter's own units, such as 120 for a tempo, not the normalised 0 to
// 1. An unknown id reads as 0.
float DeckPanel::engineValue (const juce::String& id) const
{
    if (auto* p = engine.getParameterState().getParameter (id))
        return p->convertFrom0to1 (p->getValue());
    return 0.0f;
}

// Goes to this deck's engine, so the same id on deck B leaves deck A's pattern and mutes alone.
void DeckPanel::setParameter (const juce::String& id, float value)
{
    engine.setParameterFromUi (id, value); // snapped to the range, in one gesture
}

void DeckPanel::refresh (const EditorSnapshot& snapshot)
{
    // Deck B's engine is main itself only where main has no deck B.
    const auto& own = snapshot.decks[&engine == &main ? 0 : 1];
    // Deck B counts as playing only while Live runs as well; deck A needs just its own sequencer.
    feed.playing = own.sequencerRunning && (deck == 0 || snapshot.liveRunning);
    feed.step = own.currentStep;
    feed.playingPattern = own.playingPattern;
    feed.peak = snapshot.deckPeaks[deck];
    feed.hostBpm = snapshot.decks[0].hostBpm;
    show();
}

void DeckPanel::show()
{
    const int p = juce::roundToInt (engineValue (ids::pattern));
    for (int i = 0; i < (int) patternButtons.size(); ++i)
    {
        auto& b = patternButtons[(size_t) i];
        b.setToggleState (p == i + 1, juce::dontSendNotification);
        // Marks the pattern still sounding while another one is due. With pattern 3 chosen and
        // pattern 1 playing, p is 3 and playingPattern is 0, so button 3 is lit and button 1 is
        // tinted.
        const bool waiting = feed.playing && feed.playingPattern == i && p != i + 1;
        b.setColour (juce::TextButton::buttonColourId,
                     waiting ? deckColour.withAlpha ((juce::uint8) 0x4c) : idlePatternColour);
    }

    for (int k = 0; k < (int) muteButtons.size(); ++k)
    {
        const auto colour = engineValue (params::muteIds[k]) > 0.5f ? mutedTextColour : theme::text;
        auto& b = muteButtons[(size_t) k];
        if (b.findColour (juce::TextButton::textColourOffId) != colour)
            b.setColour (juce::TextButton::textColourOffId, colour);
    }

    // The modified state costs a preset text; it is polled about twice a second.
    if (++refreshCount > 14 || engine.getPresetName() != nameButton.name)
    {
        // The check runs on every fifteenth call, or at once when the name differs; restarting
        // here gives a full interval after either.
        refreshCount = 0;
        const auto name = engine.getPresetName();
        const bool modified = engine.isPresetModified();
        if (name != nameButton.name || modified != nameButton.modified)
        {
            nameButton.name = name;
            nameButton.modified = modified;
            nameButton.repaint();
        }
    }

    // -1 matches no cell in paint, so stopping clears the lit step.
    const int step = feed.playing ? feed.step : -1;
    if (step != shownStep)
    {
        shownStep = step;
        repaint (stepStrip.expanded (2));
    }

    // The level is kept every refresh, so it keeps falling below the repaint threshold too.
    float level = juce::jmax (shownLevel * 0.84f, feed.peak);
    // Snapping to zero ends the decay: with no new peak, a level of 1.0 gets here after 53 calls
    // at a factor of 0.84.
    if (level < 1.0e-4f)
        level = 0.0f;
    // Falling from 0.0005 to 0.00042 is too small a change to repaint. The second test makes sure
    // that reaching or leaving zero is drawn however small the step.
    const bool visibleChange = std::abs (level - shownLevel) > 1.0e-4f || ((level == 0.0f) != (shownLevel == 0.0f));
    shownLevel = level;
    // A peak counts once. loadPresetEntry also calls show, without new data, and would otherwise
    // hold the meter up with the old peak.
    feed.peak = 0.0f;
    if (visibleChange)
        repaint (meterArea.expanded (2));

    const auto info =
        deck == 0 ? juce::String ("MASTER CLOCK") : "PRESET " + juce::String (engineValue (ids::bpm), 1) + " BPM";
    // A host tempo above zero means the host sets the tempo, so there is nothing for Sync to
    // change.
    syncButton.setEnabled (! (feed.hostBpm > 0.0));
    if (info != infoText)
    {
        infoText = info;
        repaint (infoArea);
    }
}

void DeckPanel::loadPresetEntry (const PresetListEntry& entry)
{
    const auto* bpm = engine.getParameterState().getParameter (ids::bpm);
    // Normalised value, so the comparison after the load and the restoring call both work in 0 to
    // 1 and not in BPM.
    const float oldTempo = bpm != nullptr ? bpm->getValue() : 0.0f;

    const auto result = bv::loadPresetEntry (engine, entry, false);
    // A failed load leaves before the tempo is touched or onPresetLoaded is called.
    if (! result.loaded)
        return;

    // Deck A is the master clock: it keeps its tempo. The stored text is taken again after
    // the tempo went back, so the fresh preset does not read as modified.
    if (deck == 0 && bpm != nullptr && std::abs (bpm->getValue() - oldTempo) > 1.0e-6f)
    {
        // Fetched again because bpm points to const. The gesture around the change lets a host
        // record it as one edit.
        auto* tempo = engine.getParameterState().getParameter (ids::bpm);
        tempo->beginChangeGesture();
        tempo->setValueNotifyingHost (oldTempo);
        tempo->endChangeGesture();
        // Read before markPresetSaved and set again after it, so the preset stays tied to its file
        // whatever that call does to the setting.
        const auto file = engine.getPresetFile();
        engine.markPresetSaved (engine.getPresetName());
        engine.setPresetFile (file);
    }

    show();
    if (onPresetLoaded)
        onPresetLoaded();

    // Missing samples do not undo the load; the warning comes last, when the panel and its owner
    // are already up to date.
    if (! result.missing.isEmpty())
        showWarning (this, missingSamplesTitle, describeMissingSamples (result.missing));
}

void DeckPanel::stepPreset (int delta)
{
    if (const auto entry = findSteppedPreset (engine, delta))
        loadPresetEntry (*entry);
}

void DeckPanel::showPresetMenu()
{
    juce::PopupMenu menu;
    // The menu's callback can run after this panel is gone; the safe pointer is null by then and
    // the choice is ignored.
    juce::Component::SafePointer<DeckPanel> safe (this);
    addPresetBrowseItems (menu, engine.getPresetName(), [safe] (const PresetListEntry& entry) {
        if (safe != nullptr)
            safe->loadPresetEntry (entry);
    });
    showMenuFor (nameButton, std::move (menu),
                 juce::PopupMenu::Options().withTargetComponent (&nameButton).withMinimumWidth (nameButton.getWidth()));
}

void DeckPanel::toggleMute (int track)
{
    // An out-of-range track is clamped to the nearest valid one, so the table is never read past
    // its ends.
    const auto id = params::muteIds[juce::jlimit (0, numTracks - 1, track)];
    setParameter (id, engineValue (id) > 0.5f ? 0.0f : 1.0f);
}

void DeckPanel::collectLearnTargets (std::vector<LearnTarget>& out)
{
    // Pattern and mute ids are the same in both engines, so deck B's need a prefix to tell them
    // apart. The strip and cue ids below already differ by deck and go without it.
    const juce::String p = deck == 1 ? learnTargets::deckBPrefix : "";
    // Each button is a target of its own that sets a fixed pattern number, counted from 1 like the
    // parameter. The targets point at this panel's controls and must not outlive it.
    for (int i = 1; i <= 8; ++i)
        out.push_back ({ &patternButtons[(size_t) i - 1], p + ids::pattern, MidiMapping::SetValue, (float) i, false });
    for (int k = 0; k < 7; ++k)
        out.push_back ({ &muteButtons[(size_t) k], p + params::muteIds[k], MidiMapping::Toggle, 0.0f, false });
    for (int j = 0; j < 3; ++j)
    {
        out.push_back ({ knobs[(size_t) j].get(), stripId (bandKeys[j]), MidiMapping::Absolute, 0.0f, false });
        out.push_back ({ &killButtons[(size_t) j], stripId (killKeys[j]), MidiMapping::Toggle, 0.0f, false });
    }
    out.push_back ({ knobs[3].get(), stripId (strip::filter), MidiMapping::Absolute, 0.0f, false });
    out.push_back ({ &fader, stripId (strip::fader), MidiMapping::Absolute, 0.0f, false });
    out.push_back ({ &cueButton, params::deckCueIds[deck], MidiMapping::Toggle, 0.0f, false });
}

// Flips a deck A position about the panel's centre for deck B. At a width of 400 the fader at x
// 320, 40 wide, lands at 400 - 320 - 40 = 40. Size and y stay as they are.
juce::Rectangle<int> DeckPanel::mirrored (int x, int y, int w, int h) const
{
    return { isMirrored ? getWidth() - x - w : x, y, w, h };
}

void DeckPanel::resized()
{
    const int W = getWidth();
    prevButton.setBounds (14, 34, 26, 28);
    nextButton.setBounds (W - 40, 34, 26, 28);
    nameButton.setBounds (44, 34, W - 88, 28);
    // The integer division leaves spare pixels at the right: at a width of 400 each button gets
    // 372 / 8 = 46, of which 2 are the gap, and 4 remain unused.
    for (int i = 0; i < 8; ++i)
        patternButtons[(size_t) i].setBounds (14 + i * ((W - 28) / 8), 84, (W - 28) / 8 - 2, 28);
    // Kept as a member because show repaints just this area and paint draws the cells in it.
    stepStrip = { 16, 116, W - 32, 7 };
    for (int k = 0; k < 7; ++k)
        muteButtons[(size_t) k].setBounds (14 + k * ((W - 28) / 7), 146, (W - 28) / 7 - 2, 24);

    for (int j = 0; j < 3; ++j)
    {
        knobs[(size_t) j]->setBounds (mirrored (12 + 70 * j, 200, 68, 80));
        killButtons[(size_t) j].setBounds (mirrored (16 + 70 * j, 284, 60, 24));
    }
    knobs[3]->setBounds (mirrored (222, 194, 92, 112));
    fader.setBounds (mirrored (320, 190, 40, 168));
    meterArea = mirrored (368, 198, 10, 152);
    cueButton.setBounds (mirrored (16, 318, 128, 28));

    syncButton.setBounds (W - 72, 6, 58, 22);
    // Deck A has no visible Sync button, so its text may run to the right edge. On deck B it ends
    // 6 pixels before the button, whose bounds must therefore be set first.
    infoArea = deck == 0 ? juce::Rectangle<int> (W - 174, 6, 160, 21)
                         : juce::Rectangle<int> (syncButton.getX() - 156, 6, 150, 21);
}

// Maps -48 dB to +6 dB onto 0 to 1. A level of 1.0 is 0 dB and gives 48 / 54 = 0.89; 2.0 is just
// above +6 dB and is held at 1. Zero skips the logarithm, which has no finite value there.
float DeckPanel::meterFraction (float level)
{
    const float db = level > 0.0f ? juce::jmax (-48.0f, 20.0f * std::log10 (level)) : -48.0f;
    return juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 54.0f);
}

void DeckPanel::paint (juce::Graphics& g)
{
    drawLiveCard (g, getLocalBounds(), deck == 0 ? "Deck A" : "Deck B", deckColour);

    g.setColour (theme::textDim);
    g.setFont (makeUiFont (11.0f, juce::Font::bold));
    g.drawText (infoText, infoArea, juce::Justification::centredRight, true);

    const float cell = (float) stepStrip.getWidth() / 16.0f;
    for (int i = 0; i < 16; ++i)
    {
        // The current step wins over the beat marks, which fall on every fourth cell from the
        // first.
        const auto colour =
            i == shownStep ? deckColour.brighter (0.3f) : (i % 4 == 0 ? theme::controlOutline : theme::surface);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) stepStrip.getX() + 1.0f + (float) i * cell, (float) stepStrip.getY(),
                                cell - 2.0f, (float) stepStrip.getHeight(), 2.0f);
    }

    const auto meter = meterArea.toFloat();
    g.setColour (theme::meterBackground);
    g.fillRoundedRectangle (meter, 2.0f);
    if (const float fraction = meterFraction (shownLevel); fraction > 0.0f)
    {
        // Leaves a pixel free at top and bottom inside the frame; the clamp keeps a very small
        // fraction from giving a negative height.
        const float barHeight = juce::jmax (0.0f, fraction * meter.getHeight() - 2.0f);
        const juce::Rectangle<float> bar (meter.getX() + 1.5f, meter.getBottom() - 1.0f - barHeight,
                                          juce::jmax (0.0f, meter.getWidth() - 3.0f), barHeight);
        // The gradient spans the whole meter and not the bar, so a given height has the same
        // colour at every level.
        g.setGradientFill (juce::ColourGradient::vertical (theme::meterTop, meter.getY(), theme::accent.darker (0.4f),
                                                           meter.getBottom()));
        g.fillRoundedRectangle (bar, 1.5f);
    }
    g.setColour (theme::controlOutline);
    g.drawRoundedRectangle (meter, 2.0f, 1.0f);
}

void DeckPanel::NameButton::paintButton (juce::Graphics& g, bool mouseOver, bool down)
{
    // Half a pixel in, so the one-pixel outline falls on whole pixels instead of being blurred
    // over two.
    const auto field = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (theme::controlBackground);
    g.fillRoundedRectangle (field, 4.0f);
    g.setColour (mouseOver || down ? theme::accent.withAlpha ((juce::uint8) 0xcc) : theme::controlOutline);
    g.drawRoundedRectangle (field, 4.0f, 1.0f);

    const float w = (float) getWidth(), h = (float) getHeight();
    // The arrow is 9 wide from a button width of 30 upwards and shrinks below that: 4 at a width
    // of 25, nothing at 21 or less.
    const float arrowWidth = juce::jmin (9.0f, juce::jmax (0.0f, w - 21.0f));
    const float right = w - 10.5f, top = h / 2.0f - 2.5f;
    juce::Path arrow;
    arrow.addTriangle (right - arrowWidth, top, right, top, right - arrowWidth / 2.0f, top + 5.0f);
    g.setColour (theme::textDim);
    g.fillPath (arrow);

    // show fills in name and modified before it asks for a repaint; an empty name gets a dimmed
    // placeholder.
    const bool none = name.isEmpty();
    g.setColour (none ? theme::textDim : theme::text);
    g.setFont (makePlainUiFont (14.0f));
    drawNameWithMark (g, none ? juce::String ("(no preset)") : name, modified ? " *" : "",
                      { 10, 0, getWidth() - 25, getHeight() - 1 }, 0.8f);
}
} // namespace bv
