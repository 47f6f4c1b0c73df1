#pragma once

// The built-in kick that every kick slot holds until a sample is loaded: 0.7 s of
// a swept sine with a noise click, at 48 kHz. Plain C++ with no framework, so the
// build can work it out once and compile the samples in (BuiltInKickTable.h).

#include <cstdint>

namespace bv::dsp
{
constexpr int builtInKickLength = 33600; // 0.7 s
constexpr double builtInKickRate = 48000.0;

/** Writes the kick's builtInKickLength samples to `out`. */
void synthesiseBuiltInKick (float* out) noexcept;
} // namespace bv::dsp
