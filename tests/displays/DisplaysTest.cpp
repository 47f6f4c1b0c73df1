// The voice displays: how a hit is rendered and trimmed, its caption and length apart, what
// the kick, snare and hat displays render from their settings, the bass display's settled
// periods and the FM trace.
#include "editor/displays/BassWaveDisplay.h"
#include "editor/displays/FmWaveDisplay.h"
#include "editor/displays/HatDisplay.h"
#include "editor/displays/KickLayerDisplay.h"
#include "editor/displays/SnareDisplay.h"
#include "support/TextRecorder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <utility>

namespace
{
// Painting into the image goes through the component's own paint code, so a snapshot also triggers
// any render that is due. A failed ASSERT here leaves this helper, not the test that called it.
void saveSnapshot (juce::Component& c, const juce::String& name)
{
    const auto folder = juce::File (VELMORA_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    auto file = folder.getChildFile (name + ".png");
    // The stream would otherwise append to the picture of an earlier run.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// A hit display whose "voice" is a function of the sample index.
class ScriptedHit final : public bv::HitDisplay
{
public:
    explicit ScriptedHit (std::function<float (int)> f) : signal (std::move (f)) {}

    // Counts voice starts and the samples asked for over the display's lifetime, so tests can see
    // how much work a render did.
    int starts = 0, rendered = 0;

protected:
    void startVoice() override
    {
        ++starts;
        // Each render must begin at sample 0 of the scripted signal, whatever was rendered before.
        position = 0;
    }
    void renderVoice (float* buffer, int n) override
    {
        // Adds to the buffer instead of overwriting it, so the result is the plain signal just
        // when the buffer arrives zeroed.
        for (int i = 0; i < n; ++i)
            buffer[i] += signal (position++);
        rendered += n;
    }

private:
    std::function<float (int)> signal;
    int position = 0;
};

// Returns the largest absolute value, and 0 for an empty vector.
float peak (const std::vector<float>& v)
{
    float p = 0.0f;
    for (auto x : v)
        p = std::max (p, std::abs (x));
    return p;
}

// The fixed seed gives the same noise in every run, and the fade takes it down to nearly zero at
// the last sample.
std::shared_ptr<const bv::dsp::SampleData> makeNoiseBurst (int length)
{
    auto data = std::make_shared<bv::dsp::SampleData>();
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
        data->samples.push_back ((random.nextFloat() * 2.0f - 1.0f) * (1.0f - (float) i / (float) length));
    return data;
}
} // namespace

TEST (HitDisplay, RenderLengthAndTrim)
{
    // At 44.1 kHz, 20 ms are 882 samples. The click fills one block of 512 and eight quiet ones
    // follow, which makes nine. In the tail case sample 3000 lies in the sixth block (2560 to
    // 3071), so it still holds off the stop, but the trim ends after sample 2000, leaving 2001
    // samples. The endless signal stops at 2.5 * 44100 = 110250, which is not a multiple of 512,
    // so its last block is a short one of 170 samples.
    const struct
    {
        const char* what;
        std::function<float (int)> signal;
        size_t expectedLength;
        int expectedRendered;
    } cases[] = {
        // One click then silence: stops after eight quiet blocks, shown as at least 20 ms.
        { "click", [] (int i) { return i == 0 ? 1.0f : 0.0f; }, 882, 9 * 512 },
        // A tail at 1 % of the peak still counts; one at 0.3 % does not.
        { "tail", [] (int i) { return i == 0      ? 1.0f
                                      : i == 2000 ? 0.01f
                                      : i == 3000 ? 0.003f
                                                  : 0.0f; }, 2001,
          6 * 512 + 8 * 512 },
        // Never quiet: cut at 2.5 s.
        { "endless", [] (int) { return 0.5f; }, 110250, 110250 },
    };
    for (const auto& c : cases)
    {
        ScriptedHit display (c.signal);
        display.setSize (300, 120);
        display.renderIfDirty();
        EXPECT_EQ (display.waveform.size(), c.expectedLength) << c.what;
        EXPECT_EQ (display.rendered, c.expectedRendered) << c.what;
        // The duration follows the trimmed length, not the samples rendered: 882 samples give 20
        // ms although 4608 were computed.
        EXPECT_NEAR (display.durationMs, (double) c.expectedLength * 1000.0 / 44100.0, 1e-9) << c.what;
        EXPECT_FALSE (display.dirty);
    }
}

TEST (HitDisplay, SilenceShowsNothingAndLoudValuesAreClamped)
{
    // Not digital zero, but low enough to count as silence, so no minimum length of 20 ms applies
    // either.
    ScriptedHit silent ([] (int) { return 5.0e-6f; });
    silent.renderIfDirty();
    EXPECT_TRUE (silent.waveform.empty());
    EXPECT_EQ (silent.durationMs, 0.0);

    // Alternates between -3 and 3 for 100 samples; the stored waveform has to stop at 1.
    ScriptedHit loud ([] (int i) { return i < 100 ? (i % 2 ? 3.0f : -3.0f) : 0.0f; });
    loud.renderIfDirty();
    ASSERT_FALSE (loud.waveform.empty());
    EXPECT_EQ (peak (loud.waveform), 1.0f);
}

TEST (HitDisplay, PaintRendersOnceUntilSomethingChanges)
{
    ScriptedHit display ([] (int i) { return i < 500 ? std::sin ((float) i * 0.1f) : 0.0f; });
    display.setSize (280, 110);
    saveSnapshot (display, "hit-display-scripted");
    saveSnapshot (display, "hit-display-scripted");
    // The second snapshot paints from the stored waveform; a second voice start would mean that
    // painting renders again.
    EXPECT_EQ (display.starts, 1);
}

TEST (KickLayerDisplay, RendersTheLayerAloneAndSkipsUnchangedSettings)
{
    bv::KickLayerDisplay display;
    display.setSize (300, 120);
    bv::dsp::KickLayerSettings layer;
    display.setSettings (layer, nullptr);
    display.renderIfDirty();
    // More than the 20 ms minimum, so the length comes from the layer's own sound and not from the
    // padding.
    ASSERT_GT (display.waveform.size(), 882u);
    EXPECT_TRUE (display.active);
    // Kept to show below that switching the layer off leaves the shape as it was.
    const auto first = display.waveform;
    saveSnapshot (display, "kick-layer-display");

    display.setSettings (layer, nullptr);
    EXPECT_FALSE (display.dirty) << "identical settings must not render again";

    // Switched off: still drawn (forced on for the display), but greyed and captioned OFF.
    layer.on = false;
    display.setSettings (layer, nullptr);
    EXPECT_TRUE (display.dirty);
    display.renderIfDirty();
    EXPECT_FALSE (display.active);
    EXPECT_EQ (display.waveform, first);
    saveSnapshot (display, "kick-layer-display-off");

    // Silent layer: no waveform, no length.
    layer.level = 0.0f;
    display.setSettings (layer, nullptr);
    display.renderIfDirty();
    EXPECT_TRUE (display.waveform.empty());
    EXPECT_EQ (display.durationMs, 0.0);
}

TEST (KickLayerDisplay, SampleCountsOnlyForTheSampleType)
{
    const auto sample = makeNoiseBurst (8000);
    bv::dsp::KickLayerSettings oscillator;
    oscillator.type = bv::dsp::kickLayerOscillator;

    // Both displays get the same oscillator settings and differ just in the sample, so equal
    // waveforms show that the sample has no influence.
    bv::KickLayerDisplay withSample, without;
    withSample.setSettings (oscillator, sample);
    without.setSettings (oscillator, nullptr);
    withSample.renderIfDirty();
    without.renderIfDirty();
    EXPECT_EQ (withSample.waveform, without.waveform);

    // The same sample again with an oscillator layer is "no change".
    withSample.setSettings (oscillator, sample);
    EXPECT_FALSE (withSample.dirty);

    // Changing the type alone brings in the sample that was ignored before.
    auto sampled = oscillator;
    sampled.type = bv::dsp::kickLayerSample;
    withSample.setSettings (sampled, sample);
    withSample.renderIfDirty();
    EXPECT_NE (withSample.waveform, without.waveform);
}

TEST (DrumHitDisplays, SynthOrSampleAndShortHits)
{
    // Snare: the synthesised hit, then the sample once one is given.
    bv::SnareDisplay snare;
    snare.setSize (300, 120);
    // Default settings and no sample select the synthesised hit.
    snare.setSettings ({}, nullptr);
    snare.renderIfDirty();
    const auto synthesised = snare.waveform;
    ASSERT_GT (synthesised.size(), 882u);
    saveSnapshot (snare, "snare-display");

    const auto sample = makeNoiseBurst (2000);
    // The settings stay equal, so the new sample on its own has to mark the display dirty.
    snare.setSettings ({}, sample);
    EXPECT_TRUE (snare.dirty);
    snare.renderIfDirty();
    EXPECT_NE (snare.waveform, synthesised);
    EXPECT_TRUE (snare.active);

    // A very short closed hat is still shown 20 ms long.
    bv::HatDisplay closed (false);
    bv::dsp::HatSettings hat;
    // 3 ms of decay is far below the 20 ms minimum, so the expected 882 samples come from the
    // padding.
    hat.decay = 0.003f;
    closed.setSettings (hat, nullptr);
    closed.renderIfDirty();
    EXPECT_EQ (closed.waveform.size(), 882u);

    // Closed and open play a sample differently only past their full-length thresholds.
    bv::HatDisplay open (true);
    hat.decay = 0.5f;
    // Settings and sample are the same for both displays, so a difference can come just from the
    // constructor's closed or open flag.
    closed.setSettings (hat, sample);
    open.setSettings (hat, sample);
    closed.renderIfDirty();
    open.renderIfDirty();
    EXPECT_NE (closed.waveform.size(), 0u);
    EXPECT_NE (closed.waveform, open.waveform)
        << "0.5 s plays the closed hat's sample to its end, the open one's with a decay";
}

TEST (BassWaveDisplay, PeriodsAndLength)
{
    // The count covers whole periods of the sub: 2 at octave 0 and 8 at octave 2. An inaudible sub
    // leaves 2 whatever its octave, and octave 7 counts as 2, which gives 8 again. The first case
    // gets 8 periods even though its sub is at octave 1.
    const struct
    {
        int oscillator;
        float subLevel;
        int subOctave;
        int periods;
    } cases[] = {
        { 5, 0.8f, 1, 8 }, // Reese
        { 0, 0.01f, 2, 2 }, // sub at 0.01 counts as silent
        { 0, 0.8f, 2, 8 },  { 0, 0.8f, 0, 2 }, { 0, 0.8f, 7, 8 }, // sub octave clamped to 2
    };
    for (const auto& c : cases)
    {
        bv::dsp::BassSettings s;
        s.oscillator = c.oscillator;
        s.subLevel = c.subLevel;
        s.subOctave = c.subOctave;
        EXPECT_EQ (bv::BassWaveDisplay::getPeriodCount (s), c.periods) << c.oscillator << " " << c.subLevel;
    }

    bv::BassWaveDisplay display;
    display.setSize (300, 120);
    bv::dsp::BassSettings s;
    // With the sub silent the display shows two periods, which the expected length below relies
    // on.
    s.subLevel = 0.0f;
    display.setSettings (s, 45); // A2, 110 Hz: two periods
    display.renderIfDirty();
    // 2 * 44100 / 110 is 801.8, rounded to 802 samples.
    EXPECT_EQ (display.waveform.size(), (size_t) juce::roundToInt (2 * 44100.0 / 110.0));
    // The shown wave is scaled so that its peak is 1.
    EXPECT_FLOAT_EQ (peak (display.waveform), 1.0f);
    saveSnapshot (display, "bass-wave-display");

    display.setSettings (s, 45);
    EXPECT_FALSE (display.dirty);

    // Note -30 is about 1.45 Hz, so two periods would take some 61000 samples; the length is
    // capped at 44100.
    display.setSettings (s, -30); // so low that the periods need more than a second
    display.renderIfDirty();
    EXPECT_EQ (display.waveform.size(), 44100u);
    // Note 127 is about 12.5 kHz, where two periods are just 7 samples; the length is raised to
    // 64.
    display.setSettings (s, 127);
    display.renderIfDirty();
    EXPECT_EQ (display.waveform.size(), 64u);
}

// Scaling to the peak must cope with a peak of 0. Unlike a silent hit, which leaves the waveform
// empty, a silent bass keeps its points, all of them zero.
TEST (BassWaveDisplay, SilentBassIsAFlatLine)
{
    bv::BassWaveDisplay display;
    bv::dsp::BassSettings s;
    s.sawLevel = 0.0f;
    s.subLevel = 0.0f;
    s.gain = 0.0f;
    display.setSettings (s, 36);
    display.renderIfDirty();
    ASSERT_GT (display.waveform.size(), 1u);
    EXPECT_EQ (peak (display.waveform), 0.0f);
}

TEST (FmWaveDisplay, IndexZeroIsTwoPeriodsOfASine)
{
    for (float ratio : { 0.5f, 2.0f, 7.0f })
    {
        const int n = 200;
        // At index 0 the modulator does not reach the carrier, so neither the ratio nor the
        // feedback of 0.4 may change the result.
        const auto wave = bv::FmWaveDisplay::computeWave (n, ratio, 0.0f, 0.4f);
        ASSERT_EQ ((int) wave.size(), n);
        // Point i shows the last of its 64 sub-steps, number 64 i + 63, where the carrier is one
        // sub-step short of 2 (i + 1) / n periods. The second term of the expected phase takes off
        // that sub-step.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (wave[(size_t) i],
                         std::sin (2.0 * juce::MathConstants<double>::pi * 2.0 * (i + 1) / n
                                   - 2.0 * juce::MathConstants<double>::pi * 2.0 / (64.0 * n)),
                         1e-5)
                << "ratio " << ratio << " point " << i;
    }

    bv::FmWaveDisplay display;
    display.setSize (300, 120);
    display.setParams (3.0f, 2.5f, 0.3f);
    EXPECT_EQ (display.index, 2.5f);
    display.setParams (3.0f, 2.5f + 1.0e-8f, 0.3f); // within float tolerance: kept as it is
    EXPECT_EQ (display.index, 2.5f);
    saveSnapshot (display, "fm-wave-display");
}

TEST (HitDisplay, CaptionAndLengthStandApartOrTheLengthGoes)
{
    const struct
    {
        const char* caption;
        int width;
        double ms;
        const char* shown; // "" for no length
    } cases[] = {
        // The hat displays are 96 wide: three and four digits stand beside their captions.
        { "CLOSED", 96, 20.0, "20 ms" },
        { "CLOSED", 96, 197.0, "197 ms" },
        { "OPEN", 96, 999.0, "999 ms" },
        { "OPEN", 96, 1234.0, "1234 ms" },
        { "OUTPUT", 230, 2500.0, "2500 ms" },
        // Narrower, the length shortens to seconds, then goes.
        { "OPEN", 80, 1234.0, "1.2 s" },
        { "OPEN", 56, 1234.0, "" },
        { "CLOSED", 80, 197.0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.caption) + " " + juce::String (c.width) + " px " + juce::String (c.ms) + " ms");
        // The signal is silent because the test sets the caption and the length by hand.
        ScriptedHit display ([] (int) { return 0.0f; });
        display.setSize (c.width, 118);
        display.caption = c.caption;
        // If the display were still dirty, painting would render the silent signal and replace the
        // length set below with 0.
        display.dirty = false;
        display.durationMs = c.ms;

        // Painting is recorded as glyphs and grouped into lines of text: the caption comes first,
        // and the length second if it is drawn.
        const auto lines = bvtest::groupLines (bvtest::recordGlyphs (display));
        ASSERT_EQ (lines.size(), juce::String (c.shown).isEmpty() ? 1u : 2u);
        EXPECT_EQ (lines[0].text, c.caption) << "the caption stays whole";
        if (lines.size() < 2)
            continue;
        EXPECT_EQ (lines[1].text, c.shown);
        EXPECT_GE (lines[1].ink.getX() - lines[0].ink.getRight(), 6.0f) << "a gap between caption and length";
        // Keeps the length off the right edge: at a width of 96 its ink must end by 86.5.
        EXPECT_LE (lines[1].ink.getRight(), (float) c.width - 9.5f);
    }
}

TEST (BassWaveDisplay, ShowsThePeriodsAfterFiftyMillisecondsOfSettling)
{
    // Default settings: the filter envelope and the decay move most in the first 50 ms.
    bv::dsp::BassSettings s;
    const int root = 45; // 110 Hz, sub audible: four periods
    bv::BassWaveDisplay display;
    display.setSettings (s, root);
    display.renderIfDirty();
    // 4 * 44100 / 110 is 1603.6, rounded to 1604 samples.
    const int length = juce::roundToInt (4 * 44100.0 / 110.0);
    ASSERT_EQ ((int) display.waveform.size(), length);

    // The same note from a fresh voice, as the display plays it.
    auto played = s;
    // These overrides and the note-on below have to match what the display plays, or the waveforms
    // drift apart and the tight limit at the end fails.
    played.glide = played.accent = played.duck = 0.0f;
    played.gain = 1.0f;
    bv::dsp::BassVoice voice;
    voice.prepare (44100.0);
    voice.reset();
    voice.noteOn (root, 1.0f, false, false);
    // 50 ms at 44.1 kHz.
    const int settle = 2205;
    // One render call covers the settling time and the shown periods, so the second part carries
    // on from the voice's state after 50 ms.
    std::vector<float> left ((size_t) (settle + length)), right (left.size());
    voice.render (left.data(), right.data(), (int) left.size(), played);

    // Scales to a peak of 1, as the display does, so that shapes and not levels are compared. It
    // takes its vector by value and leaves the rendered buffer unchanged.
    const auto normalised = [] (std::vector<float> v) {
        const float p = peak (v);
        for (auto& x : v)
            x /= p;
        return v;
    };
    const auto settled = normalised ({ left.begin() + settle, left.end() });
    const auto unsettled = normalised ({ left.begin(), left.begin() + length });
    float fromSettled = 0.0f, fromStart = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        fromSettled = std::max (fromSettled, std::abs (display.waveform[(size_t) i] - settled[(size_t) i]));
        fromStart = std::max (fromStart, std::abs (display.waveform[(size_t) i] - unsettled[(size_t) i]));
    }
    EXPECT_LT (fromSettled, 1.0e-6f);
    // Guards the check above: if both windows looked alike, that one would pass even without the
    // skip.
    EXPECT_GT (fromStart, 0.1f) << "the first 50 ms look different: the skip shows";
}

TEST (FmWaveDisplay, FollowsTheModulatorsRatioIndexAndFeedback)
{
    // Sub-step k of 64 per point: carrier phase k s, modulator phase k s ratio, the modulator
    // fed back from its last two outputs; the point shows the last sub-step's output.
    const auto reference = [] (int n, double ratio, double index, double feedback) {
        // Phases count in periods: s is the carrier's advance per sub-step, so 64 n sub-steps
        // cover two periods.
        const double pi = juce::MathConstants<double>::pi, s = 2.0 / (64.0 * n);
        std::vector<double> values;
        double m1 = 0.0, m2 = 0.0;
        for (int k = 0; k < 64 * n; ++k)
        {
            // The sum of two outputs reaches at most 2, so a feedback of 0.8 shifts the phase by
            // up to 2 * 0.6 * 0.8 * pi, about 3 radians.
            const double m = std::sin ((m1 + m2) * 0.6 * feedback * pi + 2.0 * pi * (k * s * ratio));
            // Shifts the history by one: exchange stores the new output in m1 and hands its old
            // value to m2.
            m2 = std::exchange (m1, m);
            // The first point is taken at k = 63 and the next at 127, so n = 300 gives 300 values
            // from 19200 sub-steps.
            if (k % 64 == 63)
                values.push_back (std::sin (m * index + 2.0 * pi * (k * s)));
        }
        return values;
    };
    // Two cases without feedback check ratio and index on their own; the other two add feedback,
    // where an error would carry over from one sub-step to the next.
    const struct
    {
        float ratio, index, feedback;
    } cases[] = { { 2.0f, 1.5f, 0.0f }, { 0.5f, 3.0f, 0.0f }, { 3.0f, 2.5f, 0.3f }, { 7.0f, 4.0f, 0.8f } };
    const int n = 300;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("ratio " + juce::String (c.ratio) + " index " + juce::String (c.index) + " feedback "
                      + juce::String (c.feedback));
        const auto wave = bv::FmWaveDisplay::computeWave (n, c.ratio, c.index, c.feedback);
        const auto expected = reference (n, c.ratio, c.index, c.feedback);
        ASSERT_EQ (wave.size(), expected.size());
        double worst = 0.0;
        // Keeping the worst deviation gives one result per case instead of up to 300 failures.
        for (size_t i = 0; i < wave.size(); ++i)
            worst = std::max (worst, std::abs (wave[i] - expected[i]));
        // The reference is computed in double precision and the display's inputs are floats, so
        // the test allows a small difference instead of asking for equal values.
        EXPECT_LT (worst, 1.0e-5);
    }
}
