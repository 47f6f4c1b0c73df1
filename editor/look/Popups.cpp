/*
 * Ties pop-ups to the plug-in editor found by walking up from a component. The dialog anchor, the
 * chooser's parent and the restyling after launch share that one lookup, so a chooser must be
 * launched with the owner it was made for, or its dialog box is not found.
 */
#include "editor/look/Popups.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bv
{
juce::Component* findEditorOf (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    // Tested first because the parent search below starts one level up and would miss the editor
    // itself.
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (component))
        return editor;
    return component->findParentComponentOfClass<juce::AudioProcessorEditor>();
}

juce::Component* dialogAnchorFor (juce::Component* component)
{
    if (auto* editor = findEditorOf (component))
        return editor;
    return component;
}

void showMenuFor (juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options)
{
    menu.setLookAndFeel (&owner.getLookAndFeel());
    menu.showMenuAsync (options);
}

std::unique_ptr<juce::FileChooser> makeFileChooser (juce::Component& owner, const juce::String& title,
                                                    const juce::File& initial, const juce::String& patterns)
{
    // The first flag prefers the system's own dialog; outside an editor the parent is null.
    return std::make_unique<juce::FileChooser> (title, initial, patterns, true, false, findEditorOf (&owner));
}

void launchFileChooser (juce::FileChooser& chooser, juce::Component& owner, int browserFlags,
                        std::function<void (const juce::FileChooser&)> done)
{
    // Launch comes before the search because this call creates the box; with a system dialog the
    // loop matches nothing.
    chooser.launchAsync (browserFlags, std::move (done));

    if (auto* editor = findEditorOf (&owner))
        for (auto* child : editor->getChildren())
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (child))
            {
                // Made before it was placed in the editor, the browser still holds colours of
                // the default look.
                box->sendLookAndFeelChange();
                box->setBackgroundColour (owner.findColour (juce::AlertWindow::backgroundColourId));
                // Keeps the box's size and only moves it to the middle of its parent.
                box->centreWithSize (box->getWidth(), box->getHeight());
            }
}
} // namespace bv
