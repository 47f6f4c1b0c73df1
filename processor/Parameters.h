#pragma once

#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace bv
{
namespace params
{
/** The complete, ordered parameter list (217 parameters, the host's order). */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

//==============================================================================
// Choice lists; the item index is the parameter's value.
juce::StringArray kickLayerTypeChoices();
juce::StringArray bassOscChoices();
juce::StringArray wobbleRateChoices();
juce::StringArray fmRatioChoices();
juce::StringArray delayTimeChoices();
juce::StringArray crossfaderCurveChoices();
juce::StringArray liveFxTypeChoices();
juce::StringArray fxTargetChoices();
juce::StringArray autoMixBarChoices();
juce::StringArray buildUpBarChoices();

/** 2 << index (index clamped to 0..3). */
int buildUpBars (int index);
/** 4 << index (index clamped to 0..3). */
int autoMixBars (int index);

//==============================================================================
// Ranges and attributes of the value-text styles.

/** The skew that puts centre at normalised 0.5: ln 0.5 / ln ((centre - min) / (max - min)). */
float skewForCentre (float minimum, float maximum, float centre);
/** A range whose centre sits at normalised 0.5, continuous unless an interval is given. */
juce::NormalisableRange<float> rangeWithCentre (float minimum, float maximum, float centre, float interval = 0.0f);

juce::AudioParameterFloatAttributes percentAttributes();
juce::AudioParameterFloatAttributes secondsAttributes();
juce::AudioParameterFloatAttributes unitAttributes (const juce::String& label, int decimals);
juce::AudioParameterFloatAttributes millisecondsAttributes (int decimals);

//==============================================================================
// Value to text. None of them adds the label except dbText (" dB").
juce::String percentText (float v); ///< v * 100 to the nearest integer, ties to even
juce::String secondsText (float seconds); ///< milliseconds: fixed 1 below 0.1 s, else general
juce::String unitText (float v, int decimals); ///< rounded (halves away from zero); fixed n, or general for 0
juce::String millisecondsText (float ms, int decimals); ///< not rounded first; fixed 1, or general for 0
juce::String dbText (float v); ///< "-3.0 dB"
juce::String killDbText (float v); ///< "KILL" at -39.95 and below
juce::String filterText (float v); ///< "OFF", "LPF 50", "HPF 25"
juce::String crossfaderText (float v); ///< "A", "B", "A70 B30"
juce::String cueMixText (float v); ///< "CUE", "MAIN", "CUE 75 MAIN 25"
juce::String noteName (int note); ///< sharps, middle C (60) is "C3"

//==============================================================================
// Text to value: each reads back the value its text shows; a plain number
// reads as that number (in the parameter's own units).
float numberValue (const juce::String& text); ///< the leading number, 0 without one
float percentValue (const juce::String& text); ///< "55" -> 0.55
float secondsValue (const juce::String& text); ///< "450" -> 0.45
float killDbValue (const juce::String& text, float minimum); ///< "KILL" -> minimum
float filterValue (const juce::String& text); ///< "LPF 50" -> -0.5, "HPF 25" -> 0.25, "OFF" -> 0
float crossfaderValue (const juce::String& text); ///< "A" -> 0, "B" -> 1, "A70 B30" -> 0.3
float cueMixValue (const juce::String& text); ///< "CUE" -> 0, "MAIN" -> 1, "CUE 75 MAIN 25" -> 0.25
int noteNumber (const juce::String& text); ///< "C1" -> 36, "C#-2" -> 1, "36" -> 36
} // namespace params
} // namespace bv
