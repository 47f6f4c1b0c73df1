// Behaviour every drum voice shares: silence when idle, no step at a new hit,
// finite output at the parameter corners, any block size, no allocation.
#include "DrumTestSupport.h"

#include "engine/voices/HatVoice.h"
#include "engine/voices/SampleHitVoice.h"
#include "engine/voices/SnareVoice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace bv::dsp;
using namespace drumtest;

namespace
{
/** A sample that starts at zero, like a trimmed drum hit's fade-in. */
const std::vector<float>& testSample()
{
    // Built once and kept for the whole run, because every SampleDriver holds a bare pointer into
    // it. The first value is sin (0) = 0, which is what lets the sample kinds claim startsAtZero.
    static const std::vector<float> s = [] {
        std::vector<float> v ((size_t) samplesOf (0.5));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (float) (std::sin (0.03 * (double) i) * std::exp (-4.0 * (double) i / fs));
        return v;
    }();
    return s;
}

/** One voice kind, driven with settings built from parameter values. */
struct Driver
{
    // The tests own drivers through pointers to this base, so the destructor has to be virtual.
    virtual ~Driver() = default;
    virtual void prepare (double rate) = 0;
    virtual void trigger (float velocity, bool accent) = 0;
    // Adds to what is already in out instead of overwriting it; the idle and finished checks
    // depend on that. A call with n = 0 may pass a null pointer.
    virtual void render (float* out, int n) = 0;
    virtual float lastOutput() const = 0;
    virtual bool silent() const = 0;
};

// Serves the snare, the clap and both together. The settings are worked out once from the
// parameters at construction, and the same copy goes to trigger and render, so a different
// parameter set needs a new driver.
struct SnareDriver : Driver
{
    SnareVoice voice;
    SnareSettings s;
    explicit SnareDriver (const Params& p) : s (makeSnareSettings (p)) {}
    void prepare (double rate) override { voice.prepare (rate); }
    void trigger (float v, bool a) override { voice.trigger (v, a, s); }
    void render (float* out, int n) override { voice.render (out, n, s); }
    float lastOutput() const override { return voice.lastOutput(); }
    bool silent() const override { return voice.isSilent(); }
};

// Closed and open hats share one voice class; the open flag only changes the settings built here.
struct HatDriver : Driver
{
    HatVoice voice;
    HatSettings s;
    HatDriver (const Params& p, bool open) : s (makeHatSettings (p, open)) {}
    void prepare (double rate) override { voice.prepare (rate); }
    void trigger (float v, bool a) override { voice.trigger (v, a, s); }
    void render (float* out, int n) override { voice.render (out, n, s); }
    float lastOutput() const override { return voice.lastOutput(); }
    bool silent() const override { return voice.isSilent(); }
};

// Plays testSample() through the sample voice. The view is a member because each render call hands
// the voice its address.
struct SampleDriver : Driver
{
    SampleHitVoice voice;
    SampleHitSettings s;
    SampleView view { testSample().data(), testSample().size(), 48000.0 };
    explicit SampleDriver (SampleHitSettings settings) : s (settings) {}
    void prepare (double rate) override { voice.prepare (rate); }
    void trigger (float v, bool a) override { voice.trigger (v, a, s); }
    void render (float* out, int n) override { voice.render (out, n, s, &view); }
    float lastOutput() const override { return voice.lastOutput(); }
    bool silent() const override { return voice.isSilent(); }
};

// One row of the table that all the tests loop over. Each call to make returns a fresh driver, so
// no voice state carries over from one check to the next. The name goes into failure messages.
struct Kind
{
    const char* name;
    bool startsAtZero; // the new hit's first sample is 0, so only the old output remains
    std::function<std::unique_ptr<Driver> (const Params&)> make;
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> k {
        { "snare", true, [] (const Params& p) { return std::make_unique<SnareDriver> (p); } },
        { "clap", false,
          [] (const Params& p) {
              // The parameters arrive as a const reference, so a copy is changed. Writing snSource
              // last also means that a corner which sets it cannot turn this row into another
              // kind.
              auto q = p;
              q.values["snSource"] = 1;
              return std::make_unique<SnareDriver> (q);
          } },
        { "snare+clap", false,
          [] (const Params& p) {
              auto q = p;
              q.values["snSource"] = 2;
              return std::make_unique<SnareDriver> (q);
          } },
        { "closed hat", true, [] (const Params& p) { return std::make_unique<HatDriver> (p, false); } },
        { "open hat", true, [] (const Params& p) { return std::make_unique<HatDriver> (p, true); } },
        { "snare sample", true,
          [] (const Params& p) {
              // Sample settings are derived from the snare's own, so the same parameter corners
              // exercise the sample voice too. The two hat rows below do likewise.
              return std::make_unique<SampleDriver> (SampleHitSettings::fromSnare (makeSnareSettings (p)));
          } },
        { "closed hat sample", true,
          [] (const Params& p) {
              return std::make_unique<SampleDriver> (SampleHitSettings::fromHat (makeHatSettings (p, false), false));
          } },
        { "open hat sample", true,
          [] (const Params& p) {
              return std::make_unique<SampleDriver> (SampleHitSettings::fromHat (makeHatSettings (p, true), true));
          } },
    };
    return k;
}

// Only the driver holds the voice state, so a second call carries on with the same hit where the
// first one ended.
std::vector<float> renderAll (Driver& d, int n, int blockSize)
{
    return renderBlocks (n, blockSize, [&] (float* out, int m) { d.render (out, m); });
}
} // namespace

TEST (DrumVoices, SilentWhenIdleAndAfterTheHitHasDied)
{
    for (const auto& kind : kinds())
    {
        auto d = kind.make (Params {});
        d->prepare (fs);
        // Filled with 0.25 instead of zeros so that a voice which clears or overwrites the buffer
        // fails as well as one which adds sound.
        std::vector<float> buffer (512, 0.25f);
        d->render (buffer.data(), 512);
        EXPECT_EQ (buffer, std::vector<float> (512, 0.25f)) << kind.name << ": idle voice added something";

        // Silent as soon as it says so: the deck then stops clearing and mixing its bus.
        d->trigger (1.0f, true);
        EXPECT_FALSE (d->silent()) << kind.name;
        int rendered = 0;
        // The 4 second cap keeps a voice that never falls silent from hanging the test. Reaching
        // the cap leaves rendered at or above the limit, which the next check reports.
        for (; ! d->silent() && rendered < samplesOf (4.0); rendered += 64)
            renderAll (*d, 64, 64);
        EXPECT_LT (rendered, samplesOf (4.0)) << kind.name << ": never silent";
        d->render (buffer.data(), 512);
        EXPECT_EQ (buffer, std::vector<float> (512, 0.25f)) << kind.name << ": finished hit still adds";
        // Exactly zero, so that the next hit has no leftover offset to start from.
        EXPECT_EQ (d->lastOutput(), 0.0f) << kind.name;
    }
}

TEST (DrumVoices, NewHitStartsFromTheLastOutputWithoutAStep)
{
    for (const auto& kind : kinds())
    {
        auto d = kind.make (Params {});
        d->prepare (fs);
        d->trigger (1.0f, false);
        // Stops 4 ms into the hit, while it is still sounding. The assertion below makes sure
        // there is an output to jump from; near zero, the step check would pass without proving
        // anything.
        const auto first = renderAll (*d, samplesOf (0.004), 64);
        const float last = d->lastOutput();
        ASSERT_GT (std::fabs (last), 1e-4f) << kind.name;

        d->trigger (1.0f, true);
        const auto second = renderAll (*d, samplesOf (0.01), 64);
        if (kind.startsAtZero)
        {
            // The new hit adds 0 here, so the sample must be the old output alone: if the voice
            // stopped at 0.3, it has to resume at 0.3.
            EXPECT_NEAR (second[0], last, 1e-6f) << kind.name;
        }
        // The offset fades: 3 ms after the new hit the old output no longer dominates.
        const double oldStep = std::fabs (last);
        // Applies to the clap kinds too, whose first sample is not checked above. It compares two
        // neighbouring samples 3.5 ms in, and their difference must stay below the larger of the
        // old output and the first hit's peak.
        EXPECT_LT (std::fabs (second[(size_t) samplesOf (0.0035)] - second[(size_t) samplesOf (0.0035) - 1]),
                   std::max (oldStep, (double) peak (first)))
            << kind.name;
    }
}

TEST (DrumVoices, FiniteAtParameterCornersAndSampleRates)
{
    std::vector<std::pair<std::string, Params>> corners;
    corners.emplace_back ("defaults", Params {});
    Params lows, highs;
    for (const auto& r : drumRanges())
    {
        lows.values[r.id] = r.min;
        highs.values[r.id] = r.max;
        // Starts again from the defaults for each range, so a corner moves a single parameter.
        // Reusing the object for the maximum is fine because the same id is overwritten. Ten
        // ranges would give 23 corners: two each, plus the defaults and the two combined sets.
        Params one;
        one.values[r.id] = r.min;
        corners.emplace_back (std::string (r.id) + " min", one);
        one.values[r.id] = r.max;
        corners.emplace_back (std::string (r.id) + " max", one);
    }
    corners.emplace_back ("all minimum", lows);
    corners.emplace_back ("all maximum", highs);

    for (const auto& kind : kinds())
    {
        for (const auto& [cornerName, params] : corners)
        {
            for (double rate : { 44100.0, 8000.0, 192000.0 })
            {
                // The full list runs at 44100 only. The other two rates take the defaults and the
                // combined corners, which keeps the number of renders down.
                if (rate != 44100.0 && cornerName.find ("all") == std::string::npos && cornerName != "defaults")
                    continue;
                auto d = kind.make (params);
                d->prepare (rate);
                d->trigger (1.0f, true);
                // Lengths follow the rate under test, not fs: 0.05 s is 400 samples at 8000 and
                // 9600 at 192000.
                auto y = renderAll (*d, (int) (0.05 * rate), 256);
                d->trigger (1.0f, false); // and a retrigger while sounding
                const auto tail = renderAll (*d, (int) (1.2 * rate), 256);
                y.insert (y.end(), tail.begin(), tail.end());
                // Finiteness is checked first because comparisons with NaN are false, so a peak
                // search could pass over one. The assertion ends the test at the first bad
                // combination.
                ASSERT_TRUE (allFinite (y)) << kind.name << " " << cornerName << " at " << rate;
                EXPECT_LT (peak (y), 6.0) << kind.name << " " << cornerName << " at " << rate;
            }
        }
    }
}

TEST (DrumVoices, AnyBlockSizeRendersTheSameHit)
{
    for (const auto& kind : kinds())
    {
        const int n = samplesOf (0.4);
        auto reference = kind.make (Params {});
        reference->prepare (fs);
        reference->trigger (0.9f, true);
        // The reference is the whole hit in a single render call, which every block size below is
        // held against.
        const auto whole = renderAll (*reference, n, n);
        for (int blockSize : { 1, 3, 64, 500, 4096 })
        {
            auto d = kind.make (Params {});
            d->prepare (fs);
            d->trigger (0.9f, true);
            d->render (nullptr, 0); // an empty block changes nothing
            const auto y = renderAll (*d, n, blockSize);
            // Identical while the hit sounds; a voice checks for silence once per call,
            // so only the inaudible end (below -100 dB) may stop at another sample.
            double worst = 0.0;
            for (size_t i = 0; i < y.size(); ++i)
                worst = std::max (worst, (double) std::fabs (y[i] - whole[i]));
            // 1e-5 of full scale is the -100 dB mentioned above.
            EXPECT_LT (worst, 1e-5) << kind.name << " in blocks of " << blockSize;
            const int loud = samplesOf (0.04);
            // The first 40 ms get no tolerance: every sample must be equal to the reference.
            EXPECT_TRUE (std::equal (y.begin(), y.begin() + loud, whole.begin()))
                << kind.name << " in blocks of " << blockSize;
        }
    }
}

TEST (DrumVoices, TriggerAndRenderDoNotAllocate)
{
    // Building and preparing the drivers may allocate, so it is finished before counting starts,
    // as is the buffer.
    std::vector<std::unique_ptr<Driver>> drivers;
    for (const auto& kind : kinds())
    {
        drivers.push_back (kind.make (Params {}));
        drivers.back()->prepare (fs);
    }
    std::vector<float> buffer (512, 0.0f);

    {
        // The inner scope ends this probe, and frees its integer, before the real counter is
        // created.
        AllocationCounter probe; // the counter itself sees allocations
        auto p = std::make_unique<int> (1);
        ASSERT_EQ (probe.count(), 1);
    }

    AllocationCounter counter;
    // The second hit is accented, and the later hits reuse voices that have already played. Each
    // hit gets 40 * 512 = 20480 samples. The output piles up in the buffer, which does not matter
    // as only allocations are checked.
    for (int hit = 0; hit < 3; ++hit)
    {
        for (auto& d : drivers)
        {
            d->trigger (1.0f, hit == 1);
            for (int block = 0; block < 40; ++block)
                d->render (buffer.data(), 512);
        }
    }
    EXPECT_EQ (counter.count(), 0);
}
