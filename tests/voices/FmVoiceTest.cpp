/*
 * Plays FmVoice through prepare, noteOn, render and noteOff and measures the rendered audio for
 * pitch, sidebands, release time, loudness and finite output, reading the voice's own state where
 * a glide or envelope is in question. Each test prepares a fresh voice before its first note. The
 * voice carries its phase, pitch and envelopes from one render to the next, so successive renderFm
 * calls continue the same sound and their order is part of the test. Most pitch and level checks
 * use steadyFm, which takes the moving parts out of the tone.
 */
#include "Measure.h"
#include "engine/voices/FmVoice.h"
#include "engine/voices/VoiceSettings.h"

#include <gtest/gtest.h>

using namespace voicetest;
using bv::dsp::FmSettings;
using bv::dsp::FmVoice;

namespace
{
// Renders in blocks of 441 samples with a shorter last one, into buffers that start at zero, so
// what they hold afterwards came from the voice. Both channels must match exactly, which is why
// returning the left one is enough.
Signal renderFm (FmVoice& v, const FmSettings& s, double seconds)
{
    Signal left ((size_t) at (seconds)), right ((size_t) at (seconds));
    for (int i = 0; i < (int) left.size(); i += 441)
        v.render (left.data() + i, right.data() + i, std::min (441, (int) left.size() - i), s);
    for (size_t i = 0; i < left.size(); ++i)
        if (left[i] != right[i])
            ADD_FAILURE() << "channels differ at " << i;
    return left;
}

/** A steady FM tone: constant index, full sustain, no feedback or drive. */
FmSettings steadyFm (float ratio, float index)
{
    FmSettings s;
    s.ratio = ratio;
    s.index = index;
    s.envAmount = 0.0f;
    s.feedback = 0.0f;
    s.sustain = 1.0f;
    s.drive = 0.0f;
    return s;
}

// Equal temperament around note 69 at 440 Hz: note 57 is twelve steps down, so 440 * 2^-1 = 220
// Hz.
double noteHz (int note)
{
    return 440.0 * std::exp2 ((note - 69) / 12.0);
}
} // namespace

TEST (FmVoice, IdleVoiceAddsNothing)
{
    FmVoice v;
    v.prepare (fs);
    Signal l (512, 0.25f), r (512, -0.5f);
    v.render (l.data(), r.data(), 512, FmSettings {});
    EXPECT_EQ (peak (l), 0.25f);
    EXPECT_EQ (peak (r), 0.5f);
}

TEST (FmVoice, CarrierSoundsAtTheNote)
{
    for (int note : { 36, 48, 60, 72 })
    {
        SCOPED_TRACE (note);
        FmVoice v;
        v.prepare (fs);
        v.noteOn (note, 1.0f, false, false);
        // At ratio 2 the first upper sideband would fall on f + 2f = 3f, so the check at 3f below
        // would show any modulation left at index 0.
        const auto out = renderFm (v, steadyFm (2.0f, 0.0f), 0.6);
        const double f = noteHz (note);
        EXPECT_NEAR (crossingFrequency (out, 0.1, 0.6), f, 0.002 * f);
        // Index 0: a pure sine, no sidebands.
        EXPECT_LT (amplitudeAt (out, 3.0 * f, 0.1, 0.6), 1.0e-3 * amplitudeAt (out, f, 0.1, 0.6));
    }
}

TEST (FmVoice, SidebandsFollowTheBesselFunctionsOfTheIndex)
{
    struct Case
    {
        float ratioParameter; // "fmRatio" choice index
        float ratio;
        float index;
    };
    for (auto c : { Case { 5.0f, 4.0f, 1.0f }, Case { 2.0f, 1.5f, 1.5f }, Case { 4.0f, 3.0f, 2.0f } })
    {
        SCOPED_TRACE (::testing::Message() << "ratio " << c.ratio << " index " << c.index);
        auto s = steadyFm (0.0f, c.index);
        // The lookup answers the ratio's choice index and NaN for every other id, so just the
        // ratio is taken from the result; the other settings stay those of steadyFm.
        s.ratio = bv::dsp::makeFmSettings ([&] (const char* id) {
                      return std::string (id) == "fmRatio" ? c.ratioParameter : std::nanf ("");
                  }).ratio;
        ASSERT_FLOAT_EQ (s.ratio, c.ratio);

        FmVoice v;
        v.prepare (fs);
        v.noteOn (57, 1.0f, false, false); // 220 Hz carrier
        const auto out = renderFm (v, s, 1.0);
        // Ratios where no lower sideband folds onto a measured line.
        const double fc = 220.0, fm = c.ratio * fc;
        const double carrier = amplitudeAt (out, fc, 0.2, 1.0);
        // Dividing by the carrier cancels the voice's overall gain, leaving |Jn / J0|. For index 1
        // that is 0.440 / 0.765 = 0.575 at n = 1 and 0.115 / 0.765 = 0.150 at n = 2. The indices
        // stay below 2.405, where J0 and with it the carrier would vanish.
        const double j0 = std::cyl_bessel_j (0.0, (double) c.index);
        for (int n : { 1, 2 })
        {
            const double side = amplitudeAt (out, fc + n * fm, 0.2, 1.0);
            EXPECT_NEAR (side / carrier, std::fabs (std::cyl_bessel_j ((double) n, (double) c.index) / j0), 0.03) << n;
        }
        // Between the sidebands there is nothing.
        EXPECT_LT (amplitudeAt (out, fc + 0.25 * fm, 0.2, 1.0), 0.01 * carrier);
    }
}

TEST (FmVoice, LastNoteWinsAndOnlyOnePitchSounds)
{
    FmVoice v;
    v.prepare (fs);
    const auto s = steadyFm (1.0f, 0.0f);
    v.noteOn (60, 1.0f, false, false);
    renderFm (v, s, 0.1);
    v.noteOn (67, 1.0f, false, false);
    const auto out = renderFm (v, s, 0.5);
    EXPECT_NEAR (crossingFrequency (out, 0.05, 0.5), noteHz (67), 0.5);
    EXPECT_LT (amplitudeAt (out, noteHz (60), 0.05, 0.5), 0.01 * amplitudeAt (out, noteHz (67), 0.05, 0.5));
}

TEST (FmVoice, HeldLegatoNoteGlidesWithoutRestartingTheEnvelopes)
{
    FmVoice v;
    v.prepare (fs);
    FmSettings s; // default index envelope
    s.glide = 0.05f;
    v.noteOn (48, 1.0f, false, false);
    renderFm (v, s, 0.3);
    const float indexEnvBefore = v.getIndexEnv();
    const int stageBefore = v.getStage();
    v.noteOn (60, 1.0f, false, true);
    // With the gate still open, the legato note leaves stage, index envelope and current pitch as
    // they were at the moment of noteOn; the pitch moves during the renders that follow.
    EXPECT_EQ (v.getStage(), stageBefore);
    EXPECT_FLOAT_EQ (v.getIndexEnv(), indexEnvBefore);
    EXPECT_FLOAT_EQ (v.getCurrentNote(), 48.0f);
    renderFm (v, s, 0.01);
    EXPECT_GT (v.getCurrentNote(), 48.5f);
    EXPECT_LT (v.getCurrentNote(), 59.5f);
    renderFm (v, s, 0.5);
    EXPECT_NEAR (v.getCurrentNote(), 60.0f, 0.01f);

    // After the gate closes, a legato note starts the envelopes again (and glides).
    v.noteOff();
    renderFm (v, s, 0.01);
    v.noteOn (55, 1.0f, false, true);
    EXPECT_EQ (v.getStage(), (int) bv::dsp::AdsrEnvelope::attack);
    EXPECT_FLOAT_EQ (v.getIndexEnv(), 1.0f);
}

TEST (FmVoice, NoteOffReleasesInTheReleaseTime)
{
    for (float release : { 0.05f, 0.3f })
    {
        SCOPED_TRACE (release);
        FmVoice v;
        v.prepare (fs);
        auto s = steadyFm (2.0f, 0.0f);
        s.release = release;
        v.noteOn (69, 1.0f, false, false);
        const auto held = renderFm (v, s, 0.2);
        const double before = rmsAt (held, 0.15, 0.2);
        v.noteOff(); // all-notes-off does the same
        EXPECT_FALSE (v.isGateOn());
        // The level is expected to fall 60 dB in the release time, so -30 dB at half of it and
        // -100 dB at 5/3 of it. For 0.3 s that is 0.15 s and 0.5 s, inside the 0.59 s rendered.
        const auto tail = renderFm (v, s, 1.8 * release + 0.05); // idle at -100 dB
        const double period = 1.0 / 440.0; // windows of whole periods
        EXPECT_NEAR (dB (rmsAt (tail, 0.5 * release - period, 0.5 * release + period) / before), -30.0, 1.0);
        EXPECT_TRUE (v.isIdle());
        Signal l (256), r (256);
        v.render (l.data(), r.data(), 256, s);
        EXPECT_EQ (peak (l), 0.0f);
    }
}

TEST (FmVoice, AccentIsLouderAndBrighter)
{
    FmSettings s;
    s.accent = 1.0f;
    Signal outs[2];
    for (int accent = 0; accent < 2; ++accent)
    {
        FmVoice v;
        v.prepare (fs);
        v.noteOn (57, 0.8f, accent == 1, false);
        outs[accent] = renderFm (v, s, 0.1);
    }
    // Both notes have velocity 0.8, so the accent flag alone makes the difference; a factor of 1.2
    // is about 1.6 dB.
    EXPECT_GT (rmsAt (outs[1], 0.0, 0.1), 1.2 * rmsAt (outs[0], 0.0, 0.1));
}

TEST (FmVoice, ParameterCornersStayFinite)
{
    struct Range
    {
        float FmSettings::*field;
        float lo, hi;
    };
    const Range ranges[] = {
        { &FmSettings::ratio, 0.5f, 8.0f },       { &FmSettings::fine, -50.0f, 50.0f },
        { &FmSettings::index, 0.0f, 8.0f },       { &FmSettings::envAmount, 0.0f, 10.0f },
        { &FmSettings::envDecay, 0.01f, 2.0f },   { &FmSettings::feedback, 0.0f, 1.0f },
        { &FmSettings::attack, 0.0005f, 1.0f },   { &FmSettings::decay, 0.01f, 2.0f },
        { &FmSettings::sustain, 0.0f, 1.0f },     { &FmSettings::release, 0.005f, 2.0f },
        { &FmSettings::glide, 0.0f, 0.5f },       { &FmSettings::drive, 0.0f, 1.0f },
        { &FmSettings::cutoff, 20.0f, 20000.0f }, { &FmSettings::accent, 0.0f, 1.0f },
        { &FmSettings::gain, 0.0f, 1.995f },
    };
    for (int corner = 0; corner < 3; ++corner)
        for (int note : { 0, 48, 127 })
        {
            FmSettings s;
            // Corner 0 puts every listed field at its low end, corner 2 at its high end, and
            // corner 1 keeps the defaults.
            if (corner != 1)
                for (const auto& r : ranges)
                    s.*(r.field) = corner == 0 ? r.lo : r.hi;
            SCOPED_TRACE (::testing::Message() << "corner " << corner << " note " << note);
            FmVoice v;
            v.prepare (fs);
            v.noteOn (note, 1.0f, true, false);
            auto out = renderFm (v, s, 0.2);
            // A legato note while the gate is open, mirrored across the keyboard: note 0 is
            // followed by 127, the widest glide, and 48 by 79.
            v.noteOn (127 - note, 1.0f, true, true);
            const auto more = renderFm (v, s, 0.2);
            out.insert (out.end(), more.begin(), more.end());
            v.noteOff();
            const auto tail = renderFm (v, s, 0.2);
            out.insert (out.end(), tail.begin(), tail.end());
            EXPECT_TRUE (allFinite (out));
            EXPECT_LT (peak (out), 4.0f);
        }
}
