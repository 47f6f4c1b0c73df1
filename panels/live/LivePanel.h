#pragma once

// The Live tab: deck A's panel on the left, deck B's on the right and the mixer card
// between them (Live on/off, Rec, the six effects with their target and Hold, the XY pad,
// the cue mix row, the crossfader curve, Auto Mix and the crossfader). It shows the
// processor's Live state from the editor's snapshot, which the editor's timer passes on
// while the panel is on screen.

#include "editor/widgets/FaderSlider.h"
#include "panels/live/DeckPanel.h"
#include "panels/live/XYPad.h"
#include "editor/LearnTarget.h"
#include "processor/EditorFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class BrumvelAudioProcessor;

namespace bv
{
class LivePanel : public juce::Component
{
public:
    std::function<void()> onDeckPresetLoaded;
    std::function<void (int deck)> onDeckPatternChanged;

    explicit LivePanel (BrumvelAudioProcessor&);
    ~LivePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the parameters and the snapshot's Live state (both decks, the pad, the mixer
        card) and updates what changed. */
    void refresh (const EditorSnapshot&);

    /** Sets a choice parameter to an index in one gesture (when it exists), then refreshes. */
    void setChoiceParameter (const juce::String& id, int index);

    void collectLearnTargets (std::vector<LearnTarget>& out);

    // Recording (standalone).
    void toggleRecording();
    void showRecordingsMenu();
    /** The right-click menu: reveal the last recording (while not recording), open the folder. */
    juce::PopupMenu makeRecordingsMenu();
    void openRecordingsFolder();

    /** The Rec button: a right click calls onRightClick instead of pressing it. */
    class RecButton : public juce::TextButton
    {
    public:
        RecButton();
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        std::function<void()> onRightClick;

    private:
        bool rightClickHeld = false;
    };

    /** The millisecond counter that "Saved" is timed by; tests replace it. */
    std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };

    /** The recording time as the Rec button reads it: m:ss. */
    static juce::String elapsedText (double seconds);

    const juce::String& getTempoText() const noexcept { return tempoText; }
    int getShownBeat() const noexcept { return shownBeat; }

    DeckPanel deckA, deckB;
    juce::TextButton liveButton { "Live Off" };
    RecButton recButton;
    std::array<juce::TextButton, 6> fxButtons;
    std::array<juce::TextButton, 3> targetButtons;
    juce::TextButton holdButton { "Hold" };
    XYPad pad;
    juce::ComboBox curveBox, autoBarsBox;
    juce::TextButton autoMixButton { "Auto Mix" }, buildUpButton { "Build Up" };
    juce::ComboBox buildBarsBox;
    FaderSlider crossfader;
    juce::Slider cueMixSlider, cueLevelSlider;

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    float value (const char* id) const;
    void buildMixer();
    void addChoiceBox (juce::ComboBox&, const char* paramId, const juce::String& tooltip, bool shown);
    /** Shows the parameters and `feed`; after the panel's own actions it runs on its own. */
    void show();
    juce::String recText() const;

    BrumvelAudioProcessor& processor;
    EditorSnapshot feed; // the last snapshot passed to refresh
    juce::String lastRecText;
    juce::uint32 savedUntil = 0;

    std::unique_ptr<ButtonAttachment> liveAttachment;
    std::vector<std::unique_ptr<ComboBoxAttachment>> boxAttachments;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;

    juce::Rectangle<int> cueMixLabelArea, cueLevelLabelArea, cardArea, tempoArea, beatArea, deckLabelArea;
    juce::String tempoText;
    int shownBeat = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LivePanel)
};
} // namespace bv
