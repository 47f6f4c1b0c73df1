#pragma once

#include "engine/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bv
{
/** A lock-free handle on one parameter's real value.

    The value is read from the parameter object itself (one atomic load), so a
    value set with `setValue` on any thread is seen at once, without going
    through JUCE's listener chain. */
struct ParamRef
{
    enum Kind : unsigned char
    {
        none,
        floatKind,
        boolKind,
        intKind,
        choiceKind,
        otherKind
    };

    juce::RangedAudioParameter* param = nullptr;
    Kind kind = none;

    static ParamRef of (juce::RangedAudioParameter* p) noexcept
    {
        ParamRef r;
        r.param = p;
        if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
            r.kind = floatKind;
        else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
            r.kind = boolKind;
        else if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr)
            r.kind = intKind;
        else if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr)
            r.kind = choiceKind;
        else if (p != nullptr)
            r.kind = otherKind;
        return r;
    }

    explicit operator bool() const noexcept { return param != nullptr; }

    /** The real (unnormalised) value; `fallback` for a missing parameter. */
    float get (float fallback = 0.0f) const noexcept
    {
        switch (kind)
        {
            case floatKind: return static_cast<juce::AudioParameterFloat*> (param)->get();
            case boolKind: return static_cast<juce::AudioParameterBool*> (param)->get() ? 1.0f : 0.0f;
            case intKind: return (float) static_cast<juce::AudioParameterInt*> (param)->get();
            case choiceKind: return (float) static_cast<juce::AudioParameterChoice*> (param)->getIndex();
            case otherKind: return param->convertFrom0to1 (param->getValue());
            case none: break;
        }
        return fallback;
    }

    bool on() const noexcept { return get() > 0.5f; }
};

/** Every parameter of one processor, found by id without allocating or locking.

    Built once when the processor is made. `ref` is for construction time: an id
    that is not in the layout throws. Reading by id (`operator()`) is for the audio
    thread and the per-block settings builders: the id's address (or, for text from
    anywhere else, a hash of it), then one atomic load. The processor runs every
    builder once through `ref` when it is made, so an id that is not in the layout
    never reaches the audio thread. */
class ParamTable
{
public:
    explicit ParamTable (juce::AudioProcessor& processor)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                ids.push_back (ranged->paramID.toStdString());
                refs.push_back (ParamRef::of (ranged));
            }
        jassert (ids.size() < slots.size() / 2);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            size_t slot = hashOf (ids[i].c_str());
            while (slots[slot] != empty)
                slot = (slot + 1) & slotMask;
            slots[slot] = (int) i;
        }

        // The vocabulary's ids by address: a read that passes one of them (as every
        // settings builder does) finds it without hashing or comparing its text.
        // The vocabulary names each id once (a test holds it to that), so every address
        // is new here; at most half the slots are filled, so a probe always ends.
        size_t remembered = 0;
        params::forEachId ([this, &remembered] (const char* id) {
            const auto* r = find (id);
            if (r == nullptr || remembered >= addressSlots.size() / 2)
                return;
            size_t slot = addressSlotOf (id);
            while (addressSlots[slot].text != nullptr)
                slot = (slot + 1) & slotMask;
            addressSlots[slot] = { id, *r };
            ++remembered;
        });
    }

    /** The handle on `id`; throws std::invalid_argument when the layout has no such id. */
    ParamRef ref (const char* id) const
    {
        if (const auto* r = find (id))
            return *r;
        jassertfalse;
        throw std::invalid_argument (std::string ("unknown parameter id \"") + (id != nullptr ? id : "") + "\"");
    }

    ParamRef ref (const juce::String& id) const { return ref (id.toRawUTF8()); }

    /** The real value of `id`: checks that it exists and reads it (construction time). */
    float checked (const char* id) const { return ref (id).get(); }

    /** The real value of `id`. Only ids of the layout may be read (0 otherwise). */
    float operator() (const char* id) const noexcept
    {
        const auto* r = find (id);
        jassert (r != nullptr);
        return r != nullptr ? r->get() : 0.0f;
    }

    /** Reads the lookup table and every value once: the first block after the processor is
        prepared then finds them in the cache instead of scattered over the heap. */
    void touch() const noexcept
    {
        float sum = 0.0f;
        for (size_t slot = 0; slot < addressSlots.size(); slot += 64 / sizeof (AddressSlot))
            sum += (float) addressSlots[slot].ref.kind;
        for (const auto& r : refs)
            sum += r.get();
        [[maybe_unused]] volatile float kept = sum;
    }

private:
    static constexpr size_t slotMask = 1023;
    static constexpr int empty = -1;

    static size_t hashOf (const char* text) noexcept
    {
        std::uint32_t h = 2166136261u; // FNV-1a
        for (; *text != 0; ++text)
            h = (h ^ (unsigned char) *text) * 16777619u;
        return (size_t) h & slotMask;
    }

    static size_t addressSlotOf (const char* text) noexcept
    {
        return (size_t) (((std::uint64_t) (std::uintptr_t) text * 0x9E3779B97F4A7C15ull) >> 54) & slotMask;
    }

    const ParamRef* find (const char* id) const noexcept
    {
        if (id == nullptr)
            return nullptr;
        for (size_t slot = addressSlotOf (id); addressSlots[slot].text != nullptr; slot = (slot + 1) & slotMask)
            if (addressSlots[slot].text == id)
                return &addressSlots[slot].ref;
        for (size_t slot = hashOf (id);; slot = (slot + 1) & slotMask)
        {
            const int i = slots[slot];
            if (i == empty)
                return nullptr;
            if (std::strcmp (ids[(size_t) i].c_str(), id) == 0)
                return &refs[(size_t) i];
        }
    }

    std::vector<std::string> ids;
    std::vector<ParamRef> refs;
    std::array<int, slotMask + 1> slots = makeEmptySlots();

    // The handle itself sits beside the address, so a read by address touches one
    // slot and then the parameter, not a slot, the list of handles and the parameter.
    struct AddressSlot
    {
        const char* text = nullptr;
        ParamRef ref;
    };
    std::array<AddressSlot, slotMask + 1> addressSlots {};

    static std::array<int, slotMask + 1> makeEmptySlots() noexcept
    {
        std::array<int, slotMask + 1> a {};
        a.fill (empty);
        return a;
    }
};
} // namespace bv
