#pragma once

// Menus, alerts and dialogs in the look of the editor they belong to. JUCE draws a menu, an
// alert or a file chooser that opens as a window of its own with its default look-and-feel,
// whatever control opened it; these pass the editor's look on and centre dialogs on the editor
// rather than on the control (a dialog centred on a header control would stick out above the
// window). Outside an editor they behave as JUCE's own calls do. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bv
{
/** The plug-in editor that holds the component (the component itself when it is one), or null. */
juce::Component* findEditorOf (juce::Component* component);

/** What a dialog that belongs to the component is centred on: its editor, else the component. */
juce::Component* dialogAnchorFor (juce::Component* component);

/** Shows the menu asynchronously, drawn with the owner's look-and-feel. */
void showMenuFor (juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options);

/** A file chooser whose JUCE dialog, when it uses one, opens inside the owner's editor. */
std::unique_ptr<juce::FileChooser> makeFileChooser (juce::Component& owner, const juce::String& title,
                                                    const juce::File& initial, const juce::String& patterns);

/** Launches a chooser made by makeFileChooser for the same owner, with the dialog's own
    background in the owner's alert colour (JUCE takes it from the default look). */
void launchFileChooser (juce::FileChooser& chooser, juce::Component& owner, int browserFlags,
                        std::function<void (const juce::FileChooser&)> done);
} // namespace bv
