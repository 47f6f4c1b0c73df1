/*
 * Renders a deck's channel strip in place: a three-band isolator with kills, a one-knob
 * low-pass/high-pass filter, then the fader and crossfader gain, with a cue send tapped between
 * the filter and the fader. The isolator takes one or two decks in a single pass of four lanes,
 * and the later stages run deck by deck. Coefficients depend on the sample rate, so prepare comes
 * before any audio. After a reset the band gains, filter knob and fader start at their settings;
 * from then on they glide, and their state carries over from block to block.
 */
#include "engine/live/DeckStrip.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
namespace
{
// The damping k is 1/Q, here the square root of 2. Two such sections in a row make a fourth-order
// Linkwitz-Riley slope, 6 dB down at the crossover, whose low and high sides add up flat.
constexpr float butterworthDamping = 1.4142135f;

} // namespace

DeckStripSettings makeDeckStripSettings (ParamReader read, int deck)
{
    // Any deck number other than 1 reads deck 0's parameters.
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
    // The bottom of the range counts as a kill: -40 dB would otherwise still pass 0.01 of the
    // band.
    if (killed || db <= -39.99f)
        return 0.0f;
    return std::pow (10.0f, db / 20.0f);
}

// Both gains stay within 0 to 1, and x = 0 is A alone, x = 1 B alone.
void crossfaderGains (float x, int curve, float& gainA, float& gainB) noexcept
{
    x = std::clamp (x, 0.0f, 1.0f);
    switch (curve)
    {
        // Linear: the gains add up to 1, so each deck is at 0.5 in the middle.
        case 0:
            gainA = 1.0f - x;
            gainB = x;
            break;
        // Cut: both decks are at full level from 0.06 to 0.94, and each fades only in the last
        // 0.06 at the far end. For x = 0.03, B is at 0.5 and A at 1.
        case 2:
            gainA = std::min (1.0f, (1.0f - x) / 0.06f);
            gainB = std::min (1.0f, x / 0.06f);
            break;
        // Constant power, also for unknown curve numbers: the squares add up to 1, with about
        // 0.707 each in the middle.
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
    // The cap keeps the tangent below its pole at half the sample rate. At 48 kHz it is 21600 Hz
    // and both crossovers keep their nominal values.
    const double crossLow = std::min (250.0, 0.45 * fs);
    const double crossHigh = std::min (2500.0, 0.45 * fs);
    for (int i = 0; i < numSections; ++i)
    {
        // Sections 0 to 2 work at the lower crossover, the rest at the upper one; isolate relies
        // on this layout.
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
// One section's step and its outputs. A filter on its own keeps them as its last
// outputs; filters in lanes keep them only when asked (for the last sample of a block),
// as storing nine sections' outputs at every sample costs more than the filtering.
template <bool keep, typename T>
inline typename StateVariableFilter<T>::Outputs stepSection (StateVariableFilter<T>& s, T x) noexcept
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

// The three bands' filter chain, for one channel (float) or one in each lane.
template <bool keep = true, typename T>
inline T isolate (StateVariableFilter<T>* s, T x, T lowGain, T midGain, T highGain) noexcept
{
    // Each split's first low-pass and first high-pass are one section: the same filter
    // of the same input, whose low and high outputs they are. The longest chain (the
    // upper split, then the high band) first, the others between.
    const auto lowerSplit = stepSection<keep> (s[0], x);
    // The second low-pass and high-pass (sections 1 and 2) complete the fourth-order slopes that
    // section 0 began.
    const T lowFirst = lowerSplit.low, upperFirst = lowerSplit.high;
    const T upper = stepSection<keep> (s[2], upperFirst).high;
    const T lowBand = stepSection<keep> (s[1], lowFirst).low;
    const auto upperSplit = stepSection<keep> (s[3], upper);
    const T midFirst = upperSplit.low, highFirst = upperSplit.high;
    // The low band passes an all-pass at the upper crossover so its phase matches the split there.
    const T allpassedLow = lowBand - 2.0f * s[6].k * stepSection<keep> (s[6], lowBand).band;
    const T high = stepSection<keep> (s[5], highFirst).high;
    const T mid = stepSection<keep> (s[4], midFirst).low;

    // With all three gains at 1 the bands add up to an all-pass of the input: the level is flat
    // and only the phase changes.
    return allpassedLow * lowGain + mid * midGain + high * highGain;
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
    // coef is the share of the remaining distance to the knob that is left after each sample.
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

    // Both values must be near zero: a knob just returned to the centre still has its glide to
    // finish. The cleared filters start from silence when the knob next moves.
    if (std::fabs (v) < 1.0e-4f && std::fabs (current) < 1.0e-4f)
    {
        current = 0.0f;
        filters[0].clear();
        filters[1].clear();
        return;
    }

    // The knob glides at every sample, but the costly cutoff and coefficients are worked out once
    // per 16 samples, from the value at the end of the run.
    for (int start = 0; start < numSamples; start += 16)
    {
        const int len = std::min (16, numSamples - start);
        for (int i = 0; i < len; ++i)
            current = v + coef * (current - v);

        const float a = std::fabs (current);
        const bool highPass = current > 0.0f;
        // To the right the high-pass rises from 20 Hz to 10 kHz, to the left the low-pass falls
        // from 20 kHz to 60 Hz. At 0.5 and -0.5 that gives about 447 Hz and 1095 Hz.
        const float cutoff = highPass ? 20.0f * std::pow (500.0f, a) : 20000.0f * std::pow (0.003f, a);
        const float q = 0.8f + 0.6f * a;
        for (auto& f : filters)
            f.setParameters (cutoff, q, sampleRate);
        // The filter fades in over the first 5 % of travel (a = 0.025 gives half), so the change
        // between low-pass and high-pass at the centre happens while the output is almost dry.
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
    // The cue level is zeroed here but not in reset, so a reset leaves a cue fade where it was.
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
    // On the first block after a reset the gains jump to their targets, which spares it a glide
    // from stale values.
    if (snapBands)
    {
        std::copy (targets, targets + 3, bandGain);
        snapBands = false;
    }
}

// strips[0] must be set; strips[1] may be null, and then io[2], io[3] and settings[1] are not
// used.
BV_EACH_CPU void DeckStrip::isolateBands (DeckStrip* strips[2], float* const (&io)[4], int numSamples,
                                          const DeckStripSettings* settings[2]) noexcept
{
    const int count = strips[1] != nullptr ? 2 : 1;
    float targets[2][3] {};
    float gains[2][3] {};
    for (int d = 0; d < count; ++d)
    {
        // This must precede the copy below, as it may snap bandGain.
        strips[d]->beginBands (*settings[d], targets[d]);
        std::copy (strips[d]->bandGain, strips[d]->bandGain + 3, gains[d]);
    }
    // Up to four channels at once, a lane each; a lone strip runs copies of its own in
    // the last two lanes and throws them away.
    auto& own = strips[0]->isolators;
    auto& other = count == 2 ? strips[1]->isolators : strips[0]->isolators;
    SvfLanes lanes[Isolator::numSections];
    for (int k = 0; k < Isolator::numSections; ++k)
        lanes[k] = svfLanesOf (own[0].sections[k], own[1].sections[k], other[0].sections[k], other[1].sections[k]);
    // A lone strip's spare lanes have gains, targets and coefficient of 0, so they stand still and
    // never hold up the settled test.
    const float coef0 = strips[0]->bandCoef, coef1 = count == 2 ? strips[1]->bandCoef : 0.0f;
    float* const l0 = io[0];
    float* const r0 = io[1];
    float* const l1 = count == 2 ? io[2] : io[0];
    float* const r1 = count == 2 ? io[3] : io[1];
    // The band gains glide towards their targets, deck 0's in lanes 0 and 1, deck 1's in 2 and 3.
    Float4 g[3], t[3];
    const Float4 coef = lanesOf (coef0, coef0, coef1, coef1);
    for (int b = 0; b < 3; ++b)
    {
        g[b] = lanesOf (gains[0][b], gains[0][b], gains[1][b], gains[1][b]);
        t[b] = lanesOf (targets[0][b], targets[0][b], targets[1][b], targets[1][b]);
    }
    auto step = [&] (Float4 (&v)[3]) {
        for (int b = 0; b < 3; ++b)
            v[b] = t[b] + coef * (v[b] - t[b]);
    };
    // Where a step of the glide gives back the very gains it took, they have settled
    // and stand still for the block.
    Float4 next[3] = { g[0], g[1], g[2] };
    step (next);
    // The test compares with a further step, not with the target, because rounding can stall a
    // glide just short of it. One moving gain keeps all of them gliding.
    bool settled = true;
    for (int b = 0; b < 3; ++b)
        settled = settled && sameBits (next[b], g[b]);
    // The glide is passed in as a callable, so a settled block runs a loop with no gain arithmetic
    // in it.
    auto run = [&] (auto glide) {
        // The sections keep their outputs at the block's last sample only.
        const int last = numSamples - 1;
        stepFourChannels ({ l0, r0, l1, r1 }, last, 2 * count, [&] (Float4 x) {
            glide();
            return isolate<false> (lanes, x, g[0], g[1], g[2]);
        });
        // An empty block has last = -1 and skips this; a block of one sample is worked here alone.
        if (last >= 0)
            stepFourChannels ({ l0 + last, r0 + last, l1 + last, r1 + last }, 1, 2 * count, [&] (Float4 x) {
                glide();
                return isolate<true> (lanes, x, g[0], g[1], g[2]);
            });
    };
    if (settled)
        run ([] {});
    else
        run ([&] { step (g); });
    for (int b = 0; b < 3; ++b)
    {
        // Both channels of a deck share their gains, so one lane of each pair is enough.
        gains[0][b] = laneOf<0> (g[b]);
        gains[1][b] = laneOf<2> (g[b]);
    }
    for (int k = 0; k < Isolator::numSections; ++k)
        storeLanes (lanes[k], &own[0].sections[k], &own[1].sections[k], count == 2 ? &other[0].sections[k] : nullptr,
                    count == 2 ? &other[1].sections[k] : nullptr);
    for (int d = 0; d < count; ++d)
        std::copy (gains[d], gains[d] + 3, strips[d]->bandGain);
}

float DeckStrip::process (float* left, float* right, int numSamples, const DeckStripSettings& s, float crossfaderGain,
                          float* cueLeft, float* cueRight, bool cueOn) noexcept
{
    // One deck on its own; two decks can instead share an isolateBands call and then each go
    // through finish.
    DeckStrip* strips[2] = { this, nullptr };
    const DeckStripSettings* settings[2] = { &s, nullptr };
    isolateBands (strips, { left, right, nullptr, nullptr }, numSamples, settings);
    return finish (left, right, numSamples, s, crossfaderGain, cueLeft, cueRight, cueOn);
}

BV_EACH_CPU float DeckStrip::finish (float* left, float* right, int numSamples, const DeckStripSettings& s,
                                     float crossfaderGain, float* cueLeft, float* cueRight, bool cueOn) noexcept
{
    // The cue is taken after this filter and before the fader, so a deck can be heard in the cue
    // with its fader down.
    djFilter.process (left, right, numSamples, s.filter);

    if (cueLeft != nullptr && cueRight != nullptr)
    {
        // Once switched off, the cue glides down to 0.0001 (-80 dB) before the mixing is skipped,
        // which avoids a click.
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
                // The cue is added to what the buffers already hold, so they must hold valid
                // samples on entry.
                cueLeft[i] += cueLevel * left[i];
                cueRight[i] += cueLevel * right[i];
            }
        }
    }
    else if (! cueOn)
    {
        // With no cue buffers there is nothing to fade, so the level drops at once.
        cueLevel = 0.0f;
    }

    const float fader = std::clamp (s.fader, 0.0f, 1.0f);
    // Squaring gives the fader a finer lower range: 0.5 becomes 0.25, about -12 dB.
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
    // The gain reached at the last sample, crossfader included, which is also where the next
    // block's glide starts.
    return faderGain;
}
} // namespace bv::dsp
