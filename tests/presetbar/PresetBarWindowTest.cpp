// The preset bar's dialogs, choosers and alerts as a user meets them. They need
// a display: the test program runs this suite in a private X server
// (xvfb-run), and skips it when there is no display.

#include "PresetBarTestSupport.h"
#include "support/OddFiles.h"

namespace presets = bv::presets;

namespace vtest
{
/** Ignores harmless X errors (tests/validation/XErrors.cpp). */
void installHostXErrorHandler();
}

namespace
{
// Drives the bar through real windows: a test starts an action on the bar, waits for the modal
// window it brings up, answers that window and then looks at files, the processor and the shown
// name. Googletest builds a new fixture for each test, so the processor and bar of the base class
// start anew each time.
class PresetBarWindow : public bvtest::PresetBarTest
{
protected:
    void SetUp() override
    {
        // An unset and an empty DISPLAY both skip. The skip returns from here before any window
        // exists, but googletest still calls TearDown, which therefore must not rely on the bar
        // being on the desktop.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no display (run under xvfb-run)";
        // Comes before the first window is made, because Xlib's default handler ends the whole
        // process on an X error.
        vtest::installHostXErrorHandler();

        bar->setBounds (100, 100, 150, 30);
        // Gives the bar a native window of its own, with no style flags. The messages pumped below
        // let that window come up before the test body starts.
        bar->addToDesktop (0);
        bar->setVisible (true);
        bvtest::pumpMessages (50);
    }

    void TearDown() override
    {
        // A dialog left open by a failed test is dismissed here. The dismissal is delivered as a
        // message, so the pump has to follow while the bar and processor still exist.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        bvtest::pumpMessages (50);
    }

    /** The topmost modal window once one has come up, else nullptr. */
    static juce::Component* waitForModal()
    {
        // The window is opened by messages, so waiting without pumping would find nothing. The
        // limit is 3000 / 20 = 150 rounds, and a window that is already up is returned before
        // anything is pumped.
        for (int waited = 0; waited < 3000; waited += 20)
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent (0))
                return modal;
            bvtest::pumpMessages (20);
        }
        return nullptr;
    }

    // Takes whichever window is modal. Another kind of window gives nullptr and a failure; an
    // alert with the wrong title also fails but is still returned, so that the test can answer it
    // and go on.
    static juce::AlertWindow* waitForAlert (const juce::String& title)
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (waitForModal());
        EXPECT_NE (alert, nullptr) << "no alert \"" << title << "\"";
        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getName(), title);
        }
        return alert;
    }

    // Presses the button with that text. A failed assertion leaves only this helper, and the
    // calling test carries on.
    static void answer (juce::AlertWindow* alert, const juce::String& button)
    {
        ASSERT_NE (alert, nullptr);
        // The click is posted as a message, so the pump below is what delivers it and lets the
        // next dialog open. The alert may be gone afterwards, so its pointer must not be used
        // again.
        alert->triggerButtonClick (button);
        bvtest::pumpMessages (100);
    }

    // Searches depth first and returns the first match: a child is tested before its own children,
    // and parent itself is not tested. Without a predicate the type alone decides.
    template <typename Child>
    static Child* findChild (juce::Component& parent, std::function<bool (Child&)> matches = nullptr)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* c = dynamic_cast<Child*> (child); c != nullptr && (matches == nullptr || matches (*c)))
                return c;
            if (auto* found = findChild<Child> (*child, matches))
                return found;
        }
        return nullptr;
    }

    /** The file browser of the chooser window that came up. */
    static juce::FileBrowserComponent* waitForChooser()
    {
        auto* modal = waitForModal();
        EXPECT_NE (dynamic_cast<juce::FileChooserDialogBox*> (modal), nullptr) << "no file chooser";
        auto* browser = modal != nullptr ? findChild<juce::FileBrowserComponent> (*modal) : nullptr;
        EXPECT_NE (browser, nullptr) << "no file browser in the chooser";
        return browser;
    }

    /** Types a file into the chooser and presses its action button ("Save" / "Open"). */
    static void choose (juce::FileBrowserComponent* browser, const juce::File& file, const juce::String& verb)
    {
        ASSERT_NE (browser, nullptr);
        // The typed name is taken relative to the browser's root, so the folder has to be set as
        // well as the name.
        browser->setRoot (file.getParentDirectory());
        browser->setFileName (file.getFileName());
        // The action button belongs to the dialog around the browser, so the search starts at the
        // top-level window. It is found by its label, so verb has to be the exact text for that
        // kind of chooser.
        auto* ok = findChild<juce::Button> (*browser->getTopLevelComponent(),
                                            [&verb] (juce::Button& b) { return b.getButtonText() == verb; });
        ASSERT_NE (ok, nullptr) << verb;
        ok->triggerClick();
        bvtest::pumpMessages (100);
    }

    // Builds a new menu each time, so the item acts on the bar's present state. Its action is run
    // directly and no popup is shown.
    void openSaveDialog (const juce::String& menuItem) { bvtest::chooseMenuItem (bar->createMenu(), menuItem); }

    // Reads the file, not the processor, to show what was really written. A file or parameter that
    // is not there gives 0, which matches none of the expected values.
    static double cutoffIn (const juce::File& file)
    {
        return presets::loadPresetFile (file).getChildWithName ("Params").getChildWithProperty ("id", "cutoff")["v"];
    }
};
} // namespace

//==============================================================================
TEST_F (PresetBarWindow, SaveOnAFactoryPresetAsksBeforeItReplacesTheUserPresetOfThatName)
{
    // Each stage has its own cutoff: 1111 is the user file, 2222 the first edit and 3333 the last,
    // so the value in the file tells which save reached it.
    set ("cutoff", 1111.0f);
    const auto userFile = writeUserPreset ("Deep House");
    bar->loadPreset (factory ("Deep House"));
    set ("cutoff", 2222.0f);

    // "Save" on the factory preset opens the dialog, then asks before it replaces the user file.
    openSaveDialog ("Save");
    auto* dialog = waitForAlert ("Save preset");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Deep House");
    EXPECT_NEAR (cutoffIn (userFile), 1111.0, 0.01) << "nothing written before the user answers";
    answer (dialog, "Save");
    answer (waitForAlert ("Replace preset?"), "Cancel");
    EXPECT_NEAR (cutoffIn (userFile), 1111.0, 0.01) << "Cancel leaves the user file as it was";
    // The edit to 2222 is still unsaved after Cancel, so the name has to show its star once
    // messages have run.
    bvtest::pumpMessages (600);
    EXPECT_EQ (bar->nameButton.getShownText(), "Deep House *");

    openSaveDialog ("Save");
    answer (waitForAlert ("Save preset"), "Save");
    answer (waitForAlert ("Replace preset?"), "Replace");
    EXPECT_NEAR (cutoffIn (userFile), 2222.0, 0.01);
    EXPECT_EQ (bar->nameButton.getShownText(), "Deep House");

    // Now the sound is that user file: "Save" writes over it without a word.
    set ("cutoff", 3333.0f);
    openSaveDialog ("Save");
    // waitForModal would spend its full 3 seconds on a dialog that must not come, so messages are
    // pumped briefly and the modal window is checked directly.
    bvtest::pumpMessages (100);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent (0), nullptr);
    EXPECT_NEAR (cutoffIn (userFile), 3333.0, 0.01);
}

TEST_F (PresetBarWindow, SaveAsTakesTheCleanedNameAndANameOfNothingSavesNothing)
{
    // In the first row the spaces, dots, colon, question mark and star go and "T1" is left. In the
    // second nothing is left, and the null file says that no preset may appear.
    const struct
    {
        const char* typed;
        const char* file;
    } cases[] = { { " ..:T1?* ", "T1.vlpreset" }, { " .. ", nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        openSaveDialog ("Save As...");
        auto* dialog = waitForAlert ("Save preset");
        ASSERT_NE (dialog, nullptr);
        // The proposal follows the loaded preset, so the second round is offered the "T1" that the
        // first one saved.
        EXPECT_EQ (dialog->getTextEditorContents ("name"),
                   processor->getPresetName().isEmpty() ? "My Preset" : processor->getPresetName());
        dialog->getTextEditor ("name")->setText (c.typed);
        answer (dialog, "Save");

        EXPECT_EQ (juce::Component::getCurrentlyModalComponent (0), nullptr);
        if (c.file != nullptr)
        {
            EXPECT_TRUE (presets::getUserFolder().getChildFile (c.file).existsAsFile());
        }
    }
    // Still one preset, still named "T1": the second round neither added a file nor changed the
    // name.
    EXPECT_EQ (presets::listUserPresets().size(), 1u);
    EXPECT_EQ (processor->getPresetName(), "T1");
}

TEST_F (PresetBarWindow, ExportAsksBeforeItReplacesTheFileItReallyWrites)
{
    const auto out = bvtest::testHome().getChildFile ("Out");
    const auto pack = out.getChildFile ("Pack.vlpack");
    ASSERT_TRUE (out.createDirectory());
    // Plain text stands in the pack's place, so any write to it shows in the comparison after
    // Cancel.
    ASSERT_TRUE (pack.replaceWithText ("an older pack"));

    // "Pack.zip" does not exist, so the chooser does not warn; "Pack.vlpack" is what gets written.
    bar->exportWithSamples();
    choose (waitForChooser(), out.getChildFile ("Pack.zip"), "Save");
    answer (waitForAlert ("Replace file?"), "Cancel");
    EXPECT_EQ (pack.loadFileAsString(), "an older pack");
    EXPECT_FALSE (out.getChildFile ("Pack.zip").exists());

    bar->exportWithSamples();
    choose (waitForChooser(), out.getChildFile ("Pack.zip"), "Save");
    answer (waitForAlert ("Replace file?"), "Replace");
    // No sample files are loaded at this point, so the preset is the pack's only entry. Listing it
    // also shows that the old text gave way to a real zip.
    EXPECT_EQ (bvtest::zipEntryNames (pack), juce::StringArray ("preset.vlpreset"));

    // A pack that cannot be made is reported, and nothing is written.
    const auto kick = writeWav ("kick.wav", 3);
    ASSERT_TRUE (processor->loadSample (0, kick));
    // The sample was loaded while its file existed. The processor still refers to the path, but
    // there is nothing left to pack.
    kick.deleteFile();
    bar->exportWithSamples();
    choose (waitForChooser(), out.getChildFile ("Lost.vlpack"), "Save");
    answer (waitForAlert ("Export failed"), "OK");
    EXPECT_FALSE (out.getChildFile ("Lost.vlpack").exists());
}

TEST_F (PresetBarWindow, TheFirstExportProposesAFolderThatExistsAndWritesOnlyThePack)
{
    // A fresh home has neither a desktop nor a documents folder, as on many Linux systems.
    const auto home = bvtest::testHome();
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Guards the first row below, which expects the home folder and would fail for the wrong
    // reason if either folder were there already.
    ASSERT_FALSE (desktop.exists());
    ASSERT_FALSE (documents.exists());

    // The order matters, because folders made for one row stay for the next. Home is proposed
    // while it stands alone, documents once it exists, and the desktop is preferred when all three
    // are there.
    const struct
    {
        const char* name;
        juce::File create, proposed;
    } cases[] = {
        { "home", {}, home },
        { "documents", documents, documents },
        { "desktop", desktop, desktop },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.create != juce::File())
            ASSERT_TRUE (c.create.createDirectory());
        // Taken after the folder is made and before the export, so that the difference is the
        // export's doing alone.
        const auto before = c.proposed.findChildFiles (juce::File::findFilesAndDirectories, false);
        const auto pack = c.proposed.getChildFile ("Velmora Preset.vlpack");

        bar->exportWithSamples();
        auto* browser = waitForChooser();
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getSelectedFile (0), pack);
        choose (browser, browser->getSelectedFile (0), "Save"); // the user takes the proposal
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent (0), nullptr) << "no failure to answer";
        EXPECT_EQ (bvtest::zipEntryNames (pack), juce::StringArray ("preset.vlpreset"));

        // With n entries before, there should be n + 1 now and n again without the pack. A stray
        // folder or temporary file would raise the count.
        auto after = c.proposed.findChildFiles (juce::File::findFilesAndDirectories, false);
        after.removeFirstMatchingValue (pack);
        EXPECT_EQ (after.size(), before.size()) << "the export made only the pack";
        pack.deleteFile();
    }
}

TEST_F (PresetBarWindow, ImportLoadsWhatWasChosenAndReportsWhatIsNoPreset)
{
    const auto downloads = bvtest::testHome().getChildFile ("Downloads");
    const auto good = downloads.getChildFile ("Shared.vlpreset");
    const auto bad = downloads.getChildFile ("Broken.vlpack");
    ASSERT_TRUE (downloads.createDirectory());
    ASSERT_TRUE (presets::saveTreeToFile (processor->createPresetTree ("Shared"), good));
    // The extension promises a pack but the content is text, so the failure comes from reading the
    // file and not from its name.
    ASSERT_TRUE (bad.replaceWithText ("not a zip"));

    bar->importFile();
    choose (waitForChooser(), good, "Open");
    EXPECT_EQ (processor->getPresetName(), "Shared");
    // The chosen file lies in Downloads, so this shows that importing also puts a copy among the
    // user presets.
    EXPECT_TRUE (presets::fileForName ("Shared").existsAsFile());
    EXPECT_EQ (bar->nameButton.getShownText(), "Shared");

    bar->importFile();
    choose (waitForChooser(), bad, "Open");
    answer (waitForAlert ("Import failed"), "OK");
    // The failed import leaves the earlier preset loaded.
    EXPECT_EQ (processor->getPresetName(), "Shared");
}

TEST_F (PresetBarWindow, ADialogThatOutlivesTheBarDoesNothing)
{
    openSaveDialog ("Save As...");
    ASSERT_NE (waitForAlert ("Save preset"), nullptr);
    // Destroys the bar while its own dialog is open. TearDown does not touch the bar, so leaving
    // it null is fine.
    bar.reset();
    bvtest::pumpMessages (100);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent (0), nullptr);
    // Not even the folder for user presets was made, so the orphaned dialog saved nothing.
    EXPECT_FALSE (presets::getUserFolder().exists());
}

TEST_F (PresetBarWindow, LoadingReportsMissingSamplesAndPresetsThatCannotBeRead)
{
    // A user preset whose kick sample has gone still loads, with the built-in kick.
    const auto kick = writeWav ("gone.wav", 5);
    ASSERT_TRUE (processor->loadSample (0, kick));
    writeUserPreset ("Lost Kick");
    kick.deleteFile();
    ASSERT_TRUE (presets::fileForName ("Broken").replaceWithText ("no xml here"));
    // Clears the preset name, so that "Lost Kick" below can only come from the load.
    processor->markPresetSaved ("");

    // The rows depend on their order: the unreadable preset has to leave the name that the first
    // row loaded.
    const struct
    {
        const char* preset;
        const char* alert;
        const char* loaded;
    } cases[] = {
        { "Lost Kick", "Some samples are missing", "Lost Kick" },
        { "Broken", "Could not load preset", "Lost Kick" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        bar->loadPreset (user (c.preset));
        answer (waitForAlert (c.alert), "OK");
        EXPECT_EQ (processor->getPresetName(), c.loaded);
    }

    // A named pipe that took a listed preset's place reads as nothing at once.
    const auto listed = user ("Broken");
    // The entry was listed while the preset was still a plain file, so the bar is handed a path
    // whose kind has changed since. Opening a pipe without a writer would block the message
    // thread.
    ASSERT_TRUE (listed.file.deleteFile());
    ASSERT_TRUE (bvtest::makeFifo (listed.file));
    bar->loadPreset (listed);
    answer (waitForAlert ("Could not load preset"), "OK");
    EXPECT_EQ (processor->getPresetName(), "Lost Kick");
    // The missing kick left no path in its slot, and the two failed loads did not bring one back.
    EXPECT_EQ (processor->getSamplePath (0), "");
}
