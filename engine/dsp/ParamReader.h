#pragma once

// How the per-block settings builders read parameters: by id, through a
// callable the caller owns, without allocating.

#include <type_traits>

namespace bv::dsp
{
/** Non-owning view of "read the current real value of the parameter with this id".
    Holds a reference to the callable, which must outlive the reader (pass it as
    a temporary argument). Calling it allocates nothing. */
class ParamReader
{
public:
    template <typename Fn, typename = std::enable_if_t<! std::is_same_v<std::decay_t<Fn>, ParamReader>>>
    ParamReader (const Fn& fn) noexcept // NOLINT: implicit on purpose
        : context (&fn),
          call ([] (const void* c, const char* id) { return (float) (*static_cast<const Fn*> (c)) (id); })
    {}

    float operator() (const char* id) const { return call (context, id); }

private:
    const void* context;
    float (*call) (const void*, const char*);
};
} // namespace bv::dsp
