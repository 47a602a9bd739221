// The full-screen movie player: plays one movie over the game's window until
// it ends or Return, Escape or Space is pressed. Each step that fails shows
// its own "PlayCutscene Error" message box and the movie is skipped.
#pragma once

#include "Platform/Window/Window.h"

#include <cstdint>

// Blocks until the movie is over. A negative code when a step failed, else 0,
// or 1 once a key has ended a movie (that stays for the rest of the run).
int32_t PlayCutscene(const char* path, void* instance);
// Test seam: forgets that a key has ended a movie, as at the start of a run.
void MoviePlayer_ForgetKeyAbort();

int MoviePlayer_CreateWindow(const char* path);
int32_t MoviePlayer_CreateGraph();
int32_t MoviePlayer_Run(const char* path);
int32_t MoviePlayer_SetFullScreen();
void MoviePlayer_Stop();
intptr_t MoviePlayer_WndProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Shows the message built from the format and the failure code that comes
// first among its values (at most 511 characters).
void MoviePlayer_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MoviePlayer_Close();
