#include "engine/effects/Limiter.h"

#include "engine/dsp/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
Limiter::Limiter()
{
    allocate (64);
}

void Limiter::allocate (int newLookahead)
{
    lookahead = newLookahead;
    length = 1;
    while (length <= lookahead + 1)
        length <<= 1;
    ringL.assign ((size_t) length, 0.0f);
    ringR.assign ((size_t) length, 0.0f);
    ringGain.assign ((size_t) length, 1.0f);
    minimaGain.assign ((size_t) length, 1.0f);
    minimaTime.assign ((size_t) length, 0u);
    minimaFront = minimaCount = 0;
    sampleTime = 0;
    envelope = 1.0f;
    writeIndex = 0;
}

void Limiter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    allocate (std::max (1, (int) std::lround (0.0015 * sampleRate)));
    gainReductionDb = 0.0f;
}

void Limiter::process (float* left, float* right, int numSamples, const LimiterSettings& s) noexcept
{
    const float inGain = decibelsToGain (s.inputDb);
    const float ceiling = decibelsToGain (s.ceilingDb);
    const float attackCoef = (float) std::exp (-1.0 / (0.25 * lookahead));
    const float releaseCoef = (float) std::exp (-1.0 / (std::max ((double) s.releaseMs, 1.0) * 0.001 * sampleRate));
    const int mask = length - 1;
    const uint32_t window = (uint32_t) lookahead + 1;
    float smallestEnvelope = 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        float l = left[i], r = right[i];
        if (s.on)
        {
            l *= inGain;
            r *= inGain;
        }
        ringL[(size_t) writeIndex] = l;
        ringR[(size_t) writeIndex] = r;

        const float peak = std::max (std::fabs (l), std::fabs (r));
        const float gain = peak > ceiling ? ceiling / peak : 1.0f;
        ringGain[(size_t) writeIndex] = gain;

        // The smallest gain of the last lookahead + 1 samples (1 at most).
        while (minimaCount > 0 && minimaGain[(size_t) ((minimaFront + minimaCount - 1) & mask)] >= gain)
            --minimaCount;
        const size_t back = (size_t) ((minimaFront + minimaCount) & mask);
        minimaGain[back] = gain;
        minimaTime[back] = sampleTime;
        ++minimaCount;
        if (sampleTime - minimaTime[(size_t) minimaFront] >= window)
        {
            minimaFront = (minimaFront + 1) & mask;
            --minimaCount;
        }
        ++sampleTime;
        const float need = std::min (1.0f, minimaGain[(size_t) minimaFront]);

        envelope = (envelope - need) * (need < envelope ? attackCoef : releaseCoef) + need;

        const int readIndex = (writeIndex - lookahead) & mask;
        float outL = ringL[(size_t) readIndex];
        float outR = ringR[(size_t) readIndex];
        if (s.on)
        {
            outL = std::clamp (outL * envelope, -ceiling, ceiling);
            outR = std::clamp (outR * envelope, -ceiling, ceiling);
            smallestEnvelope = std::min (smallestEnvelope, envelope);
        }
        left[i] = outL;
        right[i] = outR;

        writeIndex = (writeIndex + 1) & mask;
    }

    // The largest reduction is that of the smallest envelope (the decibels fall as the gain rises).
    const float largestReduction = std::max (0.0f, -20.0f * std::log10 (std::max (smallestEnvelope, 0.000001f)));
    gainReductionDb = s.on ? largestReduction : 0.0f;
}
} // namespace bv::dsp
