#pragma once

// Performance effect of the Live tab: echo, reverb, roll, gate, flanger or bit
// crusher, engaged while on and played with the pad's X and Y. Echo and reverb
// ring out after release; the others fade over 5 ms.

#include "engine/dsp/ZeroedLine.h"
#include "engine/effects/EffectSettings.h"
#include "engine/effects/ReverbSend.h"
#include "engine/effects/TempoDelay.h"

#include <vector>

namespace bv
{
/** The XY pad's effects, in the order of the "liveFxType" choices. */
enum class LiveFxType : int
{
    echo = 0,
    reverb = 1,
    roll = 2,
    gate = 3,
    flanger = 4,
    crush = 5
};
} // namespace bv

namespace bv::dsp
{
struct XYPadSettings
{
    int effect = (int) bv::LiveFxType::echo;
    bool on = false;
    float x = 0.5f;
    float y = 0.7f;
    double bpm = 120.0;
};

/** Reads "liveFxType" (rounded), "liveFxOn" (on above 0.5), "liveFxX" and "liveFxY". */
XYPadSettings makeXYPadSettings (ParamReader read, double bpm);

class XYEffectPad
{
public:
    /** Sizes every buffer for the rate and block size and resets all state. Message thread. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Back to the state prepare leaves, without allocating: no effect engaged or ringing. */
    void reset() noexcept;

    /** In place. beat is the position in quarter notes at the first sample. Allocates
        only when a block longer than the prepared size arrives. */
    void process (float* left, float* right, int numSamples, const XYPadSettings& s, double beat);

    /** Index into an effect's table of X choices. */
    static int choiceIndex (float x, int count) noexcept;

    static constexpr float echoBeats[5] = { 0.25f, 0.5f, 0.75f, 1.0f, 2.0f };
    static constexpr float rollBeats[4] = { 0.125f, 0.25f, 0.5f, 1.0f };
    static constexpr float gateBeats[4] = { 1.0f, 0.5f, 0.25f, 0.125f };
    static constexpr float flangerBeats[4] = { 1.0f, 2.0f, 4.0f, 8.0f };

    int getRollBufferLength() const noexcept { return (int) rollL.size(); }
    bool isIdle() const noexcept;

private:
    /** The levels, parameters, positions and tails as a prepared pad starts. */
    void setStartValues() noexcept;
    void processRoll (float* l, float* r, int n, float x, double bpm) noexcept;
    void processGate (float* l, float* r, int n, bool active, float x, float y, double beat,
                      double beatsPerSample) noexcept;
    void processFlanger (float* l, float* r, int n, bool active, float x, float y, double beat,
                         double beatsPerSample) noexcept;
    void processCrush (float* l, float* r, int n, bool active, float x, float y) noexcept;
    void processEcho (float* l, float* r, int n, bool active, double bpm) noexcept;
    void processReverb (float* l, float* r, int n, bool active, float y) noexcept;

    double sampleRate = 44100.0;
    TempoDelay delay;
    ReverbSend reverb;
    std::vector<float> scratchL, scratchR;

    float coef5ms = 0.0f, coefGate = 0.0f, coefFlangerDepth = 0.0f;
    float echoSend = 0.0f, echoWet = 0.0f, reverbSendLevel = 0.0f, rollMix = 0.0f, gateDepth = 0.0f, flangerMix = 0.0f,
          crushMix = 0.0f;
    float gateGain = 1.0f, flangerDepth = 0.0f;

    float echoTimeBeats = 0.5f, echoFeedback = 0.5f, echoWetTarget = 0.0f;
    float reverbSize = 0.7f;
    bool echoTail = false, reverbTail = false;
    // Samples for which the reverb's send still has audio in flight that has not come out yet.
    double reverbInFlight = 0.0;

    ZeroedLine rollL, rollR;
    int rollMask = 0, rollWrite = 0, rollLoopStart = 0, rollCaptured = 0;
    long long rollPlay = 0;
    bool rolling = false, looping = false;

    std::vector<float> flangerL, flangerR;
    int flangerMask = 0, flangerWrite = 0;
    float flangerPeriod = 1.0f, flangerFeedback = 0.25f;

    float crushPhase = 1.0f, crushStep = 1.0f, crushLevels = 32768.0f;
    float crushHeld[2] = { 0.0f, 0.0f };
};
} // namespace bv::dsp
