#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

/** Every parameter of one processor, found by id without allocating.

    Built once on the message thread; the audio thread then reads values through
    `get` (a binary search over the ids and one atomic load). */
class ParamCache
{
public:
    void build (juce::AudioProcessor& processor)
    {
        entries.clear();
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                entries.push_back ({ ranged->paramID.toStdString(), ParamRef::of (ranged) });
        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.id < b.id; });
    }

    ParamRef ref (const char* id) const noexcept
    {
        const auto* e = lookup (id);
        return e != nullptr ? e->ref : ParamRef {};
    }

    ParamRef ref (const juce::String& id) const { return ref (id.toRawUTF8()); }

    float get (const char* id, float fallback = 0.0f) const noexcept
    {
        const auto* e = lookup (id);
        return e != nullptr ? e->ref.get (fallback) : fallback;
    }

    /** Remembers where the text of an id lives, so that later reads through the
        same pointer (a string literal or a static table) skip the search.
        Message thread, before the audio thread reads: the table is then fixed. */
    void rememberPointer (const char* id) noexcept
    {
        if (id == nullptr || lookup (id) == nullptr)
            return;
        for (size_t probe = 0, slot = hashOf (id); probe < pointerSlots.size(); ++probe, slot = (slot + 1) & slotMask)
        {
            if (pointerSlots[slot].first == id)
                return;
            if (pointerSlots[slot].first == nullptr)
            {
                pointerSlots[slot] = { id, lookup (id)->ref };
                return;
            }
        }
    }

    /** `get`, first through the remembered pointers. */
    float getFast (const char* id, float fallback = 0.0f) const noexcept
    {
        for (size_t probe = 0, slot = hashOf (id); probe < pointerSlots.size(); ++probe, slot = (slot + 1) & slotMask)
        {
            const auto& s = pointerSlots[slot];
            if (s.first == id)
                return s.second.get (fallback);
            if (s.first == nullptr)
                break;
        }
        return get (id, fallback);
    }

private:
    static constexpr size_t slotMask = 1023;
    static size_t hashOf (const char* p) noexcept
    {
        return (size_t) ((reinterpret_cast<uintptr_t> (p) >> 3) * 2654435761u) & slotMask;
    }

    std::array<std::pair<const char*, ParamRef>, slotMask + 1> pointerSlots {};

    struct Entry
    {
        std::string id;
        ParamRef ref;
    };

    const Entry* lookup (const char* id) const noexcept
    {
        size_t lo = 0, hi = entries.size();
        while (lo < hi)
        {
            const size_t mid = (lo + hi) / 2;
            const int c = std::strcmp (entries[mid].id.c_str(), id);
            if (c == 0)
                return &entries[mid];
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return nullptr;
    }

    std::vector<Entry> entries;
};
} // namespace bv
