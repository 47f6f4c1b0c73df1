/*
 * Looks up built-in files by their identifier names. A request is hashed and compared with the
 * hashes of the name table, and the matching index leads to the bytes in the generated binary
 * data. In a build without that data the lookup still works, but returns null and a size of 0.
 */
#include "processor/Resources.h"

#include <cstdint>

#if VELMORA_HAS_BINARY_DATA
#include "VelmoraBinaryData.h"
#endif

namespace bv
{
// The order is fixed: valve_12ax7_png uses index 0 directly, and resourceFilenames must match
// entry by entry. Every place must be filled, as HashTable reads through each pointer.
const char* const namedResourceList[numNamedResources] = {
    "valve_12ax7_png",
    "_01_Warehouse_Techno_vlpreset",
    "_02_Deep_House_vlpreset",
    "_03_Jungle_Pressure_vlpreset",
    "_04_Festival_EDM_vlpreset",
    "_05_808_Trap_vlpreset",
    "_06_Breakbeat_Rinse_vlpreset",
    "_07_Acid_Session_vlpreset",
    "_08_Dub_Wobble_vlpreset",
    "_09_Trap_Hat_Rolls_vlpreset",
    "_10_Drill_Triplets_vlpreset",
};

const char* const resourceFilenames[numNamedResources] = {
    "valve_12ax7.png",
    "01 Warehouse Techno.vlpreset",
    "02 Deep House.vlpreset",
    "03 Jungle Pressure.vlpreset",
    "04 Festival EDM.vlpreset",
    "05 808 Trap.vlpreset",
    "06 Breakbeat Rinse.vlpreset",
    "07 Acid Session.vlpreset",
    "08 Dub Wobble.vlpreset",
    "09 Trap Hat Rolls.vlpreset",
    "10 Drill Triplets.vlpreset",
};

namespace
{
// hash = hash * 31 + byte, each byte taken as a signed 8-bit value, wrapping in 32 bits.
constexpr uint32_t nameHash (const char* name)
{
    // For "ab" the hash goes from 0 to 97, then to 97 * 31 + 98 = 3105.
    uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = hash * 31u + (uint32_t) (int32_t) (signed char) *name;
    return hash;
}

struct HashTable
{
    uint32_t hashes[numNamedResources] {};

    HashTable()
    {
        for (int i = 0; i < numNamedResources; ++i)
            hashes[i] = nameHash (namedResourceList[i]);
    }
};

// The index is not checked, so it must lie within the table.
const char* resourceBytes ([[maybe_unused]] int index, int& size)
{
    size = 0;
#if VELMORA_HAS_BINARY_DATA
    int found = 0;
    if (auto* data = VelmoraBinary::getNamedResource (namedResourceList[index], found); data != nullptr && found > 0)
    {
        size = found;
        return data;
    }
#endif
    return nullptr;
}
} // namespace

const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    dataSizeInBytes = 0;

    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)
        return nullptr;

    // Built once, at the first lookup with a name that is not empty.
    static const HashTable table;
    const auto hash = nameHash (resourceNameUTF8);

    // The hash alone selects the resource.
    for (int i = 0; i < numNamedResources; ++i)
        if (table.hashes[i] == hash)
            return resourceBytes (i, dataSizeInBytes);

    return nullptr;
}

namespace resources
{
const char* valve_12ax7_png (int& dataSizeInBytes)
{
    return resourceBytes (0, dataSizeInBytes);
}
} // namespace resources
} // namespace bv
