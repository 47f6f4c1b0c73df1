#pragma once

// One deck of the Live tab: its preset (name, previous, next, menu), eight pattern buttons,
// seven mutes, the step strip, the isolator with kills, the DJ filter, the channel fader
// with its meter, Cue and, on deck B, Sync. Deck B's layout is deck A's mirrored.

#include "editor/widgets/FaderSlider.h"
#include "editor/widgets/Knob.h"
#include "editor/LearnTarget.h"
#include "processor/EditorFeed.h"
#include "processor/Presets.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class BrumvelAudioProcessor;

namespace bv
{
class DeckPanel : public juce::Component
{
public:
    std::function<void()> onPresetLoaded;
    std::function<void()> onPatternChanged;

    /** deck 0 is A (the main processor's own engine), 1 is B (its deck-B processor). */
    DeckPanel (BrumvelAudioProcessor& main, int deck);
    ~DeckPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the deck's parameters and what the snapshot says of its audio, repainting what
        changed; the Live panel's refresh calls it with the editor's snapshot of each tick. */
    void refresh (const EditorSnapshot&);

    void loadPresetEntry (const PresetListEntry& entry);
    void stepPreset (int delta);
    void showPresetMenu();
    void toggleMute (int track);

    /** Sets one of the deck engine's parameters to a real value in one gesture. */
    void setParameter (const juce::String& id, float value);

    void collectLearnTargets (std::vector<LearnTarget>& out);

    /** The rectangle as laid out for deck A; for deck B mirrored about the panel's centre. */
    juce::Rectangle<int> mirrored (int x, int y, int w, int h) const;

    /** The preset field: the name, " *" when modified, and a menu arrow. */
    class NameButton : public juce::Button
    {
    public:
        NameButton() : juce::Button ("Preset") {}
        void paintButton (juce::Graphics&, bool mouseOver, bool down) override;

        juce::String name;
        bool modified = false;
    };

    // What the tests and the learn overlay look at.
    int getShownStep() const noexcept { return shownStep; }
    float getShownLevel() const noexcept { return shownLevel; }
    const juce::String& getInfoText() const noexcept { return infoText; }
    juce::Rectangle<int> getStepStrip() const noexcept { return stepStrip; }
    juce::Rectangle<int> getMeterArea() const noexcept { return meterArea; }

    /** The meter's lit fraction for a level: (dB + 48) / 54 clamped, dB limited below at -48. */
    static float meterFraction (float level);

    juce::TextButton prevButton { "<" }, nextButton { ">" };
    NameButton nameButton;
    std::array<juce::TextButton, 8> patternButtons;
    std::array<juce::TextButton, 7> muteButtons;
    std::vector<std::unique_ptr<Knob>> knobs; // High, Mid, Low, Filter
    std::array<juce::TextButton, 3> killButtons;
    FaderSlider fader;
    juce::TextButton syncButton { "Sync" }, cueButton { "Cue" };

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    /** What this deck shows of the last snapshot. */
    struct Feed
    {
        bool playing = false;
        int step = -1, playingPattern = 0;
        float peak = 0.0f; // 0 once shown: a refresh between snapshots has no new peak
        double hostBpm = 0.0;
    };
    /** Shows the parameters and `feed`; after the deck's own actions it runs on its own. */
    void show();

    float engineValue (const juce::String& id) const;
    /** This deck's strip parameter by its `params::deckStrip` key. */
    const char* stripId (int key) const;

    BrumvelAudioProcessor& main;
    BrumvelAudioProcessor& engine;
    const int deck;
    const bool isMirrored;
    const juce::Colour deckColour;

    std::vector<std::unique_ptr<ButtonAttachment>> killAttachments;
    std::unique_ptr<SliderAttachment> faderAttachment;
    std::unique_ptr<ButtonAttachment> cueAttachment;

    Feed feed;
    int shownStep = -2, refreshCount = 1000;
    float shownLevel = 0.0f;
    juce::String infoText;
    juce::Rectangle<int> stepStrip, meterArea, infoArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeckPanel)
};
} // namespace bv
