#include "engine/live/XYEffectPad.h"

#include "engine/dsp/DspPrimitives.h"
#include "engine/dsp/EachCpu.h"
#include "engine/dsp/EffectMath.h"
#include "engine/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace bv::dsp
{
namespace
{
constexpr float idleLevel = 1.0e-4f;
constexpr float tailLevel = 1.0e-5f;

inline void smooth (float& v, float target, float coef) noexcept
{
    v = target + coef * (v - target);
}

double fractionalPart (double v) noexcept
{
    return v - std::floor (v);
}

float blockPeak (const std::vector<float>& l, const std::vector<float>& r, int n) noexcept
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max ({ p, std::fabs (l[(size_t) i]), std::fabs (r[(size_t) i]) });
    return p;
}

/** Counts down how long audio sent into a delaying effect may still be on its way out. */
void trackInFlight (double& inFlight, float sentPeak, double latestOutput, int n) noexcept
{
    if (sentPeak > tailLevel)
        inFlight = latestOutput;
    else
        inFlight = std::max (0.0, inFlight - n);
}
} // namespace

XYPadSettings makeXYPadSettings (ParamReader read, double bpm)
{
    XYPadSettings s;
    s.effect = roundIndex (read (params::ids::liveFxType));
    s.on = read (params::ids::liveFxOn) > 0.5f;
    s.x = read (params::ids::liveFxX);
    s.y = read (params::ids::liveFxY);
    s.bpm = bpm;
    return s;
}

int XYEffectPad::choiceIndex (float x, int count) noexcept
{
    const float scaled = (float) count * std::max (0.0f, x);
    const int index = scaled >= (float) count ? count : (int) scaled;
    return std::min (count - 1, index);
}

void XYEffectPad::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    delay.prepare (sampleRate);
    reverb.prepare (sampleRate);

    const size_t scratch = (size_t) std::max (1, maximumBlockSize);
    scratchL.assign (scratch, 0.0f);
    scratchR.assign (scratch, 0.0f);

    const int rollLength = powerOfTwoAbove (2.5 * sampleRate + 3.0);
    rollL.allocate ((size_t) rollLength);
    rollR.allocate ((size_t) rollLength);
    rollMask = rollLength - 1;

    const int flangerLength = powerOfTwoAbove (0.012 * sampleRate + 3.0);
    flangerL.assign ((size_t) flangerLength, 0.0f);
    flangerR.assign ((size_t) flangerLength, 0.0f);
    flangerMask = flangerLength - 1;

    coef5ms = smoothingCoef (0.005, sampleRate);
    coefGate = smoothingCoef (0.0015, sampleRate);
    coefFlangerDepth = smoothingCoef (0.03, sampleRate);

    setStartValues();
}

void XYEffectPad::reset() noexcept
{
    delay.clear();
    reverb.clear();
    // The roll plays back only what it captured since it engaged: its lines need no clearing.
    std::fill (flangerL.begin(), flangerL.end(), 0.0f);
    std::fill (flangerR.begin(), flangerR.end(), 0.0f);
    setStartValues();
}

void XYEffectPad::setStartValues() noexcept
{
    echoSend = echoWet = reverbSendLevel = rollMix = gateDepth = flangerMix = crushMix = 0.0f;
    gateGain = 1.0f;
    flangerDepth = 0.0f;

    echoTimeBeats = 0.5f;
    echoFeedback = 0.5f;
    echoWetTarget = 0.0f;
    reverbSize = 0.7f;
    echoTail = reverbTail = false;
    reverbInFlight = 0.0;

    rollWrite = rollLoopStart = rollCaptured = 0;
    rollPlay = 0;
    rolling = looping = false;

    flangerWrite = 0;
    flangerPeriod = 1.0f;
    flangerFeedback = 0.25f;

    crushPhase = 1.0f;
    crushStep = 1.0f;
    crushLevels = 32768.0f;
    crushHeld[0] = crushHeld[1] = 0.0f;
}

bool XYEffectPad::isIdle() const noexcept
{
    return ! echoTail && ! reverbTail && ! rolling && rollMix <= idleLevel && gateDepth <= idleLevel
           && flangerMix <= idleLevel && crushMix <= idleLevel;
}

void XYEffectPad::process (float* left, float* right, int numSamples, const XYPadSettings& s, double beat)
{
    if (numSamples <= 0 || rollL.empty())
        return;

    auto isActive = [&] (LiveFxType e) { return s.on && s.effect == (int) e; };
    const bool echoOn = isActive (LiveFxType::echo), reverbOn = isActive (LiveFxType::reverb),
               rollOn = isActive (LiveFxType::roll), gateOn = isActive (LiveFxType::gate),
               flangerOn = isActive (LiveFxType::flanger), crushOn = isActive (LiveFxType::crush);

    if (! (echoOn || reverbOn || rollOn || gateOn || flangerOn || crushOn) && isIdle())
        return;

    const double bpm = std::clamp (s.bpm, 20.0, 400.0);
    const double beatsPerSample = bpm / 60.0 / sampleRate;

    if (echoOn)
    {
        echoTimeBeats = echoBeats[choiceIndex (s.x, 5)];
        echoFeedback = 0.3f + 0.4f * s.y;
        echoWetTarget = 0.25f + 0.55f * s.y;
    }
    if (reverbOn)
        reverbSize = 0.5f + 0.48f * s.x;

    if (rollOn || rollMix > idleLevel)
    {
        if (rollOn && ! rolling)
        {
            rolling = true;
            looping = false;
            rollLoopStart = rollWrite;
            rollCaptured = 0;
            rollPlay = 0;
        }
        else if (! rollOn)
        {
            rolling = false;
        }
        processRoll (left, right, numSamples, s.x, bpm);
    }

    if (gateOn || gateDepth > idleLevel)
        processGate (left, right, numSamples, gateOn, s.x, s.y, beat, beatsPerSample);

    if (flangerOn || flangerMix > idleLevel)
        processFlanger (left, right, numSamples, flangerOn, s.x, s.y, beat, beatsPerSample);

    if (crushOn || crushMix > idleLevel)
        processCrush (left, right, numSamples, crushOn, s.x, s.y);

    if ((size_t) numSamples > scratchL.size())
    {
        // A longer block than prepared: the one place that may allocate.
        scratchL.resize ((size_t) numSamples, 0.0f);
        scratchR.resize ((size_t) numSamples, 0.0f);
    }

    if (echoOn || echoTail)
        processEcho (left, right, numSamples, echoOn, bpm);

    if (reverbOn || reverbTail)
        processReverb (left, right, numSamples, reverbOn, s.y);
}

void XYEffectPad::processRoll (float* l, float* r, int n, float x, double bpm) noexcept
{
    const int bufferLength = (int) rollL.size();
    const double lengthSamples = std::floor ((double) rollBeats[choiceIndex (x, 4)] * 60.0 / bpm * sampleRate);
    const int L = (int) std::clamp (lengthSamples, 64.0, (double) (bufferLength - 1));
    const float mixTarget = rolling ? 1.0f : 0.0f;
    float* io[2] = { l, r };
    float* buffers[2] = { rollL.data(), rollR.data() };

    for (int i = 0; i < n; ++i)
    {
        smooth (rollMix, mixTarget, coef5ms);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float input = io[ch][i];
            float output = input;
            if (rolling && ! looping)
            {
                buffers[ch][rollWrite] = input;
                output = input * std::clamp ((float) (L - (rollCaptured + 1) + 1) / 64.0f, 0.0f, 1.0f);
            }
            else if (rolling)
            {
                const int m = std::max (1, std::min (rollCaptured, L));
                const int p = (int) (rollPlay % m);
                const float fade = std::min ({ 1.0f, (float) (p + 1) / 64.0f, (float) (m - p) / 64.0f });
                output = buffers[ch][(rollLoopStart + p) & rollMask] * fade;
            }
            io[ch][i] = input + rollMix * (output - input);
        }

        if (rolling && ! looping)
        {
            rollWrite = (rollWrite + 1) & rollMask;
            if (++rollCaptured >= L)
                looping = true;
        }
        else if (rolling)
        {
            ++rollPlay;
        }
    }
}

void XYEffectPad::processGate (float* l, float* r, int n, bool active, float x, float y, double beat,
                               double beatsPerSample) noexcept
{
    const double period = gateBeats[choiceIndex (x, 4)];
    const float depthTarget = active ? 0.2f + 0.8f * y : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const double b = beat + (double) i * beatsPerSample;
        const bool open = fractionalPart (b / period) < 0.5;
        smooth (gateGain, open ? 1.0f : 0.0f, coefGate);
        smooth (gateDepth, depthTarget, coef5ms);
        const float g = 1.0f - (1.0f - gateGain) * gateDepth;
        l[i] *= g;
        r[i] *= g;
    }
}

BV_EACH_CPU void XYEffectPad::processFlanger (float* l, float* r, int n, bool active, float x, float y, double beat,
                                              double beatsPerSample) noexcept
{
    float depthTarget = flangerDepth;
    if (active)
    {
        flangerPeriod = flangerBeats[choiceIndex (x, 4)];
        flangerFeedback = 0.25f + 0.6f * y;
        depthTarget = 0.35f + 0.65f * y;
    }
    const float wetGain = 0.55f / (1.0f + 0.45f * flangerFeedback);
    const float minDelay = (float) (0.0004 * sampleRate);
    const float sweep = (float) (0.0075 * sampleRate);
    const float mixTarget = active ? 1.0f : 0.0f;
    float* io[2] = { l, r };
    float* buffers[2] = { flangerL.data(), flangerR.data() };
    // The state in locals while the lines and outputs are written.
    float mix = flangerMix, depth = flangerDepth, feedback = flangerFeedback;
    int write = flangerWrite;
    const double period = (double) flangerPeriod;

    // Four samples at a time where every read lies behind the four writes (the
    // shortest delay is over 6 samples): each lane does the scalar operations in
    // their order, the smoothers run sample by sample first.
    int i = 0;
    if (minDelay > 6.0f)
    {
        const __m128 sweepV = _mm_set1_ps (sweep), minDelayV = _mm_set1_ps (minDelay), half = _mm_set1_ps (0.5f),
                     two = _mm_set1_ps (2.0f), feedbackV = _mm_set1_ps (feedback), wetGainV = _mm_set1_ps (wetGain);
        const __m128d beatV = _mm_set1_pd (beat), stepV = _mm_set1_pd (beatsPerSample), periodV = _mm_set1_pd (period);
        const __m128i maskV = _mm_set1_epi32 (flangerMask), oneV = _mm_set1_epi32 (1);
        alignas (16) int at[2][4];
        // Values go into a register from scalars, not through four stores and one wide
        // load: that load would wait for the stores to leave the store queue.
        float mixes[4], depths[4];
        // Where a step of each smoother gives back the very value it took (it has settled),
        // every step in this block does: the smoothers then stand still.
        float mixNext = mix, depthNext = depth;
        smooth (mixNext, mixTarget, coef5ms);
        smooth (depthNext, depthTarget, coefFlangerDepth);
        const bool settled = sameBits (mixNext, mix) && sameBits (depthNext, depth);
        for (; i + 4 <= n; i += 4)
        {
            for (int k = 0; k < 4; ++k)
            {
                if (! settled)
                {
                    smooth (mix, mixTarget, coef5ms);
                    smooth (depth, depthTarget, coefFlangerDepth);
                }
                mixes[k] = mix;
                depths[k] = depth;
            }
            const __m128d index01 = _mm_cvtepi32_pd (_mm_setr_epi32 (i, i + 1, 0, 0));
            const __m128d index23 = _mm_cvtepi32_pd (_mm_setr_epi32 (i + 2, i + 3, 0, 0));
            const __m128d cycles01 = _mm_div_pd (_mm_add_pd (beatV, _mm_mul_pd (index01, stepV)), periodV);
            const __m128d cycles23 = _mm_div_pd (_mm_add_pd (beatV, _mm_mul_pd (index23, stepV)), periodV);
            const __m128i writes =
                _mm_and_si128 (_mm_add_epi32 (_mm_set1_epi32 (write), _mm_setr_epi32 (0, 1, 2, 3)), maskV);
            const __m128 writePos = _mm_cvtepi32_ps (writes);
            const __m128 depthV = _mm_setr_ps (depths[0], depths[1], depths[2], depths[3]),
                         mixV = _mm_setr_ps (mixes[0], mixes[1], mixes[2], mixes[3]);
            // Both channels side by side, each step for both before the next, so their
            // chains of dependent operations overlap.
            __m128 readPos[2], floorPos[2], value[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const __m128d offset = _mm_set1_pd (ch == 0 ? 0.0 : 0.25);
                const __m128d c01 = _mm_add_pd (cycles01, offset), c23 = _mm_add_pd (cycles23, offset);
                const __m128 phase = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (c01, floorLanes (c01))),
                                                    _mm_cvtpd_ps (_mm_sub_pd (c23, floorLanes (c23))));
                const __m128 rising = _mm_mul_ps (two, phase);
                const __m128 tri = selectLanes (_mm_cmplt_ps (phase, half), rising, _mm_sub_ps (two, rising));
                const __m128 delaySamples = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (tri, depthV), sweepV), minDelayV);
                readPos[ch] = _mm_sub_ps (writePos, delaySamples);
            }
            for (int ch = 0; ch < 2; ++ch)
                floorPos[ch] = floorLanes (readPos[ch]);
            for (int ch = 0; ch < 2; ++ch)
            {
                const __m128i i0 = _mm_and_si128 (_mm_cvttps_epi32 (floorPos[ch]), maskV);
                _mm_store_si128 ((__m128i*) at[0], i0);
                _mm_store_si128 ((__m128i*) at[1], _mm_and_si128 (_mm_add_epi32 (i0, oneV), maskV));
                const float* line = buffers[ch];
                const __m128 t0 = _mm_setr_ps (line[at[0][0]], line[at[0][1]], line[at[0][2]], line[at[0][3]]);
                const __m128 t1 = _mm_setr_ps (line[at[1][0]], line[at[1][1]], line[at[1][2]], line[at[1][3]]);
                value[ch] = _mm_add_ps (t0, _mm_mul_ps (_mm_sub_ps (readPos[ch], floorPos[ch]), _mm_sub_ps (t1, t0)));
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                const __m128 input = _mm_loadu_ps (io[ch] + i);
                alignas (16) float written[4];
                _mm_store_ps (written, _mm_add_ps (_mm_mul_ps (value[ch], feedbackV), input));
                for (int k = 0; k < 4; ++k)
                    buffers[ch][(write + k) & flangerMask] = written[k];
                _mm_storeu_ps (
                    io[ch] + i,
                    _mm_add_ps (
                        input,
                        _mm_mul_ps (mixV, _mm_sub_ps (_mm_mul_ps (_mm_add_ps (input, value[ch]), wetGainV), input))));
            }
            write = (write + 4) & flangerMask;
        }
    }

    for (; i < n; ++i)
    {
        smooth (mix, mixTarget, coef5ms);
        smooth (depth, depthTarget, coefFlangerDepth);
        const double cycles = (beat + (double) i * beatsPerSample) / period;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float phase = (float) fractionalPart (cycles + (ch == 0 ? 0.0 : 0.25));
            const float tri = phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
            const float delaySamples = tri * depth * sweep + minDelay;
            const float readPos = (float) write - delaySamples;
            const float floorPos = std::floor (readPos);
            const int i0 = (int) floorPos & flangerMask;
            const int i1 = (i0 + 1) & flangerMask;
            const float frac = readPos - floorPos;
            const float value = buffers[ch][i0] + frac * (buffers[ch][i1] - buffers[ch][i0]);
            const float input = io[ch][i];
            buffers[ch][write] = value * feedback + input;
            io[ch][i] = input + mix * ((input + value) * wetGain - input);
        }
        write = (write + 1) & flangerMask;
    }
    flangerMix = mix;
    flangerDepth = depth;
    flangerWrite = write;
}

void XYEffectPad::processCrush (float* l, float* r, int n, bool active, float x, float y) noexcept
{
    if (active)
    {
        crushStep =
            (float) std::min (1.0, 22050.0 * std::pow (1.0 / 24.0, (double) std::clamp (x, 0.0f, 1.0f)) / sampleRate);
        crushLevels = std::exp2 (15.0f - 13.0f * std::clamp (y, 0.0f, 1.0f));
    }
    const float mixTarget = active ? 1.0f : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        smooth (crushMix, mixTarget, coef5ms);
        const float mix = crushMix > 0.999f ? 1.0f : crushMix;
        crushPhase += crushStep;
        if (crushPhase >= 1.0f)
        {
            crushPhase -= 1.0f;
            crushHeld[0] = std::round (crushLevels * std::clamp (l[i], -1.0f, 1.0f)) / crushLevels;
            crushHeld[1] = std::round (crushLevels * std::clamp (r[i], -1.0f, 1.0f)) / crushLevels;
        }
        if (mix == 1.0f)
        {
            l[i] = crushHeld[0];
            r[i] = crushHeld[1];
        }
        else
        {
            l[i] += mix * (crushHeld[0] - l[i]);
            r[i] += mix * (crushHeld[1] - r[i]);
        }
    }
}

void XYEffectPad::processEcho (float* l, float* r, int n, bool active, double bpm) noexcept
{
    const float sendTarget = active ? 1.0f : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        smooth (echoSend, sendTarget, coef5ms);
        scratchL[(size_t) i] = echoSend * l[i];
        scratchR[(size_t) i] = echoSend * r[i];
    }
    DelaySettings d;
    d.timeBeats = echoTimeBeats;
    d.bpm = (float) bpm;
    d.feedback = echoFeedback;
    d.tone = 5000.0f;
    d.pingPong = false;
    d.returnGain = 1.0f;
    delay.process (scratchL.data(), scratchR.data(), n, d);

    for (int i = 0; i < n; ++i)
    {
        smooth (echoWet, echoWetTarget, coef5ms);
        l[i] += echoWet * scratchL[(size_t) i];
        r[i] += echoWet * scratchR[(size_t) i];
    }
    // Released, the echo rings on until its lines hold nothing: its output may be silent
    // for a whole block between two repeats while the next is still on its way.
    echoTail = active || ! delay.isSettled();
}

void XYEffectPad::processReverb (float* l, float* r, int n, bool active, float y) noexcept
{
    const float sendTarget = active ? 0.3f + 0.7f * y : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        smooth (reverbSendLevel, sendTarget, coef5ms);
        scratchL[(size_t) i] = reverbSendLevel * l[i];
        scratchR[(size_t) i] = reverbSendLevel * r[i];
    }
    // Pre-delay and the reverb's own delays hold the send for about 60 ms at most.
    trackInFlight (reverbInFlight, blockPeak (scratchL, scratchR, n), 0.1 * sampleRate, n);

    ReverbSettings rs;
    rs.size = reverbSize;
    rs.damping = 0.35f;
    rs.width = 1.0f;
    rs.preDelayMs = 10.0f;
    rs.lowCutHz = 250.0f;
    rs.returnGain = 1.2f;
    reverb.process (scratchL.data(), scratchR.data(), n, rs);

    for (int i = 0; i < n; ++i)
    {
        l[i] += scratchL[(size_t) i];
        r[i] += scratchR[(size_t) i];
    }
    reverbTail = active || reverbInFlight > 0.0 || blockPeak (scratchL, scratchR, n) > tailLevel;
}
} // namespace bv::dsp
