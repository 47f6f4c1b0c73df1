#pragma once

#include "engine/sequencing/PatternStore.h"

#include <vector>

namespace seqtest
{
/** The steps of a track that are on, in order. */
inline std::vector<int> onSteps (const bv::PatternStore& store, int pattern, int track)
{
    std::vector<int> steps;
    for (int s = 0; s < bv::PatternStore::numSteps; ++s)
        if (store.getStep (pattern, track, s).on)
            steps.push_back (s);
    return steps;
}
} // namespace seqtest
