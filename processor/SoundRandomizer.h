#pragma once

// Rolls new sounds for the voices by setting parameters of a parameter state
// (deck A's or deck B's) to random values. It holds no state of its own: every
// draw comes from the caller's juce::Random, so the order of draws is part of
// the behaviour and a given random state always gives the same sound.
// Message thread only; every parameter is set through one complete gesture.

#include <juce_audio_processors/juce_audio_processors.h>

namespace bv
{
class SoundRandomizer
{
public:
    /** What randomizeVoice rolls. */
    enum Voice : int
    {
        voiceKickA = 0,
        voiceKickB = 1,
        voiceBass = 2,
        voiceSnare = 3,
        voiceHats = 4,
        voiceFm = 5,
        voiceAll = 6
    };

    /** One voice (0 kick layer A .. 5 FM), or 6 for all of them in the order
        layer A, layer B, kick mix, bass, snare/clap, hats, FM. Other values do nothing. */
    static void randomizeVoice (juce::AudioProcessorValueTreeState& state, int voice, juce::Random& random);

    /** Layer 0 is kick layer A, any other layer is kick layer B. */
    static void randomizeKickLayer (juce::AudioProcessorValueTreeState& state, int layer, juce::Random& random);
    static void randomizeKickMix (juce::AudioProcessorValueTreeState& state, juce::Random& random);
    static void randomizeBass (juce::AudioProcessorValueTreeState& state, juce::Random& random);
    static void randomizeSnare (juce::AudioProcessorValueTreeState& state, juce::Random& random);
    static void randomizeHats (juce::AudioProcessorValueTreeState& state, juce::Random& random);
    static void randomizeFm (juce::AudioProcessorValueTreeState& state, juce::Random& random);

    /** Sets one parameter to a real value (snapped to its range) as one host gesture;
        does nothing when the state has no parameter with that id. */
    static void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value);

    SoundRandomizer() = delete;
};
} // namespace bv
