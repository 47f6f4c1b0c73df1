#pragma once

// 2x up and down sampling of a stereo pair through polyphase half-band IIR filters
// (cascaded first-order all-passes on a direct and a delayed branch). Both branches of
// both channels run side by side, a lane each, every lane with the one-channel,
// one-branch form's operations in its order; the states under 1e-8 snap to zero after
// each pass, as the framework's stage of the same design does.

#include "engine/dsp/FloatLanes.h"

#include <memory>
#include <vector>

namespace bv::dsp
{
class HalfBandOversampler
{
public:
    /** The all-pass coefficients of each filter, the direct branch's sections first,
        then the delayed branch's (without its one-sample delay); the first
        size - size / 2 run on the direct branch. latency is the pair's, in base-rate samples. */
    HalfBandOversampler (std::vector<float> upCoefficients, std::vector<float> downCoefficients, float latency);

    /** Room for blocks of up to maxBlock base-rate samples, then reset(). Message thread. */
    void prepare (int maxBlock);
    void reset() noexcept;

    /** Writes 2 n samples per channel into the internal buffers, n <= maxBlock. */
    void up (const float* left, const float* right, int n) noexcept;
    float* upLeft() noexcept { return bufferL.data(); }
    float* upRight() noexcept { return bufferR.data(); }

    /** Reads the 2 n internal samples per channel back down into left and right. */
    void down (float* left, float* right, int n) noexcept;

    /** Latency of the pair in base-rate samples (fractional). */
    float getLatencyInSamples() const noexcept { return latency; }

private:
    static constexpr int maxDirect = 8; // sections on the direct branch (16 in all)

    struct Path
    {
        int direct = 0, delayed = 0; // stages on each branch (direct >= delayed)
        // Per stage, the lanes are the left and right direct branch, then the left and right delayed one.
        Float4 alpha[maxDirect];
        Float4 state[maxDirect];
        Float4 bothBranches[maxDirect]; // a mask: set in all lanes where both branches have the stage
    };

    static void design (Path& p, const std::vector<float>& all);
    static Float4 run (Path& p, Float4 x) noexcept;
    static void snap (Path& p) noexcept;
    template <int Stages, typename In, typename Out>
    static void pass (Path& p, int n, In in, Out&& out) noexcept;
    template <typename In, typename Out>
    static void process (Path& p, int n, In in, Out&& out) noexcept;

    Path upPath, downPath;
    float delayL = 0.0f, delayR = 0.0f;
    float latency = 0.0f;
    std::vector<float> bufferL, bufferR;
};
} // namespace bv::dsp
