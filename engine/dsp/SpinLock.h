#pragma once

// The spin lock that guards the sample pointers between the message thread and
// the audio thread. The audio thread only ever tries once; other threads spin
// briefly and then yield between tries. Whoever holds it only swaps or copies
// pointers, so the waits are short. A thread that has started yielding marks
// itself as waiting, and the audio thread's block try gives way to it: a host
// that renders blocks back to back (an offline bounce) holds the lock almost all
// the time and would otherwise starve a sample load.

#include <atomic>
#include <thread>

namespace bv
{
class SpinLock
{
public:
    /** One compare-and-exchange of 0 to 1; the only call the audio thread makes. */
    bool tryEnter() noexcept
    {
        int expected = 0;
        return state.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }

    /** The audio thread's one try per block: fails at once while another thread waits. */
    bool tryEnterUnlessWaitedFor() noexcept { return waiters.load (std::memory_order_acquire) == 0 && tryEnter(); }

    /** One try, up to 20 more immediate tries, then tries separated by yielding the time slice. */
    void enter() noexcept
    {
        for (int i = 0; i <= immediateRetries; ++i)
            if (tryEnter())
                return;

        waiters.fetch_add (1, std::memory_order_acq_rel);
        while (! tryEnter())
            std::this_thread::yield();
        waiters.fetch_sub (1, std::memory_order_acq_rel);
    }

    void exit() noexcept { state.store (0, std::memory_order_release); }

    bool isHeld() const noexcept { return state.load (std::memory_order_relaxed) != 0; }

    /** Holds the lock for a scope (not for the audio thread, which only tries). */
    class ScopedLock
    {
    public:
        explicit ScopedLock (SpinLock& l) noexcept : lock (l) { lock.enter(); }
        ~ScopedLock() noexcept { lock.exit(); }
        ScopedLock (const ScopedLock&) = delete;
        ScopedLock& operator= (const ScopedLock&) = delete;

    private:
        SpinLock& lock;
    };

    static constexpr int immediateRetries = 20;

private:
    std::atomic<int> state { 0 };
    std::atomic<int> waiters { 0 };
};
} // namespace bv
