#pragma once

#include "engine/ParameterIds.h"
#include "engine/dsp/DspPrimitives.h"
#include "engine/dsp/ParamReader.h"

// Settings records of the channel-strip sends and the master chain, with their
// defaults, and the builders that fill them from parameter values once per block.

namespace bv::dsp
{
/** Master bus tube compressor. Times in milliseconds, levels in decibels. */
struct CompressorSettings
{
    bool on = true;
    float drive = 0.25f; // 0..1
    float threshold = -12.0f; // dB
    float ratio = 3.0f;
    float attack = 10.0f; // ms
    float release = 250.0f; // ms
    float makeup = 0.0f; // dB
    float tube = 0.35f; // 0..1
    float mix = 1.0f; // 0..1 wet
};

/** Tempo-synced stereo delay of the delay send. */
struct DelaySettings
{
    float timeBeats = 0.75f;
    float bpm = 120.0f;
    float feedback = 0.35f;
    float tone = 6000.0f; // low-pass cutoff (Hz) in the feedback path
    bool pingPong = true;
    float returnGain = 1.0f;
};

/** Reverb of the reverb send. */
struct ReverbSettings
{
    float size = 0.6f;
    float damping = 0.5f;
    float width = 1.0f;
    float preDelayMs = 20.0f;
    float lowCutHz = 200.0f;
    float returnGain = 1.0f;
};

/** Look-ahead limiter at the end of the master chain. */
struct LimiterSettings
{
    bool on = true;
    float inputDb = 0.0f;
    float ceilingDb = -0.3f;
    float releaseMs = 100.0f;
};

/** Beat lengths of the "dlyTime" choices, in item order. */
constexpr float delayTimeBeats[] = { 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f, 0.75f, 1.0f, 1.5f };

CompressorSettings makeCompressorSettings (ParamReader read);
LimiterSettings makeLimiterSettings (ParamReader read);
ReverbSettings makeReverbSettings (ParamReader read);
/** Fills every field but `bpm`, which keeps the record default; the render sets the tempo. */
DelaySettings makeDelaySettings (ParamReader read);
} // namespace bv::dsp
