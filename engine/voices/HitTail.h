#pragma once

// Output memory shared by the one-shot drum voices: the last sample a voice
// produced and the re-trigger de-click that turns it into a decaying offset.

#include "engine/dsp/DspPrimitives.h"

#include <cmath>

namespace bv::dsp
{
struct HitTail
{
    static constexpr float silence = 0.00001f;

    DeClick declick;
    float lastOut = 0.0f;

    void clear() noexcept
    {
        declick = {};
        lastOut = 0.0f;
    }

    /** A new hit (or a sudden stop): the last output becomes an offset that falls 60 dB in 3 ms. */
    void retrigger (double sampleRate) noexcept { declick.trigger (lastOut, decayCoef (0.003, sampleRate)); }

    bool faded() const noexcept { return std::fabs (declick.offset) < silence; }

    /** Start of a render call: false when there is nothing to render. An idle voice
        whose offset has faded renders nothing and forgets its last output. */
    bool begin (int numSamples, bool voiceIdle) noexcept
    {
        if (numSamples <= 0)
            return false;
        if (voiceIdle && faded())
        {
            lastOut = 0.0f;
            return false;
        }
        return true;
    }

    /** Adds one output sample (the voice's signal plus the de-click offset). */
    inline void write (float& out, float signal) noexcept
    {
        const float y = signal + declick.next();
        out += y;
        lastOut = y;
    }
};
} // namespace bv::dsp
