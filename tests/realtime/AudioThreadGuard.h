#pragma once

// Counts heap allocations and mutex locks made by the current thread while a
// guard is armed. The test program replaces the global allocation functions and
// pthread_mutex_lock, so every call made by the processor code is seen.

#include <cstddef>

namespace bvtest
{
struct AudioThreadGuard
{
    AudioThreadGuard();
    ~AudioThreadGuard();

    static size_t allocations();
    static size_t locks();
    static void reset();
};
} // namespace bvtest
