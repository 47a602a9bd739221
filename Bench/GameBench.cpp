#include "BenchFolder.h"

#include "Engine/Core/App.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Input/Input.h"
#include "Game/App/GameProcess.h"
#include "Game/Data/GameData.h"
#include "Interface/KiInterface.h"
#include "Main/Main.h"
#include "Platform/Window/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void CopyGameData()
{
    std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::string(KILN_GAME_DIR) + "/Streams", "Streams",
                          std::filesystem::copy_options::recursive);
}

intptr_t Proc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

std::chrono::steady_clock::time_point g_loaded;

// Stands for the front end: notes when the application process, its game
// loaded, first asks for it, and pushes nothing.
Process* NoteLoaded(uint32_t)
{
    g_loaded = std::chrono::steady_clock::now();
    return nullptr;
}

// From the application process's creation to the end of its first frame's
// loading, on the sample data with the logos left out, the engine started
// anew each time as a program starts it.
void BM_GameStartup(benchmark::State& state)
{
    bench::ScopedWorkingFolder folder;
    CopyGameData();
    std::ofstream("DATA/Configs/Logos.cfg", std::ios::trunc).close();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    App_InitGlobals();
    App_InitRecord();
    Window_RegisterClass("GameBench", Proc);
    HWND window = Window_Create("GameBench", "bench", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480);
    App_GetRecord()->window = window;
    App_SetCommandLine("-quiet");
    if (!window || !App_StartEngine(window))
    {
        state.SkipWithError("no engine");
        return;
    }
    Game_SetStateProcess(GAME_STATE_FRONT_END, NoteLoaded);
    auto startOnce = [] {
        Engine_InitModules();
        const auto start = std::chrono::steady_clock::now();
        Game_CreateProcess();
        Engine_Update();
        const double seconds = std::chrono::duration<double>(g_loaded - start).count();
        KiInterface_Shutdown();
        Engine_Shutdown();
        Input_ResetForTests();
        return seconds;
    };
    startOnce(); // the file cache warm
    for (auto _ : state)
        state.SetIterationTime(startOnce());
    Game_SetStateProcess(GAME_STATE_FRONT_END, nullptr);
    App_StopEngine();
    Window_Destroy(window);
    Window_UnregisterClass("GameBench");
}
BENCHMARK(BM_GameStartup)->UseManualTime()->Unit(benchmark::kMillisecond);

// The game data and its variables from the sample configuration.
void BM_GameDataLoad(benchmark::State& state)
{
    bench::ScopedWorkingFolder folder;
    CopyGameData();
    FileSys_Init();
    Cache_Init(6);
    Config_Init();
    LocalText_Init();
    LocalText_LoadLanguage("language", -1);
    GameData_Reset();
    for (auto _ : state)
    {
        GameData_Load();
        GameData_LoadVariables();
        benchmark::DoNotOptimize(GameData_GetVehiclePrice(7));
    }
    if (GameData_GetEngineCount() != 1)
        state.SkipWithError("the sample game data did not load");
    GameData_Reset();
    LocalText_Shutdown();
    FileSys_Shutdown();
}
BENCHMARK(BM_GameDataLoad)->Unit(benchmark::kMicrosecond);
} // namespace
