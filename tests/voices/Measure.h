#pragma once

// Signal measurements for the voice tests: RMS, peaks, zero crossings,
// single-frequency amplitudes (Hann-windowed Goertzel) and autocorrelation.

#include "support/Signal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace voicetest
{
using bvtest::peak;
using bvtest::rms;

constexpr double fs = 44100.0;

using Signal = std::vector<float>;

inline int at (double seconds)
{
    return (int) std::lround (seconds * fs);
}

inline double rmsAt (const Signal& x, double t0, double t1)
{
    return rms (x, at (t0), at (t1));
}

inline double dB (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

inline bool allFinite (const Signal& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

/** Times (in samples, interpolated) where the signal crosses zero upwards. */
inline std::vector<double> upwardCrossings (const Signal& x, int begin, int end)
{
    std::vector<double> t;
    end = std::min (end, (int) x.size());
    for (int i = std::max (begin, 1); i < end; ++i)
    {
        const float a = x[(size_t) i - 1], b = x[(size_t) i];
        if (a < 0.0f && b >= 0.0f)
            t.push_back ((i - 1) + (double) a / (double) (a - b));
    }
    return t;
}

/** Mean frequency from upward zero crossings in [t0, t1) seconds. */
inline double crossingFrequency (const Signal& x, double t0, double t1)
{
    const auto c = upwardCrossings (x, at (t0), at (t1));
    if (c.size() < 2)
        return 0.0;
    return fs * (double) (c.size() - 1) / (c.back() - c.front());
}

/** Zero crossings (both directions) per second in [t0, t1). */
inline double crossingRate (const Signal& x, double t0, double t1)
{
    int count = 0;
    const int b = at (t0), e = std::min (at (t1), (int) x.size());
    for (int i = b + 1; i < e; ++i)
        if ((x[(size_t) i - 1] < 0.0f) != (x[(size_t) i] < 0.0f))
            ++count;
    return count * fs / (e - b);
}

/** Amplitude of a sinusoid of frequency hz in [t0, t1) (Hann window, scaled so a
    unit sine gives about 1). */
inline double amplitudeAt (const Signal& x, double hz, double t0, double t1)
{
    const int b = at (t0), e = std::min (at (t1), (int) x.size());
    const int n = e - b;
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / (n - 1));
        const double ph = 2.0 * M_PI * hz * i / fs;
        re += w * x[(size_t) (b + i)] * std::cos (ph);
        im += w * x[(size_t) (b + i)] * std::sin (ph);
        wsum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / wsum;
}

/** The frequency of the strongest component between lo and hi (step in Hz). */
inline double strongestFrequency (const Signal& x, double lo, double hi, double step, double t0, double t1)
{
    double best = lo, bestAmp = -1.0;
    for (double f = lo; f <= hi; f += step)
    {
        const double a = amplitudeAt (x, f, t0, t1);
        if (a > bestAmp)
        {
            bestAmp = a;
            best = f;
        }
    }
    return best;
}

/** Normalised autocorrelation at a fractional lag over [t0, t1). */
inline double autocorrelation (const Signal& x, double lag, double t0, double t1)
{
    const int b = at (t0), e = std::min (at (t1), (int) x.size() - (int) lag - 2);
    const int l = (int) lag;
    const double frac = lag - l;
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (int i = b; i < e; ++i)
    {
        const double a = x[(size_t) i];
        const double y = x[(size_t) (i + l)] * (1.0 - frac) + x[(size_t) (i + l + 1)] * frac;
        xy += a * y;
        xx += a * a;
        yy += y * y;
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt (xx * yy) : 0.0;
}

} // namespace voicetest
