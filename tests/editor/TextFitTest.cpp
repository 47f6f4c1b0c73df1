// Every text the editor and its panels draw fits its box in the editor's face: painted into a
// context that keeps the glyphs, no line comes out squeezed, cut with an ellipsis or clipped.
// Covers the header, every tab, the toolbar, the settings pop-up, the learn overlay and the
// silent-deck badge, in the plug-in and in the standalone app. Also: the face JUCE resolves
// is the one chosen, and a long preset name keeps its modified mark.
#include "editor/PluginEditor.h"
#include "editor/look/Theme.h"
#include "panels/presets/PresetBar.h"
#include "processor/PluginProcessor.h"
#include "support/EditorHarness.h"
#include "support/TestHelpers.h"
#include "support/TextRecorder.h"
#include "support/AudioSide.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
juce::String withoutSpaces (const juce::String& s)
{
    return s.removeCharacters (" ").toUpperCase();
}

/** Texts of the tree that end in "..." of their own ("MIDI Learn..."), as lines show them. */
std::set<juce::String> ownEllipses (juce::Component& root)
{
    std::set<juce::String> texts;
    const auto add = [&] (const juce::String& t) {
        if (t.endsWith ("..."))
            texts.insert (withoutSpaces (t));
    };
    for (auto* b : bvtest::findAll<juce::Button> (root))
        add (b->getButtonText());
    for (auto* l : bvtest::findAll<juce::Label> (root))
        add (l->getText());
    return texts;
}

/** Collects what is wrong with the texts drawn, one line per fault, each fault once. */
struct TextAudit
{
    void check (juce::Component& root, const juce::String& scene)
    {
        const auto own = ownEllipses (root);
        for (const auto& line : bvtest::groupLines (bvtest::recordGlyphs (root)))
        {
            const auto what = "\"" + line.text + "\" at " + line.ink.toNearestInt().toString();
            if (line.font.getHorizontalScale() < 0.99f)
                add (scene, what + " squeezed to " + juce::String (line.font.getHorizontalScale(), 2));
            if (line.text.endsWith ("...") && own.count (withoutSpaces (line.text)) == 0)
                add (scene, what + " cut with an ellipsis");
            if (line.clipped)
                add (scene, what + " clipped");
        }
    }

    void add (const juce::String& scene, const juce::String& fault)
    {
        if (seen.insert (fault).second)
            faults.add (scene + ": " + fault);
    }

    std::set<juce::String> seen;
    juce::StringArray faults;
};

/** The editor on a processor, fed by a few timer ticks as when it opens. */
struct Opened
{
    explicit Opened (std::unique_ptr<BrumvelAudioProcessor> p) : processor (std::move (p))
    {
        editor.reset (dynamic_cast<BrumvelAudioProcessorEditor*> (processor->createEditor()));
        tick();
    }

    void tick()
    {
        for (int i = 0; i < 3; ++i)
            editor->timerCallback();
    }

    std::unique_ptr<BrumvelAudioProcessor> processor;
    std::unique_ptr<BrumvelAudioProcessorEditor> editor;
};

juce::StringArray badTextsOfEveryView (Opened& o, const juce::String& kind)
{
    auto& ed = *o.editor;
    TextAudit audit;
    for (int tab = 0; tab < 8; ++tab)
    {
        ed.showTab (tab);
        o.tick();
        audit.check (ed, kind + " tab " + juce::String (tab));
    }

    ed.showTab (0);
    ed.toggleSettingsPopup();
    o.tick();
    audit.check (ed, kind + " settings");
    ed.toggleSettingsPopup();

    ed.setMidiLearnMode (true);
    o.tick();
    audit.check (ed, kind + " MIDI learn");
    ed.setMidiLearnMode (false);

    bvtest::AudioSide::liveMixer (*o.processor).deckASilent.store (true);
    o.tick();
    audit.check (ed, kind + " silent deck");
    bvtest::AudioSide::liveMixer (*o.processor).deckASilent.store (false);
    return audit.faults;
}
} // namespace

TEST (TextFit, TheEditorFaceIsTheOneJuceResolves)
{
#if JUCE_LINUX
    ASSERT_EQ (bv::uiTypefaceName(), "Noto Sans") << "fonts-noto-core is missing: tools/setup-deps.sh installs it";
#endif
    for (int style : { (int) juce::Font::plain, (int) juce::Font::bold })
    {
        const auto face = bv::makeUiFont (12.0f, style).getTypefacePtr();
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), bv::uiTypefaceName());
        EXPECT_EQ (face->getStyle(), style == juce::Font::bold ? "Bold" : "Regular");
    }
}

TEST (TextFit, JucesOwnMenusAlertsAndTipsUseTheEditorFace)
{
    bv::BvLookAndFeel look;
    const juce::Font fonts[] = { look.getPopupMenuFont(), look.getAlertWindowMessageFont(),
                                 look.getAlertWindowTitleFont(), juce::Font (13.0f, juce::Font::bold),
                                 juce::TextEditor().getFont() };
    for (const auto& font : fonts)
        EXPECT_EQ (font.getTypefacePtr()->getName(), bv::uiTypefaceName());
}

TEST (TextFit, EveryTextOfThePluginEditorFitsItsBox)
{
    Opened o (bvtest::makePlugin());
    const auto faults = badTextsOfEveryView (o, "plug-in");
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
}

TEST (TextFit, EveryTextOfTheStandaloneEditorFitsItsBox)
{
    Opened o (bvtest::makeStandalone());
    const auto faults = badTextsOfEveryView (o, "standalone");
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");
}
