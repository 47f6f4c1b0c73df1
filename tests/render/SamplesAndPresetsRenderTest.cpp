// Samples and slices as the processor plays them, and every factory preset
// rendered through the whole processor.

#include "RenderRig.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace rendertest;

namespace
{
constexpr double fs = 48000.0;

juce::File writeToneSample (const juce::String& name, double hz)
{
    return writeWav (bvtest::testHome().getChildFile (name), { sine (hz, 0.4, fs, 0.8f) }, fs);
}

/** Eight slices of 0.1 s, slice k a sine of 300 + 100 k Hz. */
void loadToneLoop (BrumvelAudioProcessor& p)
{
    std::vector<float> loop;
    for (int k = 0; k < 8; ++k)
    {
        const auto tone = sine (300.0 + 100.0 * k, 0.1, fs, 0.5f);
        loop.insert (loop.end(), tone.begin(), tone.end());
    }
    const auto file = writeWav (bvtest::testHome().getChildFile ("loop.wav"), { loop, loop }, fs);
    ASSERT_TRUE (p.loadSliceSample (file));
    p.setSlicePoints (bv::dsp::makeEqualSlices ((int) loop.size(), 8));
}

/** Holds the deck's sample lock on its own thread until released. */
class LockHolder
{
public:
    explicit LockHolder (bv::SpinLock& l) : lock (l)
    {
        thread = std::thread ([this]
                              {
                                  lock.enter();
                                  {
                                      std::unique_lock<std::mutex> g (m);
                                      held = true;
                                  }
                                  cv.notify_all();
                                  std::unique_lock<std::mutex> g (m);
                                  cv.wait (g, [this] { return done; });
                                  lock.exit();
                              });
        std::unique_lock<std::mutex> g (m);
        cv.wait (g, [this] { return held; });
    }

    ~LockHolder()
    {
        {
            std::unique_lock<std::mutex> g (m);
            done = true;
        }
        cv.notify_all();
        thread.join();
    }

private:
    bv::SpinLock& lock;
    std::mutex m;
    std::condition_variable cv;
    bool held = false, done = false;
    std::thread thread;
};
} // namespace

TEST (SamplesThroughProcessor, SnareSamplePlaysWhenSampleModeIsOn)
{
    for (bool sampleMode : { false, true })
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        ASSERT_TRUE (rig->loadSample (2, writeToneSample ("snare.wav", 1000.0)));
        setParam (*rig, "snSmp", sampleMode ? 1.0f : 0.0f);
        rig.captureTracks = true;
        rig.render (4096, { noteOn (0, 0, 1, 38, 100) });
        const double tone = toneFraction (rig.tracks[bv::snare], 0, 4096, 1000.0, fs);
        EXPECT_EQ (tone > 0.6, sampleMode) << tone;
        EXPECT_EQ (tone < 0.1, ! sampleMode) << tone;
        EXPECT_GT (rig.trackEnergy[bv::snare], 1e-3);
    }
}

TEST (SamplesThroughProcessor, SampleModeSnarePlaysSynthesisedWhileTheLockIsHeldElsewhere)
{
    // The block whose one try of the lock fails plays the synthesised snare, exactly
    // as a snare without sample mode would.
    Rig synthesised (bvtest::makeStandalone(), fs, 512);
    synthesised.captureTracks = true;
    synthesised.render (512, { noteOn (0, 0, 1, 38, 100) });

    Rig rig (bvtest::makeStandalone(), fs, 512);
    ASSERT_TRUE (rig->loadSample (2, writeToneSample ("snare.wav", 1000.0)));
    setParam (*rig, "snSmp", 1.0f);
    rig.captureTracks = true;
    {
        LockHolder holder (rig->getSampleBank().sampleLock);
        rig.render (512, { noteOn (0, 0, 1, 38, 100) });
    }
    ASSERT_GT (peak (rig.tracks[bv::snare]), 0.01f);
    EXPECT_EQ (firstDifference (rig.tracks[bv::snare], synthesised.tracks[bv::snare]), (size_t) 512);

    // The lock is free again: the next hit plays the sample.
    rig.clearMeasurements();
    rig.render (4096, { noteOn (rig.blockCount, 0, 1, 38, 100) });
    EXPECT_GT (toneFraction (rig.tracks[bv::snare], 0, 4096, 1000.0, fs), 0.3);
}

TEST (SamplesThroughProcessor, SlicesPlayAtSequencerStepsWithTheirTune)
{
    for (float tune : { 0.0f, 12.0f })
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        loadToneLoop (*rig);
        clearAllPatterns (*rig);
        putStep (*rig, 0, bv::slicer, 0, 2);
        putStep (*rig, 0, bv::slicer, 8, 5);
        setParam (*rig, "smpTune", tune);
        setParam (*rig, "run", 1.0f);
        rig.captureTracks = true;
        const double stepSamples = 0.25 * 60.0 / 134.0 * fs;
        rig.render ((int) (10 * stepSamples));

        std::vector<std::pair<int, int>> hits;
        for (const auto& e : rig.events)
            if (e.track == bv::slicer)
                hits.emplace_back (e.sampleOffset, e.note);
        ASSERT_EQ (hits.size(), 2u);
        EXPECT_EQ (hits[0], (std::pair<int, int> { 0, 2 }));
        EXPECT_EQ (hits[1], (std::pair<int, int> { (int) (8 * stepSamples), 5 }));

        // A slice lasts 0.1 s (half as long an octave up); measure inside it.
        const double ratio = std::exp2 (tune / 12.0);
        const auto& out = rig.tracks[bv::slicer];
        const size_t len = (size_t) (0.08 * fs / ratio);
        EXPECT_GT (toneFraction (out, 200, 200 + len, 500.0 * ratio, fs), 0.8) << tune;
        EXPECT_GT (toneFraction (out, (size_t) hits[1].first + 200, (size_t) hits[1].first + 200 + len, 800.0 * ratio, fs), 0.8)
            << tune;
        // Between the slices the track is silent.
        EXPECT_LT (rms (out, (size_t) (0.12 * fs), (size_t) (6 * stepSamples)), 1e-5);
    }
}

TEST (FactoryPresetsThroughProcessor, FourBarsSoundOnEveryUsedTrackAndStayBelowTheCeiling)
{
    const auto presets = bv::presets::listFactoryPresets();
    ASSERT_GE (presets.size(), 2u);
    for (const auto& entry : presets)
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        const auto tree = bv::presets::loadListedPreset (entry);
        ASSERT_TRUE (tree.isValid()) << entry.name;
        rig->loadPreset (tree, false);
        setParam (*rig, "run", 1.0f);

        const float bpm = rig->paramValue ("bpm");
        const int pattern = juce::jlimit (0, 7, (int) std::lround (rig->paramValue ("pattern")) - 1);
        rig.render ((int) (16.0 * 60.0 / bpm * fs));

        EXPECT_TRUE (allFinite (rig.left) && allFinite (rig.right)) << entry.name;
        const float ceiling = std::pow (10.0f, rig->paramValue ("limCeiling") / 20.0f);
        if (rig->paramValue ("limOn") > 0.5f)
        {
            EXPECT_LE (peak (rig.left), ceiling * 1.0001f) << entry.name;
            EXPECT_LE (peak (rig.right), ceiling * 1.0001f) << entry.name;
        }
        EXPECT_GT (peak (rig.left), 0.05f) << entry.name;

        bool anySolo = false;
        for (int t = 0; t < bv::numTracks; ++t)
            anySolo = anySolo || rig->paramValue (bv::params::soloId (t).toRawUTF8()) > 0.5f;
        for (int t = 0; t < bv::numTracks; ++t)
        {
            bool used = false;
            for (int s = 0; s < 16; ++s)
                used = used || rig->patterns.getStep (pattern, t, s).on;
            const bool silenced = anySolo ? rig->paramValue (bv::params::soloId (t).toRawUTF8()) <= 0.5f
                                          : rig->paramValue (bv::params::muteId (t).toRawUTF8()) > 0.5f;
            if (t == bv::slicer && rig->getSampleBank().getSliceSample() == nullptr)
                continue; // no loop loaded: the slicer track has nothing to play
            const bool sounds = rig.trackEnergy[(size_t) t] > 1e-6;
            EXPECT_EQ (sounds, used && ! silenced) << entry.name << " track " << bv::trackKey (t);
        }
    }
}
