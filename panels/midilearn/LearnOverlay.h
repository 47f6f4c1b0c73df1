#pragma once

// The MIDI-learn overlay: a transparent layer over the whole editor while MIDI learn is
// open. It dims the editor, frames every learnable control with the text of its mapping,
// arms learning on a click, removes a mapping on a right-click and shows a banner with
// DONE. Everything it shows is read from the processor's MIDI map.

#include "editor/LearnTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class BrumvelAudioProcessor;

namespace bv
{
class LearnOverlay : public juce::Component
{
public:
    /** Areas where clicks go through to the controls below (the tab buttons). */
    juce::Array<juce::Rectangle<int>> passThrough;
    juce::Rectangle<int> bannerBounds;
    /** The banner's DONE button was pressed (the editor closes the overlay later). */
    std::function<void()> onDone;

    explicit LearnOverlay (BrumvelAudioProcessor&);
    ~LearnOverlay() override;

    void setTargets (std::vector<LearnTarget> newTargets);
    const std::vector<LearnTarget>& getTargets() const noexcept { return targets; }

    /** Repaints when the map or the armed state changed since the last look. */
    void refresh();

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Rectangle<int> getDoneButtonBounds() const;
    /** The target's control in overlay coordinates (empty while the control is hidden). */
    juce::Rectangle<int> getFrame (const LearnTarget&) const;
    /** The first target whose shown control holds the point, or null. */
    const LearnTarget* findTargetAt (juce::Point<int>) const;

    bool isArmedFor (const LearnTarget&) const;
    /** "CC 7 ch2", "Note C3"; for the XY pad "X: ...  Y: ...  On: ..."; empty when unmapped. */
    juce::String getMappingText (const LearnTarget&) const;
    void armLearn (const juce::String& id, int mode, float value);

    /** The XY pad's menu: Learn (left click) or Remove (right click) of X, Y and On. */
    juce::PopupMenu makeXYPadMenu (bool rightClick);
    /** The empty space's right-click menu: "Remove all MIDI mappings". */
    juce::PopupMenu makeRemoveAllMenu();
    void showXYPadMenu (const LearnTarget&, bool rightClick);

private:
    void paintTarget (juce::Graphics&, const LearnTarget&, const juce::Font&);
    void paintBanner (juce::Graphics&);

    BrumvelAudioProcessor& processor;
    std::vector<LearnTarget> targets;
    juce::int64 lastChangeCount = -1;
    bool lastArmed = false;
    juce::Component::SafePointer<LearnOverlay> self;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnOverlay)
};
} // namespace bv
