// The engine started on a 640 by 480 offscreen window, in a working folder of
// its own, for the benchmarks that draw.
#pragma once

#include "BenchFolder.h"

#include "Engine/App.h"
#include "Main/Main.h"
#include "Platform/Window.h"

#include <cstdlib>

namespace bench
{
class ScopedEngine
{
public:
    ScopedEngine()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        App_InitGlobals();
        App_InitRecord();
        Window_RegisterClass("Bench", Proc);
        window_ = Window_Create("Bench", "bench", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480);
        App_GetRecord()->window = window_;
        App_SetCommandLine("-quiet");
        started_ = window_ && App_StartEngine(window_);
        if (started_)
            Engine_Init();
    }
    ~ScopedEngine()
    {
        if (started_)
        {
            Engine_Shutdown();
            App_StopEngine();
        }
        Window_Destroy(window_);
        Window_UnregisterClass("Bench");
    }
    ScopedEngine(const ScopedEngine&) = delete;
    ScopedEngine& operator=(const ScopedEngine&) = delete;
    bool Started() const { return started_; }

private:
    static intptr_t Proc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        return Window_DefaultProc(window, message, wParam, lParam);
    }
    ScopedWorkingFolder folder_;
    HWND window_ = nullptr;
    bool started_ = false;
};
} // namespace bench
