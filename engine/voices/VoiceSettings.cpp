/*
 * Holds the parameter names of the kick, bass and FM voices, the FM ratio steps, and a table that
 * finds a parameter's value by its name. The table relies on binary search, so its entries have to
 * be sorted once filled and before the first lookup.
 */
#include "engine/voices/VoiceSettings.h"

#include <algorithm>
#include <cstring>

namespace bv::dsp::settings
{


const std::array<float, 10>& fmRatioTable() noexcept
{
    static const std::array<float, 10> table { 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
    return table;
}

const char* const kickLayerKeys[14] = { "type", "on", "level", "tune", "decay", "pitch", "pdecay",
                                        "tone", "char", "click", "ctone", "drive", "cutoff", "reso" };

// Each id is the layer's prefix plus the key in the same column of kickLayerKeys, so both tables
// must change together.
const char* const kickLayerIds[2][14] = {
    { "kA_type", "kA_on", "kA_level", "kA_tune", "kA_decay", "kA_pitch", "kA_pdecay",
      "kA_tone", "kA_char", "kA_click", "kA_ctone", "kA_drive", "kA_cutoff", "kA_reso" },
    { "kB_type", "kB_on", "kB_level", "kB_tune", "kB_decay", "kB_pitch", "kB_pdecay",
      "kB_tone", "kB_char", "kB_click", "kB_ctone", "kB_drive", "kB_cutoff", "kB_reso" }
};

const std::vector<const char*>& voiceParameterIds()
{
    // Built on the first call and shared afterwards; that first call allocates. The ids stand in
    // layer and voice order, not in the order a binary search needs.
    static const std::vector<const char*> ids = [] {
        std::vector<const char*> v;
        for (const auto& layer : kickLayerIds)
            v.insert (v.end(), std::begin (layer), std::end (layer));
        for (const char* id : { "kickMix", "kickAccent", "kickLevel",
                                "bassOsc", "sawLevel", "sawDetune", "sawMix", "sawWidth", "wobbleRate",
                                "subLevel", "subOctave", "cutoff", "resonance", "envAmount", "envDecay",
                                "attack", "decay", "sustain", "release", "glide", "bassDrive", "bassAccent",
                                "duck", "duckTime", "bassLevel",
                                "fmRatio", "fmFine", "fmIndex", "fmEnvAmt", "fmEnvDecay", "fmFeedback",
                                "fmAttack", "fmDecay", "fmSustain", "fmRelease", "fmGlide", "fmDrive",
                                "fmCutoff", "fmAccent", "fmLevel" })
            v.push_back (id);
        return v;
    }();
    return ids;
}
} // namespace bv::dsp::settings

namespace bv::dsp
{
void ParameterTable::sortEntries()
{
    // Compares the text, not the pointers, and must use the same order as the search in
    // operator().
    std::sort (entries.begin(), entries.end(),
               [] (const auto& a, const auto& b) { return std::strcmp (a.first, b.first) < 0; });
}

float ParameterTable::operator() (const char* id) const noexcept
{
    const auto it = std::lower_bound (entries.begin(), entries.end(), id,
                                      [] (const auto& e, const char* key) { return std::strcmp (e.first, key) < 0; });
    // lower_bound gives the first entry not below id, which may be another name, hence the second
    // comparison. An unknown id or a null value pointer yields NaN, which the settings readers
    // take as "keep the default".
    if (it == entries.end() || std::strcmp (it->first, id) != 0 || it->second == nullptr)
        return std::nanf ("");
    // Relaxed order makes each value whole by itself but gives no ordering between parameters.
    return it->second->load (std::memory_order_relaxed);
}
} // namespace bv::dsp
