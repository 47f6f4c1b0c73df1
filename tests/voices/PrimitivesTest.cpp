// The shared building blocks at their limits: the filter's cutoff clamps and
// damping floor, the envelope time floor, polyBLEP with no phase movement, and two
// filters in series in lanes.

#include "engine/dsp/DspPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

using bv::dsp::Svf;

namespace
{
Svf filterAt (float cutoff, float q, double fs)
{
    Svf f;
    f.setParameters (cutoff, q, fs);
    return f;
}

void expectSameCoefficients (const Svf& a, const Svf& b)
{
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
    EXPECT_EQ (a.a3, b.a3);
    EXPECT_EQ (a.k, b.k);
}
} // namespace

TEST (Primitives, SvfCutoffIsClampedToTenHertzAndFortyFivePercentOfTheRate)
{
    struct Case
    {
        float cutoff;
        double fs;
        float clampedTo;
    };
    const Case cases[] = {
        { 0.0f, 44100.0, 10.0f },        { -500.0f, 44100.0, 10.0f },   { 9.99f, 48000.0, 10.0f },
        { 30000.0f, 44100.0, 19845.0f }, { 1.0e9f, 48000.0, 21600.0f }, { 19845.0f, 44100.0, 19845.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cutoff);
        EXPECT_EQ (Svf::clampCutoff (c.cutoff, c.fs), c.clampedTo);
        expectSameCoefficients (filterAt (c.cutoff, 0.7f, c.fs), filterAt (c.clampedTo, 0.7f, c.fs));

        // The clamped filter's coefficients follow the formulas.
        const float g = std::tan (3.1415927f * c.clampedTo / (float) c.fs);
        const float k = 1.0f / 0.7f;
        const auto f = filterAt (c.cutoff, 0.7f, c.fs);
        EXPECT_FLOAT_EQ (f.a1, 1.0f / (1.0f + g * (g + k)));
        EXPECT_FLOAT_EQ (f.a2, g * f.a1);
        EXPECT_FLOAT_EQ (f.a3, g * f.a2);
    }
}

TEST (Primitives, SvfQualityBelowTheFloorGivesDampingTwenty)
{
    for (float q : { 0.0f, 0.01f, -3.0f, 0.05f })
        EXPECT_FLOAT_EQ (filterAt (1000.0f, q, 44100.0).k, 20.0f) << q;
    EXPECT_FLOAT_EQ (filterAt (1000.0f, 1.2f, 44100.0).k, 1.0f / 1.2f);

    // The coefficients change without touching the states.
    Svf f = filterAt (1000.0f, 0.7f, 44100.0);
    f.tick (1.0f);
    const float s1 = f.ic1eq, s2 = f.ic2eq;
    f.setParameters (5000.0f, 0.0f, 44100.0);
    EXPECT_EQ (f.ic1eq, s1);
    EXPECT_EQ (f.ic2eq, s2);
}

TEST (Primitives, EnvelopeTimeOfZeroUsesTheTenthOfAMillisecondFloor)
{
    EXPECT_EQ (bv::dsp::decayCoef (0.0, 48000.0), bv::dsp::decayCoef (0.0001, 48000.0));
    EXPECT_EQ (bv::dsp::decayCoef (-1.0, 48000.0), bv::dsp::decayCoef (0.0001, 48000.0));
    // A level multiplied by the coefficient for one second falls 60 dB.
    EXPECT_NEAR (std::pow ((double) bv::dsp::decayCoef (1.0, 48000.0), 48000.0), 0.001, 1e-5);
}

TEST (Primitives, PolyBlepWithIncrementZeroAddsNoCorrection)
{
    for (float p : { 0.0f, 0.25f, 0.5f, 0.999f })
    {
        EXPECT_EQ (bv::dsp::polyBlep (p, 0.0f), 0.0f) << p;

        float phase = p;
        EXPECT_EQ (bv::dsp::polyBlepSaw (phase, 0.0f), 2.0f * p - 1.0f) << p;
        EXPECT_EQ (phase, p);

        EXPECT_EQ (bv::dsp::polyBlepPulse (p, 0.0f, 0.5f), p < 0.5f ? 1.0f : -1.0f) << p;
    }

    // With a real increment the corrections do apply next to the jumps.
    float phase = 0.995f;
    EXPECT_NE (bv::dsp::polyBlepSaw (phase, 0.01f), 2.0f * phase - 1.0f);
}

TEST (Primitives, DecibelsAtOrBelowMinus96GiveExactlyZero)
{
    struct Case
    {
        float db, gain;
    };
    for (const auto& c : { Case { -96.0f, 0.0f }, Case { -120.0f, 0.0f }, Case { -INFINITY, 0.0f }, Case { 0.0f, 1.0f },
                           Case { -6.0f, 0.5011872f }, Case { 6.0f, 1.9952623f } })
        EXPECT_FLOAT_EQ (bv::dsp::gainFromDb (c.db), c.gain) << c.db;
    EXPECT_GT (bv::dsp::gainFromDb (-95.9f), 0.0f);
    EXPECT_EQ (bv::dsp::gainFromDb (-96.0f), 0.0f); // exact, not merely tiny
}
