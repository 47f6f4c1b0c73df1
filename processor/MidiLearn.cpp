/*
 * Maps incoming notes and controllers to parameters and actions, and learns new assignments.
 * Learning runs from arm through the first suitable message in process to commit, which adds the
 * mapping to the list. After a change, rebuild compiles that list into the idle one of two lookup
 * tables and then makes it the active one, so process needs neither locks nor string searches.
 * process sets parameter values at once but leaves their listeners to flushNotifications, using a
 * changed flag per table slot.
 */
#include "MidiLearn.h"

#include <thread>

namespace bv
{
namespace
{
// 0 stands for an unknown action, which rebuild leaves out of the table.
int actionOf (const juce::String& target)
{
    if (target == learnTargets::autoMix)
        return 1;
    if (target == learnTargets::buildUp)
        return 2;
    if (target == learnTargets::record)
        return 3;
    return 0;
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->paramID == id)
                return ranged;
    return nullptr;
}
} // namespace

MidiLearn::MidiLearn()
{
    // Space reserved up front, so that process does not have to allocate for ordinary blocks.
    passedOn.ensureSize (4096);
}

void MidiLearn::arm (const juce::String& target, int mode, float value)
{
    pendingLearn = MidiMapping {};
    pendingLearn.target = target;
    pendingLearn.mode = mode;
    pendingLearn.value = value;
    learnedMessage.store (-1);
    // Armed last: a message caught earlier could meet a half-filled pendingLearn, or be wiped by
    // the reset of learnedMessage.
    learnArmed.store (true);
}

void MidiLearn::cancel()
{
    learnArmed.store (false);
    learnedMessage.store (-1);
    pendingLearn = MidiMapping {};
}

bool MidiLearn::commit (juce::AudioProcessor& deckA, juce::AudioProcessor* deckB)
{
    // Taking the message out makes sure one capture is committed only once; until one arrives,
    // commit returns false and changes nothing.
    const int packed = learnedMessage.exchange (-1);
    if (packed < 0 || pendingLearn.target.isEmpty())
        return false;

    MidiMapping m = pendingLearn;
    // Undoes the packing in process. Note 60 on channel 3 is stored as (2 + 16) * 128 + 60 = 2364:
    // at least 2048, so a note; 2364 / 128 = 18, modulo 16 is 2, so channel 3; the remainder is
    // 60. Controllers reach 2047 at most.
    m.isNote = packed >= 2048;
    m.channel = ((packed / 128) % 16) + 1;
    m.number = packed % 128;

    map.erase (std::remove_if (map.begin(), map.end(), [&] (const MidiMapping& e) { return e.conflictsWith (m); }),
               map.end());
    map.push_back (m);
    pendingLearn = MidiMapping {};
    rebuild (deckA, deckB);
    return true;
}

void MidiLearn::remove (const juce::String& target, int mode, float value, juce::AudioProcessor& deckA,
                        juce::AudioProcessor* deckB)
{
    MidiMapping probe;
    probe.target = target;
    probe.mode = mode;
    probe.value = value;
    const auto before = map.size();
    map.erase (
        std::remove_if (map.begin(), map.end(), [&] (const MidiMapping& e) { return e.denotesSameControl (probe); }),
        map.end());
    if (map.size() != before)
        rebuild (deckA, deckB);
}

// Gives the text for the first mapping of this control, or an empty string if there is none.
// Channel 1 is left unsaid: "CC 74", but "CC 74 ch2".
juce::String MidiLearn::describe (const juce::String& target, int mode, float value) const
{
    MidiMapping probe;
    probe.target = target;
    probe.mode = mode;
    probe.value = value;
    for (const auto& m : map)
    {
        if (! m.denotesSameControl (probe))
            continue;
        juce::String text = m.isNote ? "Note " + juce::MidiMessage::getMidiNoteName (m.number, true, true, 3)
                                     : "CC " + juce::String (m.number);
        if (m.channel != 1)
            text << " ch" << m.channel;
        return text;
    }
    return {};
}

void MidiLearn::clear (juce::AudioProcessor& deckA, juce::AudioProcessor* deckB)
{
    map.clear();
    rebuild (deckA, deckB);
}

// Takes the list as it is, without the conflict check of commit. If two entries use the same
// message, the later one wins, because rebuild overwrites the index cell.
void MidiLearn::setMap (std::vector<MidiMapping> newMap, juce::AudioProcessor& deckA, juce::AudioProcessor* deckB)
{
    map = std::move (newMap);
    rebuild (deckA, deckB);
}

void MidiLearn::rebuild (juce::AudioProcessor& deckA, juce::AudioProcessor* deckB)
{
    const int target = 1 - activeLookup.load();

    // The audio thread may still be reading the table published two rebuilds
    // ago; wait for it to let go before overwriting that table.
    while (readingTable.load() == target)
        std::this_thread::yield();

    // Values set through the entries about to go are published first.
    flushTable (target);

    // The changed flags go by slot number, so the flush had to come before refilling; a flag left
    // over would notify whichever parameter gets the slot next.
    auto& table = lookups[target];
    table.clear();

    for (const auto& m : map)
    {
        // Mappings beyond the limit, like those skipped below, stay in map and are tried again at
        // the next rebuild, for instance once deck B exists.
        if (table.numEntries >= MidiLookup::maxEntries)
            break;

        MidiLookup::Entry entry;
        if (m.target.startsWith (learnTargets::actionPrefix))
        {
            entry.action = actionOf (m.target);
            if (entry.action == 0)
                continue;
        }
        else
        {
            juce::RangedAudioParameter* p = nullptr;
            if (m.target.startsWith (learnTargets::deckBPrefix))
            {
                if (deckB == nullptr)
                    continue;
                p = findParameter (*deckB, m.target.fromFirstOccurrenceOf (learnTargets::deckBPrefix, false, false));
            }
            else
            {
                p = findParameter (deckA, m.target);
            }
            if (p == nullptr)
                continue;
            entry.parameter = p;
            const auto& range = p->getNormalisableRange();
            // Converted here so that process can set it directly. In a linear range of 0 to 10
            // with steps of 1, 7.4 snaps to 7 and becomes 0.7.
            entry.normalisedValue = range.convertTo0to1 (range.snapToLegalValue (m.value));
        }
        entry.mode = m.mode;
        table.entries[(size_t) table.numEntries] = entry;
        table.index[(size_t) MidiLookup::cell (m.isNote, m.channel, m.number)] = (int16_t) table.numEntries;
        ++table.numEntries;
    }

    // Published only when complete, since process may pick the table up right after this store.
    activeLookup.store (target);
    rebuildCount.fetch_add (1);
}

// Claims the active table for reading; each call needs a releaseTable, or a later rebuild waits
// forever. The second load catches a switch made between the first load and the claim, when
// rebuild could have missed the claim and started overwriting that table.
const MidiLookup* MidiLearn::acquireTable() noexcept
{
    for (;;)
    {
        const int i = activeLookup.load();
        readingTable.store (i);
        if (activeLookup.load() == i)
            return &lookups[i];
    }
}

void MidiLearn::flushTable (int table)
{
    const auto& lookup = lookups[table];
    // The flag is cleared before the value is read, so a change arriving in between raises it
    // again for the next flush. Several changes to one slot merge into one message with the latest
    // value.
    for (int i = 0; i < lookup.numEntries; ++i)
        if (changed[table][i].exchange (false))
            if (auto* p = lookup.entries[(size_t) i].parameter)
                p->sendValueChangedMessageToListeners (p->getValue());
}

// Covers both tables, because process may have raised flags in one just before a rebuild made the
// other active.
void MidiLearn::flushNotifications()
{
    // Only the listeners are told: writing the value back could undo a newer one
    // that the audio thread has set meanwhile.
    flushTable (0);
    flushTable (1);
}

void MidiLearn::process (juce::MidiBuffer& midi, ActionSink& actions) noexcept
{
    if (midi.isEmpty())
        return;

    const MidiLookup* table = acquireTable();
    bool consumedAny = false;
    passedOn.clear();

    for (const auto metadata : midi)
    {
        const auto* raw = metadata.data;
        const int size = metadata.numBytes;
        const int status = size > 0 ? (raw[0] & 0xf0) : 0;
        const bool isController = status == 0xb0 && size >= 3;
        const bool isNoteOn = status == 0x90 && size >= 3;
        const bool isNoteOff = status == 0x80 && size >= 3;
        // In MIDI, a note-on with velocity 0 means a release.
        const bool press = isNoteOn && raw[2] > 0;
        const bool release = isNoteOff || (isNoteOn && raw[2] == 0);

        if (! isController && ! press && ! release)
        {
            passedOn.addEvent (raw, size, metadata.samplePosition);
            continue;
        }

        const int channel = (raw[0] & 0x0f) + 1;
        const int number = raw[1] & 0x7f;
        const bool isNote = ! isController;

        // Releases are not learned, so letting go of a key held since before arming does not
        // count. The caught message is swallowed and triggers no existing mapping.
        if (learnArmed.load() && (isController || press))
        {
            learnedMessage.store (((channel - 1) + (isNote ? 16 : 0)) * 128 + number);
            learnArmed.store (false);
            consumedAny = true;
            continue;
        }

        const int slot = table->index[(size_t) MidiLookup::cell (isNote, channel, number)];
        if (slot < 0)
        {
            passedOn.addEvent (raw, size, metadata.samplePosition);
            continue;
        }

        // A mapped message is consumed even if it changes nothing, such as the release of a toggle
        // note.
        consumedAny = true;
        const auto& entry = table->entries[(size_t) slot];
        const bool pressed = isController ? raw[2] > 63 : press;

        if (entry.action != 0)
        {
            if (! pressed)
                continue;
            switch (entry.action)
            {
                case 1: actions.autoMixAction(); break;
                case 2: actions.buildUpAction(); break;
                case 3: actions.recordAction(); break;
                default: break;
            }
            continue;
        }

        auto* p = entry.parameter;
        // A negative value means no change, which is how Toggle and SetValue ignore releases.
        float norm = -1.0f;
        switch (entry.mode)
        {
            // Controller value 64 gives about 0.504; a note gives 1 whatever its velocity.
            case MidiMapping::Absolute: norm = isController ? (float) raw[2] / 127.0f : (press ? 1.0f : 0.0f); break;
            case MidiMapping::Toggle:
                if (pressed)
                    norm = p->getValue() > 0.5f ? 0.0f : 1.0f;
                break;
            case MidiMapping::SetValue:
                if (pressed)
                    norm = entry.normalisedValue;
                break;
            case MidiMapping::Momentary: norm = pressed ? 1.0f : 0.0f; break;
            default: break;
        }
        if (norm >= 0.0f)
        {
            p->setValue (norm);
            // Raised after the value is set, so that a flush seeing the flag also finds the new
            // value.
            changed[table == &lookups[0] ? 0 : 1][slot].store (true);
        }
    }

    releaseTable();

    // If nothing was consumed, the host's buffer is left as it came.
    if (consumedAny)
    {
        // The passed-on events are a subset of the original ones, so they fit
        // into the host's buffer without it growing.
        midi.clear();
        for (const auto metadata : passedOn)
            midi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
}
} // namespace bv
