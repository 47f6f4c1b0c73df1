#pragma once

// The stored words of a pattern store, for comparing what an edit changed.

#include "engine/sequencing/PatternStore.h"

#include <cstdint>
#include <vector>

namespace bvtest
{
/** The 112 words of one pattern slot, track by track. */
inline std::vector<uint32_t> slotWords (const bv::PatternStore& store, int slot)
{
    std::vector<uint32_t> words;
    for (int t = 0; t < bv::PatternStore::numTracks; ++t)
        for (int s = 0; s < bv::PatternStore::numSteps; ++s)
            words.push_back (store.getWord (slot, t, s));
    return words;
}
}
