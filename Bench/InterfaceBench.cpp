#include "BenchFolder.h"
#include "Engine/App.h"
#include "Engine/Config.h"
#include "Engine/FileSys.h"
#include "Engine/Hash.h"
#include "Engine/Input.h"
#include "Engine/LocalText.h"
#include "Engine/Process.h"
#include "Engine/Sound.h"
#include "Engine/SoundList.h"
#include "Engine/VariableList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"
#include "Platform/Audio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{
// The interface layer over the game's built data in a working folder of its own.
class InterfaceBench
{
public:
    InterfaceBench()
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
        App_InitGlobals();
        App_InitRecord();
        App_SetScreenSize(640, 480);
        FileSys_Init();
        Cache_Init(6);
        Config_Init();
        Process_Init();
        Input_Init();
        LocalText_Init();
        Audio_SetPulledByCaller(1);
        Sound_Init();
        SoundList_Init();
        KiInterface_Init();
    }
    ~InterfaceBench()
    {
        KiInterface_Shutdown();
        SoundList_Shutdown();
        Sound_Shutdown();
        Audio_SetPulledByCaller(0);
        LocalText_Shutdown();
        FileSys_Shutdown();
    }
    InterfaceBench(const InterfaceBench&) = delete;
    InterfaceBench& operator=(const InterfaceBench&) = delete;

private:
    bench::ScopedWorkingFolder folder_;
};

constexpr float kFrame = 1.0f / 60.0f;

void BM_PageUpdate(benchmark::State& state)
{
    InterfaceBench layer;
    KiController* controllers[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        controllers[i] = KiController_Create();
        KiController_BindDevices(controllers[i], uint32_t(i));
        const std::string path = "Configs\\Controller\\ControllerPC_" + std::to_string(i + 1) + ".cfg";
        KiController_Load(controllers[i], path.c_str());
    }
    KiFrontEnd* fe = KiFrontEnd_Create();
    if (!KiFrontEnd_Load(fe, "Configs\\Interface\\Sample.cfg"))
    {
        state.SkipWithError("the sample front end does not load");
        return;
    }
    for (int i = 0; i < 60; ++i)
    {
        Process_Update(kFrame);
        KiFrontEnd_Tick(fe, kFrame);
    }
    KiPage* page = KiFrontEnd_GetCurrentPage(fe);
    if (!page || !page->focus)
    {
        state.SkipWithError("the main page did not settle");
        return;
    }
    for (auto _ : state)
    {
        Process_Update(kFrame);
        KiFrontEnd_Tick(fe, kFrame);
    }
    benchmark::DoNotOptimize(page->focus);
    KiFrontEnd_Destroy(&fe);
    for (KiController*& c : controllers)
        KiController_Destroy(&c);
}
BENCHMARK(BM_PageUpdate);

uint32_t Filler(VariableList*, void*, KiFrontEnd*)
{
    return 0;
}

// A name near the end of a registry grown by a race's worth of game callbacks.
void BM_CallbackCallByName(benchmark::State& state)
{
    InterfaceBench layer;
    for (int i = 0; i < 66; ++i)
        KiCallback_Register(("Hud_Callback" + std::to_string(i)).c_str(), Filler);
    KiFrontEnd* fe = KiFrontEnd_Create();
    KiPage* page = KiPage_Create(fe, fe->pages, "Bench");
    KiElement* element = KiElement_Create(page, "Label");
    VariableList* args = VariableList_Create();
    VariableList_ParseArgs(args, "Lap 1 of 3");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            KiCallback_Call(KiCallback_Find("KiCallback_StaticText"), args, element, fe) +
            KiCallback_Call(KiCallback_Find("Hud_Callback65"), args, element, fe));
    VariableList_Destroy(&args);
    KiFrontEnd_Destroy(&fe);
}
BENCHMARK(BM_CallbackCallByName);
} // namespace
