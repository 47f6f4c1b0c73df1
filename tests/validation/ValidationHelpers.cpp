/*
 * Drives a hosted plug-in for the tests and turns what it finds into text, where an empty string
 * means no fault. A test gets a prepared instance, sets parameters by name or at random, then has
 * blocks rendered with random MIDI and each block scanned for bad samples. The MIDI generator
 * keeps its random state and held notes between blocks, so passing the same object on continues
 * one stream. Failures come back as null, false or a message, leaving the caller to assert.
 */
#include "ValidationHelpers.h"

#include <cmath>

namespace vtest
{
std::unique_ptr<juce::AudioPluginInstance> loadRunning (double rate, int block, bool cueBus)
{
    auto plugin = loadBuiltPlugin (rate, block);
    // The null test comes first, so the later operands may dereference the plug-in. One parameter
    // that is not found gives up the whole load.
    if (plugin == nullptr || ! setByName (*plugin, "Run (internal)", 1.0f) || ! setByName (*plugin, "Host Sync", 0.0f))
        return nullptr;
    auto layout = plugin->getBusesLayout();
    // Output bus 1 is the cue bus. The layout is settled before prepareToPlay, so the plug-in
    // prepares for the channels it will really render.
    layout.getChannelSet (false, 1) = cueBus ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    if (! plugin->setBusesLayout (layout))
        return nullptr;
    plugin->prepareToPlay (rate, block);
    return plugin;
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name)
{
    // The first match wins if two parameters share a name. The length limit of 1024 is there so
    // that long names are compared uncut.
    for (auto* p : plugin.getParameters())
        if (p->getName (1024) == name)
            return p;
    return nullptr;
}

juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> own;
    auto* bypass = plugin.getBypassParameter();
    for (auto* p : plugin.getParameters())
    {
        // Relies on the list order: everything from the bypass onwards is dropped. With no bypass
        // parameter nothing matches null, and the whole list is returned.
        if (p == bypass)
            break;
        own.add (p);
    }
    return own;
}

bool setByName (juce::AudioProcessor& plugin, const juce::String& name, float normalisedValue)
{
    auto* p = findParameter (plugin, name);
    if (p == nullptr)
        return false;
    p->setValue (normalisedValue);
    return true;
}

void randomiseParameters (juce::AudioProcessor& plugin, juce::Random& random)
{
    // One draw per parameter in list order, so a given seed repeats the same values as long as the
    // list stays the same.
    for (auto* p : ownParameters (plugin))
        p->setValue (random.nextFloat());
}

std::string findBadSample (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Channels are scanned one after another, so a fault at channel 0, sample 200 is reported
    // before one at channel 1, sample 3.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const int kind = std::fpclassify (data[i]);
            if (kind == FP_NORMAL || kind == FP_ZERO)
                continue;
            // The kind is named because the printed value can hide it: a denormal such as 1e-40
            // prints as 0.000000.
            const char* what = kind == FP_NAN ? "NaN" : kind == FP_INFINITE ? "infinity" : "denormal";
            return std::string (what) + " at channel " + std::to_string (ch) + ", sample " + std::to_string (i) + " ("
                   + std::to_string (data[i]) + ")";
        }
    }
    return {};
}

std::string describeDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    if (a == b)
        return {};
    const auto* pa = static_cast<const char*> (a.getData());
    const auto* pb = static_cast<const char*> (b.getData());
    const size_t common = std::min (a.getSize(), b.getSize());
    size_t at = 0;
    // If one block is a prefix of the other, the loop stops at the shorter size and that offset is
    // reported.
    while (at < common && pa[at] == pb[at])
        ++at;
    const auto around = [at] (const char* p, size_t size) {
        // Up to 60 bytes either side: a difference at byte 100 of 130 shows bytes 40 to 129.
        const size_t from = at > 60 ? at - 60 : 0;
        const size_t to = std::min (size, at + 60);
        std::string text (p + from, p + to);
        // The cast matters where char is signed, as bytes from 128 up would otherwise be negative
        // and turn into dots too.
        for (auto& c : text)
            if (static_cast<unsigned char> (c) < 32)
                c = '.';
        return text;
    };
    return "sizes " + std::to_string (a.getSize()) + " and " + std::to_string (b.getSize())
           + ", first difference at byte " + std::to_string (at) + ":\n  first:  " + around (pa, a.getSize())
           + "\n  second: " + around (pb, b.getSize());
}

void RandomMidi::fill (juce::MidiBuffer& midi, int numSamples)
{
    midi.clear();
    // Also keeps nextInt below from being asked for a number out of an empty range.
    if (numSamples <= 0)
        return;
    const int events = random.nextInt (4);
    for (int e = 0; e < events; ++e)
    {
        const int at = random.nextInt (numSamples);
        const int channel = 1 + random.nextInt (3);
        const int roll = random.nextInt (100);
        if (roll < 45)
        {
            // Only the latest note of each channel is remembered. The velocity below starts at 1
            // because a note-on with velocity 0 means note-off.
            held[channel - 1] = random.nextInt (128);
            midi.addEvent (
                juce::MidiMessage::noteOn (channel, held[channel - 1], (juce::uint8) (1 + random.nextInt (127))), at);
        }
        else if (roll < 70)
        {
            if (held[channel - 1] >= 0)
                midi.addEvent (juce::MidiMessage::noteOff (channel, held[channel - 1]), at);
            held[channel - 1] = -1;
        }
        else if (roll < 90)
        {
            // Numbers stop at 119, leaving the channel mode messages from 120 up to the last
            // branch.
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, random.nextInt (120), random.nextInt (128)),
                           at);
        }
        else
        {
            // All sound off (120) and all notes off (123) release whatever the channel holds.
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, random.nextBool() ? 120 : 123, 0), at);
            held[channel - 1] = -1;
        }
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayingHead::getPosition() const
{
    PositionInfo info;
    const double seconds = (double) samples / rate;
    const double ppq = seconds * bpm / 60.0;
    info.setIsPlaying (true);
    info.setBpm (bpm);
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (ppq);
    // Bars are four quarter notes: at 128 bpm, 2 seconds is ppq 4.27, and the bar began at 4.
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    return info;
}

std::string renderAndCheck (juce::AudioProcessor& plugin, int blockSize, int numSamplesInAll, RandomMidi& notes,
                            PlayingHead* head)
{
    juce::AudioBuffer<float> buffer (juce::jmax (1, plugin.getTotalNumOutputChannels()), juce::jmax (1, blockSize));
    juce::MidiBuffer midi;
    // Whole blocks only, so 1000 samples in blocks of 512 render 1024. The head is advanced here
    // but not attached to the plug-in, which is up to the caller.
    for (int done = 0; done < numSamplesInAll; done += blockSize)
    {
        notes.fill (midi, blockSize);
        plugin.processBlock (buffer, midi);
        if (auto bad = findBadSample (buffer, blockSize); ! bad.empty())
            return bad + " in the block starting at sample " + std::to_string (done);
        if (head != nullptr)
            head->advance (blockSize);
    }
    return {};
}
} // namespace vtest
