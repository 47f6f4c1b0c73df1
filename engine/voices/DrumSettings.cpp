/*
 * Turns parameter values into the sound records of the snare, the hats and the sample hits, and
 * compares those records. One update reads the snare and both hats through the lookup, then
 * derives the three sample-hit records from the finished results, so these follow the same knobs
 * without reading parameters of their own. Levels pass through a decibel conversion on the way in,
 * so the records hold linear gain. Nothing is kept here between calls.
 */
#include "engine/voices/DrumSettings.h"

#include <cmath>

namespace bv::dsp
{
namespace
{
struct HatIds
{
    const char* tune;
    const char* decay;
    const char* tone;
    const char* metal;
    const char* level;
};

constexpr HatIds closedHatIds { params::ids::chTune, params::ids::chDecay, params::ids::chTone, params::ids::chMetal,
                                params::ids::chLevel };
constexpr HatIds openHatIds { params::ids::ohTune, params::ids::ohDecay, params::ids::ohTone, params::ids::ohMetal,
                              params::ids::ohLevel };

bool isOn (float v) noexcept
{
    return v > 0.5f;
}
} // namespace

// Exact comparison, without tolerance, so the smallest change of a value makes two records differ.
// A field added to the struct must be added here too, or a change in it goes unnoticed; operator!=
// relies on this result.
bool SnareSettings::operator== (const SnareSettings& o) const noexcept
{
    return source == o.source && clapSpread == o.clapSpread && clapTone == o.clapTone && clapDecay == o.clapDecay
           && clapBalance == o.clapBalance && tune == o.tune && bodyDecay == o.bodyDecay && noiseDecay == o.noiseDecay
           && tone == o.tone && snappy == o.snappy && pitch == o.pitch && drive == o.drive && accent == o.accent
           && gain == o.gain;
}

bool HatSettings::operator== (const HatSettings& o) const noexcept
{
    return tune == o.tune && decay == o.decay && tone == o.tone && metal == o.metal && accent == o.accent
           && gain == o.gain;
}

bool SampleHitSettings::operator== (const SampleHitSettings& o) const noexcept
{
    return tune == o.tune && decay == o.decay && fullLength == o.fullLength && drive == o.drive && accent == o.accent
           && gain == o.gain;
}

SampleHitSettings SampleHitSettings::fromSnare (const SnareSettings& snare) noexcept
{
    SampleHitSettings s;
    s.tune = snare.tune;
    s.decay = snare.bodyDecay;
    // From 0.79 s upwards the decay means "play the whole sample": 0.8 sets the flag, 0.5 leaves
    // the decay envelope in use.
    s.fullLength = snare.bodyDecay >= 0.79f;
    s.drive = snare.drive;
    s.accent = snare.accent;
    s.gain = snare.gain;
    return s;
}

SampleHitSettings SampleHitSettings::fromHat (const HatSettings& hat, bool open) noexcept
{
    SampleHitSettings s;
    s.tune = hat.tune;
    s.decay = hat.decay;
    // The threshold depends on the hat: a decay of 0.3 s already gives full length for the closed
    // hat, while the open one needs 1.58 s.
    s.fullLength = hat.decay >= (open ? 1.58f : 0.295f);
    s.drive = 0.0f;
    s.accent = hat.accent;
    s.gain = hat.gain;
    return s;
}

SnareSettings makeSnareSettings (ParamReader read)
{
    SnareSettings s;
    const int source = roundIndex (read (params::ids::snSource));
    // Keeps the index within the three sources: a rounded 3 becomes 2, and -1 becomes 0.
    s.source = source < 0 ? 0 : (source > 2 ? 2 : source);
    s.clapSpread = read (params::ids::clapSpread);
    s.clapTone = read (params::ids::clapTone);
    s.clapDecay = read (params::ids::clapDecay);
    s.clapBalance = read (params::ids::clapBalance);
    s.tune = read (params::ids::snTune);
    s.bodyDecay = read (params::ids::snBodyDec);
    s.noiseDecay = read (params::ids::snNoiseDec);
    s.tone = read (params::ids::snTone);
    s.snappy = read (params::ids::snSnappy);
    s.pitch = read (params::ids::snPitch);
    s.drive = read (params::ids::snDrive);
    s.accent = read (params::ids::snAccent);
    s.gain = gainFromDb (read (params::ids::snLevel));
    return s;
}

HatSettings makeHatSettings (ParamReader read, bool open)
{
    const HatIds& ids = open ? openHatIds : closedHatIds;
    HatSettings s;
    s.tune = read (ids.tune);
    s.decay = read (ids.decay);
    s.tone = read (ids.tone);
    s.metal = read (ids.metal);
    // Both hats read the same accent parameter, which is why it has no entry in the id tables.
    s.accent = read (params::ids::hatAccent);
    s.gain = gainFromDb (read (ids.level));
    return s;
}

bool trackUsesSample (ParamReader read, int track)
{
    // The flag counts as on only above 0.5; exactly 0.5 is off.
    return isOn (read (track == 2 ? params::ids::snSmp : (track == 3 ? params::ids::chSmp : params::ids::ohSmp)));
}

void updateDrumVoiceSettings (DrumVoiceSettings& target, ParamReader read)
{
    target.snare = makeSnareSettings (read);
    target.hats[0] = makeHatSettings (read, false);
    target.hats[1] = makeHatSettings (read, true);
    // The sample hits copy from the records just filled, so these lines must stay below the three
    // builders or they would use the previous values.
    target.sampleHits[DrumVoiceSettings::snareSlot] = SampleHitSettings::fromSnare (target.snare);
    target.sampleHits[DrumVoiceSettings::closedHatSlot] = SampleHitSettings::fromHat (target.hats[0], false);
    target.sampleHits[DrumVoiceSettings::openHatSlot] = SampleHitSettings::fromHat (target.hats[1], true);
    // Slots 0, 1 and 2 belong to tracks 2, 3 and 4.
    for (int i = 0; i < 3; ++i)
        target.useSample[(size_t) i] = trackUsesSample (read, 2 + i);
}
} // namespace bv::dsp
