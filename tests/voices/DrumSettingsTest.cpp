/*
 * Checks how parameter values, looked up by id, become the settings records of the snare, the two
 * hats and their sample hits. Each test starts from the default table in Params and overrides just
 * the ids it cares about; an id missing from that table throws. The builders convert source
 * numbers and decibel levels, then the sample-hit records are derived from the finished voice
 * records. updateDrumVoiceSettings runs the whole chain, so its test compares the result with the
 * separate builders.
 */
#include "DrumTestSupport.h"

#include "engine/voices/DrumSettings.h"

#include <gtest/gtest.h>

using namespace bv::dsp;
using drumtest::Params;

// These are the values of a record nobody has filled, and they differ from what the builders give
// for the default parameters: bodyDecay is 0.18 here, while snBodyDec starts at 0.16 in Params.
TEST (DrumSettings, RecordDefaults)
{
    const SnareSettings sn;
    EXPECT_EQ (sn.source, 0);
    EXPECT_FLOAT_EQ (sn.clapSpread, 0.4f);
    EXPECT_FLOAT_EQ (sn.clapTone, 0.45f);
    EXPECT_FLOAT_EQ (sn.clapDecay, 0.25f);
    EXPECT_FLOAT_EQ (sn.clapBalance, 0.5f);
    EXPECT_FLOAT_EQ (sn.tune, 0.0f);
    EXPECT_FLOAT_EQ (sn.bodyDecay, 0.18f);
    EXPECT_FLOAT_EQ (sn.noiseDecay, 0.25f);
    EXPECT_FLOAT_EQ (sn.tone, 0.5f);
    EXPECT_FLOAT_EQ (sn.snappy, 0.6f);
    EXPECT_FLOAT_EQ (sn.pitch, 7.0f);
    EXPECT_FLOAT_EQ (sn.drive, 0.2f);
    EXPECT_FLOAT_EQ (sn.accent, 0.5f);
    EXPECT_FLOAT_EQ (sn.gain, 1.0f);

    const HatSettings hat;
    // The initialiser is positional: tune, decay, tone, metal, accent, gain. Reordering the fields
    // of the record would silently change what these comparisons mean.
    EXPECT_EQ (hat, (HatSettings { 0.0f, 0.06f, 0.5f, 0.6f, 0.5f, 1.0f }));

    const SampleHitSettings hit;
    EXPECT_EQ (hit, (SampleHitSettings { 0.0f, 0.3f, false, 0.0f, 0.5f, 1.0f }));
}

TEST (DrumSettings, RoundToIndexTiesToEven)
{
    const std::pair<float, int> cases[] { { 2.5f, 2 },  { 3.5f, 4 },  { -0.5f, 0 },  { -1.5f, -2 },
                                          { 0.49f, 0 }, { 1.51f, 2 }, { -2.6f, -3 }, { 9.4f, 9 } };
    for (auto [v, expected] : cases)
        EXPECT_EQ (roundIndex (v), expected) << v;
    // NaN has no integer value and casting it to int is undefined behaviour, so its result is
    // pinned apart from the rounding cases.
    EXPECT_EQ (roundIndex (std::nanf ("")), 0);
}

TEST (DrumSettings, SnareBuilderReadsEveryField)
{
    Params p;
    // Each value is different, so a builder that swaps two ids fails the comparison.
    const std::pair<const char*, float> plain[] {
        { "clapSpread", 0.11f }, { "clapTone", 0.22f },  { "clapDecay", 0.33f },  { "clapBalance", 0.44f },
        { "snTune", -3.5f },     { "snBodyDec", 0.55f }, { "snNoiseDec", 0.66f }, { "snTone", 0.77f },
        { "snSnappy", 0.88f },   { "snPitch", 9.9f },    { "snDrive", 0.12f },    { "snAccent", 0.34f }
    };
    for (auto [id, v] : plain)
        p.values[id] = v;
    p.values["snSource"] = 1.0f;
    p.values["snLevel"] = 0.0f;

    const SnareSettings s = makeSnareSettings (p);
    // The comparison has no tolerance: plain values must pass through unchanged, and 0 dB must
    // become a gain of exactly 1.
    EXPECT_EQ (s, (SnareSettings { 1, 0.11f, 0.22f, 0.33f, 0.44f, -3.5f, 0.55f, 0.66f, 0.77f, 0.88f, 9.9f, 0.12f, 0.34f,
                                   1.0f }));
}

TEST (DrumSettings, SourceIndexAndLevelConversions)
{
    // The source is rounded first, with ties to even, and held within 0 to 2: 1.5 gives 2, 0.5
    // gives 0 and 5 gives 2.
    const std::pair<float, int> sources[] { { 5.0f, 2 }, { -1.0f, 0 }, { 1.5f, 2 }, { 0.5f, 0 }, { 2.0f, 2 } };
    for (auto [v, expected] : sources)
    {
        Params p;
        p.values["snSource"] = v;
        EXPECT_EQ (makeSnareSettings (p).source, expected) << v;
    }

    // Gain is 10^(dB / 20), so 6 dB gives 1.995. At -96 dB the formula alone would give about
    // 0.000016, which the 1e-6 tolerance rejects: the level has to drop to silence there.
    const std::pair<float, float> levels[] {
        { -36.0f, 0.0158489f }, { 6.0f, 1.9952623f }, { -2.5f, 0.7498942f }, { -96.0f, 0.0f }, { -120.0f, 0.0f }
    };
    for (auto [dB, expected] : levels)
    {
        Params p;
        p.values["snLevel"] = dB;
        p.values["chLevel"] = dB;
        p.values["ohLevel"] = dB;
        EXPECT_NEAR (makeSnareSettings (p).gain, expected, 1e-6f) << dB;
        EXPECT_NEAR (makeHatSettings (p, false).gain, expected, 1e-6f) << dB;
        EXPECT_NEAR (makeHatSettings (p, true).gain, expected, 1e-6f) << dB;
    }
    EXPECT_EQ (gainFromDb (-96.0f), 0.0f);
}

TEST (DrumSettings, HatBuildersReadTheirOwnPrefixAndTheSharedAccent)
{
    Params p;
    p.values["chTune"] = 1.0f;
    p.values["chDecay"] = 0.1f;
    p.values["chTone"] = 0.2f;
    p.values["chMetal"] = 0.3f;
    p.values["chLevel"] = 0.0f;
    p.values["ohTune"] = -1.0f;
    p.values["ohDecay"] = 0.9f;
    p.values["ohTone"] = 0.8f;
    p.values["ohMetal"] = 0.7f;
    p.values["ohLevel"] = -96.0f;
    p.values["hatAccent"] = 0.25f;

    EXPECT_EQ (makeHatSettings (p, false), (HatSettings { 1.0f, 0.1f, 0.2f, 0.3f, 0.25f, 1.0f }));
    EXPECT_EQ (makeHatSettings (p, true), (HatSettings { -1.0f, 0.9f, 0.8f, 0.7f, 0.25f, 0.0f }));
}

TEST (DrumSettings, SampleHitsFollowTheirVoicesAndFullLengthThresholds)
{
    SnareSettings sn;
    sn.tune = 2.0f;
    sn.drive = 0.7f;
    sn.accent = 0.3f;
    sn.gain = 0.5f;
    sn.bodyDecay = 0.79f;
    // The sample takes its decay from the body, not the noise. The full-length threshold is
    // inclusive, at 0.79, just under the parameter's maximum of 0.8.
    EXPECT_EQ (SampleHitSettings::fromSnare (sn), (SampleHitSettings { 2.0f, 0.79f, true, 0.7f, 0.3f, 0.5f }));
    sn.bodyDecay = 0.789f;
    EXPECT_FALSE (SampleHitSettings::fromSnare (sn).fullLength);

    struct Case
    {
        bool open;
        float decay;
        bool full;
    };
    // Each hat has its own threshold, near the top of its own decay range: 0.295 plays the closed
    // hat in full but still shortens the open one.
    const Case cases[] { { false, 0.295f, true }, { false, 0.294f, false }, { false, 0.3f, true },
                         { true, 1.58f, true },   { true, 1.579f, false },  { true, 0.295f, false } };
    for (const auto& c : cases)
    {
        const HatSettings hat { -2.0f, c.decay, 0.1f, 0.9f, 0.6f, 0.4f };
        const auto hit = SampleHitSettings::fromHat (hat, c.open);
        // Hats have no drive, so that field is 0, and their tone and metal (0.1 and 0.9 here) do
        // not reach the sample hit.
        EXPECT_EQ (hit, (SampleHitSettings { -2.0f, c.decay, c.full, 0.0f, 0.6f, 0.4f })) << c.open << " " << c.decay;
    }
}

TEST (DrumSettings, UpdateFillsAllRecordsAndSampleFlags)
{
    Params p;
    p.values["chSmp"] = 1.0f;
    p.values["ohSmp"] = 0.6f;
    p.values["snSmp"] = 0.5f; // not above 0.5: off
    p.values["snBodyDec"] = 0.8f;
    p.values["snDrive"] = 0.9f;
    p.values["ohDecay"] = 1.6f;

    DrumVoiceSettings d;
    // Each flag starts opposite to its expected result, so an update that leaves one untouched, or
    // only ever switches flags on, fails.
    d.useSample = { true, false, false };
    updateDrumVoiceSettings (d, p);

    EXPECT_EQ (d.snare, makeSnareSettings (p));
    EXPECT_EQ (d.hats[0], makeHatSettings (p, false));
    EXPECT_EQ (d.hats[1], makeHatSettings (p, true));
    EXPECT_EQ (d.sampleHits[0], SampleHitSettings::fromSnare (d.snare));
    EXPECT_EQ (d.sampleHits[1], SampleHitSettings::fromHat (d.hats[0], false));
    EXPECT_EQ (d.sampleHits[2], SampleHitSettings::fromHat (d.hats[1], true));
    EXPECT_TRUE (d.sampleHits[0].fullLength);
    EXPECT_FLOAT_EQ (d.sampleHits[0].drive, 0.9f);
    EXPECT_TRUE (d.sampleHits[2].fullLength);
    // chDecay keeps its default of 0.055, well below the closed hat's 0.295.
    EXPECT_FALSE (d.sampleHits[1].fullLength);
    EXPECT_EQ (d.useSample, (std::array<bool, 3> { false, true, true }));

    // Tracks 2, 3 and 4 correspond to useSample slots 0, 1 and 2.
    EXPECT_FALSE (trackUsesSample (p, 2));
    EXPECT_TRUE (trackUsesSample (p, 3));
    EXPECT_TRUE (trackUsesSample (p, 4));
    EXPECT_TRUE (trackUsesSample (p, 9)); // any other track reads the open hat's switch
}
