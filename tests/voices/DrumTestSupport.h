#pragma once

// Rendering and measuring helpers for the drum voice tests.

#include "engine/voices/DrumSettings.h"
#include "support/AllocationCounter.h"
#include "support/Signal.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace drumtest
{
using bvtest::peak;
using bvtest::rms;

constexpr double fs = 44100.0;

/** Parameter values by id, starting from the instrument's defaults. Reading an
    id that is not in the table throws, so a mistyped id fails the test. */
struct Params
{
    std::map<std::string, float> values {
        { "snTune", 0.0f },     { "snBodyDec", 0.16f },  { "snNoiseDec", 0.22f }, { "snTone", 0.55f },
        { "snSnappy", 0.6f },   { "snPitch", 7.0f },     { "snDrive", 0.2f },     { "snAccent", 0.5f },
        { "snLevel", -2.5f },   { "snSource", 0.0f },    { "clapSpread", 0.4f },  { "clapTone", 0.45f },
        { "clapDecay", 0.25f }, { "clapBalance", 0.5f }, { "snSmp", 0.0f },       { "chSmp", 0.0f },
        { "ohSmp", 0.0f },      { "chTune", 0.0f },      { "chDecay", 0.055f },   { "chTone", 0.6f },
        { "chMetal", 0.6f },    { "chLevel", -7.0f },    { "ohTune", 0.0f },      { "ohDecay", 0.35f },
        { "ohTone", 0.55f },    { "ohMetal", 0.6f },     { "ohLevel", -6.0f },    { "hatAccent", 0.5f }
    };

    float operator() (const char* id) const
    {
        auto it = values.find (id);
        if (it == values.end())
            throw std::out_of_range (std::string ("unknown parameter ") + id);
        return it->second;
    }
};

struct Range
{
    const char* id;
    float min, max;
};

/** Ranges of every parameter the drum builders read. */
inline const std::vector<Range>& drumRanges()
{
    static const std::vector<Range> r {
        { "snTune", -12, 12 },      { "snBodyDec", 0.03f, 0.8f }, { "snNoiseDec", 0.03f, 1 },
        { "snTone", 0, 1 },         { "snSnappy", 0, 1 },         { "snPitch", 0, 24 },
        { "snDrive", 0, 1 },        { "snAccent", 0, 1 },         { "snLevel", -36, 6 },
        { "snSource", 0, 2 },       { "clapSpread", 0, 1 },       { "clapTone", 0, 1 },
        { "clapDecay", 0.04f, 1 },  { "clapBalance", 0, 1 },      { "chTune", -12, 12 },
        { "chDecay", 0.01f, 0.3f }, { "chTone", 0, 1 },           { "chMetal", 0, 1 },
        { "chLevel", -36, 6 },      { "ohTune", -12, 12 },        { "ohDecay", 0.08f, 1.6f },
        { "ohTone", 0, 1 },         { "ohMetal", 0, 1 },          { "ohLevel", -36, 6 },
        { "hatAccent", 0, 1 }
    };
    return r;
}

inline int samplesOf (double seconds)
{
    return (int) std::lround (seconds * fs);
}

/** Renders n samples of a voice in blocks of the given size into a zeroed buffer. */
template <typename RenderFn>
std::vector<float> renderBlocks (int n, int blockSize, RenderFn&& render)
{
    std::vector<float> out ((size_t) n, 0.0f);
    for (int start = 0; start < n; start += blockSize)
        render (out.data() + start, std::min (blockSize, n - start));
    return out;
}

/** n samples of a voice and of its plain form side by side, in blocks of every length
    from 1 to 300 that end at each event's sample; atEvent (sample) runs before the block
    that starts at an event (0 is one). Returns both renders. */
template <typename Voice, typename Model, typename AtEvent>
std::pair<std::vector<float>, std::vector<float>> renderSideBySide (int n, const std::vector<int>& events,
                                                                    Voice&& voice, Model&& model, AtEvent&& atEvent)
{
    std::vector<float> a ((size_t) n, 0.0f), b ((size_t) n, 0.0f);
    for (int start = 0, k = 0; start < n; ++k)
    {
        int m = std::min (1 + (k * 41) % 300, n - start);
        for (const int e : events)
        {
            if (e == start)
                atEvent (e);
            if (e > start)
                m = std::min (m, e - start);
        }
        voice (a.data() + start, m);
        model (b.data() + start, m);
        start += m;
    }
    return { std::move (a), std::move (b) };
}

inline double db (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

/** Power of the Hann-windowed segment at one frequency (one DFT bin, any frequency). */
inline double powerAt (const std::vector<float>& x, int start, int length, double hz)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * M_PI * hz / fs;
    for (int i = 0; i < length; ++i)
    {
        const double win = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / (length - 1));
        const double v = x[(size_t) (start + i)] * win;
        re += v * std::cos (w * i);
        im -= v * std::sin (w * i);
    }
    return re * re + im * im;
}

/** Mean power over [lo, hi) Hz, sampled on a grid of the given step. */
inline double bandPower (const std::vector<float>& x, int start, int length, double lo, double hi, double step = 50.0)
{
    double sum = 0.0;
    int count = 0;
    for (double f = lo; f < hi; f += step, ++count)
        sum += powerAt (x, start, length, f);
    return count > 0 ? sum / count : 0.0;
}

inline bool allFinite (const std::vector<float>& x)
{
    for (float v : x)
        if (! std::isfinite (v))
            return false;
    return true;
}

using bvtest::AllocationCounter;
} // namespace drumtest
