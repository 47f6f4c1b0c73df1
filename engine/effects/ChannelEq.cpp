/*
 * Designs three tone bands from decibel gains and runs the ones that are not flat in series over
 * stereo audio. Each block starts with beginBlock, which refreshes coefficients and lists the
 * active bands; filter or filterTogether then relies on that list. Both copy the active bands,
 * spread them over four-lane vectors, run the samples and store the states back, so the sound
 * continues across blocks. filterTogether fills all four lanes by pairing two equalisers.
 */
#include "engine/effects/ChannelEq.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/EffectMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
namespace
{
struct BandShape
{
    int type;
    float frequency;
    float q;
};

constexpr BandShape bandShapes[ChannelEq::numBands] = {
    { Biquad::lowShelf, 100.0f, 0.707f },
    { Biquad::peak, 1000.0f, 0.8f },
    { Biquad::highShelf, 6000.0f, 0.707f },
};

constexpr float bypassDb = 0.05f;
// Smaller than bypassDb, and measured from the last designed gain, so slow drift adds up: steps of
// 0.004 dB from 0 trigger a design on the third.
constexpr float redesignDb = 0.01f;

bool isFlat (float gainDb) noexcept
{
    return std::fabs (gainDb) <= bypassDb;
}

/** A band's coefficients in every lane; lanes a and b hold the states of filter f's
    channels 0 and 1 and filter g's, or of f alone in lanes 0 and 1. */
BiquadLanes biquadLanesOf (const Biquad& f, const Biquad& g) noexcept
{
    // Lanes 0 and 1 share f's coefficient and lanes 2 and 3 share g's, in the same layout as the
    // states below.
    auto each = [&] (float Biquad::*m) { return lanesOf (f.*m, f.*m, g.*m, g.*m); };
    return { each (&Biquad::b0),
             each (&Biquad::b1),
             each (&Biquad::b2),
             each (&Biquad::a1),
             each (&Biquad::a2),
             lanesOf (f.s1[0], f.s1[1], g.s1[0], g.s1[1]),
             lanesOf (f.s2[0], f.s2[1], g.s2[0], g.s2[1]) };
}

// Undoes the state layout of biquadLanesOf. Only the states go back, as the coefficients do not
// change while filtering; without g the upper lanes are dropped.
void keepStates (const BiquadLanes& lanes, Biquad& f, Biquad* g = nullptr) noexcept
{
    storePair (lanes.s1, &f.s1[0], &f.s1[1]);
    storePair (lanes.s2, &f.s2[0], &f.s2[1]);
    if (g != nullptr)
    {
        // storePair takes the two low lanes, so g's states are moved down from lanes 2 and 3
        // first.
        storePair (highHalves (lanes.s1, lanes.s1), &g->s1[0], &g->s1[1]);
        storePair (highHalves (lanes.s2, lanes.s2), &g->s2[0], &g->s2[1]);
    }
}

// Both channels in lanes 0 and 1 (lanes 2 and 3 run on zeros).
template <int count>
void runBands (Biquad* bands, float* left, float* right, int numSamples) noexcept
{
    BiquadLanes lanes[(size_t) count];
    for (int b = 0; b < count; ++b)
        lanes[b] = biquadLanesOf (bands[b], Biquad {});
    for (int i = 0; i < numSamples; ++i)
    {
        Float4 x = pairOf (left[i], right[i]);
        // The bands are in series: each one filters the output of the one before, within the same
        // sample.
        for (auto& band : lanes)
            x = band.tick (x);
        storePair (x, left + i, right + i);
    }
    for (int b = 0; b < count; ++b)
        keepStates (lanes[b], bands[b]);
}

// Two equalisers' bands side by side: the first's channels in lanes 0 and 1, the
// second's in 2 and 3.
template <int count>
void runBandsTogether (Biquad* first, Biquad* second, float* const (&io)[4], int numSamples) noexcept
{
    BiquadLanes lanes[(size_t) count];
    for (int b = 0; b < count; ++b)
        lanes[b] = biquadLanesOf (first[b], second[b]);
    stepFourChannels (io, numSamples, 4, [&lanes] (Float4 x) {
        for (auto& band : lanes)
            x = band.tick (x);
        return x;
    });
    for (int b = 0; b < count; ++b)
        keepStates (lanes[b], first[b], &second[b]);
}
} // namespace

// Computes the coefficients in double precision and leaves the states alone, so a gain change
// while playing does not cut off the filter's tail.
void Biquad::design (int type, float frequency, float q, float gainDb, double sampleRate) noexcept
{
    const double fs = sampleRate;
    const double f = clampDesignFrequency (frequency, fs);

    // A is the square root of the linear gain, and the formulas apply it twice: +6 dB gives A of
    // about 1.413 and a gain of about 1.995 at the centre of a peak.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * 3.14159265358979323846 * f / fs;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * (double) q);
    const double sqA2alpha = 2.0 * std::sqrt (A) * alpha;

    double nb0, nb1, nb2, na0, na1, na2;
    switch (type)
    {
        case lowShelf:
            nb0 = A * ((A + 1.0) - (A - 1.0) * cw + sqA2alpha);
            nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw);
            nb2 = A * ((A + 1.0) - (A - 1.0) * cw - sqA2alpha);
            na0 = (A + 1.0) + (A - 1.0) * cw + sqA2alpha;
            na1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw);
            na2 = (A + 1.0) + (A - 1.0) * cw - sqA2alpha;
            break;
        case peak:
            nb0 = 1.0 + alpha * A;
            nb1 = -2.0 * cw;
            nb2 = 1.0 - alpha * A;
            na0 = 1.0 + alpha / A;
            na1 = -2.0 * cw;
            na2 = 1.0 - alpha / A;
            break;
        case highShelf:
            nb0 = A * ((A + 1.0) + (A - 1.0) * cw + sqA2alpha);
            nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw);
            nb2 = A * ((A + 1.0) + (A - 1.0) * cw - sqA2alpha);
            na0 = (A + 1.0) - (A - 1.0) * cw + sqA2alpha;
            na1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw);
            na2 = (A + 1.0) - (A - 1.0) * cw - sqA2alpha;
            break;
        // Must return here, because the six values are still unset and the divisions below would
        // read them.
        default: return;
    }

    // Divides everything by na0, so the filter can take its leading feedback coefficient as 1 and
    // need not store it.
    b0 = (float) (nb0 / na0);
    b1 = (float) (nb1 / na0);
    b2 = (float) (nb2 / na0);
    a1 = (float) (na1 / na0);
    a2 = (float) (na2 / na0);
}

void ChannelEq::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    clear();
    // An impossible gain, so the first block designs every band for this rate.
    for (auto& g : designedDb)
        g = 1000.0f;
}

void ChannelEq::clear() noexcept
{
    for (auto& b : bands)
        b.clear();
}

// Compares with the gain of the last design rather than that of the last block, and returns early
// when the coefficients are still close enough.
void ChannelEq::updateCoefficients (int band, float gainDb) noexcept
{
    if (std::fabs (gainDb - designedDb[band]) < redesignDb)
        return;

    // Has to come before designedDb is overwritten, as it looks at the previous gain. Going from 0
    // to 3 dB clears the states; going from 3 to 4 dB keeps them.
    if (isFlat (designedDb[band]))
        bands[band].clear(); // the band was bypassed: start it from silence

    const auto& shape = bandShapes[band];
    bands[band].design (shape.type, shape.frequency, shape.q, gainDb, sampleRate);
    designedDb[band] = gainDb;
}

// Gains of 0, 3 and -2 dB give an active list of 1, 2 and a count of 2. The list stays in use
// until the next call.
bool ChannelEq::beginBlock (float lowDb, float midDb, float highDb) noexcept
{
    const float gains[numBands] = { lowDb, midDb, highDb };
    numActive = 0;
    for (int b = 0; b < numBands; ++b)
    {
        // Flat bands are updated too, so that designedDb records the return to flat and the band
        // is cleared when it is next raised.
        updateCoefficients (b, gains[b]);
        if (! isFlat (gains[b]))
            active[numActive++] = b;
    }
    return numActive > 0;
}

void ChannelEq::process (float* left, float* right, int numSamples, float lowDb, float midDb, float highDb) noexcept
{
    if (beginBlock (lowDb, midDb, highDb))
        filter (left, right, numSamples);
}

BV_EACH_CPU void ChannelEq::filter (float* left, float* right, int numSamples) noexcept
{
    // On local copies of the active bands, so their states stay in registers.
    Biquad local[numBands];
    for (int b = 0; b < numActive; ++b)
        local[b] = bands[active[b]];

    // Turns the run-time count into a template argument, so each loop over the bands has a fixed
    // length.
    switch (numActive)
    {
        case 1: runBands<1> (local, left, right, numSamples); break;
        case 2: runBands<2> (local, left, right, numSamples); break;
        default: runBands<3> (local, left, right, numSamples); break;
    }

    // Without this copy back, the next block would start from the old states and click.
    for (int b = 0; b < numActive; ++b)
        bands[active[b]] = local[b];
}

// Runs as many bands as the busier equaliser needs: with one active band in a and three in b, a's
// second and third are the default pass-through. a and b must be different objects, as each gets
// its own states back.
BV_EACH_CPU void ChannelEq::filterTogether (ChannelEq& a, float* aLeft, float* aRight, ChannelEq& b, float* bLeft,
                                            float* bRight, int numSamples) noexcept
{
    // The one with fewer bands goes through pass-through bands (y = x; states of zero,
    // thrown away) to make up the count.
    Biquad localA[numBands], localB[numBands];
    for (int k = 0; k < a.numActive; ++k)
        localA[k] = a.bands[a.active[k]];
    for (int k = 0; k < b.numActive; ++k)
        localB[k] = b.bands[b.active[k]];

    // This order must match the lanes: a's channels in 0 and 1, b's in 2 and 3.
    float* io[4] = { aLeft, aRight, bLeft, bRight };
    switch (std::max (a.numActive, b.numActive))
    {
        case 1: runBandsTogether<1> (localA, localB, io, numSamples); break;
        case 2: runBandsTogether<2> (localA, localB, io, numSamples); break;
        default: runBandsTogether<3> (localA, localB, io, numSamples); break;
    }

    for (int k = 0; k < a.numActive; ++k)
        a.bands[a.active[k]] = localA[k];
    for (int k = 0; k < b.numActive; ++k)
        b.bands[b.active[k]] = localB[k];
}
} // namespace bv::dsp
