#pragma once

// Counts the heap allocations a stretch of audio-thread code makes. A program
// that uses it gets the counting global allocation functions of
// AllocationCounter.cpp; only the thread that made the counter is counted.

namespace bvtest
{
/** Counts allocations made on this thread while alive (counters may nest). */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations on this thread since this counter was made. */
    int count() const;

private:
    long long start;
};
} // namespace bvtest
