#pragma once

// A long delay line of floats that starts at zero without being written: the memory
// comes from calloc, which for a line this size hands out pages the system zeroes when
// they are first touched. A line that is never fed (a send nobody uses, the other deck's
// effects while one deck plays) then costs no memory and no start-up time, and one that
// is fed is not wiped twice.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace bv::dsp
{
class ZeroedLine
{
public:
    /** Replaces the line with n zeros. Not for the audio thread. */
    void allocate (size_t n)
    {
        samples.reset(); // give the old line back first, so a new one can take its place
        count = 0;
        if (n == 0)
            return;
        auto* p = static_cast<float*> (std::calloc (n, sizeof (float)));
        if (p == nullptr)
            throw std::bad_alloc();
        samples.reset (p);
        count = n;
    }

    float* data() noexcept { return samples.get(); }
    const float* data() const noexcept { return samples.get(); }
    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    float& operator[] (size_t i) noexcept { return samples[i]; }
    float operator[] (size_t i) const noexcept { return samples[i]; }

private:
    struct Free
    {
        void operator() (float* p) const noexcept { std::free (p); }
    };
    std::unique_ptr<float[], Free> samples;
    size_t count = 0;
};
} // namespace bv::dsp
