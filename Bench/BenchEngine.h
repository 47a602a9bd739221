// A started engine on an offscreen window for the length of a benchmark, in
// a temporary working folder.
#pragma once

#include "BenchFolder.h"

#include "Engine/App.h"
#include "Engine/Engine.h"
#include "Kits/Graphics/RwRender.h"
#include "Platform/Window.h"
#include "Scene/Camera.h"

#include <cstdlib>

namespace bench
{
inline intptr_t EngineProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

class StartedEngine
{
public:
    StartedEngine(int width = 640, int height = 480)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        App_InitGlobals();
        App_InitRecord();
        App_SetScreenSize(width, height);
        Window_RegisterClass("Bench", EngineProc);
        window_ = Window_Create("Bench", "bench", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, width, height);
        App_GetRecord()->window = window_;
        App_SetCommandLine("-quiet");
        started_ = window_ && App_StartEngine(window_);
        if (started_)
            Engine_Init();
    }

    ~StartedEngine()
    {
        if (started_)
        {
            Engine_Shutdown();
            App_StopEngine();
        }
        if (window_)
            Window_Destroy(window_);
        Window_UnregisterClass("Bench");
    }

    StartedEngine(const StartedEngine&) = delete;
    StartedEngine& operator=(const StartedEngine&) = delete;

    bool Started() const { return started_; }

    // Waits for the frame: one pixel of the shared colour buffer read back.
    static void WaitForFrame()
    {
        RwRGBA pixel;
        RwRasterReadPixels(Camera_GetColourBuffer(), 0, 0, 1, 1, &pixel);
    }

private:
    ScopedWorkingFolder folder_;
    HWND window_ = nullptr;
    bool started_ = false;
};
} // namespace bench
