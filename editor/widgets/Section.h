#pragma once

// The titled card drawn behind a group of controls: a rounded dark gradient panel with an
// accent dot, an upper-case title, and optional captions and divider lines.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bv
{
class Section : public juce::Component
{
public:
    Section (const juce::String& title, juce::Colour accent);

    /** Appends a caption drawn in the accent colour; returns its index. */
    int addCaption (const juce::String& text, juce::Rectangle<int> bounds);
    /** Replaces a caption's text; out-of-range indices are ignored. */
    void setCaptionText (int index, const juce::String& text);
    void addDivider (juce::Rectangle<float> bounds);
    /** Retitles the card (the sequencer card becomes "Edit" on the Live tab); repaints. */
    void setTitleAndAccent (const juce::String& newTitle, juce::Colour newAccent);

    const juce::String& getTitle() const noexcept { return title; }
    juce::Colour getAccent() const noexcept { return accent; }
    int getNumCaptions() const noexcept { return (int) captions.size(); }
    juce::String getCaptionText (int index) const;
    juce::Rectangle<int> getCaptionBounds (int index) const;

    void paint (juce::Graphics&) override;

private:
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> bounds;
    };

    juce::String title;
    juce::Colour accent;
    std::vector<Caption> captions;
    std::vector<juce::Rectangle<float>> dividers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};
} // namespace bv
