/*
 * Replaces the global allocation functions, operator new and delete, and pthread_mutex_lock for
 * the whole program, and counts calls made on a thread that holds a guard. Constructing a guard
 * raises a per-thread depth, which the replacements check before they add to counters shared by
 * all threads. The real work then goes on to glibc or the next pthread_mutex_lock, so behaviour is
 * unchanged whether or not a guard is held.
 */
#include "AudioThreadGuard.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// These glibc entry points reach the allocator without passing through the replacements below,
// which would otherwise call themselves without end.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);
extern "C" void* __libc_memalign (size_t, size_t);

namespace
{
// A depth rather than a flag, so nested guards work: with two alive it is 2, and counting goes on
// until both are gone.
thread_local int armed = 0;
std::atomic<size_t> allocationCount { 0 };
std::atomic<size_t> lockCount { 0 };

inline void noteAllocation() noexcept
{
    if (armed > 0)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace bvtest
{
AudioThreadGuard::AudioThreadGuard()
{
    ++armed;
}
AudioThreadGuard::~AudioThreadGuard()
{
    --armed;
}
size_t AudioThreadGuard::allocations()
{
    return allocationCount.load();
}
size_t AudioThreadGuard::locks()
{
    return lockCount.load();
}
void AudioThreadGuard::reset()
{
    allocationCount = 0;
    lockCount = 0;
}
} // namespace bvtest

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        __libc_free (p);
    }

    // Reports failure through the return value and leaves *out untouched in that case.
    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return 12; // ENOMEM
        *out = p;
        return 0;
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        using Fn = int (*) (pthread_mutex_t*);
        // RTLD_NEXT finds the definition after this one in the lookup order; calling the function
        // by name would recurse.
        static Fn real = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        if (armed > 0)
            lockCount.fetch_add (1, std::memory_order_relaxed);
        return real (m);
    }
}

// Calls __libc_malloc rather than malloc so that one new counts once. A zero size becomes 1,
// because new must return a distinct non-null pointer.
void* operator new (size_t size)
{
    noteAllocation();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new (size_t size, std::align_val_t al)
{
    noteAllocation();
    if (void* p = __libc_memalign ((size_t) al, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size, std::align_val_t al)
{
    return operator new (size, al);
}

// Every replaced form of new draws from the glibc heap, aligned ones included, so __libc_free
// serves all the delete forms. Releases are not counted.
void operator delete (void* p) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, size_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    __libc_free (p);
}
