// The engine started on a 640 by 480 offscreen window, in a working folder of
// its own, for the benchmarks that draw.
#pragma once

#include "BenchFolder.h"

#include "Engine/Core/App.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "Main/Main.h"
#include "Platform/Window/Window.h"
#include "Scene/Graph/Camera.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
            Engine_InitModules();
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

// One full viewport, or four quarters.
inline std::vector<Viewport*> MakeViews(int count, float farPlane)
{
    std::vector<Viewport*> views;
    for (int i = 0; i < count; ++i)
        views.push_back(count == 1
                            ? Camera_CreateViewportScaled(0, 0, 1, 1, 1, farPlane)
                            : Camera_CreateViewportScaled(0.5f * (i % 2), 0.5f * (i / 2), 0.5f, 0.5f, 1, farPlane));
    return views;
}

// The views cleared, the tree through every view, presented and waited for.
inline void DrawFrame(const std::vector<Viewport*>& views, Node* root, Node* eye)
{
    Camera_MainUpdate(1);
    Camera_ClearViewports(views.data(), static_cast<uint32_t>(views.size()), 1, 1);
    for (Viewport* vp : views)
        Camera_RenderSceneNested(vp, root, eye);
    Camera_MainUpdate(0);
    Camera_Present();
    RwEngineFinish();
}

// Copies the cache file of a name from the game folder into the working folder's cache.
inline void CopyGameCacheFile(const char* name, const char* extension)
{
    char cache[256];
    Cache_PathForName(cache, sizeof cache, name, 0, "%s", extension);
    std::string file = std::string("DATA/") + cache;
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::filesystem::copy_file(std::filesystem::path(KILN_GAME_DIR) / file, file,
                               std::filesystem::copy_options::overwrite_existing);
}
} // namespace bench
