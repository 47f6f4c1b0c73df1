/*
 * Shows the current preset's name between two step buttons and offers loading, saving, export and
 * import in a menu on the name. The name and its modified mark are read from the processor every
 * 500 ms and after a successful load, and the button repaints only if one of them changed. Arrow
 * steps and menu picks both end in loadPreset(), which reports failures and missing samples. Menu
 * actions that need the bar hold a copy of its self pointer and test it first, as the bar may be
 * gone when they run.
 */
#include "panels/presets/PresetBar.h"

#include "editor/Alerts.h"
#include "editor/look/Popups.h"
#include "editor/look/Theme.h"
#include "processor/PluginProcessor.h"

namespace bv
{
namespace
{
constexpr int refreshIntervalMs = 500;
constexpr int stepButtonWidth = 24;
constexpr int nameButtonGap = 4;

juce::String nameOrPlaceholder (const juce::String& name)
{
    return name.isEmpty() ? juce::String ("Presets") : name;
}

const char* modifiedMark (bool modified)
{
    return modified ? " *" : "";
}
}

//==============================================================================
PresetBar::NameButton::NameButton() : juce::Button ("Preset")
{
    setButtonText ("Preset");
    setTooltip ("Presets: load, save, export with samples, import");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Returns whether anything changed. The early exit keeps the regular polling from repainting an
// unchanged button.
bool PresetBar::NameButton::show (const juce::String& name, bool isModified)
{
    if (name == displayName && isModified == modified)
        return false;

    displayName = name;
    modified = isModified;
    repaint();
    return true;
}

juce::String PresetBar::NameButton::getShownText() const
{
    // An empty name still gets the mark, so an unnamed, modified state reads "Presets *".
    return nameOrPlaceholder (displayName) + modifiedMark (modified);
}

void PresetBar::NameButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                              juce::jmax (0.0f, (float) getHeight() - 1.0f));

    g.setColour (theme::controlBackground);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (highlighted || down ? theme::accent.withAlpha ((juce::uint8) 0xcc) : theme::controlOutline);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    // Splits the button into text and a 9 pixel arrow strip. At width 160 the strip starts at
    // 142.5 and the text runs from 8 to 138, so the two do not touch.
    auto inner = area.reduced (8.0f, 0.0f);
    const auto strip = inner.removeFromRight (juce::jmin (9.0f, inner.getWidth()));
    const float centreY = area.getCentreY();
    juce::Path arrow;
    arrow.addTriangle (strip.getX(), centreY - 2.5f, strip.getRight(), centreY - 2.5f, strip.getCentreX(),
                       centreY + 2.5f);
    g.setColour (theme::textDim);
    g.fillPath (arrow);

    g.setColour (displayName.isEmpty() ? theme::textDim : theme::text);
    g.setFont (makePlainUiFont (13.0f));
    const auto textArea =
        juce::Rectangle<int> (8, 0, juce::jmax (0, (int) inner.getWidth() - 4), (int) area.getHeight());
    drawNameWithMark (g, nameOrPlaceholder (displayName), modifiedMark (modified), textArea, 0.8f);
}

//==============================================================================
PresetBar::PresetBar (BrumvelAudioProcessor& p) : processor (p)
{
    prevButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");
    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    nameButton.onClick = [this] { showMenu(); };

    addAndMakeVisible (prevButton);
    addAndMakeVisible (nameButton);
    addAndMakeVisible (nextButton);

    // Fills in the name at once; the timer's first tick comes only after its interval.
    refresh();
    startTimer (refreshIntervalMs);
}

PresetBar::~PresetBar()
{
    stopTimer();
}

void PresetBar::resized()
{
    const int w = getWidth(), h = getHeight();
    // The arrows get their width first and the name takes the rest. At 200 wide the name has 200 -
    // 48 - 8 = 144 pixels; at 40 the arrows take 24 and 16 and the name shrinks to 0.
    const int prevWidth = juce::jmin (w, stepButtonWidth);
    const int nextWidth = juce::jmin (w - prevWidth, stepButtonWidth);

    prevButton.setBounds (0, 0, prevWidth, h);
    nextButton.setBounds (w - nextWidth, 0, nextWidth, h);
    nameButton.setBounds (prevWidth + nameButtonGap, 0, juce::jmax (0, w - prevWidth - nextWidth - 2 * nameButtonGap),
                          h);
}

void PresetBar::timerCallback()
{
    refresh();
}

void PresetBar::refresh()
{
    nameButton.show (processor.getPresetName(), processor.isPresetModified());
}

//==============================================================================
juce::PopupMenu PresetBar::createMenu()
{
    juce::PopupMenu menu;
    auto bar = self;

    addPresetBrowseItems (menu, processor.getPresetName(), [bar] (const PresetListEntry& entry) {
        if (bar != nullptr)
            bar->loadPreset (entry);
    });

    // The state is captured when the menu is built, so picking the item sets the opposite of the
    // tick the user saw.
    const bool soundOnly = isPresetSoundOnly();
    menu.addItem (
        juce::PopupMenu::Item ("Load sound only (keep patterns)").setTicked (soundOnly).setAction ([soundOnly] {
            setPresetSoundOnly (! soundOnly);
        }));
    menu.addSeparator();

    // Wraps a member function as a menu item. The reference to menu is used only while the menu is
    // being built; the stored action copies just the bar pointer and the function pointer.
    const auto addAction = [&menu, bar] (const juce::String& text, void (PresetBar::*action)()) {
        menu.addItem (juce::PopupMenu::Item (text).setAction ([bar, action] {
            if (bar != nullptr)
                (bar.getComponent()->*action)();
        }));
    };

    addAction ("Save", &PresetBar::saveCurrent);
    addAction ("Save As...", &PresetBar::showSaveDialog);
    menu.addSeparator();
    addAction ("Export (preset + samples)...", &PresetBar::exportWithSamples);
    addAction ("Import...", &PresetBar::importFile);
    menu.addItem (juce::PopupMenu::Item ("Show Presets Folder").setAction ([] {
        const auto folder = presets::getUserFolder();
        folder.createDirectory();
        folder.revealToUser();
    }));

    return menu;
}

void PresetBar::showMenu()
{
    showMenuFor (nameButton, createMenu(),
                 juce::PopupMenu::Options().withTargetComponent (&nameButton).withMinimumWidth (nameButton.getWidth()));
}

void PresetBar::loadPreset (const PresetListEntry& entry)
{
    // The sound-only setting is read at each load, so it applies to the arrow buttons as well as
    // to the menu.
    const auto result = loadPresetEntry (processor, entry, isPresetSoundOnly());

    if (! result.loaded)
    {
        showAlert ("Could not load preset", "\"" + entry.name + "\" is not a Velmora preset or can't be read.");
        return;
    }

    // Shows the new name without waiting for the timer. A failed load has already returned, so
    // neither this nor onPresetLoaded runs for it.
    refresh();

    if (onPresetLoaded)
        onPresetLoaded();

    // Missing samples do not undo the load: the preset stays, its listeners have been told, and
    // the user gets a warning listing what was not found.
    if (! result.missing.isEmpty())
        showAlert (missingSamplesTitle, describeMissingSamples (result.missing)
                                            + "\n\nUse Export to move a preset together with its samples.");
}

void PresetBar::stepPreset (int delta)
{
    // When there is no preset to step to, the click does nothing.
    if (const auto entry = findSteppedPreset (processor, delta))
        loadPreset (*entry);
}

int PresetBar::indexOfCurrentPreset (const std::vector<PresetListEntry>& list) const
{
    const auto current = processor.getPresetName();

    // Searches from the end, so of two entries with the same name at 2 and 5 the result is 5. No
    // match, or an empty list, gives -1.
    for (int i = (int) list.size(); --i >= 0;)
        if (list[(size_t) i].name == current)
            return i;

    return -1;
}

void PresetBar::showAlert (const juce::String& title, const juce::String& message)
{
    showWarning (this, title, message);
}
} // namespace bv
