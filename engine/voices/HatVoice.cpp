#include "engine/voices/HatVoice.h"

#include "engine/dsp/EachCpu.h"

#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
namespace
{
constexpr std::array<float, 6> oscillatorHz { 205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f };

// The mean of the six squares (+1 below half a cycle, -1 from there) for each set of
// oscillators past half a cycle, one bit each: (6 - 2 n) / 6, the sum taking that value in
// any order, and divided here as it would be sample by sample.
struct SquareMeans
{
    float value[64];
    constexpr SquareMeans() : value()
    {
        for (int bits = 0; bits < 64; ++bits)
        {
            int n = 0;
            for (int b = 0; b < 6; ++b)
                n += (bits >> b) & 1;
            value[bits] = (float) (6 - 2 * n) / 6.0f;
        }
    }
};
constexpr SquareMeans squareMeans;
} // namespace

void HatVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void HatVoice::reset() noexcept
{
    phases.fill (0.0f);
    ampEnv = 0.0f;
    velocityGain = 1.0f;
    tail.clear();
    choked = false;
    sampleCount = 0;
    bandPass.clear();
    highPass.clear();
}

bool HatVoice::isSilent() const noexcept
{
    return ampEnv < HitTail::silence && tail.faded();
}

void HatVoice::trigger (float velocity, bool accent, const HatSettings& s) noexcept
{
    tail.retrigger (sampleRate);
    velocityGain = accent ? velocity * (1.0f + 0.5f * s.accent) : velocity;
    ampEnv = 1.0f;
    choked = false;
    sampleCount = 0;
}

BV_EACH_CPU void HatVoice::render (float* __restrict out, int numSamples, const HatSettings& s) noexcept
{
    if (! tail.begin (numSamples, ampEnv < HitTail::silence))
        return;

    const double fs = sampleRate;
    const float fsf = (float) fs;
    const float t = 1.6f * semitoneRatio (s.tune);

    std::array<float, 8> increments {}; // two spare lanes stay still
    for (size_t k = 0; k < oscillatorHz.size(); ++k)
        increments[k] = std::min (t * oscillatorHz[k] / fsf, 0.45f);
    const FloatLanes<2> step = FloatLanes<2>::load (increments.data());
    FloatLanes<2> phase = FloatLanes<2>::load (phases.data());

    const float decay = decayCoef (s.decay, fs);
    const float chokeCoef = decayCoef (0.012, fs);

    const float fh = 5500.0f * std::exp2 (1.2f * s.tone);
    bandPass.setParameters (fh, 1.1f, fs);
    highPass.setParameters (0.65f * fh, 0.7f, fs);

    const float ramp = std::max (1.0f, 0.0003f * fsf);
    const float outGain = velocityGain * 2.2f * s.gain;

    // The source: the metal (the mean of the six squares, +1 below half a cycle and -1
    // from there) against the noise.
    auto nextSource = [&] {
        phase = phase + step;
        phase = phase - onlyWhere (phase >= 1.0f, 1.0f);
        const float metal = squareMeans.value[signBits (phase >= 0.5f) & 63];
        return noise.next() * (1.0f - s.metal) + metal * s.metal;
    };
    // Output sample i: the high-pass through the fade-in and the envelope.
    auto emit = [&] (int i, float high) {
        tail.write (out[i], fadeInGain<float> (sampleCount, ramp) * high * ampEnv * outGain);
        ++sampleCount;
        ampEnv *= choked ? chokeCoef : decay;
    };

    // The band-pass and the high-pass it feeds step together, a lane each, the high-pass
    // a sample behind: sample i's source goes into lane 0 as sample i - 1's band-pass
    // output goes into lane 1.
    bandPass.tick (nextSource());
    SvfLanes filters = svfLanesOf (bandPass, highPass, Svf {}, Svf {});
    for (int i = 1; i < numSamples; ++i)
    {
        filters.tick (pairOf (nextSource(), laneOf<0> (filters.band)));
        emit (i - 1, laneOf<1> (filters.high));
    }
    storeLanes (filters, &bandPass, &highPass);
    highPass.tick (bandPass.band);
    emit (numSamples - 1, highPass.high);
    phase.store (phases.data());
}
} // namespace bv::dsp
