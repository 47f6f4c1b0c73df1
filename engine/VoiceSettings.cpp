/*
 * Converts raw parameter values to gains and indices, and holds lookup tables for FM ratios and
 * kick layer ids.
 */
#include "engine/VoiceSettings.h"

namespace bv::dsp::settings
{
float gainFromDb (float db) noexcept
{
    // Turns the bottom of the range into true silence; -95 dB would still give about 0.000018.
    if (db <= -96.0f)
        return 0.0f;
    return std::pow (10.0f, 0.05f * db);
}

int roundIndex (float value) noexcept
{
    // Converting NaN or infinity to int is undefined, so both become index 0.
    if (! std::isfinite (value))
        return 0;
    // Keep far-out values inside int before rounding (nearbyint ties to even).
    const double v = value < -1.0e6f ? -1.0e6 : (value > 1.0e6f ? 1.0e6 : (double) value);
    // 2.5 becomes 2 and 3.5 becomes 4.
    return (int) std::nearbyint (v);
}

const std::array<float, 10>& fmRatioTable() noexcept
{
    static const std::array<float, 10> table { 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
    return table;
}

const char* const kickLayerKeys[14] = { "type", "on", "level", "tune", "decay", "pitch", "pdecay",
                                        "tone", "char", "click", "ctone", "drive", "cutoff", "reso" };

// Columns follow kickLayerKeys, so [1][12] is "kB_cutoff"; reorder both together.
const char* const kickLayerIds[2][14] = {
    { "kA_type", "kA_on", "kA_level", "kA_tune", "kA_decay", "kA_pitch", "kA_pdecay",
      "kA_tone", "kA_char", "kA_click", "kA_ctone", "kA_drive", "kA_cutoff", "kA_reso" },
    { "kB_type", "kB_on", "kB_level", "kB_tune", "kB_decay", "kB_pitch", "kB_pdecay",
      "kB_tone", "kB_char", "kB_click", "kB_ctone", "kB_drive", "kB_cutoff", "kB_reso" }
};
} // namespace bv::dsp::settings
