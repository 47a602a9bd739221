#include "BenchGame.h"

#include "Engine/Core/Process.h"
#include "Engine/Data/FileSys.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/App/GameProcess.h"
#include "Interface/KiInterface.h"
#include "Kits/Graphics/Core/RwCore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using bench::LoadedGame;

// A front-end frame as the process stack runs it, presented and waited for.
void Frame(Process* frontEnd)
{
    FrontEnd_Update(frontEnd, bench::kFrame);
    frontEnd->frameTime = bench::kFrame;
    Camera_MainUpdate(1);
    FrontEnd_Render(frontEnd);
    Camera_MainUpdate(0);
    Camera_Present();
    RwEngineFinish();
}

// The main page's update and render, its backdrop scene turning behind it.
void BM_FrontEndFrame(benchmark::State& state)
{
    LoadedGame game;
    if (!game.Started())
    {
        state.SkipWithError("no game");
        return;
    }
    Process* frontEnd = FrontEnd_Create(0);
    FrontEnd_Init(frontEnd);
    FrontEndData* data = FrontEnd_GetData();
    FrontEnd_GotoPage(FRONTEND_PAGE_MAIN, 0, 0);
    for (int i = 0; i < 60; ++i)
        Frame(frontEnd);
    if (data->currentPage != FRONTEND_PAGE_MAIN || data->pages[FRONTEND_PAGE_MAIN].itemCount == 0)
        state.SkipWithError("the sample main page did not come");
    for (auto _ : state)
        Frame(frontEnd);
    FrontEnd_Shutdown(frontEnd);
}
BENCHMARK(BM_FrontEndFrame)->Unit(benchmark::kMillisecond);

// The front end's start with the sample configuration, paid at every return
// from a game: flushing the shared assets, reading the pages, loading their
// pictures, scene, sounds and the song list.
void BM_FrontEndStart(benchmark::State& state)
{
    LoadedGame game;
    if (!game.Started())
    {
        state.SkipWithError("no game");
        return;
    }
    Process* frontEnd = FrontEnd_Create(0);
    for (auto _ : state)
    {
        FrontEnd_Init(frontEnd);
        state.PauseTiming();
        if (!FrontEnd_GetData()->backgroundScene)
            state.SkipWithError("the sample backdrop did not load");
        FrontEnd_Shutdown(frontEnd);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrontEndStart)->Unit(benchmark::kMillisecond);

// One loading-screen redraw as a file read makes it: the picture, the frame
// and the indicator, presented and waited for.
void BM_LoadingRedraw(benchmark::State& state)
{
    LoadedGame game;
    if (!game.Started())
    {
        state.SkipWithError("no game");
        return;
    }
    LoadingScreen_End();
    LoadingScreen_Begin(0);
    for (auto _ : state)
    {
        LoadingScreen_Progress(120, 0.0f, nullptr);
        RwEngineFinish();
    }
    LoadingScreen_End();
}
BENCHMARK(BM_LoadingRedraw)->Unit(benchmark::kMicrosecond);
} // namespace
