#include "engine/voices/SnareVoice.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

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

constexpr int runLength = 64;

/** The body's two modes over a run, from each sample's pitch envelope (in `angle1`) to
    their mixed sines (in `angle1`): each mode's step for the pitch drop, with the fade-in's
    gains, four samples at a time; the phases sample by sample; then the sines. Zeros fill
    the lanes from n to the next multiple of four. */
struct BodyRun
{
    float sweep, fa, fb, fs, ramp;

    void operator() (float* angle1, float* angle2, float* rampGain, int n, int firstCount, float& phase1,
                     float& phase2) const noexcept
    {
        for (int c = 0; c < n; c += 4)
        {
            // r = 2^(pitch envelope x pitch / 12); each mode steps r x its frequency / fs.
            const Float4 r = fastExp2 (Float4::load (angle1 + c) * sweep / 12.0f);
            (r * fa / fs).store (angle1 + c);
            (r * fb / fs).store (angle2 + c);
            fadeInGain<Float4> (firstCount + c, ramp).store (rampGain + c);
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
        inLaneGroups ((n + 3) & ~3, [&] (int c, auto lanes) {
            using V = decltype (lanes);
            store (angle1 + c, 0.35f * fastSin (load<V> (angle2 + c)) + 0.65f * fastSin (load<V> (angle1 + c)));
        });
    }
};

/** The snare: the body under its envelope with the noise, after the fade-in. */
template <typename T>
inline T snarePart (T body, T bodyGain, T noisePart, T rampGain, float bodyLevel, float snareGain) noexcept
{
    return (body * bodyGain * bodyLevel + noisePart) * rampGain * snareGain;
}

/** The clap added only where it sounds, so that a zero keeps its sign as it does alone. */
template <typename T>
inline T withClap (T signal, T clapPart, T clapOn) noexcept
{
    return select (clapOn != 0.0f, signal + clapPart, signal);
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

namespace
{
/** How loud the snare part and the clap are for the source: snare, clap, or both by the
    balance (each at full level up to the middle). */
struct SourceGains
{
    float snare = 1.0f, clap = 0.0f;

    explicit SourceGains (const SnareSettings& s) noexcept
    {
        if (s.source == 1)
        {
            snare = 0.0f;
            clap = 1.0f;
        }
        else if (s.source == 2)
        {
            snare = std::min (1.0f, 2.0f * (1.0f - s.clapBalance));
            clap = std::min (1.0f, 2.0f * s.clapBalance);
        }
    }
};
} // namespace

/** The clap's timing: four bursts a spread apart, each decaying until the next, the
    last into a tail of its own decay. */
struct SnareVoice::ClapShape
{
    int spacing;
    float burstCoef, lastBurstCoef, tailCoef, gain;

    ClapShape (const SnareSettings& s, double fs, float clapGain) noexcept
        : spacing (std::max (8, (int) ((s.clapSpread * 0.012 + 0.006) * fs))),
          burstCoef (decayCoef (0.9 * spacing / fs, fs)), lastBurstCoef (decayCoef (0.03, fs)),
          tailCoef (decayCoef (s.clapDecay, fs)), gain (clapGain)
    {}
};

void SnareVoice::followSource (bool snareSounds) noexcept
{
    // A silenced snare part (the clap alone) is not worked out: its filters and body
    // stand still while its envelopes run on, so the voice ends when it would. When it
    // sounds again within the hit, the body starts from the beginning of its cycle and
    // the noise from quiet filters, not from where they stood when it went silent.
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
}

inline float SnareVoice::clapSample (const ClapShape& k) noexcept
{
    // Reached or passed: a spread that shrinks during the clap must not leave the
    // remaining bursts (and the voice) waiting forever.
    if (clapIndex < 4 && clapCount >= clapIndex * k.spacing)
    {
        burstEnv = burstLevels[clapIndex];
        if (clapIndex == 3)
            tailEnv = 1.0f;
        ++clapIndex;
    }
    clapBandPass.tick (noise.next());
    clapHighPass.tick (clapBandPass.band);
    ++clapCount;
    const float part = (0.55f * tailEnv + burstEnv) * clapHighPass.high * 2.6f * k.gain;
    tailEnv *= k.tailCoef;
    burstEnv *= clapIndex < 4 ? k.burstCoef : k.lastBurstCoef;
    if (clapIndex >= 4 && burstEnv < silence && tailEnv < silence)
        clapActive = false;
    return part;
}

BV_EACH_CPU void SnareVoice::render (float* __restrict out, int numSamples, const SnareSettings& s) noexcept
{
    if (! tail.begin (numSamples, idle()))
        return;

    const double fs = sampleRate;
    const float fsf = (float) fs;

    const SourceGains gains (s);
    const bool snareSounds = gains.snare != 0.0f;
    followSource (snareSounds);

    const ClapShape clap (s, fs, gains.clap);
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
    const float noiseLevel = (1.1f * s.snappy + 0.25f) * accentGain;
    const float bodyLevel = 1.0f - 0.55f * s.snappy;
    const float ramp = std::max (1.0f, 0.0004f * fsf);

    // In runs: the noise, the clap and the envelopes sample by sample, keeping what each
    // sample needs; then the body's sines; then the mix and the drive; then the tail.
    alignas (16) float angle1[runLength], angle2[runLength], bodyGain[runLength], noisePart[runLength],
        rampGain[runLength], clapPart[runLength], clapOn[runLength], y[runLength];
    const BodyRun body { s.pitch, fa, fb, fsf, ramp };
    // The drive's gain: 1 / tanh(kd) with the output gain folded in.
    const SoftDrive drive { kd, SoftDrive::of (kd).gain * s.gain * 0.8f };

    for (int start = 0; start < numSamples; start += runLength)
    {
        const int n = std::min (runLength, numSamples - start);
        const int firstCount = sampleCount;
        for (int c = 0; c < n; ++c)
        {
            // The snare's noise comes first from the one noise source, the clap's after it,
            // whether or not the snare part sounds.
            const float white = noise.next();
            if (snareSounds)
            {
                noiseHighPass.tick (white);
                noiseLowPass.tick (noiseHighPass.high);
                noisePart[c] = noiseEnv * noiseLowPass.low * noiseLevel;
            }

            angle1[c] = pitchEnv; // made the sweep's steps by the body's run
            bodyGain[c] = bodyEnv;
            clapOn[c] = clapActive ? 1.0f : 0.0f;
            clapPart[c] = clapActive ? clapSample (clap) : 0.0f;

            ++sampleCount;
            pitchEnv *= pitchCoef;
            bodyEnv *= bodyCoef;
            noiseEnv *= noiseCoef;
        }

        zeroLaneTail (n, angle1, bodyGain, noisePart, clapPart, clapOn);
        if (snareSounds)
            body (angle1, angle2, rampGain, n, firstCount, phase1, phase2);
        // The mix and the drive; a silenced snare part is zero, only the clap sounds.
        inLaneGroups ((n + 3) & ~3, [&] (int c, auto lanes) {
            using V = decltype (lanes);
            const V snare = snareSounds
                                ? snarePart (load<V> (angle1 + c), load<V> (bodyGain + c), load<V> (noisePart + c),
                                             load<V> (rampGain + c), bodyLevel, gains.snare)
                                : V (0.0f);
            store (y + c, drive (withClap (snare, load<V> (clapPart + c), load<V> (clapOn + c)) * velocityGain));
        });

        for (int c = 0; c < n; ++c)
            tail.write (out[start + c], y[c]);
    }
}
} // namespace bv::dsp
