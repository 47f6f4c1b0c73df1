/*
 * Runs six effects in series on a stereo block: roll, gate, flanger and crush rework the signal in
 * place, then echo and reverb add their returns to it. process() engages at most one effect but
 * keeps running the released ones until their mix level or tail has died away, and leaves the
 * block untouched once nothing remains. Echo, reverb, flanger and crush keep their last engaged
 * parameters in members, so moving the pad after release does not alter what is still sounding.
 * Echo and reverb share the scratch buffers and so must run one after the other.
 */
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
// Smoothing only creeps towards 0, so a mix at or below -80 dB counts as faded out; a tail counts
// as silent at -100 dB.
constexpr float idleLevel = 1.0e-4f;
constexpr float tailLevel = 1.0e-5f;

inline void smooth (float& v, float target, float coef) noexcept
{
    // coef is the share of the distance to the target that remains after one sample: with 0.9, a
    // level going from 0 to 1 passes 0.1, then 0.19.
    v = target + coef * (v - target);
}

double fractionalPart (double v) noexcept
{
    // floor rather than truncation keeps the result at or above 0 for beats before zero: -0.25
    // gives 0.75.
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
    // An audible send restarts the full wait, and a quiet block takes its own length off: 4800
    // samples need ten quiet blocks of 512 to reach 0.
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
    // Splits 0..1 into equal zones: x = 0.5 with 5 choices scales to 2.5 and picks index 2, and x
    // = 1 picks the last. Limiting before the conversion keeps a huge x from overflowing the int.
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

    // The mask wraps positions correctly only for a power-of-two length. At 48 kHz, 120003 becomes
    // 131072 samples, about 2.7 s.
    const int rollLength = powerOfTwoAbove (2.5 * sampleRate + 3.0);
    rollL.allocate ((size_t) rollLength);
    rollR.allocate ((size_t) rollLength);
    rollMask = rollLength - 1;

    // Has to hold the longest flanger delay, 0.4 + 7.5 = 7.9 ms, and the neighbouring sample read
    // for interpolation.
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

    // A phase of 1 makes the first crushed sample take a fresh value instead of playing the held
    // zero.
    crushPhase = 1.0f;
    crushStep = 1.0f;
    crushLevels = 32768.0f;
    crushHeld[0] = crushHeld[1] = 0.0f;
}

bool XYEffectPad::isIdle() const noexcept
{
    // The tail flags stand for sound still inside the delays, the mix levels for unfinished fades;
    // any one of them keeps process() working after release.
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

    // A tempo of 0 would divide by zero in the roll length; here it becomes 20.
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
        // Only the first block of an engagement restarts the capture; rolling then stays set, so
        // later blocks carry on with the same loop.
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

// Records the first L samples while passing them through, then repeats them from rollLoopStart. At
// 120 bpm and 48 kHz, x = 0.5 picks half a beat, so L = 12000.
void XYEffectPad::processRoll (float* l, float* r, int n, float x, double bpm) noexcept
{
    const int bufferLength = (int) rollL.size();
    const double lengthSamples = std::floor ((double) rollBeats[choiceIndex (x, 4)] * 60.0 / bpm * sampleRate);
    // One beat at 20 bpm and 48 kHz would be 144000 samples; it is cut to 131071, so a capture
    // cannot overwrite its own start.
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
                // The live pass fades over its last 64 samples, down to 1/64 at rollCaptured = L -
                // 1, and so meets the loop, whose first sample also has a gain of 1/64.
                output = input * std::clamp ((float) (L - (rollCaptured + 1) + 1) / 64.0f, 0.0f, 1.0f);
            }
            else if (rolling)
            {
                // A change of x while looping cannot reach past the capture: with 12000 samples
                // held, L = 24000 still repeats 12000, and L = 6000 repeats the first half.
                const int m = std::max (1, std::min (rollCaptured, L));
                const int p = (int) (rollPlay % m);
                const float fade = std::min ({ 1.0f, (float) (p + 1) / 64.0f, (float) (m - p) / 64.0f });
                output = buffers[ch][(rollLoopStart + p) & rollMask] * fade;
            }
            io[ch][i] = input + rollMix * (output - input);
        }

        // The shared positions move only after both channels have used them, which keeps left and
        // right aligned.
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
    // The gate is open for the first half of each period. Its phase is worked out from the song
    // position, not from a running counter, so it follows a jump of the beat.
    const double period = gateBeats[choiceIndex (x, 4)];
    const float depthTarget = active ? 0.2f + 0.8f * y : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const double b = beat + (double) i * beatsPerSample;
        const bool open = fractionalPart (b / period) < 0.5;
        smooth (gateGain, open ? 1.0f : 0.0f, coefGate);
        smooth (gateDepth, depthTarget, coef5ms);
        // Depth sets how far a closed gate falls: with y = 0.5 the depth is 0.6 and a gateGain of
        // 0 leaves 0.4; a depth of 0 leaves the signal unchanged.
        const float g = 1.0f - (1.0f - gateGain) * gateDepth;
        l[i] *= g;
        r[i] *= g;
    }
}

namespace
{
/** The flanger's sweep: a delay between minDelay and minDelay + sweep samples, moved by a
    triangle LFO of the beat. */
struct FlangerSweep
{
    float minDelay, sweep, feedback, wetGain;
    int mask;

    /** One sample of one channel (float, its cycles of the LFO in double), or four
        (Float4, in Double4): the line read at the swept delay behind `write` and written
        with the input and the feedback; the output is the input mixed with the comb. */
    template <typename T>
    inline T step (float* line, int write, T input, DoubleFor<T> cycles, double offset, T depth, T mix) const noexcept
    {
        const DoubleFor<T> c = cycles + offset;
        const T phase = toFloat (c - floor (c));
        // Rises from 0 to 1 over the first half cycle and falls back over the second: phases 0.25
        // and 0.75 both give 0.5.
        const T tri = select (phase < 0.5f, 2.0f * phase, 2.0f - 2.0f * phase);
        const T delaySamples = tri * depth * sweep + minDelay;
        const T readPos = toFloat (countFrom<IntFor<T>> (write) & mask) - delaySamples;
        const T floorPos = floor (readPos);
        // The mask also wraps positions before the start of the line: with a mask of 1023, -18.5
        // floors to -19 and reads index 1005, blended half and half with 1006.
        const IntFor<T> i0 = truncateToInt (floorPos) & mask;
        const T a = gather (line, i0), b = gather (line, (i0 + 1) & mask);
        const T value = a + (readPos - floorPos) * (b - a);
        storeWrapped (line, write, mask, value * feedback + input);
        return input + mix * ((input + value) * wetGain - input);
    }
};
} // namespace

BV_EACH_CPU void XYEffectPad::processFlanger (float* l, float* r, int n, bool active, float x, float y, double beat,
                                              double beatsPerSample) noexcept
{
    // On release the target is the depth already reached, so the sweep keeps its width while the
    // mix fades out.
    float depthTarget = flangerDepth;
    if (active)
    {
        flangerPeriod = flangerBeats[choiceIndex (x, 4)];
        flangerFeedback = 0.25f + 0.6f * y;
        depthTarget = 0.35f + 0.65f * y;
    }
    // The wet gain falls as feedback rises: about 0.49 at a feedback of 0.25 and 0.40 at 0.85.
    const FlangerSweep sweep { (float) (0.0004 * sampleRate), (float) (0.0075 * sampleRate), flangerFeedback,
                               0.55f / (1.0f + 0.45f * flangerFeedback), flangerMask };
    const float mixTarget = active ? 1.0f : 0.0f;
    float* io[2] = { l, r };
    float* buffers[2] = { flangerL.data(), flangerR.data() };
    // The state in locals while the lines and outputs are written.
    float mix = flangerMix, depth = flangerDepth;
    int write = flangerWrite;
    const double period = (double) flangerPeriod;
    // Where a step of each smoother gives back the very value it took (it has settled),
    // every step in this block does: the smoothers then stand still.
    float mixNext = mix, depthNext = depth;
    smooth (mixNext, mixTarget, coef5ms);
    smooth (depthNext, depthTarget, coefFlangerDepth);
    const bool settled = sameBits (mixNext, mix) && sameBits (depthNext, depth);

    // Samples at a time the LFO's cycles, each sample's smoothed depth and mix, then both
    // channels: four at a time where every read lies behind the four writes (the
    // shortest delay is over 6 samples), one at a time for the rest.
    auto samples = [&] (int i, auto lanes) {
        using T = decltype (lanes);
        alignas (16) float mixes[4], depths[4];
        for (int k = 0; k < laneCount<T>; ++k)
        {
            if (! settled)
            {
                smooth (mix, mixTarget, coef5ms);
                smooth (depth, depthTarget, coefFlangerDepth);
            }
            mixes[k] = mix;
            depths[k] = depth;
        }
        // The LFO position comes straight from the beat, so no phase is carried between blocks.
        // The 0.25 below puts the right channel a quarter of a cycle ahead of the left.
        const DoubleFor<T> cycles = (DoubleFor<T> (beat) + countFrom<DoubleFor<T>> (i) * beatsPerSample) / period;
        for (int ch = 0; ch < 2; ++ch)
            store (io[ch] + i, sweep.step (buffers[ch], write, load<T> (io[ch] + i), cycles, ch == 0 ? 0.0 : 0.25,
                                           load<T> (depths), load<T> (mixes)));
        write = (write + laneCount<T>) &flangerMask;
    };
    int i = 0;
    // At 48 kHz the shortest delay is 19.2 samples and groups of four can run. At 8 kHz it is 3.2,
    // and the last sample of a group would read a slot the same group is about to write.
    if (sweep.minDelay > 6.0f)
        for (; i + 4 <= n; i += 4)
            samples (i, Float4 {});
    for (; i < n; ++i)
        samples (i, 0.0f);
    flangerMix = mix;
    flangerDepth = depth;
    flangerWrite = write;
}

void XYEffectPad::processCrush (float* l, float* r, int n, bool active, float x, float y) noexcept
{
    if (active)
    {
        // New values are taken at 22050 Hz for x = 0, down to 918.75 Hz for x = 1, which at 48 kHz
        // is a step of about 0.019, or one value every 52 samples. With a step of at most 1, a
        // single subtraction is enough to wrap the phase.
        crushStep =
            (float) std::min (1.0, 22050.0 * std::pow (1.0 / 24.0, (double) std::clamp (x, 0.0f, 1.0f)) / sampleRate);
        // From 32768 levels per unit at y = 0 down to 4 at y = 1, where an input of 0.3 becomes
        // round (1.2) / 4 = 0.25.
        crushLevels = std::exp2 (15.0f - 13.0f * std::clamp (y, 0.0f, 1.0f));
    }
    const float mixTarget = active ? 1.0f : 0.0f;
    for (int i = 0; i < n; ++i)
    {
        smooth (crushMix, mixTarget, coef5ms);
        // The smoothed mix only approaches 1, so close to it the dry signal is dropped altogether.
        const float mix = crushMix > 0.999f ? 1.0f : crushMix;
        crushPhase += crushStep;
        if (crushPhase >= 1.0f)
        {
            // Keeping the remainder instead of setting 0 holds the average rate when the step does
            // not divide 1 evenly.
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
    // Release fades only what goes into the delay; the repeats already inside are still added at
    // the last wet level.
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

    // The scratch buffers now hold the delay's output in place of the send, and it is added on top
    // of the dry signal.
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
    // Replaces the send in the scratch buffers with the reverb's output, so the send's peak has to
    // be measured before this call and the output's peak after it.
    reverb.process (scratchL.data(), scratchR.data(), n, rs);

    for (int i = 0; i < n; ++i)
    {
        l[i] += scratchL[(size_t) i];
        r[i] += scratchR[(size_t) i];
    }
    // The output peak alone could end the tail too early: just after a short send the output may
    // still be silent while reverbInFlight is above 0.
    reverbTail = active || reverbInFlight > 0.0 || blockPeak (scratchL, scratchR, n) > tailLevel;
}
} // namespace bv::dsp
