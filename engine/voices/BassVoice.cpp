#include "engine/voices/BassVoice.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>

namespace bv::dsp
{
namespace
{
constexpr float pi = 3.1415927f;

// The seven saws' detunes, the middle one on the note; an eighth, silent, fills the lanes.
constexpr float sawDetunes[8] = { -0.11002313f, -0.06288439f, -0.01952356f, 0.0f,
                                  0.01991221f,  0.06216538f,  0.10745242f,  0.0f };
constexpr float sawPans[7] = { -1.0f, 0.66f, -0.33f, 0.0f, 0.33f, -0.66f, 1.0f };

// Wobble cycle lengths in beats, by "wobbleRate" index.
constexpr float wobbleCycleBeats[8] = { 4.0f, 2.0f, 1.0f, 2.0f / 3.0f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f };

inline float limitIncrement (float inc) noexcept
{
    return inc < 0.45f ? inc : 0.45f;
}

/** Advances a phase by a (limited) increment and returns the increment used. */
inline float advance (float& phase, float inc) noexcept
{
    inc = limitIncrement (inc);
    phase = wrapPhase (phase + inc);
    return inc;
}

inline float nonNegativePow (float x, float e) noexcept
{
    return x > 0.0f ? std::pow (x, e) : 0.0f;
}
} // namespace

BassVoice::BassVoice()
{
    prepare (44100.0);
}

void BassVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    pluckForHz = -1.0f; // the period is in samples: work it out again at this rate
    for (int i = 0; i < 7; ++i)
    {
        const double v = (double) (i * i + 1) * 0.137;
        oscPhases[(size_t) i] = (float) (v - std::floor (v));
    }
    reset();
}

void BassVoice::reset() noexcept
{
    amp.stage = AdsrEnvelope::idle;
    amp.level = 0.0f;
    filterEnv = duckLevel = subPhase = wobblePhase = reesePhase = 0.0f;
    filterL.clear();
    filterR.clear();
    dcBlockL.clear();
    dcBlockR.clear();
    pluckLine.fill (0.0f);
    pluckWrite = pluckBurst = 0;
    pluckDamp = pluckExcite = 0.0f;
    gate = false;
    currentNote = targetNote = 36.0f;
}

void BassVoice::noteOn (int note, float newVelocity, bool newAccent, bool legato) noexcept
{
    targetNote = (float) note;
    if (legato && ! isIdle())
    {
        velocity = newVelocity;
        accent = newAccent;
        slide = true;
        if (gate)
        {
            // Held legato: the pitch glides, the envelopes run on.
            if (newAccent)
                filterEnv = std::max (0.8f, filterEnv);
            return;
        }
    }
    else
    {
        currentNote = (float) note;
        velocity = newVelocity;
        accent = newAccent;
        slide = false;
    }

    if (isIdle())
        subPhase = 0.0f;
    wobblePhase = 0.75f;
    amp.stage = AdsrEnvelope::attack;
    filterEnv = 1.0f;
    gate = true;
    const float f = noteToHz (currentNote);
    pluckBurst = std::max (1, (int) (sampleRate / std::max (8.0, (double) f)));
}

void BassVoice::noteOff() noexcept
{
    gate = false;
    if (! isIdle())
        amp.stage = AdsrEnvelope::release;
}

void BassVoice::duckFromKick (float kickVelocity, bool kickAccent) noexcept
{
    duckLevel = std::max (duckLevel, std::min (1.0f, kickVelocity * (kickAccent ? 1.2f : 1.0f)));
}

void BassVoice::retunePluck (float f, const BassSettings& s) noexcept
{
    const float fs = (float) sampleRate;
    pluckForHz = f;
    pluckForMix = s.sawMix;
    pluckPeriod = std::clamp (fs / std::max (f, 8.0f), 2.0f, 8190.0f);
    // The string falls 60 dB in 0.15 x 2^(5 shape2) seconds.
    pluckLoopGain = std::exp (-6.907755f * pluckPeriod / (std::exp2 (5.0f * s.sawMix) * 0.15f * fs));
}

// A sample of the string, inline in the oscillator's loop (its retuning is not).
inline float BassVoice::pluck (float f, const BassSettings& s) noexcept
{
    if (f != pluckForHz || s.sawMix != pluckForMix)
        retunePluck (f, s);
    const float period = pluckPeriod;

    float e = 0.0f;
    if (pluckBurst > 0)
    {
        --pluckBurst;
        const float n = nextNoise (noiseState);
        pluckExcite += (n - pluckExcite) * (0.92f * s.sawDetune + 0.08f);
        e = pluckExcite;
    }

    float r = (float) pluckWrite - period;
    if (r < 0.0f)
        r += (float) pluckSize;
    const int i0 = std::min ((int) r, pluckSize - 1);
    const int i1 = (i0 + 1) & (pluckSize - 1);
    const float frac = r - (float) i0;
    const float y = pluckLine[(size_t) i0] + (pluckLine[(size_t) i1] - pluckLine[(size_t) i0]) * frac;

    pluckDamp += (y - pluckDamp) * (0.6f * s.sawDetune + 0.35f);
    pluckLine[(size_t) pluckWrite] = pluckDamp * pluckLoopGain + e;
    pluckWrite = (pluckWrite + 1) & (pluckSize - 1);
    return y;
}

template <int model>
inline void BassVoice::oscillator (float f, const BassSettings& s, float& oscL, float& oscR) noexcept
{
    const float fs = (float) sampleRate;
    const float fInc = f / fs;
    const float w = 0.5f * s.sawWidth;
    auto& ph = oscPhases;

    // Model 0, the seven detuned saws spread across the stereo field, is oscillate's own
    // (the saws tuned by Saws::tune) mixed by mixSaws.
    static_assert (model != 0);
    if constexpr (model == 1) // two detuned squares
    {
        const float det = nonNegativePow (s.sawDetune, 1.6f) * 0.03f;
        const float incA = advance (ph[1], (1.0f + det) * fInc);
        const float incB = advance (ph[0], (1.0f - det) * fInc);
        const float a = polyBlepPulse (ph[1], incA, 0.5f);
        const float b = polyBlepPulse (ph[0], incB, 0.5f);
        oscL = (a * (0.5f - w) + b * (0.5f + w)) * 0.36f;
        oscR = (a * (0.5f + w) + b * (0.5f - w)) * 0.36f;
    }
    else if constexpr (model == 2) // pulse with a stereo width LFO
    {
        const float inc = advance (ph[0], fInc);
        pwmPhase = wrapPhase (pwmPhase + 0.1f * fastExp2 (6.3f * s.sawWidth) / fs);
        const float centre = 0.5f - 0.45f * s.sawDetune;
        const float depth = 0.4f * s.sawMix;
        const float widthL = std::clamp (centre + depth * fastSin (twoPi * pwmPhase), 0.03f, 0.97f);
        const float widthR = std::clamp (centre + depth * std::cos (twoPi * pwmPhase), 0.03f, 0.97f);
        oscL = 0.5f * polyBlepPulse (ph[0], inc, widthL);
        oscR = 0.5f * polyBlepPulse (ph[0], inc, widthR);
    }
    else if constexpr (model == 3) // two detuned, wave-folded triangles
    {
        const float det = nonNegativePow (s.sawDetune, 1.6f) * 0.03f;
        advance (ph[1], (1.0f + det) * fInc);
        advance (ph[0], (1.0f - det) * fInc);
        const float fold = (4.0f * s.sawMix + 1.0f) * pi / 2.0f;
        const float a = fastSin ((std::fabs (ph[1] - 0.5f) * 4.0f - 1.0f) * fold);
        const float b = fastSin ((std::fabs (ph[0] - 0.5f) * 4.0f - 1.0f) * fold);
        oscL = (a * (0.5f - w) + b * (0.5f + w)) * 0.5f;
        oscR = (b * (0.5f - w) + a * (0.5f + w)) * 0.5f;
    }
    else if constexpr (model == 4) // wobble: two saws and a square under the LFO-swept filter
    {
        const float a = polyBlepSaw (ph[0], limitIncrement (0.997f * fInc));
        const float b = polyBlepSaw (ph[1], limitIncrement (1.003f * fInc));
        const float incQ = advance (ph[2], 0.997f * fInc);
        const float q = 0.4f * polyBlepPulse (ph[2], incQ, 0.5f);
        const float a2 = 0.6f * a + q, b2 = 0.6f * b + q;
        oscL = (a2 * (0.5f + w) + b2 * (0.5f - w)) * 0.42f;
        oscR = (a2 * (0.5f - w) + b2 * (0.5f + w)) * 0.42f;
    }
    else if constexpr (model == 5) // reese: two saws with slowly breathing detune
    {
        reesePhase = wrapPhase (reesePhase + 0.17f / fs);
        const float det =
            nonNegativePow (s.sawDetune, 1.4f) * 0.026f * (1.0f + 0.6f * s.sawMix * fastSin (twoPi * reesePhase));
        const float lo = polyBlepSaw (ph[0], limitIncrement ((1.0f - det) * fInc));
        const float hi = polyBlepSaw (ph[1], limitIncrement ((1.0f + det) * fInc));
        oscL = (hi * (0.5f - w) + lo * (0.5f + w)) * 0.42f;
        oscR = (hi * (0.5f + w) + lo * (0.5f - w)) * 0.42f;
    }
    else // 6: plucked string
    {
        const float y = 1.4f * pluck (f, s);
        oscL = oscR = y;
    }
}

BV_EACH_CPU void BassVoice::render (float* __restrict left, float* __restrict right, int numSamples,
                                    const BassSettings& s) noexcept
{
    const double fs = sampleRate;
    const float h = accent ? s.accent : 0.0f;

    amp.set (s.attack, (1.0f - 0.4f * h) * s.decay, s.sustain, s.release, fs);

    spread = nonNegativePow (s.sawDetune, 1.6f) * 0.9f;
    {
        const float m = s.sawMix;
        const float side = (1.2841f * m - 0.73764f * m * m + 0.044372f) * 0.32f;
        const float centre = (0.99785f - 0.55366f * m) * 0.32f;
        for (size_t v = 0; v < 7; ++v)
        {
            const float g = v == 3 ? centre : side;
            const float angle = (1.0f + sawPans[v] * s.sawWidth) * pi / 4.0f;
            sawGainL[v] = std::cos (angle) * g * 1.4142f;
            sawGainR[v] = std::sin (angle) * g * 1.4142f;
        }
    }

    dcBlockL.setParameters (25.0f, 0.707f, fs);
    dcBlockR.setParameters (25.0f, 0.707f, fs);

    const int rate = std::clamp (s.wobbleRate, 0, 7);
    wobbleIncrement = (float) ((double) std::max (s.bpm, 20.0f) / 60.0 / wobbleCycleBeats[rate] / fs);

    switch (std::clamp (s.oscillator, 0, 6))
    {
        case 0: renderRun<0> (left, right, numSamples, s); break;
        case 1: renderRun<1> (left, right, numSamples, s); break;
        case 2: renderRun<2> (left, right, numSamples, s); break;
        case 3: renderRun<3> (left, right, numSamples, s); break;
        case 4: renderRun<4> (left, right, numSamples, s); break;
        case 5: renderRun<5> (left, right, numSamples, s); break;
        default: renderRun<6> (left, right, numSamples, s); break;
    }
}

//==============================================================================
/** A run of sounding samples on its way through the stages (aligned, so that no group
    of lanes straddles two cache lines). */
struct alignas (64) BassVoice::Run
{
    static constexpr int length = 64;
    float left[length], right[length]; // the oscillator, the filter, then the voice
    float angle[length]; // the sub's phase angle, then its sine
    float gain[length]; // amplifier envelope x velocity x duck
    float waves[length][8]; // the seven saws of each sample (the eighth silent)
    float cutoff[length]; // from where retune is set: the filter's cutoff
    bool retune[length];
    int at[length]; // the sample of the call each one sounds at
    int count = 0;
};

/** A call's settings as gains and coefficients. */
struct BassVoice::Constants
{
    float filterEnvCoef, glide, duckCoef, damping, subDivisor, envOctaves, velocityGain;
    bool driven, sawsOn;
    SoftDrive drive;

    Constants (const BassSettings& s, float h, float velocity, double fs) noexcept
    {
        filterEnvCoef = decayCoef ((1.0f - 0.5f * h) * s.envDecay, fs);
        glide = glideCoef (s.glide, fs);
        duckCoef = decayCoef (s.duckTime, fs);
        damping = 1.0f / std::max (0.05f, s.resonance * s.resonance * 14.0f + 0.6f);
        subDivisor = std::exp2 ((float) std::clamp (s.subOctave, 0, 2));
        envOctaves = (1.0f + 0.6f * h) * 6.0f * s.envAmount;
        velocityGain = (0.65f * velocity + 0.35f) * (1.0f + 0.35f * h);
        const float driveAmount = 0.25f * h + s.drive;
        driven = driveAmount > 0.001f;
        drive = SoftDrive::of (5.0f * driveAmount + 1.0f);
        sawsOn = s.sawLevel > 0.0001f;
    }
};

/** The seven detuned saws, side by side (the eighth lane silent), and their steps for
    the pitch they sound at. */
struct BassVoice::Saws
{
    FloatLanes<2> phase, step;

    void tune (float f, float fs, float spread) noexcept
    {
        step = min ((spread * FloatLanes<2>::load (sawDetunes) + 1.0f) * (f / fs), 0.45f);
    }
};

namespace
{
/** The saws' stereo mix of the run: each wave times its left and right gains, summed in
    the order of the voices. Four samples at a time, turned so that a lane is a sample;
    the rows from the run's count to the next multiple of four must be zeros. */
void mixSaws (const float (*waves)[8], int count, const float* gainL, const float* gainR, float* left,
              float* right) noexcept
{
    const float* const gains[2] = { gainL, gainR };
    float* const out[2] = { left, right };
    for (int c = 0; c < count; c += 4)
        for (int side = 0; side < 2; ++side)
        {
            Float4 sum = 0.0f;
            for (int half = 0; half < 2; ++half)
            {
                const Float4 g = Float4::load (gains[side] + 4 * half);
                Float4 v[4];
                for (int k = 0; k < 4; ++k)
                    v[k] = Float4::load (waves[c + k] + 4 * half) * g;
                transpose (v[0], v[1], v[2], v[3]);
                for (int k = 0; k < (half == 0 ? 4 : 3); ++k) // the eighth voice is silent
                    sum += v[k];
            }
            sum.store (out[side] + c);
        }
}

/** The sub sine, the mix with the filtered oscillator and the drive, each over the run. */
void voiceRun (float* left, float* right, float* angle, const float* gain, int count, const BassSettings& s,
               const SoftDrive& drive, bool driven) noexcept
{
    inLaneGroups (count, [&] (int c, auto lanes) {
        using V = decltype (lanes);
        store (angle + c, fastSin (load<V> (angle + c)) * s.subLevel * 0.8f);
    });
    for (float* x : { left, right })
        inLaneGroups (count, [&] (int c, auto lanes) {
            using V = decltype (lanes);
            store (x + c, (load<V> (angle + c) + s.sawLevel * load<V> (x + c)) * load<V> (gain + c));
        });
    if (driven)
        for (float* x : { left, right })
            inLaneGroups (count, [&] (int c, auto lanes) {
                using V = decltype (lanes);
                store (x + c, drive (load<V> (x + c)));
            });
}
} // namespace

template <int model>
inline void BassVoice::oscillate (Run& run, int from, int to, float f, const BassSettings& s, Saws& saws) noexcept
{
    for (int c = from; c < to; ++c)
    {
        if constexpr (model == 0)
            polyBlepSaw (saws.phase, saws.step).store (run.waves[c]);
        else
            oscillator<model> (f, s, run.left[c], run.right[c]);
    }
}

template <int model>
void BassVoice::envelopeRun (Run& run, int start, int end, const Constants& c, const BassSettings& s, Pitch& pitch,
                             Saws& saws) noexcept
{
    // The glide, the envelopes and the duck sample by sample, keeping what each sounding
    // sample needs. The oscillator follows in loops of its own, each over the samples
    // that sound at one pitch, before the pitch moves on.
    const float fs = (float) sampleRate;
    int oscillatorDone = 0;
    auto oscillateUpTo = [&] (int upTo) {
        if (c.sawsOn)
            oscillate<model> (run, oscillatorDone, upTo, pitch.hz, s, saws);
        oscillatorDone = upTo;
    };
    run.count = 0;
    for (int i = start; i < end; ++i)
    {
        currentNote = glideNote (currentNote, targetNote, slide, c.glide);
        amp.next();
        const float duckGain = 1.0f - duckLevel * s.duck;
        duckLevel *= c.duckCoef;
        if (amp.level <= 0.0f && isIdle())
        {
            filterEnv *= c.filterEnvCoef;
            continue;
        }

        // The pitch holds still between slides: its frequency and steps are worked out
        // when it moves.
        if (currentNote != pitch.note)
        {
            oscillateUpTo (run.count);
            pitch.note = currentNote;
            pitch.hz = noteToHz (currentNote);
            pitch.subStep = pitch.hz / c.subDivisor / fs;
            if constexpr (model == 0)
                saws.tune (pitch.hz, fs, spread);
        }

        // The wobble opens the filter with the tempo-synced LFO, softly driven.
        float wob = 0.0f;
        if constexpr (model == 4)
        {
            wobblePhase = wrapPhase (wobblePhase + wobbleIncrement);
            wob =
                (softDrive (fastSin (twoPi * wobblePhase), 8.0f * s.sawMix + 1.0f) * 0.5f + 0.5f) * 7.0f * s.sawDetune;
        }

        const int k = run.count++;
        run.retune[k] = (i & 7) == 0;
        if (run.retune[k])
            run.cutoff[k] = fastExp2 (c.envOctaves * filterEnv + wob) * s.cutoff;
        filterEnv *= c.filterEnvCoef;

        subPhase = wrapPhase (subPhase + pitch.subStep);
        run.angle[k] = twoPi * subPhase;
        run.left[k] = run.right[k] = 0.0f;
        run.gain[k] = amp.level * c.velocityGain * duckGain;
        run.at[k] = i;
    }
    oscillateUpTo (run.count);
    if constexpr (model == 0)
    {
        if (c.sawsOn)
        {
            for (int k = run.count; k < ((run.count + 3) & ~3); ++k)
                std::fill (run.waves[k], run.waves[k] + 8, 0.0f);
            mixSaws (run.waves, run.count, sawGainL.data(), sawGainR.data(), run.left, run.right);
        }
    }
}

inline void BassVoice::blockDc (const Run& run, SvfLanes& dcBlocks, float* left, float* right, float outGain) noexcept
{
    for (int k = 0; k < run.count; ++k)
    {
        dcBlocks.tick (pairOf (run.left[k], run.right[k]));
        left[run.at[k]] += laneOf<0> (dcBlocks.high) * outGain;
        right[run.at[k]] += laneOf<1> (dcBlocks.high) * outGain;
    }
}

inline void BassVoice::filterRun (Run& run, const Constants& c, SvfLanes& filters) noexcept
{
    // The tone filter, both channels on the left filter's coefficients, retuned every
    // eighth sample of the call.
    for (int k = 0; k < run.count; ++k)
    {
        if (run.retune[k])
        {
            filterL.setCoefficients (run.cutoff[k], c.damping, sampleRate);
            takeCoefficients (filters, filterL);
        }
        filters.tick (pairOf (run.left[k], run.right[k]));
        storePair (filters.low, run.left + k, run.right + k);
    }
}

template <int model>
void BassVoice::renderRun (float* __restrict left, float* __restrict right, int numSamples,
                           const BassSettings& s) noexcept
{
    // One loop per oscillator model, so that the model's code sits inline in it. In runs,
    // stage by stage: the envelopes, the oscillator, the filter, the sub, mix and drive,
    // and the DC blocker with the output.
    const float h = accent ? s.accent : 0.0f;
    const Constants c (s, h, velocity, sampleRate);
    Pitch pitch { hzNote, hz, hz / c.subDivisor / (float) sampleRate };
    Saws saws { FloatLanes<2>::load (oscPhases.data()), 0.0f };
    if constexpr (model == 0)
        saws.tune (pitch.hz, (float) sampleRate, spread);
    SvfLanes filters = svfPairOf (filterL, filterR), dcBlocks = svfPairOf (dcBlockL, dcBlockR);

    Run run;
    for (int start = 0; start < numSamples; start += Run::length)
    {
        envelopeRun<model> (run, start, std::min (numSamples, start + Run::length), c, s, pitch, saws);
        filterRun (run, c, filters);
        voiceRun (run.left, run.right, run.angle, run.gain, run.count, s, c.drive, c.driven);
        blockDc (run, dcBlocks, left, right, s.gain);
    }

    storeLanes (filters, &filterL, &filterR);
    storeLanes (dcBlocks, &dcBlockL, &dcBlockR);
    if constexpr (model == 0)
        saws.phase.store (oscPhases.data());
    hzNote = pitch.note;
    hz = pitch.hz;
}
} // namespace bv::dsp
