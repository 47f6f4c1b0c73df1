// The Live panel's mixer card: its layout in each client, the Rec button (elapsed time,
// "Saved", a failed start, right clicks), the hidden build-up, its learn targets and its
// place in the editor.
#include "LivePanelTestSupport.h"

#include "editor/PluginEditor.h"

using namespace livetest;
using namespace livepaneltest;

namespace
{
/** A panel whose "Saved" clock the test moves. */
struct ClockedPanel
{
    // Both references point at the caller's processor, which must outlive this struct.
    explicit ClockedPanel (BrumvelAudioProcessor& p) : processor (p), panel (p)
    {
        // The size the editor gives its Live tab, so the panel is laid out here as it is in the
        // editor.
        panel.setSize (1160, 372);
        // The panel reads its time through this hook, so for the panel time stands still until a
        // test changes `now`.
        panel.millisecondCounter = [this] { return now; };
    }

    /** One refresh from a fresh snapshot, as the editor's timer gives it. */
    void refresh() { panel.refresh (bvtest::snapshotOf (processor)); }

    // The hook reads this member through `this`. It is declared ahead of the panel because members
    // are destroyed in reverse order, so the panel goes first.
    juce::uint32 now = 1000000;
    BrumvelAudioProcessor& processor;
    bv::LivePanel panel;
};

// The value tells apart buttons that share one id, such as the pattern buttons. Exact float
// comparison works because the values looked up are small whole numbers. The result points into
// the vector and is valid only while the vector is unchanged.
const bv::LearnTarget* findTarget (const std::vector<bv::LearnTarget>& targets, const juce::String& id,
                                   float value = 0.0f)
{
    for (const auto& t : targets)
        if (t.paramId == id && t.value == value)
            return &t;
    // Callers assert on null before they read the target.
    return nullptr;
}
} // namespace

TEST (LivePanel, RecIsShownInTheStandaloneOnlyAndTheLiveButtonTakesItsPlace)
{
    // The left edge stays at 424 in both clients. Without Rec the Live button grows from 96 to 174
    // pixels, so it ends at 598 instead of 520.
    const struct
    {
        bool standalone;
        bool recShown;
        int liveWidth;
    } cases[] = { { true, true, 96 }, { false, false, 174 } };
    for (const auto& c : cases)
    {
        PanelRig r (c.standalone);
        EXPECT_EQ (r.panel->recButton.isVisible(), c.recShown);
        EXPECT_EQ (r.panel->liveButton.getBounds(), juce::Rectangle<int> (424, 32, c.liveWidth, 34));
    }
}

TEST (LivePanel, ControlsAreLaidOutFromThePanelWidth)
{
    PanelRig r;
    auto& p = *r.panel;
    // The effect buttons fit three columns of 312 / 3 = 104 pixels. Index 4 falls in the middle
    // column, at 424 + 104 = 528, and is 2 pixels narrower than the column.
    EXPECT_EQ (p.fxButtons[4].getBounds(), juce::Rectangle<int> (528, 99, 102, 23)); // d = 312
    // Hold, the pad, the crossfader and Auto Mix share one right edge: 658 + 78, 424 + 312 and 614
    // + 122 all give 736.
    EXPECT_EQ (p.holdButton.getBounds(), juce::Rectangle<int> (658, 126, 78, 23));
    EXPECT_EQ (p.pad.getBounds(), juce::Rectangle<int> (424, 154, 312, 82));
    EXPECT_EQ (p.crossfader.getBounds(), juce::Rectangle<int> (424, 300, 312, 46));
    EXPECT_EQ (p.autoMixButton.getBounds(), juce::Rectangle<int> (614, 269, 122, 26));
    EXPECT_EQ (p.fxButtons[5].getButtonText(), "Crush");
    // getItemText counts from 0, so index 2 is the third entry; item ids are a separate numbering.
    EXPECT_EQ (p.curveBox.getItemText (2), "Cut");
    EXPECT_EQ (p.autoBarsBox.getItemText (3), "32 bars");
}

TEST (LivePanel, TheBuildUpControlsStayHiddenButFollowTheirParameter)
{
    PanelRig r;
    EXPECT_FALSE (r.panel->buildUpButton.isVisible());
    EXPECT_FALSE (r.panel->buildBarsBox.isVisible());
    // The parameter counts from 0 but combo box ids start at 1, since JUCE reserves id 0 for
    // "nothing selected". Value 3 therefore selects id 4, even though the box is hidden.
    r.set ("liveBuildBars", 3.0f);
    EXPECT_EQ (r.panel->buildBarsBox.getSelectedId(), 4);
}

TEST (LivePanel, LearnTargetsCoverBothDecksAndTheMixerButNotTheBuildUp)
{
    PanelRig r;
    std::vector<bv::LearnTarget> targets;
    r.panel->collectLearnTargets (targets);

    // In this table mode 0 goes with continuous controls, 1 with on/off buttons, 2 with buttons
    // that each set one value, and 4 with the "action:" ids. Pattern values are the button index
    // plus one (button 7 sets 8), while effect types and targets use the index itself.
    const struct
    {
        const char* id;
        float value;
        int mode;
        juce::Component* component;
    } expected[] = {
        { "pattern", 1.0f, 2, &r.panel->deckA.patternButtons[0] },
        { "B:pattern", 8.0f, 2, &r.panel->deckB.patternButtons[7] },
        { "B:mute_smp", 0.0f, 1, &r.panel->deckB.muteButtons[6] },
        { "liveA_killLow", 0.0f, 1, &r.panel->deckA.killButtons[2] },
        { "liveB_fader", 0.0f, 0, &r.panel->deckB.fader },
        { "liveB_cue", 0.0f, 1, &r.panel->deckB.cueButton },
        { "liveOn", 0.0f, 1, &r.panel->liveButton },
        { "liveFxType", 5.0f, 2, &r.panel->fxButtons[5] },
        { "liveFxTarget", 2.0f, 2, &r.panel->targetButtons[2] },
        { "liveFxX", 0.0f, 0, &r.panel->pad },
        { "action:autoMix", 0.0f, 4, &r.panel->autoMixButton },
        { "action:record", 0.0f, 4, &r.panel->recButton },
        { "liveXfade", 0.0f, 0, &r.panel->crossfader },
        { "liveCueLevel", 0.0f, 0, &r.panel->cueLevelSlider },
    };
    for (const auto& e : expected)
    {
        const auto* t = findTarget (targets, e.id, e.value);
        ASSERT_NE (t, nullptr) << e.id;
        EXPECT_EQ (t->mode, e.mode) << e.id;
        EXPECT_EQ (t->component, e.component) << e.id;
        // The pad alone carries this flag, because one component stands for several parameters
        // there.
        EXPECT_EQ (t->isXYPad, juce::String (e.id) == "liveFxX") << e.id;
    }
    // Absence has to be checked against the whole list, by component and by id, so that a target
    // tagged with the wrong id or placed on the wrong component is noticed too.
    for (const auto& t : targets)
    {
        EXPECT_NE (t.component, &r.panel->buildUpButton);
        EXPECT_NE (t.component, &r.panel->buildBarsBox);
        EXPECT_NE (t.component, &r.panel->deckB.syncButton);
        EXPECT_FALSE (t.paramId.contains ("buildUp") || t.paramId.contains ("liveBuildBars")) << t.paramId;
    }
}

TEST (LivePanelRec, RecordsAStereo24BitWavAndReadsTheTimeThenSaved)
{
    // 8000 / 500 is exactly 16 blocks, so a rendered second has no remainder and the file length
    // can be compared exactly.
    constexpr double rate = 8000.0;
    constexpr int block = 500;
    auto p = bvtest::makeStandalone();
    livetest::setParam (*p, "run", 1.0f);
    // prepareToPlay does not store the rate in the JUCE base class; this call does, so
    // getSampleRate() agrees with what is prepared.
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    ClockedPanel c (*p);
    auto& rec = c.panel.recButton;
    EXPECT_EQ (rec.getButtonText(), "Rec");

    click (rec);
    ASSERT_TRUE (p->isRecordingNow());
    EXPECT_TRUE (rec.getToggleState());
    juce::AudioBuffer<float> buffer (p->getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;
    // Rendered far faster than real time: each second waits a little for the recorder's
    // thread, which drains its FIFO every few milliseconds, as the audio of a real second
    // would. Without it a busy machine can leave the FIFO full and blocks unrecorded.
    const auto renderSeconds = [&] (int seconds) {
        for (int second = 0; second < seconds; ++second)
        {
            for (int i = 0; i < (int) rate / block; ++i)
            {
                // The one buffer is reused, so without clearing, the output of the previous block
                // would come back as input.
                buffer.clear();
                p->processBlock (buffer, midi);
            }
            juce::Thread::sleep (10);
        }
    };
    renderSeconds (7);
    c.refresh();
    EXPECT_EQ (rec.getButtonText(), "0:07");
    // 7 + 68 = 75 seconds, which takes the text past a full minute: 1:15.
    renderSeconds (68);
    c.refresh();
    EXPECT_EQ (rec.getButtonText(), "1:15");

    click (rec);
    EXPECT_FALSE (p->isRecordingNow());
    // Read without a refresh, so the click itself has to change the text.
    EXPECT_EQ (rec.getButtonText(), "Saved");
    EXPECT_FALSE (rec.getToggleState());
    // "Saved" lasts 2500 ms from the stop: at 2499 it still shows, and one millisecond later the
    // next refresh restores "Rec". Moving the clock alone changes nothing until refresh() runs.
    c.now += 2499;
    c.refresh();
    EXPECT_EQ (rec.getButtonText(), "Saved");
    c.now += 1;
    c.refresh();
    EXPECT_EQ (rec.getButtonText(), "Rec");

    auto reader = bvtest::openWav (p->getRecordingFile());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, rate);
    // 75 * 8000 = 600000 samples. A single dropped block would make the file 500 samples short.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) (75 * rate));
    // The fraction is cut off, not rounded: 750.9 becomes 750 = 12 * 60 + 30, where rounding would
    // give 12:31.
    EXPECT_EQ (bv::LivePanel::elapsedText (750.9), "12:30");
}

TEST (LivePanelRec, AFailedStartAlertsWithTheFolderAndStaysRec)
{
    auto p = bvtest::makeStandalone();
    const auto folder = BrumvelAudioProcessor::getRecordingsFolder();
    // The parent has to exist first, or the plain file below could not be written. That file then
    // occupies the folder's name, so no recording can be created inside it.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    ClockedPanel c (*p);
    bvtest::AlertRecorder alerts;

    click (c.panel.recButton);
    EXPECT_FALSE (p->isRecordingNow());
    EXPECT_EQ (c.panel.recButton.getButtonText(), "Rec");
    ASSERT_EQ (alerts.alerts.size(), 1u);
    EXPECT_EQ (alerts.alerts[0].title, "Recording");
    EXPECT_EQ (alerts.alerts[0].message, "Could not create a file in " + folder.getFullPathName());
}

TEST (LivePanelRec, ARightClickOpensTheMenuAndNeverTogglesTheRecording)
{
    auto p = bvtest::makeStandalone();
    ClockedPanel c (*p);
    auto& rec = c.panel.recButton;
    int menus = 0;
    // Replacing the handler counts the calls and keeps a real popup from opening during the test.
    rec.onRightClick = [&] { ++menus; };

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    for (int round = 0; round < 2; ++round)
    {
        rec.mouseDown (mouseAt (rec, { 10.0f, 10.0f }, right));
        rec.mouseDrag (mouseAt (rec, { 12.0f, 10.0f }, right));
        rec.mouseUp (mouseAt (rec, { 12.0f, 10.0f }, right));
        // A button may deliver its click through the message loop, so the loop runs before the
        // check; otherwise a late toggle would go unseen.
        bvtest::pumpMessages (20);
        // Round 0 starts with nothing recording and must stay so. The left click below then starts
        // a recording, which round 1 must leave running.
        EXPECT_EQ (p->isRecordingNow(), round == 1) << round;
        if (round == 0)
            click (rec); // recording now: right clicks must not stop it either
    }
    // One call for each press, drag and release, so the drag does not count as a second right
    // click.
    EXPECT_EQ (menus, 2);
    p->stopRecording();
}

TEST (LivePanel, IsTheEditorsLiveTab)
{
    auto p = bvtest::makeStandalone();
    auto editor = std::make_unique<BrumvelAudioProcessorEditor> (*p);
    const auto panels = bvtest::findAll<bv::LivePanel> (*editor);
    ASSERT_EQ (panels.size(), 1u);
    EXPECT_EQ (panels[0]->getBounds(), juce::Rectangle<int> (0, 0, 1160, 372));
    editor->showTab (7);
    // The parent's visibility is checked because switching tabs shows or hides the page that holds
    // the panel.
    EXPECT_TRUE (panels[0]->getParentComponent()->isVisible());
    bvtest::saveSnapshot (*editor, "editor-live-tab");
    editor->showTab (0);
    EXPECT_FALSE (panels[0]->getParentComponent()->isVisible());
}

TEST (LivePanelRec, TheLastRecordingCanBeShownOnlyWhileNothingRecords)
{
    auto p = bvtest::makeStandalone();
    ClockedPanel c (*p);
    // Builds a new menu on each call, so the item reflects the present state. The lambda returns a
    // copy, which stays valid after the local menu is gone.
    const auto firstItem = [&] {
        auto menu = c.panel.makeRecordingsMenu();
        juce::PopupMenu::MenuItemIterator items (menu);
        EXPECT_TRUE (items.next());
        return items.getItem();
    };
    EXPECT_EQ (firstItem().text, "Show the last recording");
    EXPECT_FALSE (firstItem().isEnabled);

    // The first click starts and the second stops. No audio is rendered between them, yet a file
    // must exist.
    click (c.panel.recButton);
    click (c.panel.recButton);
    const auto earlier = p->getRecordingFile();
    ASSERT_TRUE (earlier.existsAsFile());
    EXPECT_EQ (firstItem().text, "Show the last recording  (" + earlier.getFileName() + ")");
    EXPECT_TRUE (firstItem().isEnabled);

    click (c.panel.recButton); // a new recording: the earlier file is still there
    ASSERT_TRUE (p->isRecordingNow());
    EXPECT_FALSE (firstItem().isEnabled);
    p->stopRecording();

    auto menu = c.panel.makeRecordingsMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    // Steps over the "last recording" item to reach the second one.
    items.next();
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Open the recordings folder");
    EXPECT_TRUE (items.getItem().isEnabled);
}

TEST (LivePanel, TheCardFollowsTempoAndBeat)
{
    PanelRig r;
    r.set ("liveOn", 1.0f);
    r.refresh();
    EXPECT_EQ (r.panel->liveButton.getButtonText(), "Live On");
    EXPECT_EQ (r.panel->getTempoText(), "120.0 BPM");

    r.prepare();
    r.runToBeat (2.2);
    r.refresh();
    // Beat 2.2 reads as 2, without its fraction; -1 means that no beat is shown, as after the stop
    // below.
    EXPECT_EQ (r.panel->getShownBeat(), 2);
    r.set ("run", 0.0f);
    // Stopping is only a parameter change, so the rig runs on before the next snapshot is taken.
    r.run (2);
    r.refresh();
    EXPECT_EQ (r.panel->getShownBeat(), -1);
}
