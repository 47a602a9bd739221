// What the engine modules share of the engine frame: the root frame and the
// frame clock. The start-up, frame and shut-down that drive every module sit
// in the layer above (Main/Main.h).
#pragma once

#include <cstdint>

struct RwFrame;

// The parent of camera frames and the other engine-owned kit frames.
RwFrame* Engine_GetRootFrame();
void Engine_SetRootFrame(RwFrame* frame);

// The smoothed frame time handed to the next frame; 0 before the first ends.
float Engine_GetFrameTime();
// Empties the frame-time ring and forgets the last reading, as at start-up.
void Engine_ResetFrameClock();
// The frame in progress takes a fresh clock reading once the processes have run.
void Engine_RestartFrameTimer();
// Takes the frame's first reading when there is none yet.
void Engine_StartFrameTimer();
// Measures the frame since the last reading (at most 1 s) into the smoothed time.
void Engine_EndFrameTimer();

uint32_t Timer_GetMs();
// Stores the time in the sixteen-slot ring and returns the ring's mean.
float Timer_GetAverageFrameTime(float seconds);
