#pragma once

// One tick of the Master page's compressor displays: the valve's glow and the gain-reduction
// meter's eased value. The editor's timer draws r from its random generator on every tick
// (used or not), passes the shown values in and repaints what changed.

namespace bv
{
struct CompressorMeterTick
{
    float valveLevel = 0.0f;
    bool valveChanged = false;
    float gainReduction = 0.0f; // dB, 0..20
    bool gainReductionChanged = false;
};

/** compOn: the "compOn" parameter is above 0.5; r: uniform in [0, 1); measuredDb: the
    compressor's last gain reduction. While on the valve flickers a little around 0.35 and the
    meter rises by 45 % and falls by 12 % of the distance per tick; off, the valve glows at
    0.08 and the meter falls towards 0. */
CompressorMeterTick stepCompressorMeters (bool compOn, float r, float measuredDb, float shownValve,
                                          float shownDb) noexcept;
} // namespace bv
