#pragma once

#include "engine/ParameterIds.h"
#include "engine/dsp/DspPrimitives.h"

// Sound settings of the kick, bass and FM voices, and the builders that fill
// them from parameter values once per block.
//
// The builders are pure: they take any callable `float read (const char* id)`
// that returns the parameter's real value (seconds, hertz, semitones,
// decibels, 0..1 amounts, 0-based choice indices). A reader that does not
// know an id may return NaN; that field then keeps its record default.

#include <array>
#include <cmath>
#include <utility>

namespace bv::dsp
{
/** Source of one kick layer. */
enum KickLayerType : int
{
    kickLayerSample = 0,
    kickLayerOscillator = 1,
    kickLayerRumble = 2,
    kickLayerNoise = 3
};

/** One kick layer ("kA_" / "kB_" + key). */
struct KickLayerSettings
{
    int type = kickLayerOscillator;
    bool on = true;
    float level = 0.8f; // linear
    float tune = 0.0f; // semitones
    float decay = 0.4f; // seconds to -60 dB
    float pitch = 24.0f; // pitch-envelope depth in semitones (Sample: start offset)
    float pitchDecay = 0.04f; // seconds (Sample: fade-in time)
    float tone = 0.7f;
    float character = 0.3f;
    float click = 0.0f;
    float clickTone = 0.5f;
    float drive = 0.15f;
    float cutoff = 20000.0f; // Hz
    float resonance = 0.0f;
};

struct KickSettings
{
    std::array<KickLayerSettings, 2> layers {}; // A, B
    float mix = 0.5f;
    float accent = 0.5f;
    float gain = 1.0f; // linear
};

struct BassSettings
{
    int oscillator = 0; // 0 Saw, 1 Square, 2 Pulse, 3 Triangle, 4 Wobble, 5 Reese, 6 Pluck
    float sawLevel = 0.55f;
    float sawDetune = 0.3f; // shape 1
    float sawMix = 0.5f; // shape 2
    float sawWidth = 0.6f; // shape 3
    int wobbleRate = 2; // index into the wobble cycle lengths
    float bpm = 120.0f;
    float subLevel = 0.8f;
    int subOctave = 1;
    float cutoff = 600.0f;
    float resonance = 0.2f;
    float envAmount = 0.45f;
    float envDecay = 0.18f;
    float attack = 0.001f;
    float decay = 0.3f;
    float sustain = 0.7f;
    float release = 0.06f;
    float glide = 0.04f;
    float drive = 0.1f;
    float accent = 0.5f;
    float duck = 0.6f;
    float duckTime = 0.14f;
    float gain = 1.0f;
};

struct FmSettings
{
    float ratio = 2.0f; // modulator / carrier
    float fine = 0.0f; // cents
    float index = 1.5f;
    float envAmount = 4.0f;
    float envDecay = 0.25f;
    float feedback = 0.1f;
    float attack = 0.002f;
    float decay = 0.4f;
    float sustain = 0.5f;
    float release = 0.15f;
    float glide = 0.03f;
    float drive = 0.0f;
    float cutoff = 20000.0f;
    float accent = 0.5f;
    float gain = 1.0f;
};

namespace settings
{
using bv::dsp::gainFromDb;

using bv::dsp::roundIndex;

inline bool isOn (float value) noexcept
{
    return value > 0.5f;
}

// Reader helpers: a NaN value leaves the field untouched.
template <typename Read>
void readPlain (Read& read, const char* id, float& field)
{
    const float v = read (id);
    if (! std::isnan (v))
        field = v;
}

template <typename Read>
void readGain (Read& read, const char* id, float& field)
{
    const float v = read (id);
    if (! std::isnan (v))
        field = gainFromDb (v);
}

template <typename Read>
void readIndex (Read& read, const char* id, int& field, int lo = -1000000, int hi = 1000000)
{
    const float v = read (id);
    if (std::isnan (v))
        return;
    const int i = roundIndex (v);
    field = i < lo ? lo : (i > hi ? hi : i);
}

template <typename Read>
void readOn (Read& read, const char* id, bool& field)
{
    const float v = read (id);
    if (! std::isnan (v))
        field = isOn (v);
}
} // namespace settings

template <typename Read>
KickSettings makeKickSettings (Read&& read)
{
    using namespace settings;
    KickSettings s;
    for (int l = 0; l < 2; ++l)
    {
        auto& p = s.layers[(size_t) l];
        const auto* id = params::kickLayerIds[l];
        readIndex (read, id[0], p.type);
        readOn (read, id[1], p.on);
        readPlain (read, id[2], p.level);
        readPlain (read, id[3], p.tune);
        readPlain (read, id[4], p.decay);
        readPlain (read, id[5], p.pitch);
        readPlain (read, id[6], p.pitchDecay);
        readPlain (read, id[7], p.tone);
        readPlain (read, id[8], p.character);
        readPlain (read, id[9], p.click);
        readPlain (read, id[10], p.clickTone);
        readPlain (read, id[11], p.drive);
        readPlain (read, id[12], p.cutoff);
        readPlain (read, id[13], p.resonance);
    }
    readPlain (read, params::ids::kickMix, s.mix);
    readPlain (read, params::ids::kickAccent, s.accent);
    readGain (read, params::ids::kickLevel, s.gain);
    return s;
}

/** The bass record; `bpm` stays 120 (the sequencer writes the tempo). */
template <typename Read>
BassSettings makeBassSettings (Read&& read)
{
    using namespace settings;
    BassSettings s;
    readIndex (read, params::ids::bassOsc, s.oscillator);
    readPlain (read, params::ids::sawLevel, s.sawLevel);
    readPlain (read, params::ids::sawDetune, s.sawDetune);
    readPlain (read, params::ids::sawMix, s.sawMix);
    readPlain (read, params::ids::sawWidth, s.sawWidth);
    readIndex (read, params::ids::wobbleRate, s.wobbleRate);
    readPlain (read, params::ids::subLevel, s.subLevel);
    readIndex (read, params::ids::subOctave, s.subOctave, 0, 2);
    readPlain (read, params::ids::cutoff, s.cutoff);
    readPlain (read, params::ids::resonance, s.resonance);
    readPlain (read, params::ids::envAmount, s.envAmount);
    readPlain (read, params::ids::envDecay, s.envDecay);
    readPlain (read, params::ids::attack, s.attack);
    readPlain (read, params::ids::decay, s.decay);
    readPlain (read, params::ids::sustain, s.sustain);
    readPlain (read, params::ids::release, s.release);
    readPlain (read, params::ids::glide, s.glide);
    readPlain (read, params::ids::bassDrive, s.drive);
    readPlain (read, params::ids::bassAccent, s.accent);
    readPlain (read, params::ids::duck, s.duck);
    readPlain (read, params::ids::duckTime, s.duckTime);
    readGain (read, params::ids::bassLevel, s.gain);
    return s;
}

template <typename Read>
FmSettings makeFmSettings (Read&& read)
{
    using namespace settings;
    FmSettings s;
    int ratioIndex = 3;
    readIndex (read, params::ids::fmRatio, ratioIndex, 0, 9);
    s.ratio = params::fmRatios()[(size_t) ratioIndex];
    readPlain (read, params::ids::fmFine, s.fine);
    readPlain (read, params::ids::fmIndex, s.index);
    readPlain (read, params::ids::fmEnvAmt, s.envAmount);
    readPlain (read, params::ids::fmEnvDecay, s.envDecay);
    readPlain (read, params::ids::fmFeedback, s.feedback);
    readPlain (read, params::ids::fmAttack, s.attack);
    readPlain (read, params::ids::fmDecay, s.decay);
    readPlain (read, params::ids::fmSustain, s.sustain);
    readPlain (read, params::ids::fmRelease, s.release);
    readPlain (read, params::ids::fmGlide, s.glide);
    readPlain (read, params::ids::fmDrive, s.drive);
    readPlain (read, params::ids::fmCutoff, s.cutoff);
    readPlain (read, params::ids::fmAccent, s.accent);
    readGain (read, params::ids::fmLevel, s.gain);
    return s;
}
} // namespace bv::dsp
