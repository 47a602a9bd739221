// Engine start-up, the per-frame update and shut-down, and the frame clock.
#pragma once

#include "Platform/Window.h"

#include <cstdint>

struct RwFrame;
struct RwMemoryFunctions;

void Engine_PreStart();
// Starts the graphics kit on the window; 0 when it cannot.
int App_StartEngine(HWND window);
void App_StopEngine();
const RwMemoryFunctions* App_GetMemoryFunctions();
int App_AttachPlugins();

void Engine_Init();
// One frame: input, the process stack, sound, present. Sets the quit flag once
// the process stack is empty.
void Engine_Update();
void Engine_Shutdown();
// The parent of camera frames and the other engine-owned kit frames.
RwFrame* Engine_GetRootFrame();
// Empties the frame-time ring and forgets the last reading, as at start-up.
void Engine_ResetFrameClock();
// The frame in progress takes a fresh clock reading once the processes have run.
void Engine_RestartFrameTimer();

uint32_t Timer_GetMs();
// Stores the time in the sixteen-slot ring and returns the ring's mean.
float Timer_GetAverageFrameTime(float seconds);
