// Joining and leaving the group, the tempo exchange with "bpm", and the
// timeline the audio thread plays from.
#include "netsync/NetworkSync.h"

#include <cmath>
#include <unistd.h>

namespace bv
{
// A beat the group accepts stays playable for years: at the highest tempo the
// sequencer's limit lies more than five years beyond the group's.
static_assert (maxPlayableBeat - kov::kMaxAbsBeat >= 5.0 * 365.0 * 24.0 * 60.0 * kov::kMaxPlayTempo);

namespace
{
// The size is passed in bytes, as fromUTF8 expects, not in characters.
juce::StringArray toStringArray (const std::vector<std::string>& texts)
{
    juce::StringArray out;
    for (auto& t : texts)
        out.add (juce::String::fromUTF8 (t.c_str(), static_cast<int> (t.size())));
    return out;
}

kov::SyncNodeConfig standardConfig()
{
    kov::SyncNodeConfig config;
    config.name = NetworkSync::makePeerName (NetworkSync::readHostName()).toStdString();
    config.tempo = 120.0;
    config.port = NetworkSync::groupPort;
    config.group = NetworkSync::groupAddress;
    return config;
}
} // namespace

NetworkSync::NetworkSync() : NetworkSync (standardConfig())
{}

NetworkSync::NetworkSync (kov::SyncNodeConfig config) : node (std::make_unique<kov::SyncNode> (std::move (config)))
{
    // Gives the audio thread a complete timeline to fall back on even if its very first read finds
    // the writer busy.
    audioTimeline = node->getTimeline();
}

NetworkSync::~NetworkSync()
{
    // Cleared before the node stops, so threads that check the flag see the front end as off
    // first.
    enabled.store (false);
    if (node != nullptr)
        node->stop();
}

juce::String NetworkSync::readHostName()
{
    char buffer[256] = {};
    // The last byte of the zeroed buffer is withheld because a truncated host name may come back
    // without a terminator.
    if (::gethostname (buffer, sizeof buffer - 1) != 0)
        return {};
    return juce::String::fromUTF8 (buffer).trim();
}

juce::String NetworkSync::makePeerName (const juce::String& hostName)
{
    const auto host = hostName.trim();
    auto name = host.isEmpty() ? juce::String ("Velmora") : "Velmora (" + host + ")";
    // Two cuts are needed because characters and bytes differ. With a host of 30 two-byte letters,
    // this leaves 9 + 23 characters, or 55 bytes; the UTF-8 cut then keeps 9 + 11 letters, or 31
    // bytes, as a twelfth letter would need 33.
    name = name.substring (0, 32);
    const std::string utf8 = name.toStdString();
    const auto keep = kov::utf8PrefixLength (utf8, kov::kMaxNameBytes);
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (keep));
}

bool NetworkSync::setEnabled (bool on, double bpm)
{
    // Without a change of state nothing happens, and bpm is ignored.
    if (on == enabled.load())
        return true;
    if (! on)
    {
        enabled.store (false);
        node->stop();
        return true;
    }
    // Set before start, so the node already holds this tempo when it begins to run.
    node->setTempo (bpm);
    if (! node->start())
        return false;
    // Negative values mean "none yet". Both together make the next exchangeTempo call take its
    // first-exchange branch, so they are reset before enabled is published.
    lastPushedTempo = -1.0f;
    lastSeenTempo = -1.0;
    enabled.store (true);
    return true;
}

juce::String NetworkSync::getStatusText() const
{
    const auto s = node->getStatus();
    return juce::String::fromUTF8 (s.c_str(), static_cast<int> (s.size()));
}

juce::StringArray NetworkSync::getPeerNames() const
{
    return toStringArray (node->getPeerNames());
}

juce::StringArray NetworkSync::getPeerReport() const
{
    return toStringArray (node->getPeerReport());
}

double NetworkSync::getOutputLatencySeconds (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return 0.0;
    const double rate = device->getCurrentSampleRate();
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (! (rate > 0.0))
        return 0.0;
    return static_cast<double> (device->getOutputLatencyInSamples()) / rate;
}

std::optional<float> NetworkSync::exchangeTempo (float currentBpm, const juce::NormalisableRange<float>& range)
{
    // First exchange after joining: while no peer's timeline has been adopted there
    // is no group tempo yet, and the parameter's tempo (a restored session's, say)
    // stands and becomes the node's.
    if (lastSeenTempo < 0.0 && lastPushedTempo < 0.0 && node->setTempoIfNotFollowing (currentBpm))
    {
        lastPushedTempo = currentBpm;
        // Read back instead of copied from currentBpm: if the node holds a different value, the
        // next step must not mistake it for a change by the group.
        lastSeenTempo = node->getTimeline().tempo;
        return std::nullopt;
    }

    const double group = node->getTimeline().tempo;
    if (group != lastSeenTempo || std::isnan (group) || std::isnan (lastSeenTempo))
    {
        // The group's exact tempo and the snapped value are remembered separately. With a 0.01
        // step, 120.004 is seen as 120.004 but pushed as 120.00; the next step finds both
        // unchanged and does not send the rounding back to the group.
        lastSeenTempo = group;
        const float value =
            range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (static_cast<float> (group))));
        lastPushedTempo = value;
        return value;
    }
    // Tested after the group's tempo, so when both changed since the last step the group wins and
    // the local edit is replaced.
    if (lastPushedTempo >= 0.0f && currentBpm != lastPushedTempo)
    {
        lastPushedTempo = currentBpm;
        node->setTempo (currentBpm);
        // Records our own change as already seen, otherwise the next step would return it as news
        // from the group.
        lastSeenTempo = node->getTimeline().tempo;
    }
    return std::nullopt;
}

void NetworkSync::syncTempo (juce::RangedAudioParameter& bpm)
{
    const float current = bpm.convertFrom0to1 (bpm.getValue());
    if (auto value = exchangeTempo (current, bpm.getNormalisableRange()))
    {
        bpm.setValueNotifyingHost (bpm.convertTo0to1 (*value));
        // The trip through the 0 to 1 range can shift the value slightly. exchangeTempo compares
        // exactly, so without this second read the shift would pass for a user's edit and be sent
        // to the group.
        lastPushedTempo = bpm.convertFrom0to1 (bpm.getValue());
    }
}

const kov::Timeline& NetworkSync::readTimelineForAudio() noexcept
{
    node->tryGetTimeline (audioTimeline);
    return audioTimeline;
}

NetworkClockInput NetworkSync::clockInputForAudio (std::int64_t nowMicros, int preparedBlockSize,
                                                   double outputLatencySeconds) noexcept
{
    const auto& timeline = readTimelineForAudio();
    NetworkClockInput net;
    net.tempo = timeline.tempo;
    net.beat = timeline.beat;
    net.timeMicros = timeline.timeMicros;
    net.nowMicros = nowMicros;
    net.preparedBlockSize = preparedBlockSize;
    net.outputLatencySeconds = outputLatencySeconds;
    // Atomic, because the offset can be changed from another thread while audio runs.
    net.offsetMs = offsetMs.load();
    return net;
}
} // namespace bv
