#pragma once

#include "engine/dsp/DspPrimitives.h"

// Sound settings of the kick, bass and FM voices, and the builders that fill
// them from parameter values once per block.
//
// The builders are pure: they take any callable `float read (const char* id)`
// that returns the parameter's real value (seconds, hertz, semitones,
// decibels, 0..1 amounts, 0-based choice indices). A reader that does not
// know an id may return NaN; that field then keeps its record default.

#include <array>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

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
    float level = 0.8f;      // linear
    float tune = 0.0f;       // semitones
    float decay = 0.4f;      // seconds to -60 dB
    float pitch = 24.0f;     // pitch-envelope depth in semitones (Sample: start offset)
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
    float sawMix = 0.5f;    // shape 2
    float sawWidth = 0.6f;  // shape 3
    int wobbleRate = 2;     // index into the wobble cycle lengths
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
    float fine = 0.0f;  // cents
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

    inline bool isOn (float value) noexcept { return value > 0.5f; }

    /** The modulator ratios of the FM choice list, by index. */
    const std::array<float, 10>& fmRatioTable() noexcept;

    /** Kick layer keys in parameter order, and the full ids per layer. */
    extern const char* const kickLayerKeys[14];
    extern const char* const kickLayerIds[2][14];

    /** Every id the three builders read (kick layers, kick mix, bass, FM). */
    const std::vector<const char*>& voiceParameterIds();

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

/** A reader for the audio thread: every builder id resolved once (message
    thread) to its atomic value, then looked up without allocating or locking.
    An id that did not resolve reads as NaN, so its field keeps the default. */
class ParameterTable
{
public:
    ParameterTable() = default;

    /** resolve (const char* id) returns a const std::atomic<float>* or null. */
    template <typename Resolve>
    explicit ParameterTable (Resolve&& resolve)
    {
        for (const char* id : settings::voiceParameterIds())
            entries.emplace_back (id, resolve (id));
        sortEntries();
    }

    float operator() (const char* id) const noexcept;

private:
    void sortEntries();

    std::vector<std::pair<const char*, const std::atomic<float>*>> entries;
};

template <typename Read>
KickSettings makeKickSettings (Read&& read)
{
    using namespace settings;
    KickSettings s;
    for (int l = 0; l < 2; ++l)
    {
        auto& p = s.layers[(size_t) l];
        const auto* id = kickLayerIds[l];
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
    readPlain (read, "kickMix", s.mix);
    readPlain (read, "kickAccent", s.accent);
    readGain (read, "kickLevel", s.gain);
    return s;
}

/** The bass record; `bpm` stays 120 (the sequencer writes the tempo). */
template <typename Read>
BassSettings makeBassSettings (Read&& read)
{
    using namespace settings;
    BassSettings s;
    readIndex (read, "bassOsc", s.oscillator);
    readPlain (read, "sawLevel", s.sawLevel);
    readPlain (read, "sawDetune", s.sawDetune);
    readPlain (read, "sawMix", s.sawMix);
    readPlain (read, "sawWidth", s.sawWidth);
    readIndex (read, "wobbleRate", s.wobbleRate);
    readPlain (read, "subLevel", s.subLevel);
    readIndex (read, "subOctave", s.subOctave, 0, 2);
    readPlain (read, "cutoff", s.cutoff);
    readPlain (read, "resonance", s.resonance);
    readPlain (read, "envAmount", s.envAmount);
    readPlain (read, "envDecay", s.envDecay);
    readPlain (read, "attack", s.attack);
    readPlain (read, "decay", s.decay);
    readPlain (read, "sustain", s.sustain);
    readPlain (read, "release", s.release);
    readPlain (read, "glide", s.glide);
    readPlain (read, "bassDrive", s.drive);
    readPlain (read, "bassAccent", s.accent);
    readPlain (read, "duck", s.duck);
    readPlain (read, "duckTime", s.duckTime);
    readGain (read, "bassLevel", s.gain);
    return s;
}

template <typename Read>
FmSettings makeFmSettings (Read&& read)
{
    using namespace settings;
    FmSettings s;
    int ratioIndex = 3;
    readIndex (read, "fmRatio", ratioIndex, 0, 9);
    s.ratio = fmRatioTable()[(size_t) ratioIndex];
    readPlain (read, "fmFine", s.fine);
    readPlain (read, "fmIndex", s.index);
    readPlain (read, "fmEnvAmt", s.envAmount);
    readPlain (read, "fmEnvDecay", s.envDecay);
    readPlain (read, "fmFeedback", s.feedback);
    readPlain (read, "fmAttack", s.attack);
    readPlain (read, "fmDecay", s.decay);
    readPlain (read, "fmSustain", s.sustain);
    readPlain (read, "fmRelease", s.release);
    readPlain (read, "fmGlide", s.glide);
    readPlain (read, "fmDrive", s.drive);
    readPlain (read, "fmCutoff", s.cutoff);
    readPlain (read, "fmAccent", s.accent);
    readGain (read, "fmLevel", s.gain);
    return s;
}
} // namespace bv::dsp
