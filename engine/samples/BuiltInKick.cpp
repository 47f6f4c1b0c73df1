/*
 * Renders the kick sample by sample as a decaying sine plus a short burst of filtered noise,
 * starting the noise from a fixed seed so that it repeats on each call.
 */
#include "engine/samples/BuiltInKick.h"

#include <cmath>

namespace bv::dsp
{
void synthesiseBuiltInKick (float* out) noexcept
{
    constexpr double fs = builtInKickRate;
    constexpr double twoPi = 6.283185307179586;

    double phase = 0.0, noise = 0.0;
    uint32_t r = 305419896u;
    for (int n = 0; n < builtInKickLength; ++n)
    {
        const double t = n / fs;
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;

        // The phase adds up cycles because the pitch keeps moving, from 280 Hz at the start
        // towards 50 Hz.
        phase += (50.0 + 230.0 * std::exp (-t / 0.03)) / fs;
        noise += ((double) (int32_t) r * (1.0 / 2147483648.0) - noise) * 0.35;

        const double body = std::exp (-t / 0.22) * std::sin (twoPi * phase);
        const double click = std::exp (-t / 0.0025) * noise * 0.6;
        out[n] = (float) (0.9 * std::tanh (1.6 * (body + click)));
    }
}
} // namespace bv::dsp
