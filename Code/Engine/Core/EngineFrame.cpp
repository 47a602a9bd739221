/*
 * Frames are timed in milliseconds and smoothed over sixteen slots. Engine_EndFrameTimer leaves
 * its own reading as the start of the next frame, so time between frames is counted too. After a
 * reset or restart, Engine_StartFrameTimer has to take a reading before the next end.
 */
#include "Engine/Core/Engine.h"

#include "Platform/System/Clock.h"

namespace
{
constexpr int kRingSize = 16;

struct FrameClock
{
    float frameTime;
    uint32_t lastReading; // 0: no reading yet
    float ring[kRingSize];
    int ringIndex;
};

FrameClock g_clock;
RwFrame* g_rootFrame = nullptr;

uint32_t TakeReading()
{
    // 0 means "no reading"; a clock that reads 0 counts as 1 ms later.
    const uint32_t now = Timer_GetMs();
    return now ? now : 1;
}
} // namespace

RwFrame* Engine_GetRootFrame()
{
    return g_rootFrame;
}

void Engine_SetRootFrame(RwFrame* frame)
{
    g_rootFrame = frame;
}

float Engine_GetFrameTime()
{
    return g_clock.frameTime;
}

void Engine_ResetFrameClock()
{
    g_clock = FrameClock{};
}

void Engine_RestartFrameTimer()
{
    g_clock.lastReading = 0;
}

void Engine_StartFrameTimer()
{
    if (g_clock.lastReading == 0)
        g_clock.lastReading = TakeReading();
}

void Engine_EndFrameTimer()
{
    const uint32_t now = TakeReading();
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    float raw = static_cast<float>(now - g_clock.lastReading) / 1000.0f;
    if (raw > 1.0f)
        raw = 1.0f;
    g_clock.frameTime = Timer_GetAverageFrameTime(raw);
    g_clock.lastReading = now;
}

uint32_t Timer_GetMs()
{
    return Clock_GetMs();
}

float Timer_GetAverageFrameTime(float seconds)
{
    g_clock.ring[g_clock.ringIndex] = seconds;
    g_clock.ringIndex = (g_clock.ringIndex + 1) % kRingSize;
    float sum = 0.0f;
    for (float slot : g_clock.ring)
        sum += slot;
    // The factor is 1/16 even while slots are still empty: a first frame of 0.016 s after a reset
    // gives 0.001.
    return sum * 0.0625f;
}
