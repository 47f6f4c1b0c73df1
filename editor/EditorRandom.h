#pragma once

// The random source of the editor (randomiser draws, the valve's flicker): seeded randomly,
// unless a seed is set so that a test sees the same draws every run.

#include <juce_core/juce_core.h>

#include <optional>

namespace bv
{
/** A generator seeded randomly, or from the seed set below. */
juce::Random makeEditorRandom();

/** Seeds every generator made from now on; no value returns to random seeds. */
void setEditorRandomSeed (std::optional<juce::int64> seed);
} // namespace bv
