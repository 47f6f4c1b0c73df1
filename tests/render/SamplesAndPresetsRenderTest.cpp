// Samples and slices as the processor plays them, and every factory preset
// rendered through the whole processor.

#include "RenderRig.h"
#include "support/RawAudio.h"

#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

using namespace rendertest;

namespace
{
// The rate of the generated tones, the files written from them and the rigs, so sample counts
// agree between a file and its render: 0.1 s is 4800 samples in both.
constexpr double fs = 48000.0;

// Writes 0.4 s of mono tone, 19200 samples. An existing file of the same name is replaced, so
// tests can reuse a name.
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
        // The tone fades in and out over 1 ms, so each slice starts and ends near silence and the
        // joins add no clicks that would spread energy away from the slice's own frequency.
        const auto tone = sine (300.0 + 100.0 * k, 0.1, fs, 0.5f);
        loop.insert (loop.end(), tone.begin(), tone.end());
    }
    const auto file = writeWav (bvtest::testHome().getChildFile ("loop.wav"), { loop, loop }, fs);
    // ASSERT_TRUE returns from the enclosing function on failure, so this helper has to return
    // void.
    ASSERT_TRUE (p.loadSliceSample (file));
    // The loop is 8 * 4800 = 38400 samples, so equal slices fall exactly on the borders between
    // tones.
    p.setSlicePoints (bv::dsp::makeEqualSlices ((int) loop.size(), 8));
}

/** Holds the deck's sample lock on its own thread until released. */
class LockHolder
{
public:
    // Returns only once the other thread owns the lock, so a block rendered after construction is
    // certain to find it taken. The lock must outlive this object, which keeps a reference to it.
    explicit LockHolder (bv::SpinLock& l) : lock (l)
    {
        thread = std::thread ([this] {
            lock.enter();
            {
                std::unique_lock<std::mutex> g (m);
                held = true;
            }
            cv.notify_all();
            std::unique_lock<std::mutex> g (m);
            // Waiting gives up the mutex but not the spin lock, which stays held until the
            // destructor sets done. The lock is left on the same thread that entered it.
            cv.wait (g, [this] { return done; });
            lock.exit();
        });
        std::unique_lock<std::mutex> g (m);
        // The predicate covers a notification that arrives before this wait begins; without it the
        // constructor could wait forever.
        cv.wait (g, [this] { return held; });
    }

    // Joining means the lock has been released when the destructor returns, so the next block can
    // take it. It also keeps the thread from using members that are being destroyed.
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

// The sample is loaded in both passes, so the parameter alone decides which snare is heard.
TEST (SamplesThroughProcessor, SnareSamplePlaysWhenSampleModeIsOn)
{
    for (bool sampleMode : { false, true })
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        ASSERT_TRUE (rig->loadSample (2, writeToneSample ("snare.wav", 1000.0)));
        setParam (*rig, "snSmp", sampleMode ? 1.0f : 0.0f);
        // Must be set before rendering: the rig keeps track signals only for blocks rendered while
        // this is on.
        rig.captureTracks = true;
        rig.render (4096, { noteOn (0, 0, 1, 38, 100) });
        const double tone = toneFraction (rig.tracks[bv::snare], 0, 4096, 1000.0, fs);
        // The two checks together reject an in-between result in either mode. A fraction of 0.3
        // fails the first check with sample mode on and the second with it off.
        EXPECT_EQ (tone > 0.6, sampleMode) << tone;
        EXPECT_EQ (tone < 0.1, ! sampleMode) << tone;
        // A silent track has a tone fraction of 0 and would pass as "not the sample", so the track
        // must also carry energy.
        EXPECT_GT (rig.trackEnergy[bv::snare], 1e-3);
    }
}

TEST (SamplesThroughProcessor, SampleModeSnarePlaysSynthesisedWhileTheLockIsHeldElsewhere)
{
    // A block that loses its try of the lock before any block has taken the samples
    // plays the synthesised snare, exactly as a snare without sample mode would.
    Rig synthesised (bvtest::makeStandalone(), fs, 512);
    synthesised.captureTracks = true;
    synthesised.render (512, { noteOn (0, 0, 1, 38, 100) });

    Rig rig (bvtest::makeStandalone(), fs, 512);
    ASSERT_TRUE (rig->loadSample (2, writeToneSample ("snare.wav", 1000.0)));
    setParam (*rig, "snSmp", 1.0f);
    rig.captureTracks = true;
    {
        // Taken before the rig's first block, so no earlier block can have picked up the samples.
        LockHolder holder (rig->getSampleBank().sampleLock);
        rig.render (512, { noteOn (0, 0, 1, 38, 100) });
    }
    // Two silent tracks would also compare equal, so the snare has to be audible first.
    ASSERT_GT (peak (rig.tracks[bv::snare]), 0.01f);
    // A first difference at 512, the full length, means that no sample differs.
    EXPECT_EQ (firstDifference (rig.tracks[bv::snare], synthesised.tracks[bv::snare]), (size_t) 512);

    // The lock is free again: the next hit plays the sample.
    rig.clearMeasurements();
    // MIDI block numbers count from the rig's creation and clearMeasurements does not reset them.
    // The next block is number 1 here, and a hit placed in block 0 would never be sent.
    rig.render (4096, { noteOn (rig.blockCount, 0, 1, 38, 100) });
    EXPECT_GT (toneFraction (rig.tracks[bv::snare], 0, 4096, 1000.0, fs), 0.3);
}

TEST (SamplesThroughProcessor, BlocksThatLoseTheLockPlayOnWhatIsSounding)
{
    // A kick sample layer, a sample-mode snare hit and a slice sound when a loader holds
    // the lock for two blocks: those blocks play on exactly as with the lock free.
    const auto render = [] (bool holdLock) {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        rig->loadSample (2, writeToneSample ("snare.wav", 1000.0));
        loadToneLoop (*rig);
        setParam (*rig, "kA_type", 0.0f); // the built-in kick sample
        setParam (*rig, "snSmp", 1.0f);
        setParam (*rig, "snBodyDec", 0.8f); // the whole sample
        // Declared after the rig, so it is destroyed first and never outlives the lock it refers
        // to.
        std::unique_ptr<LockHolder> holder;
        rig.render (
            8 * 512, { noteOn (0, 0, 1, 36, 100), noteOn (0, 0, 1, 38, 100), noteOn (0, 0, 3, 36, 100) },
            [&] (int index, int) {
                // Taken before block 2 and released after block 3, so samples 1024 to 2047 are
                // rendered without the lock. The three hits are in block 0, which leaves two
                // blocks for them to start normally.
                if (holdLock && index == 2)
                    holder = std::make_unique<LockHolder> (rig->getSampleBank().sampleLock);
            },
            [&] (int index, int) {
                if (index == 3)
                    holder.reset();
            });
        return rig.left;
    };

    const auto lockFree = render (false);
    // Makes sure something sounds within the two locked blocks; otherwise the comparison would
    // prove nothing about them.
    ASSERT_GT (peak (lockFree, 2 * 512, 4 * 512), 0.05f);
    // Compares all eight blocks, so a jump after the lock is released would show as well.
    EXPECT_EQ (firstDifference (render (true), lockFree), lockFree.size());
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
        // A sixteenth note at 134 BPM, about 5373.13 samples. The expected positions rely on the
        // processor running at that tempo, which the test does not set.
        const double stepSamples = 0.25 * 60.0 / 134.0 * fs;
        // Ten steps include the hits at steps 0 and 8 but end before the 16-step pattern comes
        // round, so exactly two hits are expected.
        rig.render ((int) (10 * stepSamples));

        std::vector<std::pair<int, int>> hits;
        for (const auto& e : rig.events)
            if (e.track == bv::slicer)
                hits.emplace_back (e.sampleOffset, e.note);
        ASSERT_EQ (hits.size(), 2u);
        EXPECT_EQ (hits[0], (std::pair<int, int> { 0, 2 }));
        // The rig makes event offsets absolute. Step 8 is due at 42985.07 samples and truncates to
        // 42985.
        EXPECT_EQ (hits[1], (std::pair<int, int> { (int) (8 * stepSamples), 5 }));

        // A slice lasts 0.1 s (half as long an octave up); measure inside it.
        const double ratio = std::exp2 (tune / 12.0);
        const auto& out = rig.tracks[bv::slicer];
        // At tune 12 the ratio is 2: slice 2 moves from 500 to 1000 Hz and lasts 2400 samples
        // instead of 4800. The window shrinks from about 3840 to 1920 samples, so even when
        // started 200 samples in, past the fade, it ends inside the slice.
        const size_t len = (size_t) (0.08 * fs / ratio);
        EXPECT_GT (toneFraction (out, 200, 200 + len, 500.0 * ratio, fs), 0.8) << tune;
        EXPECT_GT (
            toneFraction (out, (size_t) hits[1].first + 200, (size_t) hits[1].first + 200 + len, 800.0 * ratio, fs),
            0.8)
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
        // The parameter counts patterns from 1 and the pattern store from 0, so a value of 3
        // selects index 2.
        const int pattern = juce::jlimit (0, 7, (int) std::lround (rig->paramValue ("pattern")) - 1);
        // Sixteen beats at the preset's own tempo, which is why the tempo is read after loading.
        // At 120 BPM this is 8 s, or 384000 samples.
        rig.render ((int) (16.0 * 60.0 / bpm * fs));

        EXPECT_TRUE (allFinite (rig.left) && allFinite (rig.right)) << entry.name;
        // Converts the ceiling from dB to linear gain; -1 dB is about 0.891. The factor 1.0001
        // below leaves room for rounding.
        const float ceiling = std::pow (10.0f, rig->paramValue ("limCeiling") / 20.0f);
        if (rig->paramValue ("limOn") > 0.5f)
        {
            EXPECT_LE (peak (rig.left), ceiling * 1.0001f) << entry.name;
            EXPECT_LE (peak (rig.right), ceiling * 1.0001f) << entry.name;
        }
        EXPECT_GT (peak (rig.left), 0.05f) << entry.name;

        // One solo changes the rule for all tracks, so this has to be known before any track is
        // judged.
        bool anySolo = false;
        for (int t = 0; t < bv::numTracks; ++t)
            anySolo = anySolo || rig->paramValue (bv::params::soloId (t).toRawUTF8()) > 0.5f;
        for (int t = 0; t < bv::numTracks; ++t)
        {
            bool used = false;
            for (int s = 0; s < 16; ++s)
                used = used || rig->getPatterns().getStep (pattern, t, s).on;
            // With a solo active, the tracks without solo are silenced and mutes are not
            // consulted; otherwise the mute alone decides.
            const bool silenced = anySolo ? rig->paramValue (bv::params::soloId (t).toRawUTF8()) <= 0.5f
                                          : rig->paramValue (bv::params::muteId (t).toRawUTF8()) > 0.5f;
            if (t == bv::slicer && rig->getSampleBank().getSliceSample() == nullptr)
                continue; // no loop loaded: the slicer track has nothing to play
            const bool sounds = rig.trackEnergy[(size_t) t] > 1e-6;
            // Checks both directions: a used track must sound, and an unused or silenced one must
            // stay quiet.
            EXPECT_EQ (sounds, used && ! silenced) << entry.name << " track " << bv::trackKey (t);
        }
    }
}

TEST (AuditionsThroughProcessor, EachTrackSoundsOnceAtOffsetZero)
{
    Rig rig (bvtest::makeStandalone(), fs, 512);
    loadToneLoop (*rig);
    setParam (*rig, "bassRoot", 40.0f);
    setParam (*rig, "fmRoot", 55.0f);
    rig.captureTracks = true;
    // Seven low bits are set, one request per track. They are stored before the block is rendered
    // so that this block picks them up.
    rig->getDeckEngine().auditionRequest.store (0x7f);
    rig.render (512);

    ASSERT_EQ (rig.events.size(), (size_t) bv::numTracks);
    for (const auto& e : rig.events)
    {
        SCOPED_TRACE (e.track);
        EXPECT_EQ (e.sampleOffset, 0);
        EXPECT_EQ (e.velocity, 0.85f);
        const bool melodic = e.track == bv::bass || e.track == bv::fm;
        EXPECT_EQ (e.type, melodic ? (int) bv::dsp::VoiceEvent::noteOn : (int) bv::dsp::VoiceEvent::drumHit);
        // The melodic tracks play their root parameters, while the drum tracks and the slicer
        // report note 0.
        EXPECT_EQ (e.note, e.track == bv::bass ? 40 : (e.track == bv::fm ? 55 : 0));
        // Melodic notes last 0.25 s, or 12000 samples; drum hits carry -1 in place of a length.
        EXPECT_EQ (e.durationSamples, melodic ? (int) (0.25 * fs) : -1);
    }

    // The request is taken once; the slicer audition plays slice 0 (300 Hz).
    rig.render (int (0.4 * fs));
    // The rig's event list was not cleared, so an unchanged count shows that no later block
    // repeated the request.
    EXPECT_EQ (rig.events.size(), (size_t) bv::numTracks);
    for (int t = 0; t < bv::numTracks; ++t)
        EXPECT_GT (rig.trackEnergy[(size_t) t], 1e-4) << t;
    EXPECT_GT (toneFraction (rig.tracks[bv::slicer], 100, 4000, 300.0, fs), 0.8);

    // The melodic auditions end after a quarter second.
    const size_t after = (size_t) (0.35 * fs);
    // Compares the level 4800 samples after the note's end with the level while it sounds; below 1
    // % is more than 40 dB down.
    EXPECT_LT (rms (rig.tracks[bv::bass], after, after + 1000), 0.01 * rms (rig.tracks[bv::bass], 2000, 3000));
    EXPECT_LT (rms (rig.tracks[bv::fm], after, after + 1000), 0.01 * rms (rig.tracks[bv::fm], 2000, 3000));
}

TEST (AuditionsThroughProcessor, SlicePreviewPlaysItsSliceOnThePreviewPairOnly)
{
    struct Case
    {
        int slice;
        bool loaded;
        double hz; // 0: nothing plays
    };
    // A middle slice, the last slice, an index just past the last, and a valid index with no loop
    // loaded.
    for (const auto& c :
         { Case { 3, true, 600.0 }, Case { 7, true, 1000.0 }, Case { 8, true, 0.0 }, Case { 3, false, 0.0 } })
    {
        SCOPED_TRACE (c.slice);
        Rig rig (bvtest::makeStandalone(), fs, 512);
        if (c.loaded)
            loadToneLoop (*rig);
        std::vector<float> preview;
        rig->getDeckEngine().previewSliceRequest.store (c.slice);
        // The preview bus is read after each block, before the next one is rendered, to collect
        // the whole signal.
        rig.render (int (0.2 * fs), {}, {}, [&] (int, int) {
            const auto& bus = Access::slicePreview (*rig);
            const float* d = bus.getReadPointer (0);
            // The 9600 samples are 18 full blocks and one of 384, so the last copy is cut to the
            // part that was rendered.
            preview.insert (preview.end(), d, d + std::min (512, int (0.2 * fs) - (int) preview.size()));
        });
        EXPECT_EQ (rig.trackEnergy[bv::slicer], 0.0); // not on the slicer track
        // A preview does not report its slice as playing, even when it sounds.
        EXPECT_EQ (rig->getDeckEngine().playingSlice.load(), -1);
        if (c.hz == 0.0)
        {
            EXPECT_EQ (peak (preview), 0.0f);
            EXPECT_EQ (peak (rig.left), 0.0f);
            continue;
        }
        // Slice tones have amplitude 0.5; the preview plays them at gain 0.85.
        EXPECT_NEAR (peak (preview), 0.85f * 0.5f, 0.01f);
        EXPECT_GT (toneFraction (preview, 100, 4500, c.hz, fs), 0.8);
        // The slice ends at 4800 samples and this window starts at 5280, so playback running on
        // into the next slice would be caught.
        EXPECT_LT (rms (preview, (size_t) (0.11 * fs), preview.size()), 1e-6); // one slice only
        EXPECT_GT (toneFraction (rig.left, 100, 4500, c.hz, fs), 0.8); // heard on the output
    }
}

TEST (SamplesThroughProcessor, SliceLevelScalesTheSliceHit)
{
    // Slice 1 (400 Hz) from MIDI channel 3 at velocity 100; the level in dB sets its gain.
    std::vector<double> peaks;
    for (float level : { 0.0f, -36.0f, 6.0f })
    {
        Rig rig (bvtest::makeStandalone(), fs, 512);
        loadToneLoop (*rig);
        setParam (*rig, "smpLevel", level);
        rig.captureTracks = true;
        // Note 36 plays slice 0, so 37 is slice 1. The render lasts exactly one slice.
        rig.render (int (0.1 * fs), { noteOn (0, 0, 3, 37, 100) });
        peaks.push_back (peak (rig.tracks[bv::slicer]));
    }
    // Velocity scales linearly: 0.5 * 100 / 127 is about 0.394.
    EXPECT_NEAR (peaks[0], 0.5 * 100.0 / 127.0, 0.01);
    // Taking ratios to the 0 dB peak cancels velocity and tone level: -36 dB is a factor of about
    // 0.0158 and +6 dB about 1.995.
    EXPECT_NEAR (peaks[1] / peaks[0], std::pow (10.0, -36.0 / 20.0), 1e-3);
    EXPECT_NEAR (peaks[2] / peaks[0], std::pow (10.0, 6.0 / 20.0), 1e-2);
}

TEST (SamplesThroughProcessor, NonFiniteValuesInASampleFileLeaveEveryOutputFinite)
{
    // A kick layer and the snare play a float file holding NaN and infinity among its tone.
    auto tone = sine (200.0, 0.3, fs, 0.8f);
    // One bad value every 997 samples, cycling through the three kinds: NaN at 100, +infinity at
    // 1097, -infinity at 2094, then NaN again.
    for (size_t i = 100; i < tone.size(); i += 997)
        tone[i] = (i / 997) % 3 == 0   ? std::numeric_limits<float>::quiet_NaN()
                  : (i / 997) % 3 == 1 ? std::numeric_limits<float>::infinity()
                                       : -std::numeric_limits<float>::infinity();
    // Written as float because the integer samples of writeWav cannot represent NaN or infinity.
    const auto file = bvtest::writeFloatWav (bvtest::testHome().getChildFile ("nan.wav"), tone, 1, (juce::uint32) fs);

    Rig rig (bvtest::makeStandalone(), fs, 512);
    ASSERT_TRUE (rig->loadSample (0, file));
    ASSERT_TRUE (rig->loadSample (2, file));
    setParam (*rig, "kA_type", 0.0f); // the sample
    setParam (*rig, "snSmp", 1.0f);
    // The snare comes in block 10, at sample 5120, so the kick's window of 5000 samples below ends
    // before it.
    rig.render ((int) fs, { noteOn (0, 0, 1, 36, 120), noteOn (10, 0, 1, 38, 120) });

    EXPECT_TRUE (allFinite (rig.left) && allFinite (rig.right));
    EXPECT_GT (peak (rig.left, 0, 5000), 0.05f); // the kick sounds
    EXPECT_GT (peak (rig.left, 10 * 512, 10 * 512 + 5000), 0.05f); // and the snare after it
}
