#pragma once

// The processor's front end on the network tempo group ("Link").

#include "engine/sequencing/NetworkBeat.h"
#include "netsync/SyncNode.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace bv
{
/** The processor's side of the network tempo group ("Link"): names the node after
    the computer, switches membership on and off, keeps the user's timing offset for
    the audio thread and exchanges the tempo with the "bpm" parameter. */
class NetworkSync
{
public:
    static constexpr std::uint16_t groupPort = kov::standardPort;
    static constexpr const char* groupAddress = kov::standardGroup;

    /** A front end on the standard group, named after this computer. */
    NetworkSync();

    /** A front end on the given node settings (tests use other ports). */
    explicit NetworkSync (kov::SyncNodeConfig config);

    ~NetworkSync();

    /** Joins (on) or leaves the group; joining gives the node bpm first. False when
        joining failed: the front end stays off and getStatusText says why. */
    bool setEnabled (bool on, double bpm);

    juce::String getStatusText() const;
    juce::StringArray getPeerNames() const;
    juce::StringArray getPeerReport() const;

    /** Output latency of an audio device in seconds, 0 without a device or rate. */
    static double getOutputLatencySeconds (juce::AudioIODevice* device);

    /** One step of the tempo exchange, given the current "bpm" value (snapped to the
        range). Returns the tempo to write into "bpm" when the group's tempo changed
        (already snapped), or nothing; a local change is sent to the group. The first
        step after joining keeps the current value while the node has adopted no
        group timeline yet. Message thread; call only while enabled. */
    std::optional<float> exchangeTempo (float currentBpm, const juce::NormalisableRange<float>& range);

    /** The whole exchange on the "bpm" parameter itself: reads it, and writes the
        group's tempo into it with setValueNotifyingHost when that changed. */
    void syncTempo (juce::RangedAudioParameter& bpm);

    /** The node's timeline with this front end's offset and the given local timing,
        as the clock input of the block that starts at nowMicros. Audio thread only. */
    NetworkClockInput clockInputForAudio (std::int64_t nowMicros, int preparedBlockSize,
                                          double outputLatencySeconds) noexcept;

    /** The node's timeline read with a bounded number of attempts; while the writer
        stays mid-update, the last copy read whole. Audio thread only. */
    const kov::Timeline& readTimelineForAudio() noexcept;

    /** "Velmora (" + host + ")", at most 32 characters and 32 UTF-8 bytes, never
        splitting a character. */
    static juce::String makePeerName (const juce::String& hostName);

    /** This computer's host name, empty when it cannot be read. */
    static juce::String readHostName();

    std::unique_ptr<kov::SyncNode> node;
    std::atomic<bool> enabled { false };
    std::atomic<double> offsetMs { 0.0 };
    float lastPushedTempo = -1.0f;
    double lastSeenTempo = -1.0;

private:
    kov::Timeline audioTimeline; // the audio thread's last good copy

    JUCE_DECLARE_NON_COPYABLE (NetworkSync)
};
} // namespace bv
