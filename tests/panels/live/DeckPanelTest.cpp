// The deck panels of the Live tab: deck B mirrored, what deck B shows only while Live
// runs, the level meter, tempo on preset loads, and previous / next.
#include "LivePanelTestSupport.h"

#include "processor/Presets.h"
#include "support/AudioSide.h"

using namespace livetest;
using namespace livepaneltest;

namespace
{
// Background of a pattern button whose pattern is not playing. A queued one keeps it too and shows
// its state through the toggle instead.
const juce::Colour idleCell { 0xff10141b };
} // namespace

TEST (DeckPanel, DeckBIsDeckAMirrored)
{
    PanelRig r;
    auto& a = r.panel->deckA;
    auto& b = r.panel->deckB;
    ASSERT_EQ (a.getWidth(), 400);
    ASSERT_EQ (b.getWidth(), 400);

    // Mirrors within the 400 px deck: a box at x = 12 with width 68 goes to 400 - 12 - 68 = 320.
    const auto mirror = [] (juce::Rectangle<int> rect) { return rect.withX (400 - rect.getX() - rect.getWidth()); };
    std::vector<std::pair<juce::Component*, juce::Component*>> mirroredPairs { { &a.fader, &b.fader },
                                                                               { &a.cueButton, &b.cueButton } };
    // Knobs and kill buttons are paired by index, so an index means the same control on both decks
    // although their left-to-right order is reversed.
    for (size_t i = 0; i < 4; ++i)
        mirroredPairs.push_back ({ a.knobs[i].get(), b.knobs[i].get() });
    for (size_t i = 0; i < 3; ++i)
        mirroredPairs.push_back ({ &a.killButtons[i], &b.killButtons[i] });
    for (auto [ca, cb] : mirroredPairs)
        EXPECT_EQ (cb->getBounds(), mirror (ca->getBounds())) << ca->getName();
    EXPECT_EQ (b.getMeterArea(), mirror (a.getMeterArea()));
    // Fixed numbers are needed too, since the pairs would also match if both decks were wrong in
    // the same way. Knob 3 at 86 on deck B corresponds to 400 - 86 - 92 = 222 on deck A.
    EXPECT_EQ (a.knobs[0]->getBounds(), juce::Rectangle<int> (12, 200, 68, 80));
    EXPECT_EQ (b.knobs[3]->getBounds(), juce::Rectangle<int> (86, 194, 92, 112));

    // The rows across the deck are the same on both.
    EXPECT_EQ (a.nameButton.getBounds(), b.nameButton.getBounds());
    EXPECT_EQ (a.patternButtons[7].getBounds(), b.patternButtons[7].getBounds());
    EXPECT_EQ (a.getStepStrip(), b.getStepStrip());

    EXPECT_FALSE (a.syncButton.isVisible());
    EXPECT_TRUE (b.syncButton.isVisible());
    EXPECT_EQ (r.panel->deckB.getBounds(), juce::Rectangle<int> (760, 0, 400, 372));
    bvtest::saveSnapshot (*r.panel, "live-panel");
}

TEST (DeckPanel, DeckBShowsItsStepAndQueueOnlyWhileLiveRuns)
{
    PanelRig r;
    auto& b = r.panel->deckB;
    r.prepare();
    r.run (10);
    // The panel takes over the engine's state on a refresh, so blocks run first and the refresh
    // follows before the shown values are read.
    r.refresh();
    EXPECT_GE (r.p->getDeckEngine().sequencer.currentStep.load(), 0); // deck A plays
    EXPECT_EQ (r.panel->deckA.getShownStep(), r.p->getDeckEngine().sequencer.currentStep.load());
    EXPECT_EQ (b.getShownStep(), -1);

    click (r.panel->liveButton);
    r.run (10);
    click (b.patternButtons[1]); // waits for the next bar while pattern 1 plays
    r.run (2);
    r.refresh();
    EXPECT_GE (b.getShownStep(), 0);
    EXPECT_TRUE (b.patternButtons[1].getToggleState());
    // Playing and chosen pattern differ until the next bar: the playing one is marked by colour,
    // 0x4c being about 30 % opacity, the chosen one by its toggle state.
    EXPECT_EQ (b.patternButtons[0].findColour (juce::TextButton::buttonColourId),
               juce::Colour (0xffff7a45).withAlpha ((juce::uint8) 0x4c));
    EXPECT_EQ (b.patternButtons[1].findColour (juce::TextButton::buttonColourId), idleCell);

    // Live off: deck B's engine stops being rendered with its last step and pattern
    // still published; the panel shows neither.
    click (r.panel->liveButton);
    r.run (20);
    // The checks below depend on this: with Live still running, deck B would rightly show a step.
    ASSERT_FALSE (r.p->isLiveRunning());
    r.refresh();
    EXPECT_EQ (b.getShownStep(), -1);
    EXPECT_EQ (b.patternButtons[0].findColour (juce::TextButton::buttonColourId), idleCell);
    EXPECT_GE (r.panel->deckA.getShownStep(), 0);
}

TEST (DeckPanel, MeterFallsByTheFactorEachRefreshAndScalesDecibels)
{
    PanelRig r;
    click (r.panel->liveButton);
    r.prepare();
    r.run (4);
    auto& a = r.panel->deckA;
    // The peak is written after the last block has run, so no rendering replaces it before the
    // refresh.
    bvtest::AudioSide::liveMixer (*r.p).deckPeaks[0].store (0.5f);
    r.refresh();
    EXPECT_EQ (a.getShownLevel(), 0.5f);
    float expected = 0.5f;
    // A refresh takes the peak out of the mixer; if 0.5 stayed there, the level could not fall.
    // The values run 0.5, 0.42, 0.3528 and so on.
    for (int i = 0; i < 10; ++i)
    {
        r.refresh();
        expected *= 0.84f;
        EXPECT_FLOAT_EQ (a.getShownLevel(), expected);
    }
    // A new peak above the falling level shows at once; below it changes nothing.
    bvtest::AudioSide::liveMixer (*r.p).deckPeaks[0].store (0.01f);
    // After ten steps the level is about 0.087 and now falls to about 0.073, still above the new
    // peak of 0.01.
    r.refresh();
    EXPECT_FLOAT_EQ (a.getShownLevel(), expected * 0.84f);
    // Sixty more factors of 0.84 would leave about 0.000002, so an exact 0 shows that tiny levels
    // are set to zero.
    for (int i = 0; i < 60; ++i)
        r.refresh();
    EXPECT_EQ (a.getShownLevel(), 0.0f);

    // The scale runs from -48 dB to +6 dB: (dB + 48) / 54, limited to 0 to 1. A level of 0.1 is
    // -20 dB and gives 28 / 54; 0.001 is -60 dB, below the scale; 2.0 is just over +6 dB and fills
    // it.
    const struct
    {
        float level, fraction;
    } cases[] = { { 0.0f, 0.0f }, { 1.0e-3f, 0.0f }, { 1.0f, 48.0f / 54.0f }, { 0.1f, 28.0f / 54.0f }, { 2.0f, 1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (bv::DeckPanel::meterFraction (c.level), c.fraction, 1.0e-4f) << c.level;
}

TEST (DeckPanel, DeckAKeepsItsTempoOnALoadAndDeckBTakesThePresets)
{
    PanelRig r;
    const auto factory = bv::presets::listFactoryPresets();
    ASSERT_FALSE (factory.empty());
    const auto& entry = factory.front();
    r.set ("bpm", 97.0f);
    // Both decks start at 97, so a tempo taken from the preset can be told from one that was kept.
    // This needs a preset with another tempo, which is checked further down.
    r.setB ("bpm", 97.0f);
    int loadedCalls = 0;
    r.panel->onDeckPresetLoaded = [&] { ++loadedCalls; };

    r.panel->deckA.loadPresetEntry (entry);
    EXPECT_EQ (r.value ("bpm"), 97.0f);
    EXPECT_EQ (loadedCalls, 1);
    EXPECT_EQ (r.panel->deckA.nameButton.name, entry.name);
    EXPECT_FALSE (r.p->isPresetModified()); // the restored tempo is not an edit
    // Sixteen refreshes leave time for a late modified mark to reach the button.
    for (int i = 0; i < 16; ++i)
        r.refresh();
    EXPECT_FALSE (r.panel->deckA.nameButton.modified);
    EXPECT_EQ (r.panel->getTempoText(), "97.0 BPM");

    r.panel->deckB.loadPresetEntry (entry);
    const float presetTempo = r.p->getDeckB()->paramValue ("bpm");
    EXPECT_NE (presetTempo, 97.0f);
    EXPECT_EQ (r.value ("bpm"), 97.0f);
    EXPECT_EQ (loadedCalls, 1); // deck B's load is not reported as deck A's
    EXPECT_EQ (r.panel->deckB.getInfoText(), "PRESET " + juce::String (presetTempo, 1) + " BPM");
    EXPECT_EQ (r.panel->deckA.getInfoText(), "MASTER CLOCK");

    // Sync gives deck A deck B's preset tempo, unless a host sets the tempo.
    click (r.panel->deckB.syncButton);
    EXPECT_EQ (r.value ("bpm"), presetTempo);
    bvtest::AudioSide::positionSource (*r.p).hostBpm.store (124.0);
    // The host's tempo replaces deck A's bpm parameter in the display.
    r.refresh();
    EXPECT_FALSE (r.panel->deckB.syncButton.isEnabled());
    EXPECT_EQ (r.panel->getTempoText(), "124.0 BPM");
}

TEST (DeckPanel, PreviousAndNextWalkTheListAndStartAtTheEndsForAnUnknownName)
{
    PanelRig r;
    const auto factory = bv::presets::listFactoryPresets();
    ASSERT_GE (factory.size(), 2u);
    auto& a = r.panel->deckA;

    click (a.nextButton); // no preset yet: the first
    EXPECT_EQ (r.p->getPresetName(), factory.front().name);
    click (a.nextButton);
    EXPECT_EQ (r.p->getPresetName(), factory[1].name);
    // From the second preset, one step back is the first.
    click (a.prevButton);
    click (a.prevButton); // wraps round
    EXPECT_EQ (r.p->getPresetName(), factory.back().name);

    // Deck B steps from its own preset; deck A stays.
    auto& b = r.panel->deckB;
    // Stays -1 if deck B's preset is not in the factory list; index + 1 is then 0 and the first
    // preset is expected. From the last preset the remainder also leads back to 0.
    int index = -1;
    for (int i = 0; i < (int) factory.size(); ++i)
        if (factory[(size_t) i].name == r.p->getDeckB()->getPresetName())
            index = i;
    click (b.nextButton);
    EXPECT_EQ (r.p->getDeckB()->getPresetName(), factory[(size_t) (index + 1) % factory.size()].name);
    EXPECT_EQ (r.p->getPresetName(), factory.back().name);
}

TEST (DeckPanel, PatternMuteAndCueButtonsActOnTheirDeck)
{
    PanelRig r;
    auto& b = r.panel->deckB;
    // -1 is no deck number, so the 1 expected later can only come from the callback.
    int changed = -1;
    r.panel->onDeckPatternChanged = [&] (int deck) { changed = deck; };

    click (b.patternButtons[4]);
    // Buttons count from 0 and the parameter from 1, so button 4 selects pattern 5. Deck A keeps
    // its own pattern.
    EXPECT_EQ (r.p->getDeckB()->paramValue ("pattern"), 5.0f);
    EXPECT_EQ (r.value ("pattern"), 1.0f);
    EXPECT_EQ (changed, 1);

    click (b.muteButtons[0]);
    EXPECT_EQ (r.p->getDeckB()->paramValue ("mute_kick"), 1.0f);
    EXPECT_EQ (r.value ("mute_kick"), 0.0f);
    r.refresh();
    // The label of a muted track is drawn at 0x73 of 0xff, about 45 % opacity.
    EXPECT_EQ (b.muteButtons[0].findColour (juce::TextButton::textColourOffId),
               juce::Colour (0xff6c7d92).withAlpha ((juce::uint8) 0x73));
    click (b.muteButtons[0]);
    EXPECT_EQ (r.p->getDeckB()->paramValue ("mute_kick"), 0.0f);

    click (b.cueButton);
    // The cue switches of both decks are parameters of the main processor, so deck B's is read
    // there and not through getDeckB().
    EXPECT_EQ (r.value ("liveB_cue"), 1.0f);
    EXPECT_EQ (r.value ("liveA_cue"), 0.0f);
}

TEST (DeckPanel, APresetWithAMissingSampleLoadsAndListsTheFile)
{
    PanelRig r;
    const auto wav = bvtest::testHome().getChildFile ("gone.wav");
    {
        // The inner scope destroys the writer, which completes the WAV file and closes it before
        // loadSample reads it.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (wav.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // 4800 samples at 48 kHz are 0.1 s of sound.
        juce::AudioBuffer<float> hit (1, 4800);
        for (int i = 0; i < hit.getNumSamples(); ++i)
            hit.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        writer->writeFromAudioSampleBuffer (hit, 0, hit.getNumSamples());
    }
    ASSERT_TRUE (r.p->getDeckB()->loadSample (0, wav));
    const auto file = bv::presets::fileForName ("Lost Kick");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The preset is saved while the sample is still loaded, so that it names the file that is
    // deleted next.
    ASSERT_TRUE (bv::presets::saveTreeToFile (r.p->getDeckB()->createPresetTree ("Lost Kick"), file));
    ASSERT_TRUE (wav.deleteFile());
    // Empties the slot, so the sample loaded earlier cannot stand in for the missing file.
    r.p->getDeckB()->resetSampleSlot (0);

    const auto user = bv::presets::listUserPresets();
    ASSERT_EQ (user.size(), 1u);
    // The recorder has to exist before the load, which raises the alert.
    bvtest::AlertRecorder alerts;
    r.panel->deckB.loadPresetEntry (user.front());
    EXPECT_EQ (r.p->getDeckB()->getPresetName(), "Lost Kick");
    EXPECT_EQ (r.p->getDeckB()->getSamplePath (0), "");
    ASSERT_EQ (alerts.alerts.size(), 1u);
    EXPECT_EQ (alerts.alerts[0].title, "Some samples are missing");
    EXPECT_EQ (alerts.alerts[0].message,
               "These sample files could not be found, so the built-in sounds are used instead:\n\n"
                   + wav.getFullPathName());
}
