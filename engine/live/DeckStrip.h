#pragma once

// Signal path of one Live deck: a stereo three-band isolator with per-band kill,
// a DJ filter (low-pass left of centre, high-pass right of centre), a cue tap and
// a fader multiplied by the crossfader gain.

#include "engine/dsp/DspPrimitives.h"
#include "engine/effects/EffectSettings.h"

namespace bv::dsp
{
struct DeckStripSettings
{
    float fader = 1.0f; // 0..1
    float filter = 0.0f; // -1..1
    float low = 0.0f, mid = 0.0f, high = 0.0f; // dB
    bool killLow = false, killMid = false, killHigh = false;
};

/** Reads "liveA_" (deck 0) or "liveB_" (deck 1) + "fader", "filter", "low", "mid",
    "high", "killLow", "killMid", "killHigh" (a kill is on above 0.5). */
DeckStripSettings makeDeckStripSettings (ParamReader read, int deck);

/** Gain of a band: 0 when killed or at or below -39.99 dB, else 10^(dB/20). */
float killableGain (float db, bool killed) noexcept;

/** Crossfader gains for x in 0..1. Curve 0 Smooth, 2 Cut, 1 (and anything else) Power. */
void crossfaderGains (float x, int curve, float& gainA, float& gainB) noexcept;

/** One channel of the isolator: Linkwitz-Riley splits at 250 Hz and 2.5 kHz. */
struct Isolator
{
    // At 250 Hz: the lower split (its low and high outputs both), the low band's second
    // low-pass, the upper band's second high-pass. At 2.5 kHz: the upper band's split,
    // the mid's second low-pass, the high's second high-pass, the low band's all-pass.
    static constexpr int numSections = 7;
    Svf sections[numSections];

    void setup (double sampleRate) noexcept;
    void clear() noexcept;
    float processSample (float x, float lowGain, float midGain, float highGain) noexcept;
};

class DjFilter
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, float knob) noexcept;

private:
    bool snap = true;
    double sampleRate = 44100.0;
    float current = 0.0f;
    float coef = 0.0f;
    Svf filters[2];
};

class DeckStrip
{
public:
    /** Isolator coefficients and smoothing times for the rate, cue level 0, then reset. */
    void prepare (double sampleRate) noexcept;

    /** Clears the filter states; band gains, knob and fader jump to their targets on
        the next block. */
    void reset() noexcept;

    /** In place. Returns the fader gain reached at the end of the block. The cue tap
        (after isolator and filter, before the fader) is added into cueLeft/cueRight,
        which may be null. */
    float process (float* left, float* right, int numSamples, const DeckStripSettings& s, float crossfaderGain,
                   float* cueLeft, float* cueRight, bool cueOn) noexcept;

    /** The isolators of one strip (strips[1] null; io holds its left and right) or of
        two side by side (io: first left, right, second left, right), in place, the
        same as each strip's on its own. finish() then completes each strip in turn. */
    static void isolateBands (DeckStrip* strips[2], float* const (&io)[4], int numSamples,
                              const DeckStripSettings* settings[2]) noexcept;

    /** The DJ filter, cue tap and fader after isolateBands(); returns as process() does. */
    float finish (float* left, float* right, int numSamples, const DeckStripSettings& s, float crossfaderGain,
                  float* cueLeft, float* cueRight, bool cueOn) noexcept;

    float getCueLevel() const noexcept { return cueLevel; }
    /** The isolator of the left (0) or right (1) channel. */
    const Isolator& getIsolator (int channel) const noexcept { return isolators[channel != 0 ? 1 : 0]; }

private:
    void beginBands (const DeckStripSettings& s, float* targets) noexcept;

    Isolator isolators[2];
    float bandGain[3] = { 1.0f, 1.0f, 1.0f };
    float bandCoef = 0.0f;
    bool snapBands = true;
    DjFilter djFilter;
    float faderGain = 1.0f, faderCoef = 0.0f;
    bool snapFader = true;
    float cueLevel = 0.0f, cueCoef = 0.0f;
};
} // namespace bv::dsp
