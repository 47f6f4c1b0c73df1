#include "engine/live/DeckStrip.h"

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
        const double f = i < 4 ? crossLow : crossHigh;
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
// The three bands' filter chain, for one Svf (float) or a left/right pair (__m128): the
// all-pass and the mix come from the overloads for the value type, in the same order.
inline float allpass (float band, float k, float bp) noexcept { return band - 2.0f * k * bp; }
inline float mixBands (float low, float lowGain, float mid, float midGain, float high, float highGain) noexcept
{
    return low * lowGain + mid * midGain + high * highGain;
}

#if BV_STEREO_SSE
/** Two state-variable filters, left and right, in the first two lanes of SSE
    registers: every lane does the same float operations as Svf::tick. */
struct SvfPair
{
    __m128 ic1, ic2, a1, a2, a3, k, low, band, high;

    static __m128 pair (float l, float r) noexcept { return _mm_setr_ps (l, r, 0.0f, 0.0f); }

    void load (const Svf& l, const Svf& r) noexcept
    {
        ic1 = pair (l.ic1eq, r.ic1eq);
        ic2 = pair (l.ic2eq, r.ic2eq);
        a1 = pair (l.a1, r.a1);
        a2 = pair (l.a2, r.a2);
        a3 = pair (l.a3, r.a3);
        k = pair (l.k, r.k);
        low = pair (l.low, r.low);
        band = pair (l.band, r.band);
        high = pair (l.high, r.high);
    }

    void store (Svf& l, Svf& r) const noexcept
    {
        auto put = [] (__m128 v, float& a, float& b)
        {
            alignas (16) float t[4];
            _mm_store_ps (t, v);
            a = t[0];
            b = t[1];
        };
        put (ic1, l.ic1eq, r.ic1eq);
        put (ic2, l.ic2eq, r.ic2eq);
        put (low, l.low, r.low);
        put (band, l.band, r.band);
        put (high, l.high, r.high);
    }

    inline void tick (__m128 x) noexcept
    {
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 d = _mm_sub_ps (x, ic2);
        const __m128 bp = _mm_add_ps (_mm_mul_ps (a1, ic1), _mm_mul_ps (a2, d));
        const __m128 lp = _mm_add_ps (_mm_add_ps (ic2, _mm_mul_ps (a2, ic1)), _mm_mul_ps (a3, d));
        ic1 = _mm_sub_ps (_mm_mul_ps (two, bp), ic1);
        ic2 = _mm_sub_ps (_mm_mul_ps (two, lp), ic2);
        low = lp;
        band = bp;
        high = _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (k, bp)), lp);
    }
};

inline __m128 allpass (__m128 band, __m128 k, __m128 bp) noexcept
{
    return _mm_sub_ps (band, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), k), bp));
}

inline __m128 mixBands (__m128 low, __m128 lowGain, __m128 mid, __m128 midGain, __m128 high, __m128 highGain) noexcept
{
    return _mm_add_ps (_mm_add_ps (_mm_mul_ps (low, lowGain), _mm_mul_ps (mid, midGain)), _mm_mul_ps (high, highGain));
}
#endif

template <typename Filter, typename Value>
inline Value isolate (Filter* s, Value x, Value lowGain, Value midGain, Value highGain) noexcept
{
    s[0].tick (x);
    s[1].tick (s[0].low);
    const Value lowBand = s[1].low;

    s[2].tick (x);
    s[3].tick (s[2].high);
    const Value upper = s[3].high;

    s[4].tick (upper);
    s[5].tick (s[4].low);
    const Value mid = s[5].low;

    s[6].tick (upper);
    s[7].tick (s[6].high);
    const Value high = s[7].high;

    // The low band passes an all-pass at the upper crossover so its phase matches the split there.
    s[8].tick (lowBand);
    const Value allpassedLow = allpass (lowBand, s[8].k, s[8].band);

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

float DeckStrip::process (float* left, float* right, int numSamples, const DeckStripSettings& s,
                          float crossfaderGain, float* cueLeft, float* cueRight, bool cueOn) noexcept
{
    const float targets[3] = { killableGain (s.low, s.killLow), killableGain (s.mid, s.killMid),
                               killableGain (s.high, s.killHigh) };
    if (snapBands)
    {
        std::copy (targets, targets + 3, bandGain);
        snapBands = false;
    }

#if BV_STEREO_SSE
    {
        // Both channels at once, left and right side by side in SSE lanes.
        SvfPair pairs[Isolator::numSections];
        for (int k = 0; k < Isolator::numSections; ++k)
            pairs[k].load (isolators[0].sections[k], isolators[1].sections[k]);
        float g0 = bandGain[0], g1 = bandGain[1], g2 = bandGain[2];
        const float coef = bandCoef;
        for (int i = 0; i < numSamples; ++i)
        {
            g0 = targets[0] + coef * (g0 - targets[0]);
            g1 = targets[1] + coef * (g1 - targets[1]);
            g2 = targets[2] + coef * (g2 - targets[2]);
            const __m128 x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
            const __m128 y = isolate (pairs, x, _mm_set1_ps (g0), _mm_set1_ps (g1), _mm_set1_ps (g2));
            _mm_store_ss (left + i, y);
            _mm_store_ss (right + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        }
        bandGain[0] = g0;
        bandGain[1] = g1;
        bandGain[2] = g2;
        for (int k = 0; k < Isolator::numSections; ++k)
            pairs[k].store (isolators[0].sections[k], isolators[1].sections[k]);
    }
#else
    {
        // Both channels in one pass on local copies of the filters, so their states stay in registers.
        Svf sl[Isolator::numSections], sr[Isolator::numSections];
        std::copy (isolators[0].sections, isolators[0].sections + Isolator::numSections, sl);
        std::copy (isolators[1].sections, isolators[1].sections + Isolator::numSections, sr);
        float g0 = bandGain[0], g1 = bandGain[1], g2 = bandGain[2];
        const float coef = bandCoef;
        for (int i = 0; i < numSamples; ++i)
        {
            g0 = targets[0] + coef * (g0 - targets[0]);
            g1 = targets[1] + coef * (g1 - targets[1]);
            g2 = targets[2] + coef * (g2 - targets[2]);
            left[i] = isolate (sl, left[i], g0, g1, g2);
            right[i] = isolate (sr, right[i], g0, g1, g2);
        }
        bandGain[0] = g0;
        bandGain[1] = g1;
        bandGain[2] = g2;
        std::copy (sl, sl + Isolator::numSections, isolators[0].sections);
        std::copy (sr, sr + Isolator::numSections, isolators[1].sections);
    }
#endif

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
    for (int i = 0; i < numSamples; ++i)
    {
        faderGain = faderTarget + faderCoef * (faderGain - faderTarget);
        left[i] *= faderGain;
        right[i] *= faderGain;
    }
    return faderGain;
}
} // namespace bv::dsp
