/*
 * Lists and changes the audio outputs and MIDI inputs for the settings panel. The free functions
 * ask getAudioDeviceAccess for a route to the device: an override if one is set, else the
 * standalone application's holder, else null. Null means running as a plug-in, where the host owns
 * the outputs and the MIDI inputs come from a stored list. Outputs are handled as stereo pairs,
 * with pair i standing for channels 2 * i and 2 * i + 1.
 */
#include "panels/settings/DeviceOutputs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace bv
{
namespace
{
// The standalone application's device manager, reached through JUCE's plug-in holder.
class StandaloneHolderAccess final : public AudioDeviceAccess
{
public:
    static juce::StandalonePluginHolder* holder()
    {
        if (! juce::JUCEApplicationBase::isStandaloneApp())
            return nullptr;
        return juce::StandalonePluginHolder::getInstance();
    }

    static juce::AudioIODevice* device()
    {
        // Asked for on each call and not kept: the device manager owns the device and may replace
        // it when the setup changes, which would leave an old pointer dangling.
        auto* h = holder();
        return h != nullptr ? h->deviceManager.getCurrentAudioDevice() : nullptr;
    }

    bool hasDevice() const override { return device() != nullptr; }

    juce::String getDeviceName() const override
    {
        auto* d = device();
        return d != nullptr ? d->getName() : juce::String();
    }

    juce::StringArray getOutputChannelNames() const override
    {
        auto* d = device();
        return d != nullptr ? d->getOutputChannelNames() : juce::StringArray();
    }

    juce::BigInteger getActiveOutputChannels() const override
    {
        auto* d = device();
        return d != nullptr ? d->getActiveOutputChannels() : juce::BigInteger();
    }

    juce::String setActiveOutputChannels (const juce::BigInteger& channels) override
    {
        auto* h = holder();
        if (h == nullptr || device() == nullptr)
            return "No audio device.";
        auto setup = h->deviceManager.getAudioDeviceSetup();
        setup.outputChannels = channels;
        // With the default flag left on, JUCE would choose the channels itself and ignore the mask
        // set above.
        setup.useDefaultOutputChannels = false;
        const auto error = h->deviceManager.setAudioDeviceSetup (setup, true);
        // An empty error means success. A setup the device refused is not saved, so it doesn't
        // come back at the next start.
        if (error.isEmpty())
            h->saveAudioDeviceState();
        return error;
    }

    std::vector<MidiInputInfo> getMidiInputs() const override
    {
        std::vector<MidiInputInfo> inputs;
        auto* h = holder();
        if (h == nullptr)
            return inputs;
        for (const auto& d : juce::MidiInput::getAvailableDevices())
            inputs.push_back ({ d.name, d.identifier, h->deviceManager.isMidiInputDeviceEnabled (d.identifier) });
        return inputs;
    }

    void setMidiInputEnabled (const juce::String& identifier, bool enabled) override
    {
        if (auto* h = holder())
        {
            h->deviceManager.setMidiInputDeviceEnabled (identifier, enabled);
            // Saved at once, so the choice outlasts the session.
            h->saveAudioDeviceState();
        }
    }

    void showAudioSettings() override
    {
        if (auto* h = holder())
            h->showAudioSettingsDialog();
    }
};

// Not owned: whoever sets it must keep it alive until it is replaced or set back to null.
AudioDeviceAccess* overrideAccess = nullptr;
// Stands in for the device's list while there is no access object.
std::vector<MidiInputInfo> storedInputs;

// The channel names' shared leading part, cut back to a word boundary so that
// "Out 11" and "Out 12" share "Out " rather than "Out 1".
juce::String sharedLeadingWords (const juce::String& a, const juce::String& b)
{
    auto prefix = commonChannelPrefix (a, b);
    // One name is the whole start of the other, as with "Out 1" and "Out 12", or both are equal.
    // Cutting could leave nothing of the second name, so both stay complete.
    if (prefix.length() == a.length() || prefix.length() == b.length())
        return {};
    // Spaces, hyphens and underscores end a word: "USB-1" and "USB-2" share "USB-", while "Left"
    // and "Lead" share nothing.
    while (prefix.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (prefix.getLastCharacter())
           && prefix.getLastCharacter() != '-' && prefix.getLastCharacter() != '_')
        prefix = prefix.dropLastCharacters (1);
    return prefix;
}

juce::String pairName (const juce::String& a, const juce::String& b)
{
    const auto shared = sharedLeadingWords (a, b);
    // "Out 1" and "Out 2" become "Out 1 + 2".
    return a + " + " + b.substring (shared.length());
}
}

AudioDeviceAccess* getAudioDeviceAccess()
{
    if (overrideAccess != nullptr)
        return overrideAccess;
    // One shared instance is enough, as the class holds no state and looks up the holder on each
    // call.
    static StandaloneHolderAccess standalone;
    return StandaloneHolderAccess::holder() != nullptr ? &standalone : nullptr;
}

void setAudioDeviceAccess (AudioDeviceAccess* access)
{
    overrideAccess = access;
}

juce::String commonChannelPrefix (const juce::String& a, const juce::String& b)
{
    // The pointers step by whole characters, not bytes, so length is the character count that
    // substring expects, also for names beyond ASCII.
    auto pa = a.getCharPointer(), pb = b.getCharPointer();
    int length = 0;
    while (! pa.isEmpty() && ! pb.isEmpty() && *pa == *pb)
    {
        ++pa;
        ++pb;
        ++length;
    }
    return a.substring (0, length);
}

OutputPairList listOutputPairs (bool cueBeforeMain)
{
    OutputPairList list;
    auto* access = getAudioDeviceAccess();
    if (access == nullptr || ! access->hasDevice())
        return list;

    const auto names = access->getOutputChannelNames();
    const auto active = access->getActiveOutputChannels();
    std::vector<int> routed;
    // An odd last channel has no partner and is left out: 5 names give pairs 0 and 1.
    for (int i = 0; 2 * i + 1 < names.size(); ++i)
    {
        list.pairs.push_back ({ i, pairName (names[2 * i], names[2 * i + 1]) });
        // One active channel is enough for the pair to count as routed.
        if (active[2 * i] || active[2 * i + 1])
            routed.push_back (i);
    }

    // The processor's main pair plays on the first routed pair and its cue on the second;
    // with the cue before the main the two are swapped.
    if (routed.size() >= 2)
    {
        list.mainPair = cueBeforeMain ? routed[1] : routed[0];
        list.cuePair = cueBeforeMain ? routed[0] : routed[1];
    }
    else if (routed.size() == 1)
        list.mainPair = routed[0];

    list.text = access->getDeviceName() + ": " + juce::String (names.size()) + " outputs";
    return list;
}

juce::String applyOutputPairs (int mainPair, int cuePair)
{
    auto* access = getAudioDeviceAccess();
    if (access == nullptr)
        return {}; // the plug-in: the host routes the outputs
    if (! access->hasDevice())
        return "No audio device.";

    // A negative pair adds no channels. The mask carries no order: main 1 with cue 0 gives the
    // same channels 0 to 3 as main 0 with cue 1, so the swap has to reach listOutputPairs through
    // cueBeforeMain.
    juce::BigInteger channels;
    if (mainPair >= 0)
        channels.setRange (2 * mainPair, 2, true);
    if (cuePair >= 0 && cuePair != mainPair)
        channels.setRange (2 * cuePair, 2, true);
    return access->setActiveOutputChannels (channels);
}

std::vector<MidiInputInfo> listMidiInputs()
{
    if (auto* access = getAudioDeviceAccess())
        return access->getMidiInputs();
    return storedInputs;
}

void setStoredMidiInputs (std::vector<MidiInputInfo> inputs)
{
    storedInputs = std::move (inputs);
}

void setMidiInputEnabled (const juce::String& identifier, bool enabled)
{
    // Without device access only the stored list changes; an unknown identifier leaves it as it
    // is.
    if (auto* access = getAudioDeviceAccess())
        access->setMidiInputEnabled (identifier, enabled);
    else
        for (auto& input : storedInputs)
            if (input.identifier == identifier)
                input.enabled = enabled;
}

void showAudioSettingsDialog()
{
    // Does nothing in a plug-in, where there is no device dialog to open.
    if (auto* access = getAudioDeviceAccess())
        access->showAudioSettings();
}
}
