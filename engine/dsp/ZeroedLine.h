#pragma once

// A long delay line of floats that starts at zero without being written: the memory
// comes straight from the system, whose fresh pages are zeroed when first touched. A
// line that is never fed (a send nobody uses, the other deck's effects while one deck
// plays) then costs no memory and no start-up time, and one that is fed is not wiped
// twice. (calloc gives that only above its threshold for mapping, which moves as memory
// is given back: below it, it clears the line itself.) Short lines take calloc.

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define BV_ZEROED_LINE_MAPS 1
#endif

namespace bv::dsp
{
class ZeroedLine
{
public:
    ZeroedLine() = default;
    ~ZeroedLine() { release(); }
    ZeroedLine (const ZeroedLine&) = delete;
    ZeroedLine& operator= (const ZeroedLine&) = delete;

    /** Replaces the line with n zeros. Not for the audio thread. */
    void allocate (size_t n)
    {
        release(); // give the old line back first, so a new one can take its place
        if (n == 0)
            return;
        const size_t bytes = n * sizeof (float);
        void* p = nullptr;
#if BV_ZEROED_LINE_MAPS
        if (bytes >= mappedFrom)
        {
            p = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            mapped = true;
        }
#endif
        if (p == nullptr)
        {
            p = std::calloc (n, sizeof (float));
            if (p == nullptr)
                throw std::bad_alloc();
        }
        samples = static_cast<float*> (p);
        count = n;
    }

    float* data() noexcept
    {
        return samples;
    }
    const float* data() const noexcept
    {
        return samples;
    }
    size_t size() const noexcept
    {
        return count;
    }
    bool empty() const noexcept
    {
        return count == 0;
    }
    float& operator[] (size_t i) noexcept
    {
        return samples[i];
    }
    float operator[] (size_t i) const noexcept
    {
        return samples[i];
    }

private:
    static constexpr size_t mappedFrom = 64 * 1024;

    void release() noexcept
    {
#if BV_ZEROED_LINE_MAPS
        if (mapped)
            munmap (samples, count * sizeof (float));
        else
#endif
            std::free (samples);
        samples = nullptr;
        count = 0;
        mapped = false;
    }

    float* samples = nullptr;
    size_t count = 0;
    bool mapped = false;
};
} // namespace bv::dsp
