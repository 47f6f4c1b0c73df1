#include "engine/live/DeckStrip.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/EffectMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BV_STEREO_SSE 1
#endif

namespace bv::dsp
{
namespace
{
constexpr float butterworthDamping = 1.4142135f;

} // namespace

DeckStripSettings makeDeckStripSettings (ParamReader read, int deck)
{
    const auto& id = params::deckStripIds[deck == 1 ? 1 : 0];
    DeckStripSettings s;
    s.fader = read (id[0]);
    s.filter = read (id[1]);
    s.low = read (id[2]);
    s.mid = read (id[3]);
    s.high = read (id[4]);
    s.killLow = read (id[5]) > 0.5f;
    s.killMid = read (id[6]) > 0.5f;
    s.killHigh = read (id[7]) > 0.5f;
    return s;
}

float killableGain (float db, bool killed) noexcept
{
    if (killed || db <= -39.99f)
        return 0.0f;
    return std::pow (10.0f, db / 20.0f);
}

void crossfaderGains (float x, int curve, float& gainA, float& gainB) noexcept
{
    x = std::clamp (x, 0.0f, 1.0f);
    switch (curve)
    {
        case 0:
            gainA = 1.0f - x;
            gainB = x;
            break;
        case 2:
            gainA = std::min (1.0f, (1.0f - x) / 0.06f);
            gainB = std::min (1.0f, x / 0.06f);
            break;
        default:
            gainA = std::cos (x * 3.1415927f / 2.0f);
            gainB = std::sin (x * 3.1415927f / 2.0f);
            break;
    }
}

// ---------------------------------------------------------------- isolator

void Isolator::setup (double sampleRate) noexcept
{
    const double fs = sampleRate;
    const double crossLow = std::min (250.0, 0.45 * fs);
    const double crossHigh = std::min (2500.0, 0.45 * fs);
    for (int i = 0; i < numSections; ++i)
    {
        const double f = i < 3 ? crossLow : crossHigh;
        const double g = std::tan (3.14159265358979323846 * f / fs);
        auto& s = sections[i];
        s.k = butterworthDamping;
        s.a1 = (float) (1.0 / (1.0 + g * (g + butterworthDamping)));
        s.a2 = (float) (g * s.a1);
        s.a3 = (float) (g * s.a2);
    }
    clear();
}

void Isolator::clear() noexcept
{
    for (auto& s : sections)
    {
        s.clear();
        s.low = s.band = s.high = 0.0f;
    }
}

namespace
{
// The three bands' filter chain, for one Svf (float) or four in SSE lanes (__m128): the
// all-pass and the mix come from the overloads for the value type, in the same order.
inline float allpass (float band, float k, float bp) noexcept
{
    return band - 2.0f * k * bp;
}
inline float mixBands (float low, float lowGain, float mid, float midGain, float high, float highGain) noexcept
{
    return low * lowGain + mid * midGain + high * highGain;
}

#if BV_STEREO_SSE
inline __m128 allpass (__m128 band, __m128 k, __m128 bp) noexcept
{
    return _mm_sub_ps (band, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), k), bp));
}

inline __m128 mixBands (__m128 low, __m128 lowGain, __m128 mid, __m128 midGain, __m128 high, __m128 highGain) noexcept
{
    return _mm_add_ps (_mm_add_ps (_mm_mul_ps (low, lowGain), _mm_mul_ps (mid, midGain)), _mm_mul_ps (high, highGain));
}
#endif

// One section's step and its outputs. A filter keeps them as its last outputs; filters
// in lanes keep them only when asked (for the last sample of a block), as storing nine
// sections' outputs at every sample costs more than the filtering.
template <bool keep>
inline Svf& stepSection (Svf& s, float x) noexcept
{
    s.tick (x);
    return s;
}

#if BV_STEREO_SSE
template <bool keep>
inline SvfLanes::Outputs stepSection (SvfLanes& s, __m128 x) noexcept
{
    if constexpr (keep)
    {
        s.tick (x);
        return { s.low, s.band, s.high };
    }
    else
    {
        return s.step (x);
    }
}
#endif

template <bool keep = true, typename Filter, typename Value>
inline Value isolate (Filter* s, Value x, Value lowGain, Value midGain, Value highGain) noexcept
{
    // Each split's first low-pass and first high-pass are one section: the same filter
    // of the same input, whose low and high outputs they are. The longest chain (the
    // upper split, then the high band) first, the others between.
    const auto& lowerSplit = stepSection<keep> (s[0], x);
    const Value lowFirst = lowerSplit.low, upperFirst = lowerSplit.high;
    const Value upper = stepSection<keep> (s[2], upperFirst).high;
    const Value lowBand = stepSection<keep> (s[1], lowFirst).low;
    const auto& upperSplit = stepSection<keep> (s[3], upper);
    const Value midFirst = upperSplit.low, highFirst = upperSplit.high;
    // The low band passes an all-pass at the upper crossover so its phase matches the split there.
    const Value allpassedLow = allpass (lowBand, s[6].k, stepSection<keep> (s[6], lowBand).band);
    const Value high = stepSection<keep> (s[5], highFirst).high;
    const Value mid = stepSection<keep> (s[4], midFirst).low;

    return mixBands (allpassedLow, lowGain, mid, midGain, high, highGain);
}
} // namespace

float Isolator::processSample (float x, float lowGain, float midGain, float highGain) noexcept
{
    return isolate (sections, x, lowGain, midGain, highGain);
}

// ---------------------------------------------------------------- DJ filter

void DjFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    coef = smoothingCoef (0.03, sampleRate);
}

void DjFilter::reset() noexcept
{
    filters[0].clear();
    filters[1].clear();
    snap = true;
}

void DjFilter::process (float* left, float* right, int numSamples, float knob) noexcept
{
    const float v = std::clamp (knob, -1.0f, 1.0f);
    if (snap)
    {
        current = v;
        snap = false;
    }

    if (std::fabs (v) < 1.0e-4f && std::fabs (current) < 1.0e-4f)
    {
        current = 0.0f;
        filters[0].clear();
        filters[1].clear();
        return;
    }

    for (int start = 0; start < numSamples; start += 16)
    {
        const int len = std::min (16, numSamples - start);
        for (int i = 0; i < len; ++i)
            current = v + coef * (current - v);

        const float a = std::fabs (current);
        const bool highPass = current > 0.0f;
        const float cutoff = highPass ? 20.0f * std::pow (500.0f, a) : 20000.0f * std::pow (0.003f, a);
        const float q = 0.8f + 0.6f * a;
        for (auto& f : filters)
            f.setParameters (cutoff, q, sampleRate);
        const float wet = std::clamp (a / 0.05f, 0.0f, 1.0f);

        float* io[2] = { left + start, right + start };
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& f = filters[ch];
            for (int i = 0; i < len; ++i)
            {
                const float x = io[ch][i];
                f.tick (x);
                const float filtered = highPass ? f.high : f.low;
                io[ch][i] = x + wet * (filtered - x);
            }
        }
    }
}

// ---------------------------------------------------------------- strip

void DeckStrip::prepare (double sampleRate) noexcept
{
    for (auto& iso : isolators)
        iso.setup (sampleRate);
    bandCoef = smoothingCoef (0.01, sampleRate);
    djFilter.prepare (sampleRate);
    faderCoef = smoothingCoef (0.01, sampleRate);
    cueCoef = smoothingCoef (0.01, sampleRate);
    cueLevel = 0.0f;
    reset();
}

void DeckStrip::reset() noexcept
{
    for (auto& iso : isolators)
        iso.clear();
    djFilter.reset();
    snapBands = true;
    snapFader = true;
}

void DeckStrip::beginBands (const DeckStripSettings& s, float* targets) noexcept
{
    targets[0] = killableGain (s.low, s.killLow);
    targets[1] = killableGain (s.mid, s.killMid);
    targets[2] = killableGain (s.high, s.killHigh);
    if (snapBands)
    {
        std::copy (targets, targets + 3, bandGain);
        snapBands = false;
    }
}

BV_EACH_CPU void DeckStrip::isolateBands (DeckStrip* strips[2], float* const (&io)[4], int numSamples,
                                          const DeckStripSettings* settings[2]) noexcept
{
    const int count = strips[1] != nullptr ? 2 : 1;
    float targets[2][3] {};
    float gains[2][3] {};
    for (int d = 0; d < count; ++d)
    {
        strips[d]->beginBands (*settings[d], targets[d]);
        std::copy (strips[d]->bandGain, strips[d]->bandGain + 3, gains[d]);
    }
#if BV_STEREO_SSE
    {
        // Up to four channels at once, side by side in SSE lanes; a lone strip runs
        // copies of its own in the last two lanes and throws them away.
        auto& own = strips[0]->isolators;
        auto& other = count == 2 ? strips[1]->isolators : strips[0]->isolators;
        SvfLanes lanes[Isolator::numSections];
        for (int k = 0; k < Isolator::numSections; ++k)
            lanes[k] =
                SvfLanes::of (own[0].sections[k], own[1].sections[k], other[0].sections[k], other[1].sections[k]);
        const float coef0 = strips[0]->bandCoef, coef1 = count == 2 ? strips[1]->bandCoef : 0.0f;
        float* const l0 = io[0];
        float* const r0 = io[1];
        float* const l1 = count == 2 ? io[2] : io[0];
        float* const r1 = count == 2 ? io[3] : io[1];
        // The band gains glide in lanes too: deck 0's in lanes 0 and 1, deck 1's in 2 and 3.
        __m128 g[3], t[3];
        const __m128 coef = _mm_setr_ps (coef0, coef0, coef1, coef1);
        for (int b = 0; b < 3; ++b)
        {
            g[b] = _mm_setr_ps (gains[0][b], gains[0][b], gains[1][b], gains[1][b]);
            t[b] = _mm_setr_ps (targets[0][b], targets[0][b], targets[1][b], targets[1][b]);
        }
        auto step = [&] (__m128 (&v)[3]) {
            for (int b = 0; b < 3; ++b)
                v[b] = _mm_add_ps (t[b], _mm_mul_ps (coef, _mm_sub_ps (v[b], t[b])));
        };
        // Where a step of the glide gives back the very gains it took, they have settled
        // and stand still for the block.
        __m128 next[3] = { g[0], g[1], g[2] };
        step (next);
        bool settled = true;
        for (int b = 0; b < 3; ++b)
            settled = settled && sameBits (next[b], g[b]);
        auto run = [&] (auto glide) {
            // The sections keep their outputs at the block's last sample only.
            const int last = numSamples - 1;
            stepFourChannels ({ l0, r0, l1, r1 }, last, 2 * count, [&] (__m128 x) {
                glide();
                return isolate<false> (lanes, x, g[0], g[1], g[2]);
            });
            if (last >= 0)
                stepFourChannels ({ l0 + last, r0 + last, l1 + last, r1 + last }, 1, 2 * count, [&] (__m128 x) {
                    glide();
                    return isolate<true> (lanes, x, g[0], g[1], g[2]);
                });
        };
        if (settled)
            run ([] {});
        else
            run ([&] { step (g); });
        alignas (16) float held[4];
        for (int b = 0; b < 3; ++b)
        {
            _mm_store_ps (held, g[b]);
            gains[0][b] = held[0];
            gains[1][b] = held[2];
        }
        for (int k = 0; k < Isolator::numSections; ++k)
            lanes[k].store (&own[0].sections[k], &own[1].sections[k], count == 2 ? &other[0].sections[k] : nullptr,
                            count == 2 ? &other[1].sections[k] : nullptr);
    }
#else
    for (int d = 0; d < count; ++d)
    {
        // Both channels in one pass on local copies of the filters, so their states stay in registers.
        auto& strip = *strips[d];
        Svf sl[Isolator::numSections], sr[Isolator::numSections];
        std::copy (strip.isolators[0].sections, strip.isolators[0].sections + Isolator::numSections, sl);
        std::copy (strip.isolators[1].sections, strip.isolators[1].sections + Isolator::numSections, sr);
        float* const left = io[2 * d];
        float* const right = io[2 * d + 1];
        float* g = gains[d];
        const float* t = targets[d];
        for (int i = 0; i < numSamples; ++i)
        {
            for (int b = 0; b < 3; ++b)
                g[b] = t[b] + strip.bandCoef * (g[b] - t[b]);
            left[i] = isolate (sl, left[i], g[0], g[1], g[2]);
            right[i] = isolate (sr, right[i], g[0], g[1], g[2]);
        }
        std::copy (sl, sl + Isolator::numSections, strip.isolators[0].sections);
        std::copy (sr, sr + Isolator::numSections, strip.isolators[1].sections);
    }
#endif
    for (int d = 0; d < count; ++d)
        std::copy (gains[d], gains[d] + 3, strips[d]->bandGain);
}

float DeckStrip::process (float* left, float* right, int numSamples, const DeckStripSettings& s, float crossfaderGain,
                          float* cueLeft, float* cueRight, bool cueOn) noexcept
{
    DeckStrip* strips[2] = { this, nullptr };
    const DeckStripSettings* settings[2] = { &s, nullptr };
    isolateBands (strips, { left, right, nullptr, nullptr }, numSamples, settings);
    return finish (left, right, numSamples, s, crossfaderGain, cueLeft, cueRight, cueOn);
}

BV_EACH_CPU float DeckStrip::finish (float* left, float* right, int numSamples, const DeckStripSettings& s,
                                     float crossfaderGain, float* cueLeft, float* cueRight, bool cueOn) noexcept
{
    djFilter.process (left, right, numSamples, s.filter);

    if (cueLeft != nullptr && cueRight != nullptr)
    {
        if (! cueOn && cueLevel <= 1.0e-4f)
        {
            cueLevel = 0.0f;
        }
        else
        {
            const float cueTarget = cueOn ? 1.0f : 0.0f;
            for (int i = 0; i < numSamples; ++i)
            {
                cueLevel = cueTarget + cueCoef * (cueLevel - cueTarget);
                cueLeft[i] += cueLevel * left[i];
                cueRight[i] += cueLevel * right[i];
            }
        }
    }
    else if (! cueOn)
    {
        cueLevel = 0.0f;
    }

    const float fader = std::clamp (s.fader, 0.0f, 1.0f);
    const float faderTarget = fader * fader * crossfaderGain;
    if (snapFader)
    {
        faderGain = faderTarget;
        snapFader = false;
    }
    if (faderGain == faderTarget)
    {
        // Settled: the glide would give the target back at every sample.
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= faderGain;
            right[i] *= faderGain;
        }
        return faderGain;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        faderGain = faderTarget + faderCoef * (faderGain - faderTarget);
        left[i] *= faderGain;
        right[i] *= faderGain;
    }
    return faderGain;
}
} // namespace bv::dsp
