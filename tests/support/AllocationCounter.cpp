/*
 * Replaces the global new and delete with versions over malloc and free that add to a per-thread
 * total while an AllocationCounter is alive on that thread. The total is never reset; a counter
 * reports how far it has moved since its own construction.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int depth = 0;
thread_local long long allocations = 0;

void* allocate (std::size_t size)
{
    // Counted before malloc runs, so a failed attempt counts too.
    if (depth > 0)
        ++allocations;
    // malloc (0) may return null, which would be taken for a failure.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateOrNull (std::size_t size) noexcept
{
    // An exception leaving a noexcept function would end the program.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull (size);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}

namespace bvtest
{
AllocationCounter::AllocationCounter() : start (allocations)
{
    ++depth;
}
AllocationCounter::~AllocationCounter()
{
    --depth;
}
int AllocationCounter::count() const
{
    return (int) (allocations - start);
}
} // namespace bvtest
