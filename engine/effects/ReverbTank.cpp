#include "engine/effects/ReverbTank.h"

#include "engine/dsp/EachCpu.h"
#include "engine/dsp/EffectMath.h"

#include <algorithm>

namespace bv::dsp
{
namespace
{
/** x out of the denormal range, as juce::Reverb does on x86. */
template <typename T>
inline T undenormalised (T x) noexcept
{
    return (x + 0.1f) - 0.1f;
}

/** One damped comb step (a float, or four combs a lane each): the comb's output, read a
    whole comb length after it was written, through the one-pole damping; the input plus
    that times the feedback goes back into the line. */
template <typename T>
inline T combStep (T output, T& last, T input, T damp, T keep, T feedback) noexcept
{
    const T st = undenormalised (output * keep + last * damp);
    last = st;
    return undenormalised (input + st * feedback);
}

/** Both channels' eight combs over a run of samples in which no index wraps, each
    channel's outputs summed in order. Four samples at a time: each comb's next four
    outputs are read, summed across the channel's combs as the samples come, then turned to
    lanes by comb, so that four combs step together, sample after sample, and turned back
    to be written. The two channels' sixteen combs step in one loop, four chains of
    feedback side by side (the tank's cost is the wait along each chain). */
void combRun (float* const (&buffers)[16], float (&last)[16], const float* input, const float* damp,
              const float* feedbackLevel, float* const (&out)[2], int n) noexcept
{
    constexpr int combs = 16, perChannel = 8, groups = combs / 4;
    Float4 lanes[groups];
    for (int q = 0; q < groups; ++q)
        lanes[q] = Float4::load (last + 4 * q);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Float4 o[combs];
        for (int ch = 0; ch < 2; ++ch)
        {
            Float4 sum = 0.0f;
            for (int j = perChannel * ch; j < perChannel * (ch + 1); ++j)
            {
                o[j] = Float4::load (buffers[j] + i);
                sum += o[j];
            }
            sum.store (out[ch] + i);
        }
        for (int q = 0; q < groups; ++q)
            transpose (o[4 * q], o[4 * q + 1], o[4 * q + 2], o[4 * q + 3]);
        for (int k = 0; k < 4; ++k)
        {
            const float d = damp[i + k];
            for (int q = 0; q < groups; ++q)
                o[4 * q + k] =
                    combStep<Float4> (o[4 * q + k], lanes[q], input[i + k], d, 1.0f - d, feedbackLevel[i + k]);
        }
        for (int q = 0; q < groups; ++q)
            transpose (o[4 * q], o[4 * q + 1], o[4 * q + 2], o[4 * q + 3]);
        for (int j = 0; j < combs; ++j)
            o[j].store (buffers[j] + i);
    }
    for (int q = 0; q < groups; ++q)
        lanes[q].store (last + 4 * q);
    for (; i < n; ++i)
    {
        const float d = damp[i];
        for (int ch = 0; ch < 2; ++ch)
        {
            float sum = 0.0f;
            for (int j = perChannel * ch; j < perChannel * (ch + 1); ++j)
            {
                const float output = buffers[j][i];
                buffers[j][i] = combStep (output, last[j], input[i], d, 1.0f - d, feedbackLevel[i]);
                sum += output;
            }
            out[ch][i] = sum;
        }
    }
}

/** The all-pass over a run of samples in which its index does not wrap. */
void allPassRun (float* buffer, float* io, int n) noexcept
{
    inLaneGroups (n, [&] (int i, auto lanes) {
        using V = decltype (lanes);
        const V input = load<V> (io + i), bufferedValue = load<V> (buffer + i);
        store (buffer + i, undenormalised (input + bufferedValue * 0.5f));
        store (io + i, bufferedValue - input);
    });
}

void fill (juce::SmoothedValue<float>& v, float* out, int n) noexcept
{
    if (! v.isSmoothing())
    {
        const float value = v.getTargetValue();
        for (int i = 0; i < n; ++i)
            out[i] = value;
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = v.getNextValue();
}
} // namespace

void ReverbTank::Delay::setSize (int size)
{
    if (size == (int) buffer.size())
    {
        clear();
        return;
    }
    index = 0;
    last = 0.0f;
    buffer.assign ((size_t) std::max (size, 1), 0.0f); // zeros already: no clear after it
}

void ReverbTank::Delay::clear() noexcept
{
    last = 0.0f;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

ReverbTank::ReverbTank() : ReverbTank (juce::Reverb::Parameters())
{}

ReverbTank::ReverbTank (const juce::Reverb::Parameters& initial)
{
    setParameters (initial);
    setSampleRate (44100.0);
}

void ReverbTank::setParameters (const juce::Reverb::Parameters& p) noexcept
{
    const float wet = p.wetLevel * 3.0f;
    dryGain.setTargetValue (p.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));

    const bool frozen = p.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    damping.setTargetValue (frozen ? 0.0f : p.damping * 0.4f);
    feedback.setTargetValue (frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
}

void ReverbTank::setSampleRate (double sampleRate)
{
    static const short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
    static const short allPassTunings[] = { 556, 441, 341, 225 };
    const int stereoSpread = 23;
    const int intSampleRate = (int) sampleRate;

    for (int i = 0; i < numCombs; ++i)
    {
        comb[0][i].setSize ((intSampleRate * combTunings[i]) / 44100);
        comb[1][i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
    }
    for (int i = 0; i < numAllPasses; ++i)
    {
        allPass[0][i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
        allPass[1][i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    silent = true;

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void ReverbTank::reset() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        for (auto& c : comb[ch])
            c.clear();
        for (auto& a : allPass[ch])
            a.clear();
    }
    silent = true;
}

bool ReverbTank::settle() noexcept
{
    if (silent || sinceScan < scanInterval)
        return silent;
    sinceScan = 0;
    bool quiet = true;
    for (int ch = 0; ch < 2 && quiet; ++ch)
    {
        for (const auto& c : comb[ch])
            quiet = quiet && c.last == 0.0f && isSilentBuffer (c.buffer.data(), (int) c.buffer.size());
        for (const auto& a : allPass[ch])
            quiet = quiet && isSilentBuffer (a.buffer.data(), (int) a.buffer.size());
    }
    silent = quiet;
    return silent;
}

void ReverbTank::skipSilence (int numSamples) noexcept
{
    for (auto* v : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        if (v->isSmoothing())
            for (int i = 0; i < numSamples; ++i)
                v->getNextValue();
    // A block shorter than a line moves its position on by at most one wrap.
    auto moveOn = [numSamples] (int index, size_t size) {
        const auto length = (int64_t) size;
        int64_t moved = (int64_t) index + numSamples;
        if (moved >= length)
            moved = numSamples < length ? moved - length : moved % length;
        return (int) moved;
    };
    for (int ch = 0; ch < 2; ++ch)
    {
        for (auto& c : comb[ch])
            c.index = moveOn (c.index, c.buffer.size());
        for (auto& a : allPass[ch])
            a.index = moveOn (a.index, a.buffer.size());
    }
}

void ReverbTank::processStereo (float* left, float* right, int numSamples) noexcept
{
    silent = false;
    sinceScan = (int) std::min<int64_t> ((int64_t) sinceScan + numSamples, scanInterval);
    for (int start = 0; start < numSamples; start += chunk)
        processChunk (left + start, right + start, std::min (chunk, numSamples - start));
}

BV_EACH_CPU void ReverbTank::processChunk (float* left, float* right, int n) noexcept
{
    float input[chunk], damp[chunk], fb[chunk], out[2][chunk];
    for (int i = 0; i < n; ++i)
        input[i] = (left[i] + right[i]) * gain;
    fill (damping, damp, n);
    fill (feedback, fb, n);

    // The combs of both channels, in runs up to the next wrap of any comb's index.
    for (int done = 0; done < n;)
    {
        int run = n - done;
        for (auto& channel : comb)
            for (auto& c : channel)
                run = std::min (run, (int) c.buffer.size() - c.index);
        float* buffers[2 * numCombs];
        float last[2 * numCombs];
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < numCombs; ++j)
            {
                buffers[ch * numCombs + j] = comb[ch][j].buffer.data() + comb[ch][j].index;
                last[ch * numCombs + j] = comb[ch][j].last;
            }
        float* const outs[2] = { out[0] + done, out[1] + done };
        combRun (buffers, last, input + done, damp + done, fb + done, outs, run);
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < numCombs; ++j)
            {
                auto& c = comb[ch][j];
                c.last = last[ch * numCombs + j];
                c.index += run;
                if (c.index >= (int) c.buffer.size())
                    c.index = 0;
            }
        done += run;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        // Then the all-passes in series.
        for (auto& a : allPass[ch])
        {
            const int size = (int) a.buffer.size();
            for (int done = 0; done < n;)
            {
                const int run = std::min (n - done, size - a.index);
                allPassRun (a.buffer.data() + a.index, out[ch] + done, run);
                done += run;
                a.index += run;
                if (a.index >= size)
                    a.index = 0;
            }
        }
    }

    float dry[chunk], wet1[chunk], wet2[chunk];
    fill (dryGain, dry, n);
    fill (wetGain1, wet1, n);
    fill (wetGain2, wet2, n);
    for (int i = 0; i < n; ++i)
    {
        const float outL = out[0][i], outR = out[1][i];
        left[i] = outL * wet1[i] + outR * wet2[i] + left[i] * dry[i];
        right[i] = outR * wet1[i] + outL * wet2[i] + right[i] * dry[i];
    }
}
} // namespace bv::dsp
