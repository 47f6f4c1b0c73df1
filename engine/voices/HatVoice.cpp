#include "engine/voices/HatVoice.h"

#include "engine/dsp/EachCpu.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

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

    alignas (16) std::array<float, 8> increments {};
    for (size_t k = 0; k < oscillatorHz.size(); ++k)
        increments[k] = std::min (t * oscillatorHz[k] / fsf, 0.45f);
    const __m128 incLo = _mm_load_ps (increments.data()), incHi = _mm_load_ps (increments.data() + 4);
    const __m128 one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f);
    __m128 phaseLo = _mm_load_ps (phases.data()), phaseHi = _mm_load_ps (phases.data() + 4);

    const float decay = decayCoef (s.decay, fs);
    const float chokeCoef = decayCoef (0.012, fs);

    const float fh = 5500.0f * std::exp2 (1.2f * s.tone);
    bandPass.setParameters (fh, 1.1f, fs);
    highPass.setParameters (0.65f * fh, 0.7f, fs);

    const float ramp = std::max (1.0f, 0.0003f * fsf);
    const float outGain = velocityGain * 2.2f * s.gain;

    // The next sample of the noise and the metal squares.
    auto source = [&] {
        // Each lane adds its increment and takes 1 away once it reaches a whole cycle.
        phaseLo = _mm_add_ps (phaseLo, incLo);
        phaseHi = _mm_add_ps (phaseHi, incHi);
        phaseLo = _mm_sub_ps (phaseLo, _mm_and_ps (_mm_cmpge_ps (phaseLo, one), one));
        phaseHi = _mm_sub_ps (phaseHi, _mm_and_ps (_mm_cmpge_ps (phaseHi, one), one));
        const int past =
            _mm_movemask_ps (_mm_cmpge_ps (phaseLo, half)) | (_mm_movemask_ps (_mm_cmpge_ps (phaseHi, half)) << 4);
        return noise.next() * (1.0f - s.metal) + squareMeans.value[past & 63] * s.metal;
    };
    // One output sample from the high-pass, after the fade-in and the envelope.
    auto emit = [&] (int i, float high) {
        // Past the fade-in the quotient is at least 1: the fade is 1 without dividing.
        const float count = (float) sampleCount;
        const float fade = count >= ramp ? 1.0f : std::min (count / ramp, 1.0f);
        tail.write (out[i], fade * high * ampEnv * outGain);
        ++sampleCount;
        ampEnv *= choked ? chokeCoef : decay;
    };

    // The sources of a stretch are worked out a stretch ahead, in the loop of the
    // band-pass feeding the high-pass of the stretch before: the sources' chain of
    // dependent operations (the phases and the noise) and the filters' then overlap
    // instead of following each other. The sources still come one after another.
    constexpr int stretch = 128;
    float sources[2][stretch];
    int current = 0;
    for (int i = 0; i < std::min (stretch, numSamples); ++i)
        sources[0][i] = source();
    for (int start = 0; start < numSamples; start += stretch, current ^= 1)
    {
        const int n = std::min (stretch, numSamples - start);
        const int ahead = std::min (stretch, std::max (0, numSamples - start - stretch));
        float* const now = sources[current];
        float* const later = sources[current ^ 1];
        int next = 0;
        tickInSeries<SvfOutput::band, SvfOutput::high> (
            bandPass, highPass, n,
            [&] {
                if (next < ahead)
                    later[next] = source();
                return now[next++];
            },
            [&] (int i, float high) { emit (start + i, high); });
    }
    _mm_store_ps (phases.data(), phaseLo);
    _mm_store_ps (phases.data() + 4, phaseHi);
}
} // namespace bv::dsp
