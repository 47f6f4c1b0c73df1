#include "engine/voices/KickVoice.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cstring>

namespace bv::dsp
{
BV_EACH_CPU int KickLayer::sweepRun (float* angle, float* gain, int n, float base, float sweep, float hold,
                                     const Common& c) noexcept
{
    // The pitch envelope bends the sine down from `sweep` semitones above the base onto
    // it; the amplitude holds for `hold` samples, then falls, and a short fade-in opens
    // the hit. Stage by stage over the run: the envelopes sample by sample, until the
    // layer falls silent, keeping each sample's pitch and amplitude envelope; the
    // frequency steps and the faded gains four at a time; the phase sample by sample;
    // the sines (zeros fill the last lanes). The state is in locals meanwhile.
    float amp = ampEnv, pitch = pitchEnv;
    const int firstCount = sampleCount;
    int count = firstCount;
    bool sounds = active;
    int sounding = 0;
    for (; sounding < n && sounds; ++sounding)
    {
        angle[sounding] = pitch;
        gain[sounding] = amp;
        // The pitch and amplitude envelopes move on (the amplitude after `hold` samples).
        pitch *= c.pitchCoef;
        if ((float) count > hold)
            amp *= c.ampCoef;
        ++count;
        if (amp < 0.0001f)
            sounds = false;
    }
    ampEnv = amp;
    pitchEnv = pitch;
    sampleCount = count;
    active = sounds;
    zeroLaneTail (sounding, angle, gain);

    // The frequency steps, and the envelope gains with the fade-in, four at a time.
    const float fs = (float) sampleRate;
    // Once the sweep has died away, 2^x rounds to exactly 1 (below 2^-26 it is within a
    // third of half a unit of 1), so the step is base / fs as 2^x x base / fs gives it (a
    // NaN takes the long way).
    const Float4 settledStep = 1.0f * base / fs;
    for (int i = 0; i < sounding; i += 4)
    {
        // Past the fade-in the gain is 1 and the envelope stays as it is.
        if ((float) (firstCount + i) < c.rampLen)
            (Float4::load (gain + i) * fadeInGain<Float4> (firstCount + i, c.rampLen)).store (gain + i);

        const Float4 x = sweep * Float4::load (angle + i) / 12.0f;
        if (allLanes (abs (x) < exp2IsOneBelow))
        {
            settledStep.store (angle + i);
        }
        else if (! anyLane ((x > 127.0f) | (x < -126.0f)))
        {
            (exp2Nearest (x) * base / fs).store (angle + i);
        }
        else
        {
            x.store (angle + i);
            for (int k = i; k < i + 4; ++k)
                angle[k] = std::exp2 (angle[k]) * base / fs;
        }
    }
    float p = phase;
    for (int i = 0; i < sounding; ++i)
    {
        p = wrapPhase (p + angle[i]);
        angle[i] = twoPi * p;
    }
    phase = p;
    inLaneGroups ((sounding + 3) & ~3, [&] (int i, auto lanes) {
        using V = decltype (lanes);
        store (angle + i, fastSin (load<V> (angle + i)));
    });
    return sounding;
}

//==============================================================================
void KickLayer::render (float* __restrict w, int n, const KickLayerSettings& p, KickSampleView sample) noexcept
{
    if (! p.on)
    {
        // An off layer forgets its tail, so switching it on again starts clean.
        lastOut = 0.0f;
        declick = 0.0f;
        return;
    }
    if (! active && std::fabs (declick) < 0.00001f)
    {
        lastOut = 0.0f;
        return;
    }

    const double fs = sampleRate;
    Common c;
    c.ampCoef = decayCoef (std::max (p.decay, 0.0001f), fs);
    c.pitchCoef = decayCoef (std::max (0.0001, 1.5 * std::max ((double) p.pitchDecay, 0.001)), fs);
    c.declickCoef = decayCoef (0.004, fs);
    c.rampLen = (float) std::max (1.0, fs * 0.0006);

    switch (p.type)
    {
        case kickLayerSample: renderSample (w, n, p, sample, c); break;
        case kickLayerOscillator: renderOscillator (w, n, p, c); break;
        case kickLayerRumble: renderRumble (w, n, p, c); break;
        case kickLayerNoise: renderNoise (w, n, p, c); break;
        default: break;
    }
}

BV_EACH_CPU void KickLayer::renderOscillator (float* __restrict w, int n, const KickLayerSettings& p,
                                              const Common& c) noexcept
{
    const float fs = (float) sampleRate;
    const float base = 45.0f * semitoneRatio (p.tune);
    const SoftDrive drive = SoftDrive::of (1.0f + 9.0f * p.character);
    toneFilter.setParameters (60.0f * std::exp2 (8.4f * p.tone), 0.707f, sampleRate);
    const float hold = fs * 0.012f;

    const bool clickOn = p.click > 0.0005f;
    const float clickFreq = 1200.0f * std::exp2 (3.3f * p.clickTone);
    const float clickCoef = decayCoef (std::max (0.0001, 0.006 - 0.003 * (double) p.clickTone), sampleRate);
    const float clickGain = 1.4f * p.click;
    if (clickOn)
        clickFilter.setCoefficients (clickFreq, 0.8333333f, sampleRate);
    const float clickIncrement = 0.5f * clickFreq / fs;
    const float sweep = p.pitch * sweepGain;
    int sounding = 0;

    alignas (16) float sine[runLength], gain[runLength];
    // The filters, the click and the output in locals for the block.
    Svf tone = toneFilter, click = clickFilter;
    float clickAt = clickPhase, clickLevel = clickEnv;
    uint32_t noise = noiseState;
    Output out = takeOutput();
    for (int i = 0; i < n; ++i)
    {
        const int r = i % runLength;
        if (r == 0)
        {
            sounding = sweepRun (sine, gain, std::min (runLength, n - i), base, sweep, hold, c);
            // The body: the sine through the soft drive.
            inLaneGroups ((sounding + 3) & ~3, [&] (int at, auto lanes) {
                using V = decltype (lanes);
                store (sine + at, drive (load<V> (sine + at)));
            });
        }
        const float body = r < sounding ? sine[r] * gain[r] : 0.0f;

        tone.tick (body);
        float y = tone.low;

        if (clickOn && clickLevel > 0.0001f)
        {
            click.tick (nextNoise (noise));
            const float bp = click.band;
            clickAt = wrapPhase (clickAt + clickIncrement);
            y += (fastSin (twoPi * clickAt) * clickLevel * clickLevel * 0.7f + 1.6f * bp) * clickLevel * clickGain;
            clickLevel *= clickCoef;
        }

        out.emit (w, i, y, p.level, c.declickCoef);
    }
    toneFilter = tone;
    clickFilter = click;
    clickPhase = clickAt;
    clickEnv = clickLevel;
    noiseState = noise;
    keepOutput (out);
}

BV_EACH_CPU void KickLayer::renderRumble (float* __restrict w, int n, const KickLayerSettings& p,
                                          const Common& c) noexcept
{
    const float fs = (float) sampleRate;
    const float base = 45.0f * semitoneRatio (p.tune);
    const float sweep = p.pitch * sweepGain;
    const float hold = fs * 0.008f;

    alignas (16) float sine[runLength], gain[runLength];
    int sounding = 0;
    Output out = takeOutput();
    for (int i = 0; i < n; ++i)
    {
        const int r = i % runLength;
        if (r == 0)
            sounding = sweepRun (sine, gain, std::min (runLength, n - i), base, sweep, hold, c);
        out.emit (w, i, r < sounding ? sine[r] * gain[r] : 0.0f, p.level * 0.9f, c.declickCoef);
    }
    keepOutput (out);
}

void KickLayer::renderNoise (float* __restrict w, int n, const KickLayerSettings& p, const Common& c) noexcept
{
    const float centre = 80.0f * std::exp2 (7.0f * p.tone) * semitoneRatio (p.tune);
    const float sweep = p.pitch * sweepGain;

    Output out = takeOutput();
    for (int i = 0; i < n; ++i)
    {
        float s = 0.0f;
        if (active)
        {
            if ((sampleCount & 15) == 0)
                noiseFilter.setCoefficients (fastExp2 (sweep * pitchEnv / 12.0f) * centre, 1.6666666f, sampleRate);
            noiseFilter.tick (nextNoise (noiseState));
            const int oldCount = sampleCount++;
            pitchEnv *= c.pitchCoef;
            s = noiseFilter.low * ampEnv * fadeInGain<float> (oldCount, c.rampLen);
            ampEnv *= c.ampCoef;
            if (ampEnv < 0.0001f)
                active = false;
        }
        out.emit (w, i, s, p.level, c.declickCoef);
    }
    keepOutput (out);
}

void KickLayer::renderSample (float* __restrict w, int n, const KickLayerSettings& p, KickSampleView sample,
                              const Common& c) noexcept
{
    Output out = takeOutput();
    if (sample.isEmpty())
    {
        for (int i = 0; i < n; ++i)
            out.emit (w, i, 0.0f, p.level, c.declickCoef);
        keepOutput (out);
        return;
    }

    const double sr = sample.sampleRate;
    const double step = sr / sampleRate * (double) semitoneRatio (p.tune);
    // A negative start would read before the sample; the knob starts at 0.
    const double startOffset = std::max (0.0, (double) p.pitch / 48.0 * 0.15 * sr);
    const bool fullLength = p.decay >= 2.4f;
    const float fadeLen = (float) std::max (1.0, ((double) p.pitchDecay - 0.002) * sampleRate);
    const double lastPair = (double) sample.length - 1.0;

    if (sampleCount == 0 && active)
        position = startOffset;

    for (int i = 0; i < n; ++i)
    {
        float s = 0.0f;
        if (active)
        {
            // The range test comes before the integer conversion, so any
            // start offset or step is safe.
            if (! (position >= 0.0 && position < lastPair))
            {
                active = false;
            }
            else
            {
                const int idx = (int) position;
                const float frac = (float) (position - idx);
                s = sample.data[idx] + (sample.data[idx + 1] - sample.data[idx]) * frac;
                s *= fadeInGain<float> (sampleCount, fadeLen);
                if (! fullLength)
                {
                    s *= ampEnv;
                    ampEnv *= c.ampCoef;
                    if (ampEnv < 0.0001f)
                        active = false;
                }
                position += step;
                ++sampleCount;
            }
        }
        out.emit (w, i, s, p.level, c.declickCoef);
    }
    keepOutput (out);
}

//==============================================================================
BV_EACH_CPU void KickLayerShaper::process (Svf& filter, float* __restrict w, int n, const KickLayerSettings& p,
                                           float driveBoost, double sampleRate) noexcept
{
    const float d = std::min (driveBoost + p.drive, 1.0f);
    if (d > 0.001f)
    {
        // The drive, with a make-up that takes back a little of its loudness.
        const SoftDrive drive = SoftDrive::of (1.0f + 6.0f * d, 1.0f - 0.25f * d);
        inLaneGroups (n, [&] (int i, auto lanes) {
            using V = decltype (lanes);
            store (w + i, drive (load<V> (w + i)));
        });
    }

    const float r = std::clamp (p.resonance, 0.0f, 1.0f);
    if (p.cutoff >= 19900.0f && r < 0.001f)
    {
        filter.clear();
        return;
    }

    filter.setParameters (p.cutoff, 0.707f + 11.0f * r * r, sampleRate);
    const float makeup = 1.0f / (1.0f + 0.6f * r);
    for (int i = 0; i < n; ++i)
    {
        filter.tick (w[i]);
        w[i] = filter.low * makeup;
    }
}

//==============================================================================
KickVoice::KickVoice()
{
    work.assign (1, 0.0f);
}

void KickVoice::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    for (auto& l : layers)
        l.sampleRate = newSampleRate;
    silence();
    work.assign ((size_t) std::max (1, blockSize), 0.0f);
}

void KickVoice::silence() noexcept
{
    for (auto& l : layers)
    {
        l.active = false;
        l.toneFilter.clear();
        l.noiseFilter.clear();
        l.declick = 0.0f;
        l.lastOut = 0.0f;
    }
    for (auto& f : shaperFilters)
        f.clear();
}

bool KickVoice::isSounding() const noexcept
{
    for (const auto& l : layers)
        if (l.active || std::fabs (l.declick) >= 0.00001f)
            return true;
    return false;
}

void KickVoice::trigger (float velocity, bool accent, const KickSettings& s) noexcept
{
    const float a = s.accent;
    driveBoost = accent ? 0.35f * a : 0.0f;
    const float gain = accent ? velocity * (1.0f + 0.5f * a) : velocity;
    const float sweep = accent ? 1.0f + 0.3f * a : 1.0f;

    for (int i = 0; i < 2; ++i)
    {
        auto& l = layers[i];
        l.declick = l.lastOut;
        l.active = true;
        l.type = s.layers[(size_t) i].type;
        l.velocityGain = gain;
        l.sweepGain = sweep;
        l.ampEnv = l.pitchEnv = l.clickEnv = 1.0f;
        l.clickPhase = l.phase = 0.0f;
        l.sampleCount = 0;
        l.position = 0.0;
        l.clickFilter.clear();
        if (l.type != kickLayerRumble)
            l.toneFilter.clear();
    }
}

void KickVoice::render (float* out, int numSamples, const KickSettings& s, KickSampleView sampleA,
                        KickSampleView sampleB) noexcept
{
    // The work buffer holds the prepared block size; longer host blocks are
    // rendered piece by piece (the result is the same as one long call).
    const int chunk = (int) work.size();
    for (int start = 0; start < numSamples; start += chunk)
        renderPiece (out + start, std::min (chunk, numSamples - start), s, sampleA, sampleB);
}

BV_EACH_CPU void KickVoice::renderPiece (float* __restrict out, int n, const KickSettings& s, KickSampleView a,
                                         KickSampleView b) noexcept
{
    std::fill (out, out + n, 0.0f);
    const float g[2] = { std::min (1.0f, 2.0f * (1.0f - s.mix)), std::min (1.0f, 2.0f * s.mix) };
    const KickSampleView samples[2] = { a, b };
    float* w = work.data();

    for (int l = 0; l < 2; ++l)
    {
        const auto& p = s.layers[(size_t) l];
        auto& layer = layers[l];
        // A layer that renders nothing, into a shaper filter at rest, adds exact zeros.
        const bool layerSilent = ! p.on || (! layer.active && std::fabs (layer.declick) < 0.00001f);
        const bool filterAtRest = shaperFilters[l].ic1eq == 0.0f && shaperFilters[l].ic2eq == 0.0f;
        if (layerSilent && filterAtRest)
        {
            layer.render (w, n, p, samples[l]); // writes nothing; forgets the tail
            continue;
        }
        std::fill (w, w + n, 0.0f);
        layer.render (w, n, p, samples[l]);
        if (p.on)
            KickLayerShaper::process (shaperFilters[l], w, n, p, driveBoost, sampleRate);
        for (int i = 0; i < n; ++i)
            out[i] += g[l] * w[i];
    }

    for (int i = 0; i < n; ++i)
        out[i] *= s.gain;
}
} // namespace bv::dsp
