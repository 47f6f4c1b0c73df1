#include "engine/effects/Limiter.h"

#include "engine/dsp/EachCpu.h"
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
    ringL.resize ((size_t) length);
    ringR.resize ((size_t) length);
    minimaGain.resize ((size_t) length);
    minimaTime.resize ((size_t) length);
    reset();
}

void Limiter::reset() noexcept
{
    std::fill (ringL.begin(), ringL.end(), 0.0f);
    std::fill (ringR.begin(), ringR.end(), 0.0f);
    std::fill (minimaGain.begin(), minimaGain.end(), 1.0f);
    std::fill (minimaTime.begin(), minimaTime.end(), 0u);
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

BV_EACH_CPU void Limiter::process (float* left, float* right, int numSamples, const LimiterSettings& s) noexcept
{
    const float inGain = decibelsToGain (s.inputDb);
    const float ceiling = decibelsToGain (s.ceilingDb);
    const float attackCoef = (float) std::exp (-1.0 / (0.25 * lookahead));
    const float releaseCoef = (float) std::exp (-1.0 / (std::max ((double) s.releaseMs, 1.0) * 0.001 * sampleRate));
    const int mask = length - 1;
    const int delay = lookahead;
    const uint32_t window = (uint32_t) lookahead + 1;
    const bool on = s.on;
    float smallestEnvelope = 1.0f;

    // The state in locals while the outputs are written, which could otherwise alias it.
    float* __restrict bufL = ringL.data();
    float* __restrict bufR = ringR.data();
    float* __restrict minGain = minimaGain.data();
    uint32_t* __restrict minTime = minimaTime.data();
    int front = minimaFront, count = minimaCount, write = writeIndex;
    uint32_t time = sampleTime;
    float env = envelope;

    // Each stretch's gains first, in a loop of their own (their divisions out of the way
    // of the minima and the envelope), then the minima, the envelope and the output.
    constexpr int stretch = 128;
    float gains[stretch];
    // Sample i as it enters the limiter: with the input gain when on.
    auto input = [&] (int i, float& l, float& r) {
        l = on ? left[i] * inGain : left[i];
        r = on ? right[i] * inGain : right[i];
    };
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int n = std::min (stretch, numSamples - start);
        for (int k = 0; k < n; ++k)
        {
            float l, r;
            input (start + k, l, r);
            const float peak = std::max (std::fabs (l), std::fabs (r));
            gains[k] = peak > ceiling ? ceiling / peak : 1.0f;
        }
        for (int i = start; i < start + n; ++i)
        {
            float l, r;
            input (i, l, r);
            bufL[write] = l;
            bufR[write] = r;

            const float gain = gains[i - start];

            // The smallest gain of the last lookahead + 1 samples (1 at most).
            while (count > 0 && minGain[(front + count - 1) & mask] >= gain)
                --count;
            const int back = (front + count) & mask;
            minGain[back] = gain;
            minTime[back] = time;
            ++count;
            if (time - minTime[front] >= window)
            {
                front = (front + 1) & mask;
                --count;
            }
            ++time;
            const float need = std::min (1.0f, minGain[front]);

            env = (env - need) * (need < env ? attackCoef : releaseCoef) + need;

            const int readIndex = (write - delay) & mask;
            float outL = bufL[readIndex];
            float outR = bufR[readIndex];
            if (on)
            {
                outL = std::clamp (outL * env, -ceiling, ceiling);
                outR = std::clamp (outR * env, -ceiling, ceiling);
                smallestEnvelope = std::min (smallestEnvelope, env);
            }
            left[i] = outL;
            right[i] = outR;

            write = (write + 1) & mask;
        }
    }
    minimaFront = front;
    minimaCount = count;
    writeIndex = write;
    sampleTime = time;
    envelope = env;

    // The largest reduction is that of the smallest envelope (the decibels fall as the gain rises).
    const float largestReduction = std::max (0.0f, -20.0f * std::log10 (std::max (smallestEnvelope, 0.000001f)));
    gainReductionDb = s.on ? largestReduction : 0.0f;
}
} // namespace bv::dsp
