#pragma once

// The overlay that shows the settings panel under the gear button: it covers the whole
// editor, so a click beside the panel or Escape closes it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bv
{
class SettingsPopup : public juce::Component
{
public:
    /** Takes the content; anchor is the gear button's rectangle in the editor. */
    SettingsPopup (std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchor);

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** Where the content sits: its right edge 6 px past the anchor's, at least 6 px inside
        the pop-up on either side, 8 px below the anchor. */
    juce::Rectangle<int> getContentBounds() const;

    juce::Component* getContent() const noexcept { return content.get(); }

    std::function<void()> onDismiss;

private:
    std::unique_ptr<juce::Component> content;
    juce::Rectangle<int> anchor;
    bool laying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPopup)
};
}
