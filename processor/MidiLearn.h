#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace bv
{
/** How MIDI-learn targets are named: deck B's parameters as "B:" + id, the actions by
    their own names. Stored in every saved mapping, so spelled here once. */
namespace learnTargets
{
inline constexpr const char* deckBPrefix = "B:";
inline constexpr const char* actionPrefix = "action:";
inline constexpr const char* autoMix = "action:autoMix";
inline constexpr const char* buildUp = "action:buildUp";
inline constexpr const char* record = "action:record";
} // namespace learnTargets

/** One MIDI-learn entry: a note or controller bound to a parameter or an action. */
struct MidiMapping
{
    enum Mode : int
    {
        Absolute = 0,
        Toggle = 1,
        SetValue = 2,
        Momentary = 3,
        Action = 4 // an "action:" target; the action fires on a press whatever the mode
    };

    bool isNote = false;
    int channel = 1;
    int number = 0;
    juce::String target;
    int mode = Absolute;
    float value = 0.0f;

    /** Same target, same mode and (nearly) the same value. */
    bool denotesSameControl (const MidiMapping& other) const
    {
        return target == other.target && mode == other.mode && std::abs (value - other.value) < 1.0e-4f;
    }

    bool conflictsWith (const MidiMapping& other) const
    {
        const bool sameSource = isNote == other.isNote && channel == other.channel && number == other.number;
        return sameSource || denotesSameControl (other);
    }
};

/** A compiled lookup table the audio thread reads. */
struct MidiLookup
{
    static constexpr int maxEntries = 128;

    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        int action = 0; // 0 none, 1 auto mix, 2 build up, 3 record
        int mode = 0;
        float normalisedValue = 0.0f;
    };

    std::array<int16_t, 2 * 16 * 128> index;
    std::array<Entry, maxEntries> entries {};
    int numEntries = 0;

    MidiLookup() { clear(); }
    void clear() noexcept
    {
        index.fill (-1);
        numEntries = 0;
    }

    static int cell (bool isNote, int channel, int number) noexcept
    {
        return ((isNote ? 16 : 0) + juce::jlimit (1, 16, channel) - 1) * 128 + juce::jlimit (0, 127, number);
    }
};

/** The MIDI-learn map of one processor, its two lookup tables and the capture state.

    The map, the pending target and rebuilds belong to the message thread; the
    audio thread reads only the published table and the learn flags. Parameter
    values set by mapped messages are stored at once (lock-free) and their
    entries marked changed; the host and the parameter state hear of each
    changed parameter's latest value from the message thread
    (`flushNotifications`), however many messages came in between. */
class MidiLearn
{
public:
    /** Requests the audio thread raises for the three actions. */
    struct ActionSink
    {
        virtual ~ActionSink() = default;
        virtual void autoMixAction() noexcept = 0;
        virtual void buildUpAction() noexcept = 0;
        virtual void recordAction() noexcept = 0;
    };

    MidiLearn();

    // Message thread -----------------------------------------------------------
    void arm (const juce::String& target, int mode, float value);
    void cancel();
    /** Turns a capture into a mapping; true when a mapping was added. */
    bool commit (juce::AudioProcessor& deckA, juce::AudioProcessor* deckB);
    void remove (const juce::String& target, int mode, float value, juce::AudioProcessor& deckA,
                 juce::AudioProcessor* deckB);
    juce::String describe (const juce::String& target, int mode, float value) const;
    void clear (juce::AudioProcessor& deckA, juce::AudioProcessor* deckB);
    std::vector<MidiMapping> getMap() const { return map; }
    void setMap (std::vector<MidiMapping> newMap, juce::AudioProcessor& deckA, juce::AudioProcessor* deckB);
    void rebuild (juce::AudioProcessor& deckA, juce::AudioProcessor* deckB);
    /** Tells listeners and the host of the values that mapped messages set
        since the last call. */
    void flushNotifications();

    bool isArmed() const noexcept { return learnArmed.load(); }
    /** Goes up by one whenever the map's compiled table is rebuilt (every change of the map). */
    uint32_t getChangeCount() const noexcept { return rebuildCount.load(); }
    const MidiMapping& pending() const noexcept { return pendingLearn; }

    // Audio thread -------------------------------------------------------------
    /** Captures or dispatches mapped messages, removing what it consumes. */
    void process (juce::MidiBuffer& midi, ActionSink& actions) noexcept;

    std::atomic<bool> learnArmed { false };
    std::atomic<int> learnedMessage { -1 };

private:
    const MidiLookup* acquireTable() noexcept;
    void releaseTable() noexcept { readingTable.store (-1); }
    void flushTable (int table);

    std::vector<MidiMapping> map;
    MidiMapping pendingLearn;

    MidiLookup lookups[2];
    std::atomic<int> activeLookup { 0 };
    std::atomic<int> readingTable { -1 };
    std::atomic<uint32_t> rebuildCount { 0 };

    // Entries of each table whose parameter a mapped message has set and whose
    // listeners have not heard of it yet (set by the audio thread).
    std::atomic<bool> changed[2][MidiLookup::maxEntries] {};

    juce::MidiBuffer passedOn;
};
} // namespace bv
