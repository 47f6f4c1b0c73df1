// The Sample page's Load button in a real window: the chooser it opens and what choosing a
// file does. Runs in a private X server with the other window tests.

#include "editor/PluginEditor.h"
#include "editor/widgets/Section.h"
#include "render/RenderRig.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

namespace vtest
{
/** Ignores harmless X errors (tests/validation/XErrors.cpp). */
void installHostXErrorHandler();
}

namespace
{
// Opens the Sample page in a desktop window, presses Load, and operates the file chooser as a user
// would until the picked file appears sliced on the page. Both the chooser and the load arrive
// through the message loop, so the test pumps messages until a condition holds or three seconds
// pass. This helper returns null if no chooser became modal in that time, which the caller asserts
// against.
juce::FileChooserDialogBox* waitForChooser()
{
    juce::FileChooserDialogBox* box = nullptr;
    bvtest::pumpUntil (
        [&] {
            box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent (0));
            return box != nullptr;
        },
        3000);
    return box;
}
} // namespace

TEST (SamplePageWindow, LoadOpensTheLoopChooserAndTheChosenFileIsSliced)
{
    if (! bvtest::hasDisplay())
        GTEST_SKIP() << "no display (run under xvfb-run)";
    vtest::installHostXErrorHandler();

    auto processor = bvtest::makePlugin();
    std::unique_ptr<BrumvelAudioProcessorEditor> editor (
        dynamic_cast<BrumvelAudioProcessorEditor*> (processor->createEditor()));
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->showTab (4);
    bvtest::pumpMessages (50);

    const auto loop = rendertest::writeWav (bvtest::testHome().getChildFile ("chosen.wav"),
                                            { rendertest::sine (440.0, 0.5, 48000.0, 0.5f) }, 48000.0);
    auto* card =
        bvtest::findFirst<bv::Section> (*editor, [] (bv::Section& s) { return s.getTitle() == "Sample Slicer"; });
    ASSERT_NE (card, nullptr);
    // The click is only posted here; its handler runs while waitForChooser pumps messages.
    bvtest::findButton (*card, "Load")->triggerClick();

    auto* box = waitForChooser();
    ASSERT_NE (box, nullptr) << "no file chooser";
    EXPECT_EQ (box->getName(), "Load a sample to slice");
    auto* browser = bvtest::findFirst<juce::FileBrowserComponent> (*box, [] (auto&) { return true; });
    ASSERT_NE (browser, nullptr);
    // The browser resolves the typed name against its root folder, so the root has to be the
    // folder of the written file.
    browser->setRoot (loop.getParentDirectory());
    browser->setFileName (loop.getFileName());
    auto* open = bvtest::findFirst<juce::Button> (*box, [] (juce::Button& b) { return b.getButtonText() == "Open"; });
    ASSERT_NE (open, nullptr);
    open->triggerClick();

    // The chooser's result is delivered by a later message, so the page is polled rather than read
    // at once.
    EXPECT_TRUE (bvtest::pumpUntil ([&] { return editor->getSlicerControls().view.hasSample(); }, 3000));
    EXPECT_EQ (editor->getSlicerControls().nameLabel.getText(), "chosen.wav");
    EXPECT_TRUE (editor->getSlicerControls().infoLabel.getText().endsWith (" slices"));

    // Ends whatever is still modal and lets the callbacks run while the editor and processor are
    // alive.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    bvtest::pumpMessages (50);
}
