#pragma once

// The files compiled into the program: the valve picture and the ten factory
// presets, in a fixed table. Index 0 is the picture, 1..10 the presets in
// file-name order.

namespace bv
{
constexpr int numNamedResources = 11;

/** Resource names (the file names turned into identifiers), in table order. */
extern const char* const namedResourceList[numNamedResources];

/** The original file names, in the same order. */
extern const char* const resourceFilenames[numNamedResources];

/** The bytes of the named resource (followed by one zero byte that the size
    does not count) and its size; null and a size of 0 for a null, empty or
    unknown name, or when the resource was not built in. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

namespace resources
{
/** The valve picture of the compressor meter, "valve_12ax7.png" (PNG, 360 x 800). */
const char* valve_12ax7_png (int& dataSizeInBytes);
} // namespace resources
} // namespace bv
