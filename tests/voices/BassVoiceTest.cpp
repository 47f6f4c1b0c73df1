#include "Measure.h"
#include "engine/voices/BassVoice.h"

#include <gtest/gtest.h>

using namespace voicetest;
using bv::dsp::BassSettings;
using bv::dsp::BassVoice;

namespace
{
struct Stereo
{
    Signal left, right;
};

/** Renders in sub-blocks of `block` samples, calling `action` before each with
    the sample index, so a test can act at a given time (a multiple of block). */
template <typename Action>
Stereo renderBass (BassVoice& v, const BassSettings& s, double seconds, Action&& action, int block = 63)
{
    Stereo out { Signal ((size_t) at (seconds)), Signal ((size_t) at (seconds)) };
    const int n = (int) out.left.size();
    for (int i = 0; i < n; i += block)
    {
        action (i);
        v.render (out.left.data() + i, out.right.data() + i, std::min (block, n - i), s);
    }
    return out;
}

Stereo renderNote (const BassSettings& s, int note, double seconds, int block = 63)
{
    BassVoice v;
    v.prepare (fs);
    v.noteOn (note, 1.0f, false, false);
    return renderBass (
        v, s, seconds, [] (int) {}, block);
}

/** A steady, clean voice: full sustain, no drive, no filter movement. */
BassSettings steady()
{
    BassSettings s;
    s.sustain = 1.0f;
    s.drive = 0.0f;
    s.envAmount = 0.0f;
    s.cutoff = 16000.0f;
    s.resonance = 0.0f;
    return s;
}
} // namespace

TEST (BassVoice, IdleVoiceAddsNothing)
{
    BassVoice v;
    v.prepare (fs);
    const auto out = renderBass (v, BassSettings {}, 0.1, [] (int) {});
    EXPECT_EQ (peak (out.left), 0.0f);
    EXPECT_EQ (peak (out.right), 0.0f);
}

TEST (BassVoice, FundamentalIsTheNoteFrequency)
{
    struct Case
    {
        int root, offset;
    };
    for (auto c : { Case { 36, 0 }, Case { 36, 7 }, Case { 24, 12 }, Case { 48, -5 } })
    {
        const int note = c.root + c.offset;
        SCOPED_TRACE (note);
        auto s = steady();
        s.cutoff = 600.0f;
        s.subLevel = 0.0f;
        const auto out = renderNote (s, note, 0.6);
        const double f = 440.0 * std::exp2 ((note - 69) / 12.0);
        EXPECT_NEAR (strongestFrequency (out.left, 0.5 * f, 3.0 * f, 0.25, 0.1, 0.6), f, 0.6);
    }
}

TEST (BassVoice, SubSoundsAloneOctavesBelowTheNote)
{
    for (int octave : { 0, 1, 2 })
    {
        SCOPED_TRACE (octave);
        auto s = steady();
        s.sawLevel = 0.0f;
        s.subOctave = octave;
        const auto out = renderNote (s, 57, 0.6); // A3, 220 Hz
        const double f = 220.0 / std::exp2 (octave);
        EXPECT_NEAR (crossingFrequency (out.left, 0.1, 0.6), f, 0.01 * f);
        // A pure sine: nothing at the second harmonic.
        EXPECT_LT (amplitudeAt (out.left, 2.0 * f, 0.1, 0.6), 0.01 * amplitudeAt (out.left, f, 0.1, 0.6));
    }
    auto s = steady();
    s.sawLevel = 0.0f;
    s.subLevel = 0.0f;
    EXPECT_EQ (peak (renderNote (s, 57, 0.2).left), 0.0f);
}

// The resonance is the filter's: at 0.9 the harmonic at the cutoff stands about 26 dB
// above where it stands at 0 (its peak is the filter's Q, 11.9 against 0.6).
TEST (BassVoice, ResonanceLiftsTheHarmonicAtTheCutoff)
{
    const double f = 440.0 * std::exp2 ((36 - 69) / 12.0), cutoff = 8.0 * f;
    auto levelAtCutoff = [&] (float resonance, int block) {
        auto s = steady();
        s.sawDetune = 0.0f; // the saws in tune, so the harmonics are lines
        s.subLevel = 0.0f;
        s.cutoff = (float) cutoff;
        s.resonance = resonance;
        return amplitudeAt (renderNote (s, 36, 0.6, block).left, cutoff, 0.2, 0.6);
    };
    for (const int block : { 63, 512 })
        EXPECT_GT (levelAtCutoff (0.9f, block), 12.0 * levelAtCutoff (0.0f, block)) << "blocks of " << block;
}

// The output's DC blocker (25 Hz) passes an 82 Hz sub at its level, 0.8 x sub level
// x 0.995.
TEST (BassVoice, DcBlockerPassesTheSubAtItsLevel)
{
    auto s = steady();
    s.sawLevel = 0.0f;
    s.subOctave = 0;
    const double expected = 0.8 * s.subLevel * 0.995;
    for (const int block : { 63, 512 })
    {
        const auto out = renderNote (s, 40, 0.6, block); // E2, 82.4 Hz
        EXPECT_NEAR (amplitudeAt (out.left, 440.0 * std::exp2 ((40 - 69) / 12.0), 0.2, 0.6), expected, 0.02 * expected)
            << "blocks of " << block;
    }
}

TEST (BassVoice, HeldLegatoNoteGlidesWithoutRestartingTheEnvelope)
{
    auto s = steady();
    s.sawLevel = 0.0f; // the sub alone shows the pitch cleanly
    s.subOctave = 0;
    s.glide = 0.05f;
    BassVoice v;
    v.prepare (fs);
    int stageAfterSlide = -1;
    float levelBefore = 0.0f;
    const int slideAt = at (0.3);
    const auto out = renderBass (v, s, 0.8, [&] (int i) {
        if (i == 0)
            v.noteOn (45, 1.0f, false, false);
        if (i == slideAt)
        {
            levelBefore = v.getAmpLevel();
            v.noteOn (57, 1.0f, false, true);
            stageAfterSlide = v.getStage();
        }
    });
    EXPECT_EQ (stageAfterSlide, (int) bv::dsp::AdsrEnvelope::sustain);
    EXPECT_FLOAT_EQ (levelBefore, 1.0f);
    EXPECT_NEAR (crossingFrequency (out.left, 0.1, 0.3), 110.0, 1.0);
    // Mid-glide the pitch lies between the notes, then settles on the new one.
    const double mid = crossingFrequency (out.left, 0.31, 0.33);
    EXPECT_GT (mid, 120.0);
    EXPECT_LT (mid, 210.0);
    EXPECT_NEAR (crossingFrequency (out.left, 0.6, 0.8), 220.0, 1.0);
    // The level runs on through the slide: no dip.
    EXPECT_NEAR (rmsAt (out.left, 0.3, 0.34), rmsAt (out.left, 0.26, 0.3), 0.05 * rmsAt (out.left, 0.26, 0.3));
}

TEST (BassVoice, NonLegatoAndShortGlideJumpAtOnce)
{
    struct Case
    {
        bool legato;
        float glide;
        bool restarts;
    };
    for (auto c : { Case { false, 0.05f, true }, Case { true, 0.0005f, false } })
    {
        SCOPED_TRACE (c.legato);
        auto s = steady();
        s.glide = c.glide;
        BassVoice v;
        v.prepare (fs);
        v.noteOn (45, 1.0f, false, false);
        renderBass (v, s, 0.2, [] (int) {});
        v.noteOn (57, 1.0f, false, c.legato);
        EXPECT_EQ (v.getStage() == bv::dsp::AdsrEnvelope::attack, c.restarts);
        Signal l (1), r (1);
        v.render (l.data(), r.data(), 1, s);
        EXPECT_FLOAT_EQ (v.getCurrentNote(), 57.0f);
    }
}

TEST (BassVoice, AccentedLegatoNoteLiftsTheFilterEnvelope)
{
    BassSettings s;
    BassVoice v;
    v.prepare (fs);
    v.noteOn (40, 1.0f, false, false);
    renderBass (v, s, 0.5, [] (int) {});
    ASSERT_LT (v.getFilterEnv(), 0.1f);
    v.noteOn (43, 1.0f, true, true);
    EXPECT_FLOAT_EQ (v.getFilterEnv(), 0.8f);
    EXPECT_NE (v.getStage(), bv::dsp::AdsrEnvelope::attack);
}

TEST (BassVoice, KickDucksAndTheLevelRecoversInDuckTime)
{
    struct Case
    {
        float duck, duckTime, velocity;
        bool accent;
    };
    for (auto c : { Case { 1.0f, 0.14f, 1.0f, false }, Case { 0.6f, 0.3f, 1.0f, false },
                    Case { 1.0f, 0.1f, 1.0f, true }, Case { 0.8f, 0.2f, 0.5f, false } })
    {
        SCOPED_TRACE (::testing::Message() << "duck " << c.duck << " time " << c.duckTime);
        auto s = steady();
        s.sawLevel = 0.0f;
        s.subOctave = 0;
        s.duck = c.duck;
        s.duckTime = c.duckTime;
        BassVoice v;
        v.prepare (fs);
        v.noteOn (69, 1.0f, false, false); // 440 Hz sub
        const int kickAt = at (0.2);
        const auto out = renderBass (v, s, 0.2 + 1.2 * c.duckTime, [&] (int i) {
            if (i == kickAt)
                v.duckFromKick (c.velocity, c.accent);
        });
        const double reference = rmsAt (out.left, 0.1, 0.2);
        const double level = std::min (1.0, c.velocity * (c.accent ? 1.2 : 1.0));
        // Compare one-period windows against the falling duck level.
        for (double t : { 0.0, 0.1, 0.3, 0.6, 1.0 })
        {
            const double t0 = 0.2 + t * c.duckTime;
            const int b = at (t0), e = b + 100; // 100 samples = one 441 Hz period
            double meanGain = 0.0;
            for (int i = b; i < e; ++i)
                meanGain += 1.0 - c.duck * level * std::pow (0.001, (i - kickAt) / (c.duckTime * fs));
            meanGain /= (e - b);
            EXPECT_NEAR (rms (out.left, b, e) / reference, meanGain, 0.05) << t;
        }
    }
}

TEST (BassVoice, EveryOscillatorModelIsFiniteAndPeriodic)
{
    const double f = 110.0; // A2
    for (int model = 0; model < 7; ++model)
    {
        SCOPED_TRACE (model);
        BassSettings s;
        s.oscillator = model;
        s.sawMix = model == 3 ? 0.0f : 0.5f; // an unfolded triangle, so no overtone rivals the fundamental
        s.subLevel = 0.0f;
        s.cutoff = 2000.0f;
        s.envAmount = 0.0f;
        s.sustain = 1.0f;
        const auto out = renderNote (s, 45, 0.6);
        ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
        EXPECT_GT (rmsAt (out.left, 0.1, 0.2), 0.01);
        const double period = fs / f;
        const double full = autocorrelation (out.left, period, 0.1, 0.2);
        const double half = autocorrelation (out.left, 0.5 * period, 0.1, 0.2);
        const double third = autocorrelation (out.left, period / 3.0, 0.1, 0.2);
        EXPECT_GT (full, 0.9);
        EXPECT_GT (full, std::max (half, third) + 0.1);
    }
}

TEST (BassVoice, PluckDecaysByItselfAndItsBurstLastsOnePeriod)
{
    BassSettings s;
    s.oscillator = 6;
    s.subLevel = 0.0f;
    s.sustain = 1.0f;
    s.sawMix = 0.0f; // string falls 60 dB in 0.15 s
    const auto out = renderNote (s, 45, 0.5);
    EXPECT_GT (rmsAt (out.left, 0.01, 0.03), 100.0 * rmsAt (out.left, 0.4, 0.45));
}

TEST (BassVoice, NoteOffReleasesToIdle)
{
    BassSettings s;
    s.release = 0.1f;
    BassVoice v;
    v.prepare (fs);
    v.noteOn (40, 1.0f, false, false);
    renderBass (v, s, 0.2, [] (int) {});
    v.noteOff();
    EXPECT_FALSE (v.isGateOn());
    EXPECT_EQ (v.getStage(), bv::dsp::AdsrEnvelope::release);
    renderBass (v, s, 0.3, [] (int) {});
    EXPECT_TRUE (v.isIdle());
    const auto after = renderBass (v, s, 0.1, [] (int) {});
    EXPECT_LT (peak (after.left), 1.0e-4f); // only the DC blocker's last trace
}

TEST (BassVoice, ParameterCornersStayFinite)
{
    struct Range
    {
        float BassSettings::*field;
        float lo, hi;
    };
    const Range ranges[] = {
        { &BassSettings::sawLevel, 0.0f, 1.0f },  { &BassSettings::sawDetune, 0.0f, 1.0f },
        { &BassSettings::sawMix, 0.0f, 1.0f },    { &BassSettings::sawWidth, 0.0f, 1.0f },
        { &BassSettings::subLevel, 0.0f, 1.0f },  { &BassSettings::cutoff, 30.0f, 16000.0f },
        { &BassSettings::resonance, 0.0f, 1.0f }, { &BassSettings::envAmount, 0.0f, 1.0f },
        { &BassSettings::envDecay, 0.01f, 2.0f }, { &BassSettings::attack, 0.0005f, 1.0f },
        { &BassSettings::decay, 0.01f, 2.0f },    { &BassSettings::sustain, 0.0f, 1.0f },
        { &BassSettings::release, 0.005f, 2.0f }, { &BassSettings::glide, 0.0f, 0.5f },
        { &BassSettings::drive, 0.0f, 1.0f },     { &BassSettings::accent, 0.0f, 1.0f },
        { &BassSettings::duck, 0.0f, 1.0f },      { &BassSettings::duckTime, 0.02f, 0.6f },
        { &BassSettings::gain, 0.0f, 1.995f },    { &BassSettings::bpm, 20.0f, 400.0f },
    };
    for (int corner = 0; corner < 3; ++corner)
        for (int model = -1; model <= 7; ++model) // outside values are clamped
            for (int note : { 0, 36, 127 })
            {
                BassSettings s;
                s.oscillator = model;
                s.wobbleRate = corner == 0 ? -3 : (corner == 1 ? 2 : 11);
                s.subOctave = corner;
                if (corner != 1)
                    for (const auto& r : ranges)
                        s.*(r.field) = corner == 0 ? r.lo : r.hi;
                SCOPED_TRACE (::testing::Message() << "corner " << corner << " model " << model << " note " << note);
                BassVoice v;
                v.prepare (fs);
                const int offAt = at (0.3);
                const auto out = renderBass (
                    v, s, 0.5,
                    [&] (int i) {
                        if (i == 0)
                            v.noteOn (note, 1.0f, true, false);
                        if (i == at (0.1))
                            v.noteOn (note == 127 ? 0 : 127, 1.0f, true, true);
                        if (i == at (0.15))
                            v.duckFromKick (1.0f, true);
                        if (i == offAt)
                            v.noteOff();
                    },
                    441);
                EXPECT_TRUE (allFinite (out.left) && allFinite (out.right));
                EXPECT_LT (peak (out.left), 10.0f);
            }
}

TEST (BassVoice, WobbleCycleFollowsTheTempoFromTheLowestPoint)
{
    // The wobble opens and closes the filter once per cycle of cycleBeats x 60 / bpm
    // seconds, starting each note at its darkest point. Tempi below 20 count as 20.
    struct Case
    {
        float bpm;
        int rate;
        double cycleSeconds;
    };
    for (const auto& c : { Case { 120.0f, 2, 0.5 }, Case { 174.0f, 4, 0.5 * 60.0 / 174.0 }, Case { 100.0f, 3, 0.4 },
                           Case { 10.0f, 6, 0.75 }, Case { 140.0f, 0, 4.0 * 60.0 / 140.0 } })
    {
        SCOPED_TRACE (c.bpm);
        auto s = steady();
        s.oscillator = 4;
        s.bpm = c.bpm;
        s.wobbleRate = c.rate;
        s.subLevel = 0.0f;
        s.cutoff = 150.0f;
        s.sawDetune = 0.5f; // 3.5 octaves of sweep
        s.sawMix = 0.0f; // the gentlest LFO shape
        s.sawWidth = 1.0f; // the left channel holds one saw and the square: no beating
        const double T = c.cycleSeconds;
        const auto out = renderNote (s, 33, 3.2 * T + 0.05);

        // Brightness: the level of the signal's slope (which weighs every passed
        // harmonic alike) over two periods of the note, every millisecond.
        Signal slope (out.left.size());
        for (size_t i = 1; i < slope.size(); ++i)
            slope[i] = out.left[i] - out.left[i - 1];
        const int window = (int) (2.0 * fs / 55.0);
        std::vector<double> level;
        for (int i = 0; i + window < (int) slope.size(); i += at (0.001))
            level.push_back (rms (slope, i, i + window));
        double mean = 0.0;
        for (double v : level)
            mean += v / (double) level.size();

        // The cycle: the lag (in ms) at which the brightness best matches itself.
        int best = 0;
        double bestScore = -1.0e30;
        for (int lag = (int) (500.0 * T); lag <= (int) (1500.0 * T); ++lag)
        {
            double score = 0.0;
            for (size_t k = 0; k + (size_t) lag < level.size(); ++k)
                score += (level[k] - mean) * (level[k + (size_t) lag] - mean);
            score /= (double) (level.size() - (size_t) lag);
            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }
        EXPECT_NEAR (0.001 * best, T, 0.02 * T + 0.002);
        EXPECT_LT (level[5], mean); // the note starts dark
        EXPECT_GT (level[(size_t) (500.0 * T)], mean); // and is bright half a cycle later
    }
}

// The filter is retuned every eighth sample of a block, so blocks that are multiples
// of eight give the same samples however they split a note, a slide, the release into
// silence part-way through a block, and a new note after it.
TEST (BassVoice, EveryModelIsTheSameWhateverTheBlocks)
{
    const int eightBlocks[] = { 8, 64, 24, 512, 40, 16, 256, 128 };
    for (int model = 0; model < 7; ++model)
    {
        SCOPED_TRACE (model);
        BassSettings s;
        s.oscillator = model;
        s.release = 0.05f;
        s.glide = 0.03f;
        // A slide, a note-off and a new note, each on a multiple of eight samples.
        const int slideAt = 4400, offAt = 8800, againAt = 13200, n = 22000;
        const auto renderSplit = [&] (bool varied) {
            BassVoice v;
            v.prepare (fs);
            Stereo out { Signal ((size_t) n), Signal ((size_t) n) };
            for (int i = 0, b = 0; i < n; ++b)
            {
                if (i == 0 || i == againAt)
                    v.noteOn (i == 0 ? 40 : 47, 0.9f, false, false);
                if (i == slideAt)
                    v.noteOn (52, 0.9f, true, true);
                if (i == offAt)
                    v.noteOff();
                const int next = i < slideAt ? slideAt : i < offAt ? offAt : i < againAt ? againAt : n;
                const int m = std::min (varied ? eightBlocks[b % 8] : 8, next - i);
                v.render (out.left.data() + i, out.right.data() + i, m, s);
                i += m;
            }
            return out;
        };
        const auto small = renderSplit (false), varied = renderSplit (true);
        EXPECT_GT (rmsAt (small.left, 0.05, 0.15), 0.01);
        EXPECT_LT (rmsAt (small.left, 0.28, 0.299), 1.0e-4) << "silent before the last note";
        EXPECT_EQ (varied.left, small.left);
        EXPECT_EQ (varied.right, small.right);
    }
}

// The plucked string keeps its period in samples: prepared again at another rate,
// it sounds the note at that rate, not at the old one.
TEST (BassVoice, PluckPreparedAgainAtAnotherRateKeepsItsPitch)
{
    BassSettings s;
    s.oscillator = 6;
    s.subLevel = 0.0f;
    s.sustain = 1.0f;
    BassVoice v;
    for (double rate : { 44100.0, 96000.0 })
    {
        v.prepare (rate);
        v.noteOn (45, 0.9f, false, false); // 110 Hz
        Signal left ((size_t) (0.3 * rate)), right (left.size());
        v.render (left.data(), right.data(), (int) left.size(), s);

        // Normalised autocorrelation over the last half, at the note's period and at
        // the period the other rate would give.
        const auto correlation = [&] (double lag) {
            const size_t k = (size_t) std::lround (lag), from = left.size() / 2;
            double xy = 0.0, xx = 0.0, yy = 0.0;
            for (size_t i = from; i + k < left.size(); ++i)
            {
                xy += (double) left[i] * left[i + k];
                xx += (double) left[i] * left[i];
                yy += (double) left[i + k] * left[i + k];
            }
            return xy / std::sqrt (xx * yy);
        };
        const double otherRate = rate == 44100.0 ? 96000.0 : 44100.0;
        EXPECT_GT (correlation (rate / 110.0), 0.9) << rate;
        EXPECT_LT (correlation (otherRate / 110.0), 0.8) << rate;
    }
}
