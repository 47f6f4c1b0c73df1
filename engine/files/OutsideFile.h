#pragma once

// Files that come from outside (preset files, packs, the settings file) may be
// anything a folder can hold: a named pipe, whose open for reading waits for a
// writer that may never come, or a device such as /dev/zero, which reads
// without end. What a path names is looked at before anything opens it.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace bv
{
/** True when the path names a regular file or a symbolic link to one. Nothing is opened. */
bool isRegularFile (const juce::File& file);

/** The bytes of a regular file (or of the regular file a link names), or nothing when the
    path names anything else, the file holds more than maxBytes or it cannot be read. The
    size is checked before a byte is read. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);
} // namespace bv
