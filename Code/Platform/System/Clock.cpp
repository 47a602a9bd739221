/*
 * Serves monotonic milliseconds from the system clock or from an installed source, while sleeping
 * goes by real time whichever of them is set.
 */
#include "Platform/System/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace
{
std::atomic<ClockSource> g_source{nullptr};

uint32_t SystemMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}
} // namespace

uint32_t Clock_GetMs()
{
    const ClockSource source = g_source.load(std::memory_order_relaxed);
    return source ? source() : SystemMs();
}

void Clock_SetSource(ClockSource source)
{
    g_source.store(source, std::memory_order_relaxed);
}

void Clock_Sleep(uint32_t milliseconds)
{
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time still left back into wait, so a sleep cut short by a signal
    // resumes with the remainder.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}
