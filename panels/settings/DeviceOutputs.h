#pragma once

// The standalone application's audio outputs and MIDI inputs, as the settings panel sees
// them: output channels grouped in stereo pairs, the main and cue pairs routed to them, and
// the MIDI inputs with their enabled state. Everything goes through bv::AudioDeviceAccess,
// so the panel works the same against the real device and against a made-up one. In the
// plug-in there is no device: every function returns its empty result.

#include <juce_core/juce_core.h>

#include <vector>

namespace bv
{
struct OutputPair
{
    int index = 0; // channels 2 index and 2 index + 1
    juce::String name;

    bool operator== (const OutputPair& o) const { return index == o.index && name == o.name; }
};

struct OutputPairList
{
    std::vector<OutputPair> pairs;
    int mainPair = -1;
    int cuePair = -1; // -1: no cue output
    juce::String text; // one line about the device

    bool operator== (const OutputPairList& o) const
    {
        return pairs == o.pairs && mainPair == o.mainPair && cuePair == o.cuePair;
    }
    bool operator!= (const OutputPairList& o) const { return ! operator== (o); }
};

struct MidiInputInfo
{
    juce::String name, identifier;
    bool enabled = false;

    bool operator== (const MidiInputInfo& o) const
    {
        return name == o.name && identifier == o.identifier && enabled == o.enabled;
    }
};

/** What the settings need of an audio device holder. */
class AudioDeviceAccess
{
public:
    virtual ~AudioDeviceAccess() = default;

    /** False when no audio device is open. */
    virtual bool hasDevice() const = 0;
    virtual juce::String getDeviceName() const = 0;
    /** The names of every output channel of the device, active or not. */
    virtual juce::StringArray getOutputChannelNames() const = 0;
    /** The output channels the device plays. */
    virtual juce::BigInteger getActiveOutputChannels() const = 0;
    /** Plays exactly these output channels; an error text, empty on success. */
    virtual juce::String setActiveOutputChannels (const juce::BigInteger& channels) = 0;

    virtual std::vector<MidiInputInfo> getMidiInputs() const = 0;
    /** Switches one input and saves the device state. */
    virtual void setMidiInputEnabled (const juce::String& identifier, bool enabled) = 0;

    /** Opens the holder's own audio settings dialog. */
    virtual void showAudioSettings() = 0;
};

/** The device the functions below use: one set with setAudioDeviceAccess (tests), else the
    standalone application's holder, else none (the plug-in). */
AudioDeviceAccess* getAudioDeviceAccess();

/** Replaces the device (nullptr: back to the standalone holder). Message thread. */
void setAudioDeviceAccess (AudioDeviceAccess* access);

/** One pair per two output channels, named "<a> + <b>" with the shared leading words of the
    two channel names said once; the routed main and cue pairs. The first routed pair carries
    the processor's main output unless cueBeforeMain says the cue comes first. */
OutputPairList listOutputPairs (bool cueBeforeMain);

/** The longest common leading part of two channel names. */
juce::String commonChannelPrefix (const juce::String& a, const juce::String& b);

/** Routes the main pair and the cue pair (-1: none); "No audio device." without a device,
    empty on success. */
juce::String applyOutputPairs (int mainPair, int cuePair);

/** The MIDI inputs with their state; without a device, the stored list. */
std::vector<MidiInputInfo> listMidiInputs();

/** The list listMidiInputs gives when there is no device (empty unless filled). */
void setStoredMidiInputs (std::vector<MidiInputInfo> inputs);

void setMidiInputEnabled (const juce::String& identifier, bool enabled);

/** Opens the standalone holder's audio settings; does nothing in the plug-in. */
void showAudioSettingsDialog();
}
