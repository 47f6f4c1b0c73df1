/*
 * Checks how raw parameter values become the settings records of the kick, bass and FM voices.
 * Each test builds a small map of ids and values, hands it as the reader to makeKickSettings,
 * makeBassSettings or makeFmSettings, and compares fields of the returned record. An id left out
 * of the map reads as NaN, so a test names just the parameters it is about. The tests share no
 * state and can run in any order.
 */
#include "engine/voices/VoiceSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>
#include <string>

using namespace bv::dsp;

namespace
{
/** A parameter reader over a map; unknown ids read as NaN (record default). */
struct MapReader
{
    // Keyed by std::string so that a lookup compares the text of an id; const char* keys would
    // compare addresses.
    std::map<std::string, float> values;
    float operator() (const char* id) const
    {
        // A missing id must not come back as 0, because 0 is a real setting (kA_on at 0 means
        // off). NaN cannot be mistaken for one.
        const auto it = values.find (id);
        return it == values.end() ? std::nanf ("") : it->second;
    }
};
} // namespace

TEST (VoiceSettings, UnknownIdsKeepTheRecordDefaults)
{
    const MapReader none;
    const auto k = makeKickSettings (none);
    const KickSettings kd;
    EXPECT_EQ (k.layers[1].type, kd.layers[1].type);
    EXPECT_EQ (k.layers[0].on, true);
    EXPECT_FLOAT_EQ (k.layers[0].level, 0.8f);
    EXPECT_FLOAT_EQ (k.layers[1].pitchDecay, 0.04f);
    EXPECT_FLOAT_EQ (k.gain, 1.0f);
    EXPECT_FLOAT_EQ (k.mix, 0.5f);

    const auto b = makeBassSettings (none);
    EXPECT_EQ (b.oscillator, 0);
    EXPECT_EQ (b.wobbleRate, 2);
    EXPECT_EQ (b.subOctave, 1);
    EXPECT_FLOAT_EQ (b.cutoff, 600.0f);
    EXPECT_FLOAT_EQ (b.duckTime, 0.14f);
    EXPECT_FLOAT_EQ (b.bpm, 120.0f);

    const auto f = makeFmSettings (none);
    EXPECT_FLOAT_EQ (f.ratio, 2.0f);
    EXPECT_FLOAT_EQ (f.index, 1.5f);
    EXPECT_FLOAT_EQ (f.envAmount, 4.0f);
    EXPECT_FLOAT_EQ (f.cutoff, 20000.0f);
}

TEST (VoiceSettings, KickLayersReadTheirOwnPrefixedIds)
{
    MapReader r;
    // Gives each id its own number, so a field read from the wrong key or the wrong layer fails:
    // layer 1, key 6 holds 106.25. The quarter also shows up a continuous field that gets rounded.
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 14; ++k)
            r.values[bv::params::kickLayerIds[l][k]] = (float) (100 * l + k) + 0.25f;
    // These named writes follow the loop so that they replace any ramp value stored under the same
    // id.
    r.values["kA_on"] = 0.0f;
    r.values["kB_on"] = 1.0f;
    r.values["kA_type"] = 5.0f; // not clamped
    r.values["kB_type"] = 2.4f;
    r.values["kickMix"] = 0.3f;
    r.values["kickAccent"] = 0.7f;
    const auto s = makeKickSettings (r);
    EXPECT_EQ (s.layers[0].type, 5);
    EXPECT_EQ (s.layers[1].type, 2);
    EXPECT_FALSE (s.layers[0].on);
    EXPECT_TRUE (s.layers[1].on);
    for (int l = 0; l < 2; ++l)
    {
        const auto& p = s.layers[(size_t) l];
        const float base = 100.0f * (float) l + 0.25f;
        // Listed in the order of kickLayerKeys from index 2 on. A field moved here without its key
        // compares against its neighbour's number.
        const float fields[] = { p.level,     p.tune,  p.decay,     p.pitch, p.pitchDecay, p.tone,
                                 p.character, p.click, p.clickTone, p.drive, p.cutoff,     p.resonance };
        for (int k = 0; k < 12; ++k)
            EXPECT_FLOAT_EQ (fields[k], base + (float) (k + 2)) << bv::params::kickLayerKeys[k + 2];
    }
    EXPECT_FLOAT_EQ (s.mix, 0.3f);
    EXPECT_FLOAT_EQ (s.accent, 0.7f);
    EXPECT_STREQ (bv::params::kickLayerIds[1][6], "kB_pdecay");
}

TEST (VoiceSettings, LevelsInDecibelsBecomeLinearGains)
{
    struct Case
    {
        float db, gain;
    };
    // Gain is 10^(dB/20), so 6 dB gives 1.995. At -96 dB and below it is cut to zero, while -95.9
    // dB still gives about 0.000016.
    for (auto c : { Case { -36.0f, 0.0158489f }, Case { 6.0f, 1.9952623f }, Case { 0.0f, 1.0f }, Case { -96.0f, 0.0f },
                    Case { -120.0f, 0.0f }, Case { -95.9f, 1.5995e-5f } })
    {
        SCOPED_TRACE (c.db);
        MapReader r { { { "kickLevel", c.db }, { "bassLevel", c.db }, { "fmLevel", c.db } } };
        // The tolerance grows with the gain, yet stays near 0.00001 for tiny ones, so a zero at
        // -95.9 dB would still fail.
        EXPECT_NEAR (makeKickSettings (r).gain, c.gain, 1.0e-5f * (1.0f + c.gain));
        EXPECT_NEAR (makeBassSettings (r).gain, c.gain, 1.0e-5f * (1.0f + c.gain));
        EXPECT_NEAR (makeFmSettings (r).gain, c.gain, 1.0e-5f * (1.0f + c.gain));
    }
    EXPECT_EQ (settings::gainFromDb (-96.0f), 0.0f);
}

TEST (VoiceSettings, ChoiceIndicesRoundTiesToEvenAndClampWhereTold)
{
    struct Case
    {
        const char* id;
        float value;
        float expected;
    };
    // For fmRatio the expected number is the ratio found at the rounded index: 2.5 goes to index
    // 2, ratio 1.5, and 3.5 to index 4, ratio 3. The 2.5 and 0.5 rows tell ties-to-even from
    // rounding half up. fmRatio and subOctave are clamped; bassOsc 9 and wobbleRate 12 pass
    // through.
    const Case cases[] = {
        { "fmRatio", 9.4f, 8.0f },    { "fmRatio", 2.5f, 1.5f },   { "fmRatio", 3.5f, 3.0f },
        { "fmRatio", -1.0f, 0.5f },   { "fmRatio", 3.0f, 2.0f },   { "fmRatio", 40.0f, 8.0f },
        { "subOctave", -1.0f, 0.0f }, { "subOctave", 5.0f, 2.0f }, { "subOctave", 1.5f, 2.0f },
        { "bassOsc", 9.0f, 9.0f },    { "bassOsc", 0.5f, 0.0f },   { "wobbleRate", 12.0f, 12.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.id << " " << c.value);
        MapReader r { { { c.id, c.value } } };
        const auto b = makeBassSettings (r);
        const auto f = makeFmSettings (r);
        const std::string id = c.id;
        // The last branch takes whatever id is left, so a case with a new id needs a branch of its
        // own.
        const float got = id == "fmRatio"     ? f.ratio
                          : id == "subOctave" ? (float) b.subOctave
                          : id == "bassOsc"   ? (float) b.oscillator
                                              : (float) b.wobbleRate;
        EXPECT_FLOAT_EQ (got, c.expected);
    }
}

TEST (VoiceSettings, BassAndFmReadEveryField)
{
    // The values are all different, so two swapped fields cannot pass.
    MapReader r { {
        { "sawLevel", 0.11f },  { "sawDetune", 0.12f }, { "sawMix", 0.13f },     { "sawWidth", 0.14f },
        { "subLevel", 0.15f },  { "cutoff", 1234.0f },  { "resonance", 0.16f },  { "envAmount", 0.17f },
        { "envDecay", 0.18f },  { "attack", 0.019f },   { "decay", 0.2f },       { "sustain", 0.21f },
        { "release", 0.22f },   { "glide", 0.23f },     { "bassDrive", 0.24f },  { "bassAccent", 0.25f },
        { "duck", 0.26f },      { "duckTime", 0.27f },  { "bpm", 99.0f },        { "fmFine", -7.0f },
        { "fmIndex", 2.5f },    { "fmEnvAmt", 3.5f },   { "fmEnvDecay", 0.31f }, { "fmFeedback", 0.32f },
        { "fmAttack", 0.033f }, { "fmDecay", 0.34f },   { "fmSustain", 0.35f },  { "fmRelease", 0.36f },
        { "fmGlide", 0.37f },   { "fmDrive", 0.38f },   { "fmCutoff", 5000.0f }, { "fmAccent", 0.39f },
    } };
    const auto b = makeBassSettings (r);
    const float bass[] = { b.sawLevel,  b.sawDetune, b.sawMix,   b.sawWidth, b.subLevel, b.cutoff,
                           b.resonance, b.envAmount, b.envDecay, b.attack,   b.decay,    b.sustain,
                           b.release,   b.glide,     b.drive,    b.accent,   b.duck,     b.duckTime };
    // Matched to the array above by position; a new field goes into both at the same place.
    const float bassExpected[] = { 0.11f,  0.12f, 0.13f, 0.14f, 0.15f, 1234.0f, 0.16f, 0.17f, 0.18f,
                                   0.019f, 0.2f,  0.21f, 0.22f, 0.23f, 0.24f,   0.25f, 0.26f, 0.27f };
    for (size_t i = 0; i < std::size (bass); ++i)
        EXPECT_FLOAT_EQ (bass[i], bassExpected[i]) << i;
    EXPECT_FLOAT_EQ (b.bpm, 120.0f); // the tempo is the sequencer's to write

    const auto f = makeFmSettings (r);
    const float fm[] = { f.fine,    f.index,   f.envAmount, f.envDecay, f.feedback, f.attack, f.decay,
                         f.sustain, f.release, f.glide,     f.drive,    f.cutoff,   f.accent };
    const float fmExpected[] = { -7.0f, 2.5f,  3.5f,  0.31f, 0.32f,   0.033f, 0.34f,
                                 0.35f, 0.36f, 0.37f, 0.38f, 5000.0f, 0.39f };
    for (size_t i = 0; i < std::size (fm); ++i)
        EXPECT_FLOAT_EQ (fm[i], fmExpected[i]) << i;
}

TEST (VoiceSettings, OnMeansAboveOneHalf)
{
    // The comparison is strict: exactly 0.5 is still off.
    for (auto [value, on] :
         { std::pair { 0.5f, false }, std::pair { 0.51f, true }, std::pair { 1.0f, true }, std::pair { 0.0f, false } })
    {
        MapReader r { { { "kA_on", value } } };
        EXPECT_EQ (makeKickSettings (r).layers[0].on, on) << value;
    }
}
