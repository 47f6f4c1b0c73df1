#pragma once

// The Live tab's effect pad: press and drag to play the selected Live effect, X and Y
// setting its two controls, on while held (or latched by the panel's Hold button).

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class BrumvelAudioProcessor;

namespace bv
{
/** A beat length as musicians write it: whole beats, "1/n", or quarters ("3/4"). */
juce::String beatFractionText (float beats);

/** The readouts of the pad's X and Y for an effect type (0 Echo .. 5 Crush). */
juce::String xyPadXText (int effectType, float x);
juce::String xyPadYText (int effectType, float y);

class XYPad : public juce::Component,
              public juce::SettableTooltipClient
{
public:
    explicit XYPad (BrumvelAudioProcessor&);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Writes X and Y from a position on the pad, clamped to 0..1. */
    void setFromMouse (juce::Point<float> position);

    /** Latches the effect on after release; switching it off while not pressed stops it. */
    void setHold (bool shouldHold);

    void setEffectOn (bool on);

    /** Reads the parameters and repaints when what is shown changed; Live's running state
        comes from the editor's snapshot (a silent deck B warns instead of lighting). */
    void refresh (bool liveIsRunning);

    bool isLit() const noexcept { return shown.lit; }
    const juce::String& getWarningText() const noexcept { return shown.warning; }

private:
    struct Shown
    {
        float x = 0.5f, y = 0.7f;
        bool on = false;
        int type = 0;
        juce::String warning;
        bool lit = false;

        bool operator== (const Shown& o) const noexcept
        {
            return x == o.x && y == o.y && on == o.on && type == o.type && warning == o.warning && lit == o.lit;
        }
    };

    float read (juce::RangedAudioParameter&) const;
    void update();
    void setOnInOneGesture (bool on);

    juce::RangedAudioParameter *xParam, *yParam, *onParam, *typeParam, *targetParam;
    bool hold = false, pressed = false, liveRunning = false;
    Shown shown;
};
}
