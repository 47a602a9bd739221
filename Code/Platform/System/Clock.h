// The millisecond clock.
#pragma once

#include <cstdint>

// Monotonic milliseconds, wrapping at 32 bits.
uint32_t Clock_GetMs();

// Tests drive the clock through a source of their own; none restores the system's.
typedef uint32_t (*ClockSource)();
void Clock_SetSource(ClockSource source);

void Clock_Sleep(uint32_t milliseconds);
