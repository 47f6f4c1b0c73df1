/*
 * Exercises the master-chain effects with synthetic sines, noise, impulses and key signals, and
 * measures what comes out. The usual pattern is to prepare an effect for a sample rate, pass
 * buffers through it block by block with inBlocks, and compare levels, meters or single samples
 * with a formula or a reference run. Processing overwrites the buffers, so a dry copy has to be
 * taken before it starts. State carries over between blocks, which is why many checks read the
 * second half of a run or cut the same signal into different block sizes. The later compressor,
 * limiter and cue tests depend on one another's latencies: the delays must add up for the cue to
 * line up with the main output.
 */
#include "EffectsTestUtil.h"

#include "engine/effects/BuildUpFilter.h"
#include "engine/effects/CueMix.h"
#include "engine/effects/EffectSettings.h"
#include "engine/effects/Limiter.h"
#include "engine/effects/TubeCompressor.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>

using namespace fxtest;

// ---------------------------------------------------------------- compressor

namespace
{
bv::dsp::CompressorSettings cleanCompressor (float threshold, float ratio)
{
    // Drive and tube are zeroed so that the gain curve can be measured without added colour. The
    // short attack and release let the gain settle well within a one-second run; fields not set
    // here keep their defaults.
    bv::dsp::CompressorSettings s;
    s.drive = 0.0f;
    s.tube = 0.0f;
    s.threshold = threshold;
    s.ratio = ratio;
    s.attack = 1.0f;
    s.release = 20.0f;
    return s;
}

// Gain reduction in dB for a level that lies over dB above the threshold, with a soft knee 12 dB
// wide. At ratio 4 the slope is 0.75: over = 9 gives 6.75 dB, over = 0 gives 36 * 0.75 / 24 =
// 1.125 dB, and -6 or less gives 0.
double expectedReduction (double over, double ratio)
{
    // A ratio below 1 counts as 1, so the slope is 0 and never negative: no expansion is expected.
    const double slope = 1.0 - 1.0 / std::max (ratio, 1.0);
    if (over > 6.0)
        return over * slope;
    // The knee meets both neighbours without a step: at over = 6 it gives 144 * slope / 24 = 6 *
    // slope, the same as the straight line, and at -6 it gives 0.
    if (over > -6.0)
        return (over + 6.0) * (over + 6.0) * slope / 24.0;
    return 0.0;
}

/** Runs a quiet 1 kHz sine with a steady key of the given detector level; returns the
    settled output RMS and the meter. */
std::pair<double, float> keyedRun (float threshold, float ratio, double keyLevelDb)
{
    const double fs = 48000.0;
    const int n = 48000, block = 480;
    bv::dsp::TubeCompressor c;
    c.prepare (fs, block);
    auto s = cleanCompressor (threshold, ratio);
    // The programme stays at 0.01 so that the key, not the sine, sets the detector level.
    auto l = sine (1000.0, fs, n, 0.01f), r = l;
    // A constant key k gives the detector power k^2, so level = 20 log10 k + 3 dB.
    std::vector<float> key ((size_t) n, (float) std::pow (10.0, (keyLevelDb - 3.0) / 20.0));
    float meter = 0.0f;
    // The key pointer advances with start, which keeps the key in step with the audio. The meter
    // is overwritten by each block, so the value left at the end belongs to the last one.
    inBlocks (l, r, block, [&] (float* a, float* b, int m, int start) {
        c.process (a, b, m, s, key.data() + start);
        meter = c.gainReductionDb;
    });
    // The RMS skips the first half, where the gain is still settling. The remaining 24000 samples
    // hold exactly 500 periods of the 1 kHz sine, so no partial period biases the result.
    return { rms (l, n / 2, n), meter };
}
} // namespace

TEST (TubeCompressor, BuilderReadsTheParameters)
{
    ParamMap p;
    p.values = { { "compOn", 0.0f },     { "compDrive", 0.4f },  { "compThresh", -20.0f },
                 { "compRatio", 4.0f },  { "compAttack", 3.0f }, { "compRelease", 400.0f },
                 { "compMakeup", 2.0f }, { "compTube", 0.6f },   { "compMix", 0.5f } };
    // std::cref hands the builder a reference to the map, which it can call like a function to
    // look up parameters by name.
    const auto s = bv::dsp::makeCompressorSettings (std::cref (p));
    EXPECT_FALSE (s.on);
    EXPECT_EQ (s.threshold, -20.0f);
    EXPECT_EQ (s.ratio, 4.0f);
    EXPECT_EQ (s.attack, 3.0f);
    EXPECT_EQ (s.release, 400.0f);
    EXPECT_EQ (s.makeup, 2.0f);
    EXPECT_EQ (s.mix, 0.5f);
    // A default-constructed object pins the defaults separately from the builder; other tests rely
    // on the compressor being on unless told otherwise.
    const bv::dsp::CompressorSettings d;
    EXPECT_TRUE (d.on);
    EXPECT_EQ (d.threshold, -12.0f);
    EXPECT_EQ (d.ratio, 3.0f);
}

TEST (TubeCompressor, StaticCurveFollowsTheSoftKneeAndRatio)
{
    const float threshold = -20.0f;
    // The reference: the same programme with a key far below the threshold.
    const double reference = keyedRun (threshold, 4.0f, -60.0).first;
    // Ratio 0.5 checks the clamp to 1 in the compressor itself. The offsets cover both knee edges,
    // the inside of the knee and the straight part above it.
    for (float ratio : { 1.0f, 0.5f, 2.0f, 4.0f, 10.0f })
        for (double over : { -10.0, -6.0, -3.0, 0.0, 3.0, 6.0, 9.0, 18.0 })
        {
            const auto [level, meter] = keyedRun (threshold, ratio, threshold + over);
            const double expected = expectedReduction (over, ratio);
            // The tolerance grows with the reduction. At ratio 4 and 18 dB over, 13.5 dB is
            // expected and the meter may differ by 0.047 dB.
            EXPECT_NEAR (meter, expected, 0.02 + 0.002 * expected) << "ratio " << ratio << " over " << over;
            // Dividing by the reference run cancels any constant gain, so what remains is the
            // reduction as heard in the audio. It is negative in dB, hence the minus sign, and
            // shows that the meter and the applied gain agree.
            EXPECT_NEAR (db (level / reference), -expected, 0.05 + 0.01 * expected)
                << "ratio " << ratio << " over " << over;
        }
}

TEST (TubeCompressor, ProgrammeAboveThresholdIsReducedAndQuietProgrammeIsNot)
{
    const double fs = 44100.0;
    const int n = 44100;
    // A sine of peak 0.5 is near -6 dB, about 18 dB above the -24 dB threshold; the static curve
    // gives 13.5 dB there, inside the range of 8 to 16. A peak of 0.01 is -40 dB, far below the
    // knee around -12 dB, so equal bounds of 0 demand a meter of exactly 0.
    for (auto [amplitude, threshold, minDb, maxDb] :
         { std::tuple { 0.5f, -24.0f, 8.0f, 16.0f }, std::tuple { 0.01f, -12.0f, 0.0f, 0.0f } })
    {
        bv::dsp::TubeCompressor c;
        c.prepare (fs, 256);
        auto s = cleanCompressor (threshold, 4.0f);
        auto l = sine (500.0, fs, n, amplitude), r = l;
        float meter = 0.0f;
        inBlocks (l, r, 256, [&] (float* a, float* b, int m, int) {
            // A null key makes the detector follow the programme itself.
            c.process (a, b, m, s, nullptr);
            meter = c.gainReductionDb;
        });
        EXPECT_GE (meter, minDb);
        EXPECT_LE (meter, maxDb);
        // Blocks of 256 leave 68 samples for the last one. The half period of the 500 Hz sine is
        // 44.1 samples, so even that short block contains a crest and the meter can read the
        // amplitude.
        EXPECT_NEAR (c.inputPeak.load(), amplitude, 1e-3);
    }
}

// The input meter is the largest magnitude of either channel wherever it falls in a
// block (in a lane of four or in the last few samples). A NaN does not raise it, and,
// as std::max takes them, hides the right sample beside it.
TEST (TubeCompressor, InputMeterIsTheLargestMagnitudeOfTheBlock)
{
    // One compressor serves all the cases, so a meter that held a value from an earlier block
    // would fail the cases that expect 0.2 or 0.
    bv::dsp::TubeCompressor c;
    c.prepare (48000.0, 16);
    const auto s = cleanCompressor (-24.0f, 4.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    enum Kind
    {
        peakLeft,
        peakRight,
        peakRightBesideNaN
    };
    // Lengths 1 to 11 cover blocks with no full group of four, one group and two groups, with each
    // possible remainder. The peak visits every position in each of them.
    for (int n = 1; n <= 11; ++n)
        for (int at = 0; at < n; ++at)
            for (Kind kind : { peakLeft, peakRight, peakRightBesideNaN })
            {
                // The background is 0.1 on the left and -0.2 on the right. The peak is negative,
                // so a meter that forgot the absolute value would miss it.
                std::vector<float> l ((size_t) n, 0.1f), r ((size_t) n, -0.2f);
                (kind == peakLeft ? l : r)[(size_t) at] = -0.7f;
                float expected = 0.7f;
                if (kind == peakRightBesideNaN)
                {
                    l[(size_t) at] = nan;
                    // std::max (NaN, 0.7) returns its first argument because the comparison is
                    // false, and the running peak then survives the NaN in the same way. What is
                    // left is the right background of 0.2, or 0 when the block holds this one
                    // sample.
                    expected = n > 1 ? 0.2f : 0.0f;
                }
                else if (n > 1)
                {
                    // The index wraps round to the start, and with n > 1 it can't equal at, so the
                    // peak itself is never overwritten. The NaN may hide the 0.2 beside it, which
                    // is below 0.7 anyway.
                    l[(size_t) ((at + 1) % n)] = nan; // elsewhere: no effect on the peak
                }
                c.process (l.data(), r.data(), n, s, nullptr);
                EXPECT_EQ (c.inputPeak.load(), expected) << n << " samples, peak at " << at << ", case " << kind;
            }
}

TEST (TubeCompressor, SwitchedOffGlidesToTheOversampledDry)
{
    const double fs = 48000.0;
    const int n = 48000, block = 128, switchAt = 24000;
    bv::dsp::TubeCompressor c;
    c.prepare (fs, block);
    // Going up and straight down again applies the oversampling filters and nothing else. That,
    // not the raw input, is what a switched-off compressor must produce, since its delay stays in
    // the path.
    auto reference = bv::dsp::makeMasterOversampler();
    reference->prepare (block);

    bv::dsp::CompressorSettings s;
    // A low threshold and 6 dB of makeup keep the wet signal well away from the dry one, so the
    // glide between them is measurable.
    s.threshold = -30.0f;
    s.makeup = 6.0f;
    auto l = sine (220.0, fs, n, 0.7f), r = sine (330.0, fs, n, 0.7f);
    auto dl = l, dr = r;
    inBlocks (l, r, block, [&] (float* a, float* b, int m, int start) {
        // The setting changes on block boundaries. 24000 is not a multiple of 128, so the first
        // block processed with the compressor off starts at 24064.
        s.on = start < switchAt;
        c.process (a, b, m, s, nullptr);
    });
    inBlocks (dl, dr, block, [&] (float* a, float* b, int m, int) {
        reference->up (a, b, m);
        reference->down (a, b, m);
    });

    // Largest difference from the dry reference over either channel, in samples from (inclusive)
    // to to (exclusive).
    auto maxDiff = [&] (int from, int to) {
        float d = 0.0f;
        for (int i = from; i < to; ++i)
            d = std::max (
                { d, std::fabs (l[(size_t) i] - dl[(size_t) i]), std::fabs (r[(size_t) i] - dr[(size_t) i]) });
        return d;
    };
    EXPECT_GT (maxDiff (switchAt - 2000, switchAt), 0.05f); // compressed and made up before
    EXPECT_GT (maxDiff (switchAt + 48, switchAt + 96), 0.02f); // no switch: still mostly wet 1 ms later
    // 9600 samples are 200 ms, ample time for the glide to end. The bound is small but not zero,
    // as the mix need not land on exact dry.
    EXPECT_LT (maxDiff (switchAt + 9600, n), 1e-4f); // dry after the glide
}

TEST (TubeCompressor, KickKeyReducesGainOnHitsOnly)
{
    const double fs = 48000.0;
    const int n = 48000 * 3, block = 480;
    bv::dsp::TubeCompressor c;
    c.prepare (fs, block);
    auto s = cleanCompressor (-20.0f, 8.0f);
    auto l = sine (300.0, fs, n, 0.5f), r = l; // loud programme, ignored by a keyed detector
    std::vector<float> key ((size_t) n, 0.0f);
    // One hit per second, lasting 50 ms, which is three full cycles of the 60 Hz sine, so the key
    // starts and stops near zero.
    const int hitEvery = 48000, hitLength = 2400;
    for (int i = 0; i < n; ++i)
        if (i % hitEvery < hitLength)
            key[(size_t) i] = 0.8f * (float) std::sin (2.0 * pi * 60.0 * i / fs);

    std::vector<float> meters;
    inBlocks (l, r, block, [&] (float* a, float* b, int m, int start) {
        c.process (a, b, m, s, key.data() + start);
        meters.push_back (c.gainReductionDb);
    });
    // A second holds 100 blocks of 10 ms, so hit 1 starts at meters[100] and hit 2 at meters[200].
    const int blocksPerHit = hitEvery / block;
    // The hit at time zero is left out because it meets a freshly prepared detector.
    for (int hit = 1; hit < 3; ++hit)
    {
        const int first = hit * blocksPerHit;
        // Block first + 3 covers 30 to 40 ms into the hit, after the 1 ms attack. Block first + 60
        // starts 550 ms after the hit ends, many times the 20 ms release.
        EXPECT_GT (meters[(size_t) first + 3], 10.0f) << "during hit " << hit;
        EXPECT_LT (meters[(size_t) first + 60], 0.5f) << "between hits " << hit;
    }

    // A silent key means no gain reduction however loud the programme.
    bv::dsp::TubeCompressor quiet;
    quiet.prepare (fs, block);
    // One block of zeros is enough, since the same pointer is passed for every block and none is
    // longer.
    std::vector<float> silentKey (block, 0.0f);
    auto ql = sine (300.0, fs, 48000, 0.9f), qr = ql;
    inBlocks (ql, qr, block, [&] (float* a, float* b, int m, int) { quiet.process (a, b, m, s, silentKey.data()); });
    EXPECT_EQ (quiet.gainReductionDb.load(), 0.0f);
}

// The oversampled stage works four samples at a time with a sample-by-sample rest:
// the block size must not change a single sample, keyed or not, driven and coloured.
TEST (TubeCompressor, OutputIsTheSameForEveryBlockSize)
{
    const double fs = 48000.0;
    const int n = 9600;
    const auto in = noise (n, 0.9f, 21);
    std::vector<float> key ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
        key[(size_t) i] = i % 4800 < 1200 ? 0.8f * (float) std::sin (2.0 * pi * 60.0 * i / fs) : 0.0f;

    for (const bool keyed : { false, true })
    {
        std::vector<float> reference;
        // The first size, 512, becomes the reference for the others. Small and odd sizes move the
        // block edges, so filter, detector and gain state must carry across each edge unchanged.
        for (const int block : { 512, 37, 6, 1 })
        {
            bv::dsp::TubeCompressor c;
            c.prepare (fs, block);
            auto s = cleanCompressor (-30.0f, 4.0f);
            // Drive and tube are on here, unlike in the curve tests, so the colouring stages are
            // also covered by the exact comparison.
            s.drive = 0.7f;
            s.tube = 0.8f;
            auto l = in, r = noise (n, 0.3f, 22);
            inBlocks (l, r, block, [&] (float* a, float* b, int m, int start) {
                c.process (a, b, m, s, keyed ? key.data() + start : nullptr);
            });
            // The reference is declared inside the keyed loop, so keyed and unkeyed runs each get
            // their own.
            if (reference.empty())
                reference = l;
            EXPECT_EQ (l, reference) << "blocks of " << block << (keyed ? ", keyed" : "");
        }
    }
}

TEST (TubeCompressor, OversamplingLatencyIsSmallAndStable)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        bv::dsp::TubeCompressor c;
        // Before prepare the compressor reports no latency; callers must prepare it before using
        // the figure to align other paths.
        EXPECT_EQ (c.getLatencyInSamples(), 0.0f);
        c.prepare (fs, 512);
        const float latency = c.getLatencyInSamples();
        EXPECT_GT (latency, 0.5f);
        EXPECT_LT (latency, 8.0f);
        bv::dsp::CueMix cue;
        // The delay length of 10 is arbitrary here: the oversampling latency is reported apart
        // from it.
        cue.prepare (fs, 512, 10, 0.0f, 0.0f);
        EXPECT_EQ (cue.getOversamplingLatency(), latency); // the same filter pair
    }
}

// ---------------------------------------------------------------- limiter

TEST (Limiter, LookAheadFollowsTheSampleRate)
{
    struct Case
    {
        double fs;
        int lookahead;
    };
    // The expected lengths correspond to 1.5 ms: 44100 * 0.0015 = 66.15 gives 66, and 48000 gives
    // 72. At 100 Hz the product is 0.15, so the look-ahead is held at one sample.
    for (auto c : { Case { 44100.0, 66 }, Case { 48000.0, 72 }, Case { 96000.0, 144 }, Case { 100.0, 1 } })
    {
        bv::dsp::Limiter lim;
        // An unprepared limiter already reports 64 samples; prepare replaces that with the length
        // for the rate.
        EXPECT_EQ (lim.getLatencySamples(), 64);
        lim.prepare (c.fs);
        EXPECT_EQ (lim.getLatencySamples(), c.lookahead);
    }
}

TEST (Limiter, HotInputNeverExceedsTheCeiling)
{
    for (float ceilingDb : { -0.3f, -6.0f, -12.0f })
    {
        bv::dsp::Limiter lim;
        lim.prepare (48000.0);
        bv::dsp::LimiterSettings s;
        s.ceilingDb = ceilingDb;
        // 12 dB of input gain is a factor of about 3.98, so full-scale input arrives far above
        // each ceiling.
        s.inputDb = 12.0f;
        const int n = 48000;
        auto l = noise (n, 1.0f), r = sine (50.0, 48000.0, n, 1.0f);
        // Within this range i / 3000 runs from 6 to 9, which gives levels of -1, +1, -1 and +1.
        // Such jumps leave the limiter no time to react except through its look-ahead.
        for (int i = 20000; i < 30000; ++i)
            l[(size_t) i] = r[(size_t) i] = (i / 3000) % 2 ? 1.0f : -1.0f; // full-scale steps
        inBlocks (l, r, 100, [&] (float* a, float* b, int m, int) { lim.process (a, b, m, s); });
        const float ceiling = std::pow (10.0f, ceilingDb / 20.0f);
        // There is no tolerance: one sample above the ceiling fails. The lower bound of 90 % keeps
        // a limiter that merely turns everything down from passing.
        EXPECT_LE (peak (l), ceiling);
        EXPECT_LE (peak (r), ceiling);
        EXPECT_GT (peak (l), 0.9f * ceiling);
        EXPECT_GT (lim.gainReductionDb.load(), 6.0f);
    }
}

// The limiter works a block in stretches: how a render is cut into blocks must not
// change a sample, on or off.
TEST (Limiter, IsTheSameWhateverTheBlocks)
{
    for (const bool on : { true, false })
    {
        bv::dsp::LimiterSettings s;
        s.on = on;
        s.inputDb = 9.0f;
        s.releaseMs = 40.0f;
        const int n = 6000;
        // Each call builds a new limiter and the same input, so the block size is the one thing
        // that differs between renders.
        auto render = [&] (int blockSize) {
            bv::dsp::Limiter lim;
            lim.prepare (48000.0);
            auto l = noise (n, 1.2f), r = sine (60.0, 48000.0, n, 1.0f);
            inBlocks (l, r, blockSize, [&] (float* a, float* b, int m, int) { lim.process (a, b, m, s); });
            return std::make_pair (l, r);
        };
        const auto whole = render (n);
        // 127, 128 and 129 lie around a power of two, where an internal stretch would be likely to
        // end; 1 forces a stretch per sample.
        for (const int blockSize : { 1, 100, 127, 128, 129, 512, 1000 })
        {
            const auto cut = render (blockSize);
            EXPECT_EQ (cut.first, whole.first) << "blocks of " << blockSize << (on ? ", on" : ", off");
            EXPECT_EQ (cut.second, whole.second) << "blocks of " << blockSize << (on ? ", on" : ", off");
        }
    }
}

TEST (Limiter, OffIsAPureDelayOfTheLookAhead)
{
    bv::dsp::Limiter lim;
    lim.prepare (44100.0);
    bv::dsp::LimiterSettings s;
    s.on = false;
    s.inputDb = 12.0f; // not applied when off
    // 66 is the look-ahead at 44100 Hz, as in the table of LookAheadFollowsTheSampleRate.
    const int n = 8000, L = 66;
    // Noise up to 3.0 is well above the ceiling, so leftover limiting or clipping in the off state
    // would break the exact comparison.
    auto l = noise (n, 3.0f), r = noise (n, 2.0f, 5);
    const auto l0 = l, r0 = r;
    inBlocks (l, r, 77, [&] (float* a, float* b, int m, int) { lim.process (a, b, m, s); });
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (l[(size_t) i], i < L ? 0.0f : l0[(size_t) i - L]) << i;
        ASSERT_EQ (r[(size_t) i], i < L ? 0.0f : r0[(size_t) i - L]) << i;
    }
    EXPECT_EQ (lim.gainReductionDb.load(), 0.0f);
}

TEST (Limiter, ImpulseComesOutExactlyTheLatencyLate)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        bv::dsp::Limiter lim;
        lim.prepare (fs);
        const int L = lim.getLatencySamples();
        std::vector<float> l (1000, 0.0f), r (1000, 0.0f);
        l[10] = 0.5f;
        r[10] = -0.25f;
        // Default settings leave the limiter on. The impulses must come through unscaled, which
        // holds while they stay below the ceiling.
        inBlocks (l, r, 64, [&] (float* a, float* b, int m, int) { lim.process (a, b, m, {}); });
        EXPECT_EQ (argPeak (l), 10 + L);
        EXPECT_EQ (l[(size_t) (10 + L)], 0.5f);
        EXPECT_EQ (r[(size_t) (10 + L)], -0.25f);
        // Nothing may appear ahead of the impulse: the look-ahead is a plain delay for the audio,
        // with no ringing before it.
        EXPECT_EQ (peak (l, 0, 10 + L), 0.0f);
    }
}

TEST (Limiter, ReleaseBelowOneMillisecondIsHeldAtOne)
{
    auto render = [] (float releaseMs) {
        bv::dsp::Limiter lim;
        lim.prepare (48000.0);
        bv::dsp::LimiterSettings s;
        s.releaseMs = releaseMs;
        auto l = noise (4000, 2.0f), r = l;
        lim.process (l.data(), r.data(), 4000, s);
        return l;
    };
    // The clamp makes 0.01 ms and 1 ms give identical samples. The check at 2 ms shows that the
    // release time does shape this signal, without which the equality would prove nothing.
    EXPECT_EQ (render (0.01f), render (1.0f));
    EXPECT_NE (render (2.0f), render (1.0f));
}

TEST (MasterChain, CompressorAndLimiterDelayByTheReportedLatency)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        bv::dsp::TubeCompressor comp;
        bv::dsp::Limiter lim;
        comp.prepare (fs, 256);
        lim.prepare (fs);
        // The compressor reports a fractional latency from its filters and the limiter a whole
        // number. The first is rounded, hence the tolerance of one sample on the peak.
        const int latency = (int) std::lround (comp.getLatencyInSamples()) + lim.getLatencySamples();
        bv::dsp::CompressorSettings cs;
        cs.on = false;
        std::vector<float> l (2048, 0.0f), r (2048, 0.0f);
        l[100] = r[100] = 0.5f;
        inBlocks (l, r, 256, [&] (float* a, float* b, int m, int) {
            comp.process (a, b, m, cs, nullptr);
            lim.process (a, b, m, {});
        });
        EXPECT_NEAR (argPeak (l), 100 + latency, 1) << fs;
    }
}

// ---------------------------------------------------------------- cue mix

TEST (CueMix, SoftClipCurve)
{
    struct Case
    {
        float in, out, tolerance;
    };
    // The curve is the identity up to 0.9. The two values beyond it agree with 0.9 + 0.1 * tanh
    // ((|x| - 0.9) / 0.1), with the sign put back: for 1.0, tanh (1) = 0.76159 gives 0.97616.
    for (auto c : { Case { 0.0f, 0.0f, 0.0f }, Case { 0.5f, 0.5f, 0.0f }, Case { 0.9f, 0.9f, 0.0f },
                    Case { -0.9f, -0.9f, 0.0f }, Case { 1.0f, 0.97616f, 1e-5f }, Case { -1.2f, -0.99951f, 1e-5f } })
        EXPECT_NEAR (bv::dsp::softClip (c.in), c.out, c.tolerance) << c.in;
    EXPECT_LT (bv::dsp::softClip (2.0f), 1.0f);
    EXPECT_LE (bv::dsp::softClip (1000.0f), 1.0f);
    // Continuous with slope 1 at the knee.
    EXPECT_NEAR ((bv::dsp::softClip (0.9001f) - 0.9f) / 0.0001f, 1.0f, 1e-2f);
}

TEST (CueMix, CueTapsLineUpWithTheMainChain)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        const int block = 256;
        bv::dsp::Limiter lim;
        lim.prepare (fs);
        bv::dsp::TubeCompressor comp;
        comp.prepare (fs, block);
        bv::dsp::CueMix cue;
        // The cue path is delayed by the limiter's look-ahead and adds its own oversampling
        // filters, so its total delay equals that of the compressor and limiter together.
        cue.prepare (fs, block, lim.getLatencySamples(), 0.0f, 0.0f);
        EXPECT_EQ (cue.getDelayLength(), lim.getLatencySamples());

        // The same impulse through the main chain and through the cue taps.
        const int n = 1024;
        std::vector<float> ml ((size_t) n, 0.0f), mr ((size_t) n, 0.0f), cl ((size_t) n), cr ((size_t) n);
        bv::dsp::CompressorSettings off;
        // Switched off, the compressor contributes just its filter delay, so both paths should
        // carry the same filtered impulse.
        off.on = false;
        std::vector<float> tap ((size_t) n, 0.0f);
        tap[300] = ml[300] = mr[300] = 0.5f;
        std::vector<float> silent ((size_t) n, 0.0f);
        for (int start = 0; start < n; start += block)
        {
            comp.process (ml.data() + start, mr.data() + start, block, off, nullptr);
            lim.process (ml.data() + start, mr.data() + start, block, {});
            // The order matters: beginBlock opens the block, the taps are then written, and render
            // mixes them down.
            cue.beginBlock (block);
            for (int i = 0; i < block; ++i)
                cue.getCueLeft()[i] = cue.getCueRight()[i] = tap[(size_t) (start + i)];
            // Mix 0 selects the cue taps alone; the silent main input makes sure nothing else
            // reaches the output.
            cue.render (silent.data(), silent.data(), cl.data() + start, cr.data() + start, block, 0.0f, 0.0f);
        }
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (cl[(size_t) i], ml[(size_t) i], 1e-6f) << i;
        EXPECT_EQ (cl, cr);
    }
}

TEST (CueMix, MixAndLevelBlendAndSmooth)
{
    const double fs = 48000.0;
    const int n = 4800;
    auto main = sine (440.0, fs, n, 0.3f);
    std::vector<float> out ((size_t) n), outR ((size_t) n);

    // Mix 1: the main mix alone, through level and soft clip.
    bv::dsp::CueMix cue;
    // prepare receives the starting mix and level. They equal the values given to render, so there
    // is no glide and the comparison can begin at sample 0.
    cue.prepare (fs, n, 64, 1.0f, -6.0f);
    cue.beginBlock (n);
    // A loud tap that must stay inaudible at mix 1.
    for (int i = 0; i < n; ++i)
        cue.getCueLeft()[i] = 0.9f;
    cue.render (main.data(), main.data(), out.data(), outR.data(), n, 1.0f, -6.0f);
    // -6 dB is a factor of 0.5011872. The output peaks near 0.15, below the knee at 0.9, so the
    // soft clip leaves it alone.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (out[(size_t) i], main[(size_t) i] * 0.5011872f, 1e-6f);

    // A level jump reaches about 63 % of its step after 20 ms (960 samples).
    bv::dsp::CueMix step;
    step.prepare (fs, n, 0, 1.0f, -96.0f);
    std::vector<float> ones ((size_t) n, 0.5f);
    step.beginBlock (n);
    step.render (ones.data(), ones.data(), out.data(), outR.data(), n, 1.0f, 0.0f);
    // Index 959 is the 960th sample, one time constant after the jump: 1 - 1/e = 0.632. The 4800
    // samples of the block are five time constants, hence exp (-5) in the next check.
    EXPECT_NEAR (out[959] / 0.5f, 0.632f, 0.005f);
    EXPECT_NEAR (out[(size_t) n - 1], 0.5f * (1.0f - std::exp (-5.0f)), 1e-4f);

    // Delay length 0: the taps pass undelayed (apart from the oversampling filters).
    bv::dsp::CueMix direct;
    direct.prepare (fs, 512, 0, 0.0f, 0.0f);
    direct.beginBlock (512);
    direct.getCueLeft()[20] = 0.5f;
    std::vector<float> zeros (512, 0.0f), dl (512), dr (512);
    direct.render (zeros.data(), zeros.data(), dl.data(), dr.data(), 512, 0.0f, 0.0f);
    EXPECT_NEAR (argPeak (dl), 20 + std::lround (direct.getOversamplingLatency()), 1);
    // The right tap was never written, so a non-zero sample here would mean leakage from the left.
    EXPECT_EQ (peak (dr), 0.0f);
}

// ---------------------------------------------------------------- build-up sweep

TEST (BuildUpFilter, HighPassCornerFollowsTheProgress)
{
    const double fs = 48000.0;
    for (float p : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        // The corner rises from 20 Hz at p = 0 to 2000 Hz at p = 1, slowly at first because of the
        // exponent: p = 0.5 gives about 91 Hz.
        const float fc = 20.0f * std::pow (100.0f, std::pow (p, 1.6f));
        const double q = 0.7 + 1.3 * p;
        EXPECT_NEAR (bv::dsp::BuildUpFilter::highPassCutoff (p), fc, 1e-3f * fc);
        // Linear in the input and the noise is the same in both runs, so the
        // difference between a run with a sine and one with silence is the high-pass alone.
        for (double ratio : { 1.0, 0.5, 2.0 })
        {
            const double f = fc * ratio;
            const int n = 48000;
            bv::dsp::BuildUpFilter withSine, silent;
            withSine.prepare (fs);
            silent.prepare (fs);
            auto l = sine (f, fs, n, 0.25f), r = l;
            const auto dry = l;
            std::vector<float> zl ((size_t) n, 0.0f), zr ((size_t) n, 0.0f);
            // The same progress at the start and end of a block holds the corner still while the
            // response is measured.
            inBlocks (l, r, 500, [&] (float* a, float* b, int m, int) { withSine.process (a, b, m, true, p, p); });
            inBlocks (zl, zr, 500, [&] (float* a, float* b, int m, int) { silent.process (a, b, m, true, p, p); });
            for (int i = 0; i < n; ++i)
                l[(size_t) i] -= zl[(size_t) i];
            // Two sections with 1/k = q: analogue response |s^2 / (s^2 + s/q + 1)|^2.
            const double w = ratio;
            // At the corner w = 1 this reduces to q. With two sections the gain is q squared: at p
            // = 1, q = 2 and the gain is 4, about +12 dB.
            const double one = w * w / std::sqrt ((1 - w * w) * (1 - w * w) + (w / q) * (w / q));
            const double measured = rms (l, n / 2, n) / rms (dry, n / 2, n);
            EXPECT_NEAR (db (measured), db (one * one), ratio == 1.0 ? 0.05 : 0.3) << "p " << p << " ratio " << ratio;
        }
    }
}

TEST (BuildUpFilter, NoiseRisesWithProgressAndTheEffectFadesOut)
{
    const double fs = 44100.0;
    bv::dsp::BuildUpFilter f;
    f.prepare (fs);
    std::vector<float> l (44100, 0.0f), r (44100, 0.0f);
    f.process (l.data(), r.data(), 44100, true, 0.0f, 0.0f);
    EXPECT_EQ (peak (l), 0.0f); // progress 0: no noise
    std::fill (l.begin(), l.end(), 0.0f);
    f.process (l.data(), r.data(), 44100, true, 1.0f, 1.0f);
    // The input is silent, so this level comes from the generators alone.
    EXPECT_GT (rms (l, 22050, 44100), 0.01);
    EXPECT_NE (l, r); // two independent generators

    // Stopped: fades over about 3 ms, then the block passes untouched.
    auto x = noise (4410), y = noise (4410, 0.5f, 3);
    f.process (x.data(), y.data(), 4410, false, 1.0f, 1.0f);
    // 4410 samples are 100 ms, far longer than the fade. The next block must then match its input
    // exactly and the mix must be exactly 0, not just close to it.
    EXPECT_LT (f.getMix(), 1e-4f);
    auto x2 = noise (512), y2 = noise (512, 0.5f, 4);
    const auto x0 = x2;
    f.process (x2.data(), y2.data(), 512, false, 0.0f, 0.0f);
    EXPECT_EQ (x2, x0);
    EXPECT_EQ (f.getMix(), 0.0f);
}
