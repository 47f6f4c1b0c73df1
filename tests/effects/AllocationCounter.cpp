/*
 * Replaces the program's global new and delete, so that an AllocationCounter counts the
 * allocations its own thread makes while it lives.
 */
#include "EffectsTestUtil.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int depth = 0;
thread_local int allocations = 0;
} // namespace

void* operator new (std::size_t size)
{
    if (depth > 0)
        ++allocations;
    // new must return a non-null pointer even for zero bytes, while malloc (0) may return null.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace fxtest
{
AllocationCounter::AllocationCounter()
{
    ++depth;
    // A counter created inside another restarts the shared count.
    allocations = 0;
}

AllocationCounter::~AllocationCounter() { --depth; }

int AllocationCounter::count() const { return allocations; }
} // namespace fxtest
