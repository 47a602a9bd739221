// The top layer: the program's entry and main loop, the graphics kit's
// start-up, and the engine start-up, frame and shut-down that call every
// module of the layers below.
#pragma once

#include "Platform/Window/Window.h"

struct RwMemoryFunctions;

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

void Engine_PreStart();
// Starts the graphics kit on the window; 0 when it cannot.
int App_StartEngine(HWND window);
void App_StopEngine();
const RwMemoryFunctions* App_GetMemoryFunctions();
int App_AttachPlugins();
// "bmp" and "png" with the kit; 0 when the first fails, else whether the second took.
int App_RegisterImageFormats();

// Every engine module, then the game's application process.
void Engine_Init();
// The engine modules alone.
void Engine_InitModules();
// One frame: input, the process stack, sound, present. Sets the quit flag once
// the process stack is empty.
void Engine_Update();
void Engine_Shutdown();
