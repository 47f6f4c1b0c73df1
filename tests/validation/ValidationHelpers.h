// Shared pieces of the host-level validation: loading the built plug-in through JUCE's
// VST3 hosting, finding its parameters, random MIDI and checks on rendered output.
#pragma once

#include "support/TestHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace vtest
{
/** Loads the built Velmora.vst3 as a host would; null when it cannot be found or created. */
using bvtest::loadBuiltPlugin;

/** Loads the built plug-in with its sequencer running on the internal clock, the cue bus on or
    off, and prepares it; null when any step fails. */
std::unique_ptr<juce::AudioPluginInstance> loadRunning (double rate, int block, bool cueBus = false);

/** The parameter a host lists under this name, or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor&, const juce::String& name);

/** The parameters the plug-in declares itself: those listed before the wrapper's bypass and its
    stand-ins for MIDI controllers. */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor&);

/** Sets a hosted parameter, found by name, to a normalised value; false when it is missing. */
bool setByName (juce::AudioProcessor&, const juce::String& name, float normalisedValue);

/** Gives each of the plug-in's own parameters a random normalised value. */
void randomiseParameters (juce::AudioProcessor&, juce::Random&);

/** Describes the first NaN, infinity or denormal among the first n samples of every channel;
    empty when every sample is a normal number or zero. */
std::string findBadSample (const juce::AudioBuffer<float>&, int numSamples);

/** Describes where two state blocks first differ; empty when they are byte-equal. */
std::string describeDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b);

/** Random notes on MIDI channels 1 to 3 (note-offs for the notes it holds) and controllers,
    the all-sound-off (120) and all-notes-off (123) messages among them, at random offsets. */
class RandomMidi
{
public:
    explicit RandomMidi (juce::int64 seed) : random (seed) {}

    void fill (juce::MidiBuffer&, int numSamples);

private:
    juce::Random random;
    int held[3] = { -1, -1, -1 };
};

/** A host transport that plays at a fixed tempo; the caller advances it after each block. */
class PlayingHead : public juce::AudioPlayHead
{
public:
    explicit PlayingHead (double rateToUse, double bpmToUse = 128.0) : rate (rateToUse), bpm (bpmToUse) {}

    juce::Optional<PositionInfo> getPosition() const override;
    void advance (int numSamples) noexcept { samples += numSamples; }

private:
    double rate, bpm;
    juce::int64 samples = 0;
};

/** Installs an X error handler that ignores errors, as a host must before it opens windows. */
void installHostXErrorHandler();

/** Processes hosted blocks of one size with random MIDI and checks every output channel after each
    block; returns the first fault found, or empty. The buffer has every channel of the current
    layout; the play head, when given, is advanced after each block. */
std::string renderAndCheck (juce::AudioProcessor&, int blockSize, int numSamplesInAll, RandomMidi&,
                            PlayingHead* head = nullptr);
} // namespace vtest
