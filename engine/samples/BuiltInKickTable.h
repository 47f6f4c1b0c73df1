#pragma once

// The built-in kick's samples as the build worked them out (the generator runs
// synthesiseBuiltInKick, compiled as the engine is), so making a processor copies
// them instead of running 170,000 transcendental functions.

#include "engine/samples/BuiltInKick.h"

namespace bv::dsp
{
/** builtInKickLength samples, bit for bit what synthesiseBuiltInKick writes. */
const float* builtInKickSamples() noexcept;
} // namespace bv::dsp
