#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace bv
{
/** Raw value pointers of every parameter, looked up by id without allocating.

    Built once on the message thread; the audio thread then reads values through
    `get` (a binary search over the ids and one atomic load). */
class ParamCache
{
public:
    void build (juce::AudioProcessorValueTreeState& state)
    {
        entries.clear();
        for (auto* p : state.processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                entries.push_back ({ withId->paramID.toStdString(), state.getRawParameterValue (withId->paramID), p });
        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.id < b.id; });
    }

    std::atomic<float>* find (const char* id) const noexcept
    {
        const auto* e = lookup (id);
        return e != nullptr ? e->value : nullptr;
    }

    juce::RangedAudioParameter* parameter (const char* id) const noexcept
    {
        const auto* e = lookup (id);
        return e != nullptr ? dynamic_cast<juce::RangedAudioParameter*> (e->param) : nullptr;
    }

    /** The parameter's real value, or `fallback` when the id is unknown. */
    float get (const char* id, float fallback = 0.0f) const noexcept
    {
        const auto* p = find (id);
        return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
    }

private:
    struct Entry
    {
        std::string id;
        std::atomic<float>* value;
        juce::AudioProcessorParameter* param;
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
