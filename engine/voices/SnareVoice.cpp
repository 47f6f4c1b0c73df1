#include "engine/voices/SnareVoice.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace bv::dsp
{
namespace
{
constexpr float silence = HitTail::silence;
constexpr float burstLevels[4] { 0.75f, 0.9f, 0.8f, 1.0f };

inline void wrap (float& phase) noexcept
{
    if (phase >= 1.0f)
        phase -= 1.0f;
}
} // namespace

void SnareVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SnareVoice::reset() noexcept
{
    bodyEnv = noiseEnv = pitchEnv = 0.0f;
    velocityGain = accentGain = 1.0f;
    phase1 = phase2 = 0.0f;
    tail.clear();
    sampleCount = 0;
    noiseHighPass.clear();
    noiseLowPass.clear();
    clapActive = false;
    clapCount = clapIndex = 0;
    burstEnv = tailEnv = 0.0f;
    clapBandPass.clear();
    clapHighPass.clear();
    snarePartStood = false;
}

bool SnareVoice::idle() const noexcept
{
    return bodyEnv < silence && noiseEnv < silence && ! clapActive;
}

bool SnareVoice::isSilent() const noexcept
{
    return idle() && tail.faded();
}

void SnareVoice::trigger (float velocity, bool accent, const SnareSettings& s) noexcept
{
    tail.retrigger (sampleRate);
    velocityGain = accent ? velocity * (1.0f + 0.5f * s.accent) : velocity;
    accentGain = accent ? 1.0f + 0.6f * s.accent : 1.0f;
    phase1 = phase2 = 0.0f;
    sampleCount = clapCount = clapIndex = 0;
    burstEnv = tailEnv = 0.0f;
    bodyEnv = noiseEnv = pitchEnv = 1.0f;
    clapActive = true;
    snarePartStood = false;
}

BV_EACH_CPU void SnareVoice::render (float* __restrict out, int numSamples, const SnareSettings& s) noexcept
{
    if (! tail.begin (numSamples, idle()))
        return;

    const double fs = sampleRate;
    const float fsf = (float) fs;

    float snareGain = 1.0f, clapGain = 0.0f;
    if (s.source == 1)
    {
        snareGain = 0.0f;
        clapGain = 1.0f;
    }
    else if (s.source == 2)
    {
        snareGain = std::min (1.0f, 2.0f * (1.0f - s.clapBalance));
        clapGain = std::min (1.0f, 2.0f * s.clapBalance);
    }
    // A silenced snare part (the clap alone) is not worked out: its filters and body
    // stand still while its envelopes run on, so the voice ends when it would. When it
    // sounds again within the hit, the body starts from the beginning of its cycle and
    // the noise from quiet filters, not from where they stood when it went silent.
    const bool snareSounds = snareGain != 0.0f;
    if (! snareSounds)
    {
        snarePartStood = true;
    }
    else if (snarePartStood)
    {
        phase1 = phase2 = 0.0f;
        noiseHighPass.clear();
        noiseLowPass.clear();
        snarePartStood = false;
    }

    const int spacing = std::max (8, (int) ((s.clapSpread * 0.012 + 0.006) * fs));
    const float burstCoef = decayCoef (0.9 * spacing / fs, fs);
    const float lastBurstCoef = decayCoef (0.03, fs);
    const float tailCoef = decayCoef (s.clapDecay, fs);

    const float clapFreq = 700.0f * std::exp2 (2.1f * s.clapTone);
    clapBandPass.setParameters (clapFreq, 1.6f, fs);
    clapHighPass.setParameters (0.45f * clapFreq, 0.7f, fs);

    const float fa = 180.0f * semitoneRatio (s.tune);
    const float fb = 1.78f * fa;
    const float bodyCoef = decayCoef (s.bodyDecay, fs);
    const float noiseCoef = decayCoef (s.noiseDecay, fs);
    const float pitchCoef = decayCoef (0.025, fs);

    const float noiseFreq = 1800.0f * std::exp2 (2.8f * s.tone);
    noiseHighPass.setParameters (0.22f * noiseFreq, 0.7f, fs);
    noiseLowPass.setParameters (noiseFreq, 0.8f, fs);

    const float kd = 5.0f * s.drive + 1.0f;
    const float norm = 1.0f / fastTanh (kd);
    const float noiseLevel = (1.1f * s.snappy + 0.25f) * accentGain;
    const float bodyLevel = 1.0f - 0.55f * s.snappy;
    const float ramp = std::max (1.0f, 0.0004f * fsf);
    const float outGain = norm * s.gain * 0.8f;

    // In runs: the filters and envelopes sample by sample, keeping what each sample
    // needs; then the pitch sweep's steps and the fade-in four at a time; then the
    // phases sample by sample; then the body's sines, the mix and the drive four at a
    // time; then the tail, sample by sample again.
    constexpr int run = 64;
    alignas (16) float angle1[run], angle2[run], bodyGain[run], noisePart[run], rampGain[run], clapPart[run];
    alignas (16) float clapOn[run], y[run];
    const __m128 sweepV = _mm_set1_ps (s.pitch), twelve = _mm_set1_ps (12.0f), faV = _mm_set1_ps (fa),
                 fbV = _mm_set1_ps (fb), fsV = _mm_set1_ps (fsf), rampV = _mm_set1_ps (ramp);
    const __m128 bodyLevelV = _mm_set1_ps (bodyLevel), snareGainV = _mm_set1_ps (snareGain),
                 velocityV = _mm_set1_ps (velocityGain), kdV = _mm_set1_ps (kd), outGainV = _mm_set1_ps (outGain);

    for (int start = 0; start < numSamples; start += run)
    {
        const int n = std::min (run, numSamples - start);
        const int firstCount = sampleCount;
        for (int c = 0; c < n; ++c)
        {
            if (snareSounds)
            {
                noiseHighPass.tick (noise.next());
                noiseLowPass.tick (noiseHighPass.high);
                noisePart[c] = noiseEnv * noiseLowPass.low * noiseLevel;
            }
            else
            {
                noise.next(); // the clap's noise comes after it, as when the snare sounds
            }

            angle1[c] = pitchEnv; // made the sweep's steps below
            bodyGain[c] = bodyEnv;
            clapPart[c] = 0.0f;
            clapOn[c] = 0.0f;

            if (clapActive)
            {
                // Reached or passed: a spread that shrinks during the clap must not
                // leave the remaining bursts (and the voice) waiting forever.
                if (clapIndex < 4 && clapCount >= clapIndex * spacing)
                {
                    burstEnv = burstLevels[clapIndex];
                    if (clapIndex == 3)
                        tailEnv = 1.0f;
                    ++clapIndex;
                }
                clapBandPass.tick (noise.next());
                clapHighPass.tick (clapBandPass.band);
                ++clapCount;
                clapPart[c] = (0.55f * tailEnv + burstEnv) * clapHighPass.high * 2.6f * clapGain;
                clapOn[c] = 1.0f;
                tailEnv *= tailCoef;
                burstEnv *= clapIndex < 4 ? burstCoef : lastBurstCoef;
                if (clapIndex >= 4 && burstEnv < silence && tailEnv < silence)
                    clapActive = false;
            }

            ++sampleCount;
            pitchEnv *= pitchCoef;
            bodyEnv *= bodyCoef;
            noiseEnv *= noiseCoef;
        }

        zeroLaneTail (n, angle1, bodyGain, noisePart, clapPart, clapOn);
        if (snareSounds)
        {
            for (int c = 0; c < n; c += 4)
            {
                // r = 2^(pitch envelope x pitch / 12); each body oscillator steps r x its frequency / fs.
                const __m128 r = fastExp2 (_mm_div_ps (_mm_mul_ps (_mm_load_ps (angle1 + c), sweepV), twelve));
                _mm_store_ps (angle1 + c, _mm_div_ps (_mm_mul_ps (r, faV), fsV));
                _mm_store_ps (angle2 + c, _mm_div_ps (_mm_mul_ps (r, fbV), fsV));
                _mm_store_ps (rampGain + c, fadeInLanes (firstCount + c, rampV));
            }
            for (int c = 0; c < n; ++c)
            {
                phase1 += angle1[c];
                wrap (phase1);
                phase2 += angle2[c];
                wrap (phase2);
                angle1[c] = twoPi * phase1;
                angle2[c] = twoPi * phase2;
            }
            zeroLaneTail (n, angle1, angle2);
            // The sines, the mix and the drive, each in a loop of its own: with short bodies
            // the processor overlaps more iterations of the sine's and the tanh's chains.
            for (int c = 0; c < n; c += 4)
                _mm_store_ps (angle1 + c,
                              _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.35f), fastSin (_mm_load_ps (angle2 + c))),
                                          _mm_mul_ps (_mm_set1_ps (0.65f), fastSin (_mm_load_ps (angle1 + c)))));
        }
        for (int c = 0; c < n; c += 4)
        {
            // A silenced snare part is zero: only the clap sounds.
            __m128 signal = _mm_setzero_ps();
            if (snareSounds)
            {
                const __m128 body = _mm_load_ps (angle1 + c);
                signal = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (body, _mm_load_ps (bodyGain + c)), bodyLevelV),
                                     _mm_load_ps (noisePart + c));
                signal = _mm_mul_ps (_mm_mul_ps (signal, _mm_load_ps (rampGain + c)), snareGainV);
            }
            // The clap adds only where it sounds, so a zero keeps its sign as it does alone.
            const __m128 clap = _mm_cmpneq_ps (_mm_load_ps (clapOn + c), _mm_setzero_ps());
            signal = selectLanes (clap, _mm_add_ps (signal, _mm_load_ps (clapPart + c)), signal);
            _mm_store_ps (y + c, _mm_mul_ps (_mm_mul_ps (signal, velocityV), kdV));
        }
        for (int c = 0; c < n; c += 4)
            _mm_store_ps (y + c, _mm_mul_ps (fastTanh (_mm_load_ps (y + c)), outGainV));

        for (int c = 0; c < n; ++c)
            tail.write (out[start + c], y[c]);
    }
}
} // namespace bv::dsp
