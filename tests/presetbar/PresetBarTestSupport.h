#pragma once

// A preset bar on a plug-in processor, with the lists, menu texts and files
// that the preset bar tests look at.

#include "packs/PackTestSupport.h"
#include "panels/presets/PresetBar.h"
#include "processor/PluginProcessor.h"
#include "samples/SampleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bvtest
{
class PresetBarTest : public ::testing::Test
{
protected:
    std::unique_ptr<BrumvelAudioProcessor> processor = makePlugin();
    std::unique_ptr<bv::PresetBar> bar = std::make_unique<bv::PresetBar> (*processor);

    static bv::PresetListEntry findEntry (const std::vector<bv::PresetListEntry>& list, const juce::String& name)
    {
        for (const auto& e : list)
            if (e.name == name)
                return e;
        ADD_FAILURE() << "no preset " << name;
        return {};
    }

    static bv::PresetListEntry factory (const juce::String& name)
    {
        return findEntry (bv::presets::listFactoryPresets(), name);
    }
    static bv::PresetListEntry user (const juce::String& name)
    {
        return findEntry (bv::presets::listUserPresets(), name);
    }

    /** A user preset file of the current sound under name, written behind the bar's back. */
    juce::File writeUserPreset (const juce::String& name)
    {
        const auto file = bv::presets::fileForName (name);
        EXPECT_TRUE (bv::presets::saveTreeToFile (processor->createPresetTree (name), file));
        return file;
    }

    void set (const char* id, float value) { processor->setParameterFromUi (id, value); }
    float get (const char* id) const { return processor->paramValue (id); }

    /** A short WAV in HOME whose samples depend on seed, so that every file differs. */
    static juce::File writeWav (const juce::String& name, int seed)
    {
        return samplestest::writeAudio (
            name, samplestest::Format::wav,
            samplestest::makeBuffer (1, 2000,
                                     [seed] (int, int i) { return 0.5f * std::sin (0.01f * (float) (seed * i)); }),
            44100.0);
    }
};

/** The menu as lines: "[Header]", "---", or the text with " (ticked)" / " (disabled)". */
inline std::vector<std::string> describeMenu (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.push_back ("---");
        else if (item.isSectionHeader)
            lines.push_back ("[" + item.text.toStdString() + "]");
        else
            lines.push_back (item.text.toStdString() + (item.isTicked ? " (ticked)" : "")
                             + (item.isEnabled ? "" : " (disabled)"));
    }
    return lines;
}

/** Runs the action of the menu item with that text. */
inline void chooseMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && ! it.getItem().isSectionHeader)
        {
            ASSERT_TRUE (it.getItem().action != nullptr) << text;
            it.getItem().action();
            return;
        }
    ADD_FAILURE() << "no menu item " << text;
}
} // namespace bvtest
