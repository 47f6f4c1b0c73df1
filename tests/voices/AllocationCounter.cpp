// Replaces the global allocation functions of this test program so a test can
// check that a stretch of audio-thread code allocates nothing.
#include "Measure.h"

#include <cstdlib>
#include <new>

// Atomic because any thread of the program may allocate while a test has the counter armed.
std::atomic<bool> voicetest::AllocationCounter::armed { false };
std::atomic<int> voicetest::AllocationCounter::count { 0 };

namespace
{
void* allocate (std::size_t size)
{
    if (voicetest::AllocationCounter::armed.load (std::memory_order_relaxed))
        voicetest::AllocationCounter::count.fetch_add (1, std::memory_order_relaxed);
    // malloc (0) may return null, which would look like running out of memory, so at least one
    // byte is requested.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The exception has to be caught here: leaving a noexcept function would end the program.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
// Every form above takes its memory from malloc, so every form here must free it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
