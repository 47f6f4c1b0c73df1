/*
 * Holds the sound design of the factory presets as two constant tables and one lookup over them.
 * The first table has a value per preset for each id, the second a single value that serves all
 * presets. designValue searches them in that order by the text of the id, so callers need not know
 * which table an id lives in. A preset is known by its index from 0 to 9, and that index means the
 * same preset in the name lists and in each row of the first table. Nothing here changes at run
 * time, so there is no set-up and no order of calls to keep.
 */
#pragma once

// Design values of the ten factory presets: the 67 parameters in which they
// differ and the 105 they share (plain values; a choice holds its index, a bool
// 0 or 1). Read by the factory preset generator and by the tests that check the
// embedded presets.

#include <array>
#include <cstring>

namespace bv::factory
{
// Sizes both name lists and each row of varyingValues. Raising it alone still compiles, because
// std::array fills missing entries: the new preset would get null names and 0.0f for each varying
// parameter. Extend the lists and all the rows together with it.
constexpr int numPresets = 10;

// The position in this list is the preset index, counted from 0, while the numbers in the file
// names count from 1: index 4 is "808 Trap", stored as "05 808 Trap.vlpreset". Reordering one list
// means reordering the other and the columns of varyingValues in the same way, or a preset is
// saved under another one's name or sound.
inline constexpr std::array<const char*, numPresets> presetNames { "Warehouse Techno", "Deep House", "Jungle Pressure",
                                                                   "Festival EDM",     "808 Trap",   "Breakbeat Rinse",
                                                                   "Acid Session",     "Dub Wobble", "Trap Hat Rolls",
                                                                   "Drill Triplets" };

/** File names of the presets in the resources folder. */
inline constexpr std::array<const char*, numPresets> presetFileNames {
    "01 Warehouse Techno.vlpreset", "02 Deep House.vlpreset", "03 Jungle Pressure.vlpreset",
    "04 Festival EDM.vlpreset",     "05 808 Trap.vlpreset",   "06 Breakbeat Rinse.vlpreset",
    "07 Acid Session.vlpreset",     "08 Dub Wobble.vlpreset", "09 Trap Hat Rolls.vlpreset",
    "10 Drill Triplets.vlpreset"
};

// One parameter with a separate value for each preset. It is a plain aggregate, so the table below
// is built at compile time and needs no constructor.
struct VaryingValue
{
    const char* id;
    // Indexed by preset, in the order of presetNames. Eleven values in a row do not compile, but
    // nine do and leave the last preset at 0.0f.
    std::array<float, numPresets> values;
};

// One parameter with the same value in all the presets.
struct CommonValue
{
    const char* id;
    float value;
};

// Read a preset down its column: the fifth one, "808 Trap", has bpm 140, kA_decay 1.6 and kB_decay
// 0.12. Values are in the parameter's own units and not normalised to 0..1. fmRatio is an index
// and not the ratio itself, so 3 selects the ratio 2.0. A preset with kB_on at 0 still carries the
// other kB_ values, because each stored id needs one whether or not its layer sounds.
inline constexpr VaryingValue varyingValues[] = {
    { "bpm", { 132.0f, 124.0f, 170.0f, 128.0f, 140.0f, 132.0f, 132.0f, 140.0f, 140.0f, 142.0f } },
    { "swing", { 0.0f, 0.25f, 0.1f, 0.0f, 0.15f, 0.2f, 0.0f, 0.15f, 0.15f, 0.0f } },
    { "kickLevel", { -2.0f, -3.0f, -3.0f, -3.0f, -3.0f, -3.0f, -3.0f, -3.0f, -3.0f, -3.0f } },
    { "kA_type", { 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 1.0f, 1.0f, 1.0f, 2.0f, 2.0f } },
    { "kA_tune", { -2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "kA_decay", { 0.5f, 0.35f, 0.25f, 0.55f, 1.6f, 0.4f, 0.45f, 0.5f, 1.4f, 1.0f } },
    { "kA_pitch", { 32.0f, 24.0f, 36.0f, 30.0f, 30.0f, 28.0f, 30.0f, 26.0f, 30.0f, 30.0f } },
    { "kA_pdecay", { 0.03f, 0.035f, 0.035f, 0.035f, 0.035f, 0.035f, 0.035f, 0.035f, 0.035f, 0.035f } },
    { "kA_tone", { 0.7f, 0.6f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f } },
    { "kA_click", { 0.4f, 0.2f, 0.5f, 0.5f, 0.35f, 0.35f, 0.3f, 0.35f, 0.35f, 0.35f } },
    { "kA_drive", { 0.35f, 0.15f, 0.15f, 0.4f, 0.3f, 0.15f, 0.15f, 0.3f, 0.25f, 0.35f } },
    { "kA_cutoff",
      { 20000.0f, 20000.0f, 20000.0f, 20000.0f, 2000.0f, 20000.0f, 20000.0f, 20000.0f, 2500.0f, 1800.0f } },
    { "kB_on", { 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f } },
    { "kB_type", { 2.0f, 2.0f, 2.0f, 2.0f, 1.0f, 3.0f, 2.0f, 2.0f, 1.0f, 1.0f } },
    { "kB_level", { 0.5f, 0.45f, 0.45f, 0.35f, 0.4f, 0.3f, 0.45f, 0.4f, 0.45f, 0.35f } },
    { "kB_decay", { 1.2f, 0.9f, 0.9f, 0.9f, 0.12f, 0.15f, 0.9f, 0.9f, 0.1f, 0.08f } },
    { "kB_click", { 0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.7f, 0.5f } },
    { "kB_drive", { 0.5f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f } },
    { "kB_cutoff",
      { 400.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f } },
    { "bassOsc", { 0.0f, 6.0f, 5.0f, 0.0f, 3.0f, 1.0f, 0.0f, 4.0f, 3.0f, 3.0f } },
    { "wobbleRate", { 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 4.0f, 2.0f, 2.0f } },
    { "sawDetune", { 0.3f, 0.3f, 0.3f, 0.6f, 0.3f, 0.3f, 0.0f, 0.3f, 0.3f, 0.3f } },
    { "subLevel", { 0.8f, 0.6f, 0.9f, 0.8f, 0.9f, 0.8f, 0.3f, 0.8f, 0.9f, 1.0f } },
    { "cutoff", { 400.0f, 900.0f, 500.0f, 1500.0f, 300.0f, 700.0f, 350.0f, 1200.0f, 350.0f, 450.0f } },
    { "resonance", { 0.35f, 0.2f, 0.2f, 0.25f, 0.2f, 0.3f, 0.85f, 0.4f, 0.2f, 0.2f } },
    { "envAmount", { 0.5f, 0.4f, 0.45f, 0.6f, 0.45f, 0.55f, 0.8f, 0.45f, 0.45f, 0.45f } },
    { "envDecay", { 0.12f, 0.18f, 0.18f, 0.18f, 0.18f, 0.18f, 0.22f, 0.18f, 0.18f, 0.18f } },
    { "decay", { 0.2f, 0.4f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f } },
    { "sustain", { 0.3f, 0.4f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f } },
    { "glide", { 0.04f, 0.03f, 0.08f, 0.04f, 0.12f, 0.04f, 0.06f, 0.04f, 0.1f, 0.22f } },
    { "gate", { 0.4f, 0.6f, 0.9f, 0.6f, 0.6f, 0.6f, 0.5f, 0.6f, 0.6f, 0.9f } },
    { "bassDrive", { 0.3f, 0.1f, 0.25f, 0.1f, 0.1f, 0.1f, 0.45f, 0.35f, 0.2f, 0.45f } },
    { "duck", { 0.7f, 0.6f, 0.6f, 0.85f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f } },
    { "snBodyDec", { 0.16f, 0.16f, 0.12f, 0.16f, 0.16f, 0.16f, 0.16f, 0.16f, 0.16f, 0.1f } },
    { "snTone", { 0.55f, 0.55f, 0.65f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.7f } },
    { "snSnappy", { 0.6f, 0.6f, 0.75f, 0.6f, 0.6f, 0.7f, 0.6f, 0.6f, 0.6f, 0.8f } },
    { "snDrive", { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.35f, 0.2f, 0.2f, 0.2f, 0.2f } },
    { "snSource", { 1.0f, 1.0f, 2.0f, 2.0f, 1.0f, 0.0f, 1.0f, 2.0f, 1.0f, 0.0f } },
    { "clapSpread", { 0.4f, 0.5f, 0.4f, 0.4f, 0.3f, 0.4f, 0.4f, 0.4f, 0.35f, 0.4f } },
    { "clapTone", { 0.5f, 0.4f, 0.45f, 0.45f, 0.45f, 0.45f, 0.45f, 0.45f, 0.45f, 0.45f } },
    { "clapDecay", { 0.3f, 0.25f, 0.25f, 0.25f, 0.2f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f } },
    { "chDecay", { 0.04f, 0.055f, 0.055f, 0.055f, 0.03f, 0.055f, 0.055f, 0.055f, 0.025f, 0.02f } },
    { "chTone", { 0.6f, 0.5f, 0.75f, 0.6f, 0.75f, 0.6f, 0.6f, 0.6f, 0.8f, 0.85f } },
    { "chMetal", { 0.6f, 0.5f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f } },
    { "ohDecay", { 0.3f, 0.45f, 0.35f, 0.35f, 0.35f, 0.35f, 0.4f, 0.35f, 0.35f, 0.35f } },
    { "ohTone", { 0.55f, 0.55f, 0.7f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f } },
    { "fmRatio", { 3.0f, 1.0f, 4.0f, 3.0f, 6.0f, 2.0f, 3.0f, 3.0f, 6.0f, 4.0f } },
    { "fmIndex", { 2.5f, 1.2f, 3.0f, 3.5f, 2.0f, 2.2f, 1.5f, 1.5f, 1.8f, 1.5f } },
    { "fmEnvAmt", { 5.0f, 3.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f } },
    { "fmFeedback", { 0.1f, 0.1f, 0.1f, 0.3f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f } },
    { "fmDecay", { 0.25f, 0.8f, 0.15f, 0.4f, 1.0f, 0.4f, 0.4f, 0.4f, 1.2f, 0.9f } },
    { "fmSustain", { 0.2f, 0.3f, 0.1f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.15f } },
    { "fmRelease", { 0.15f, 0.4f, 0.15f, 0.15f, 0.8f, 0.15f, 0.15f, 0.15f, 0.9f, 0.6f } },
    { "fmDrive", { 0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "fmCutoff",
      { 20000.0f, 6000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f, 20000.0f } },
    { "fmLevel", { -12.0f, -10.0f, -10.0f, -10.0f, -14.0f, -10.0f, -18.0f, -10.0f, -15.0f, -16.0f } },
    { "compDrive", { 0.35f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f } },
    { "compThresh", { -14.0f, -14.0f, -14.0f, -16.0f, -14.0f, -14.0f, -14.0f, -14.0f, -14.0f, -14.0f } },
    { "compRatio", { 3.0f, 3.0f, 3.0f, 4.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f } },
    { "compScKick", { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "rvbSize", { 0.7f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f } },
    { "dlyTime", { 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 8.0f, 6.0f, 5.0f } },
    { "dlySend_bass", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f } },
    { "rvbSend_snare", { 0.0f, 0.25f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f, 0.15f, 0.2f } },
    { "dlySend_snare", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f } },
    { "rvbSend_fm", { 0.25f, 0.35f, 0.15f, 0.3f, 0.35f, 0.15f, 0.15f, 0.15f, 0.4f, 0.45f } },
    { "dlySend_fm", { 0.3f, 0.2f, 0.25f, 0.3f, 0.2f, 0.15f, 0.15f, 0.15f, 0.25f, 0.3f } },
};

// When one preset needs its own value for an id listed here, move the row to varyingValues and
// write out all ten numbers; the total over both tables then stays the same. Zeros are written out
// too, since an id without a row counts as missing and not as 0. The send ids look incomplete for
// some tracks because the rest vary: dlySend_bass and both sends of snare and fm are in the table
// above.
inline constexpr CommonValue commonValues[] = {
    { "masterGain", 0.0f },   { "kickAccent", 0.5f },    { "kickMix", 0.5f },      { "kA_on", 1.0f },
    { "kA_level", 0.85f },    { "kA_char", 0.2f },       { "kA_ctone", 0.5f },     { "kA_reso", 0.0f },
    { "kB_tune", 0.0f },      { "kB_pitch", 12.0f },     { "kB_pdecay", 0.035f },  { "kB_tone", 0.35f },
    { "kB_char", 0.5f },      { "kB_ctone", 0.5f },      { "kB_reso", 0.0f },      { "sawLevel", 0.55f },
    { "sawMix", 0.5f },       { "sawWidth", 0.6f },      { "subOctave", 1.0f },    { "attack", 0.001f },
    { "release", 0.06f },     { "bassAccent", 0.5f },    { "duckTime", 0.14f },    { "bassRoot", 36.0f },
    { "bassLevel", -6.0f },   { "snTune", 0.0f },        { "snNoiseDec", 0.22f },  { "snPitch", 7.0f },
    { "snAccent", 0.5f },     { "snLevel", -2.5f },      { "clapBalance", 0.5f },  { "snSmp", 0.0f },
    { "chSmp", 0.0f },        { "ohSmp", 0.0f },         { "chTune", 0.0f },       { "chLevel", -7.0f },
    { "ohTune", 0.0f },       { "ohMetal", 0.6f },       { "ohLevel", -6.0f },     { "hatAccent", 0.5f },
    { "fmFine", 0.0f },       { "fmEnvDecay", 0.25f },   { "fmAttack", 0.002f },   { "fmGlide", 0.03f },
    { "fmGate", 0.6f },       { "fmAccent", 0.5f },      { "fmRoot", 48.0f },      { "compOn", 1.0f },
    { "compAttack", 10.0f },  { "compRelease", 250.0f }, { "compMakeup", 3.0f },   { "compTube", 0.35f },
    { "compMix", 1.0f },      { "mute_kick", 0.0f },     { "mute_bass", 0.0f },    { "mute_snare", 0.0f },
    { "mute_chh", 0.0f },     { "mute_ohh", 0.0f },      { "mute_fm", 0.0f },      { "mute_smp", 0.0f },
    { "limOn", 1.0f },        { "limInput", 0.0f },      { "limCeiling", -0.3f },  { "limRelease", 100.0f },
    { "smpLevel", 0.0f },     { "smpTune", 0.0f },       { "rvbDamp", 0.5f },      { "rvbWidth", 1.0f },
    { "rvbPreDelay", 20.0f }, { "rvbLowCut", 200.0f },   { "rvbReturn", 0.8f },    { "dlyFeedback", 0.35f },
    { "dlyTone", 5000.0f },   { "dlyPingPong", 1.0f },   { "dlyReturn", 0.8f },    { "eqLow_kick", 4.0f },
    { "eqMid_kick", 0.0f },   { "eqHigh_kick", 0.0f },   { "rvbSend_kick", 0.0f }, { "dlySend_kick", 0.0f },
    { "eqLow_bass", 4.0f },   { "eqMid_bass", 0.0f },    { "eqHigh_bass", 0.0f },  { "rvbSend_bass", 0.0f },
    { "eqLow_snare", 0.0f },  { "eqMid_snare", 0.0f },   { "eqHigh_snare", 0.0f }, { "eqLow_chh", 0.0f },
    { "eqMid_chh", 0.0f },    { "eqHigh_chh", 0.0f },    { "rvbSend_chh", 0.0f },  { "dlySend_chh", 0.0f },
    { "eqLow_ohh", 0.0f },    { "eqMid_ohh", 0.0f },     { "eqHigh_ohh", 0.0f },   { "rvbSend_ohh", 0.0f },
    { "dlySend_ohh", 0.0f },  { "eqLow_fm", 0.0f },      { "eqMid_fm", 0.0f },     { "eqHigh_fm", 0.0f },
    { "eqLow_smp", 0.0f },    { "eqMid_smp", 0.0f },     { "eqHigh_smp", 0.0f },   { "rvbSend_smp", 0.0f },
    { "dlySend_smp", 0.0f },
};

/** The design value of a parameter in preset 0..9; false when the id is not stored. */
inline bool designValue (int preset, const char* id, float& value)
{
    // The varying table comes first, so an id that stood in both would take its per-preset value,
    // and the first of two equal ids in one table wins. The whole text must match, including case:
    // "cutoff" does not find "kA_cutoff". The comma expression stores the value and then returns
    // true. For example, preset 6 with "resonance" sets value to 0.85. preset has to be within
    // 0..9, as it indexes the row directly.
    for (const auto& row : varyingValues)
        if (std::strcmp (row.id, id) == 0)
            return value = row.values[(size_t) preset], true;

    // The preset index plays no part here: "kA_level" gives 0.85 for each of them.
    for (const auto& row : commonValues)
        if (std::strcmp (row.id, id) == 0)
            return value = row.value, true;

    // value keeps what the caller put in it, so the result has to be tested before value is used.
    return false;
}
} // namespace bv::factory
