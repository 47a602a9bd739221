/*
 * Times the interface layer: ticking a settled page, calling callbacks by name, laying out a long
 * chain of docked elements, loading a page with its visuals, and drawing one 3D element. The first
 * three run on InterfaceBench, which starts the modules they need without a graphics engine; the
 * last two run on EngineInterface, which needs a device and is asked through Started() before use.
 * Both copy the game's data to a relative DATA folder before starting the interface. Each
 * benchmark proves that its page or element loaded before timing it, so a broken sample gives an
 * error and not a fast result.
 */
#include "BenchEngine.h"
#include "BenchFolder.h"
#include "Engine/Base/Hash.h"
#include "Engine/Core/App.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/VariableList.h"
#include "Engine/Input/Input.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "Interface/KiCallback.h"
#include "Interface/KiController.h"
#include "Interface/KiElement.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiPage.h"
#include "Platform/Audio/Audio.h"
#include "Tools/ConfigSource.h"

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
        // The folder member is constructed before this body runs, so the relative DATA path falls
        // inside the new working folder.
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
        // Set before the sound module starts and cleared only after it has shut down, so the
        // setting holds for the module's whole life.
        Audio_SetPulledByCaller(1);
        Sound_Init();
        SoundList_Init();
        KiInterface_Init();
    }
    ~InterfaceBench()
    {
        // Shuts down in the reverse of the starting order. The working folder, being a member,
        // goes after this body, when the file system module is already closed.
        KiInterface_Shutdown();
        SoundList_Shutdown();
        Sound_Shutdown();
        Audio_SetPulledByCaller(0);
        LocalText_Shutdown();
        FileSys_Shutdown();
    }
    // A copy would run the shutdown calls a second time.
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
        // The files are numbered from 1, so controller 0 reads ControllerPC_1.cfg and controller 3
        // reads ControllerPC_4.cfg.
        const std::string path = "Configs\\Controller\\ControllerPC_" + std::to_string(i + 1) + ".cfg";
        KiController_Load(controllers[i], path.c_str());
    }
    KiFrontEnd* fe = KiFrontEnd_Create();
    if (!KiFrontEnd_Load(fe, "Configs\\Interface\\Sample.cfg"))
    {
        state.SkipWithError("the sample front end does not load");
        return;
    }
    // Sixty frames, one simulated second, let the page open and take its focus before the check
    // below; the timed loop then sees a steady page and not its opening.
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

// Does nothing, so that the time goes to finding and calling a callback and not to its work.
uint32_t Filler(VariableList*, void*, KiFrontEnd*)
{
    return 0;
}

// A name near the end of a registry grown by a race's worth of game callbacks.
void BM_CallbackCallByName(benchmark::State& state)
{
    InterfaceBench layer;
    // Registers Hud_Callback0 to Hud_Callback65; the loop looks up the last of them.
    for (int i = 0; i < 66; ++i)
        KiCallback_Register(("Hud_Callback" + std::to_string(i)).c_str(), Filler);
    KiFrontEnd* fe = KiFrontEnd_Create();
    KiPage* page = KiPage_Create(fe, fe->pages, "Bench");
    KiElement* element = KiElement_Create(page, "Label");
    VariableList* args = VariableList_Create();
    VariableList_ParseArgs(args, "Lap 1 of 3");
    // One iteration makes two lookups and two calls, and the time reported is for both together.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            KiCallback_Call(KiCallback_Find("KiCallback_StaticText"), args, element, fe) +
            KiCallback_Call(KiCallback_Find("Hud_Callback65"), args, element, fe));
    VariableList_Destroy(&args);
    KiFrontEnd_Destroy(&fe);
}
BENCHMARK(BM_CallbackCallByName);

// A page of 100 elements, each docked to the one before and pulsing.
std::string DockedChain()
{
    std::string source = "KiFrontEnd {\n Pages {\n Chain {\n Elements {\n";
    for (int i = 0; i < 100; ++i)
    {
        source += " E" + std::to_string(i) + " {\n Type = KiElement_Type_PushButton\n";
        // E0 has nothing before it and stands free; E1 docks to E0, and so on up to E99, which
        // depends on all the others.
        if (i > 0)
            source += " Dock = E" + std::to_string(i - 1) + ",Right,Centre\n";
        source += " DefaultData {\n Size = 4,4|6,6\n Offset = 1,0|2,1\n Colour = 255:0:0:255|0:0:255:128\n"
                  " PulseTime = 0.3\n }\n }\n";
    }
    return source + " }\n }\n }\n}\n";
}

void BM_ElementLayout(benchmark::State& state)
{
    InterfaceBench layer;
    std::vector<ConfigSourceEntry> entries;
    std::string error;
    char path[64];
    // Asks the cache for the name under which it keeps the built form of Chain.cfg. The generated
    // page is written there, so that the load below, given the .cfg name, finds it.
    Cache_PathForName(path, sizeof path, "Configs\\Interface\\Chain.cfg", 0, "cfb");
    std::string file = std::string("DATA/") + path;
    // The engine's names use backslashes, which are no separators for the file functions of every
    // platform.
    for (char& c : file)
        c = c == '\\' ? '/' : c;
    KiFrontEnd* fe = KiFrontEnd_Create();
    // The order matters: the text is parsed into entries, those are written to the file, and only
    // then can the front end load it. The first step to fail stops the rest.
    if (!ConfigSource_Parse(DockedChain(), &entries, &error) || !ConfigSource_Write(entries, file.c_str()) ||
        !KiFrontEnd_Load(fe, "Configs\\Interface\\Chain.cfg"))
    {
        state.SkipWithError("the chain of elements does not load");
        KiFrontEnd_Destroy(&fe);
        return;
    }
    KiPage* page = KiFrontEnd_FindPageByName(fe, "Chain");
    for (auto _ : state)
    {
        // Moves only the clock and runs no tick, which keeps the page's other updating out of the
        // measurement.
        fe->clock += kFrame;
        // The last element's bounds lay out the whole chain, then each frame ends.
        KiPage_ForEachElement(
            page,
            [](KiElement* e, void*) {
                float r[4];
                KiElement_GetBounds(e, r, 1);
                benchmark::DoNotOptimize(r[0]);
            },
            nullptr);
        // Marks the layouts as stale so that the next iteration computes them anew. This takes a
        // walk of its own: clearing them during the first one could discard a layout that a docked
        // element still needs.
        KiPage_ForEachElement(page, [](KiElement* e, void*) { e->layoutValid = 0; }, nullptr);
    }
    KiFrontEnd_Destroy(&fe);
}
BENCHMARK(BM_ElementLayout);

// The interface layer over the started engine, in a copy of the game's data.
class EngineInterface
{
public:
    EngineInterface()
    {
        // Without a device nothing more is set up, and the destructor makes the same test so as
        // not to shut down an interface that never started.
        if (!engine_.Started())
            return;
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        KiInterface_Init();
    }
    ~EngineInterface()
    {
        if (engine_.Started())
            KiInterface_Shutdown();
    }
    EngineInterface(const EngineInterface&) = delete;
    EngineInterface& operator=(const EngineInterface&) = delete;
    bool Started() const { return engine_.Started(); }

private:
    bench::ScopedEngine engine_;
};

// The game's sample page of every kind of element.
KiFrontEnd* LoadSamplePage()
{
    // The caller owns the front end and must destroy it. A failed load isn't reported here;
    // callers notice it by the elements they look up.
    KiFrontEnd* fe = KiFrontEnd_Create();
    KiFrontEnd_Load(fe, "Configs\\Interface\\Elements.cfg");
    return fe;
}

KiElement* SampleElement(KiFrontEnd* fe, const char* name)
{
    KiPage* page = KiFrontEnd_FindPageByName(fe, "Elements");
    // Gives null when the page is missing, so callers test the result before they use it.
    return page ? KiPage_FindElement(page, Hash_String(name, 1, 1)) : nullptr;
}

// The sample page, with its picture, fonts and 3D crate as the running game
// loads them.
void BM_PageLoad(benchmark::State& state)
{
    EngineInterface layer;
    if (!layer.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    KiFrontEnd* fe = LoadSamplePage();
    KiElement* crate = SampleElement(fe, "Crate");
    KiElement* panel = SampleElement(fe, "Panel");
    KiElement* title = SampleElement(fe, "Title");
    // A trial load, outside the timing, checks the crate's visual, the panel's sprite and the
    // title's font. The answer is kept in a bool because the element pointers are not to be used
    // once the front end is destroyed.
    const bool complete = crate && KiElement_GetVisualLength(crate) > 0.0f && panel &&
                          KiElement_GetCurrentState(panel)->sprite && title &&
                          KiElement_GetCurrentState(title)->textFont;
    KiFrontEnd_Destroy(&fe);
    if (!complete)
    {
        state.SkipWithError("the sample page's visuals did not load");
        return;
    }
    // Each iteration takes in the destruction as well as the load, so only one page exists at a
    // time.
    for (auto _ : state)
    {
        fe = LoadSamplePage();
        benchmark::DoNotOptimize(fe);
        KiFrontEnd_Destroy(&fe);
    }
}
BENCHMARK(BM_PageLoad)->Unit(benchmark::kMillisecond);

// The sample page's spinning crate: one update and one drawing of the element
// in its own viewport inside the 2D pass; each frame is waited for.
void BM_ElementVisualDraw(benchmark::State& state)
{
    EngineInterface layer;
    if (!layer.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    KiFrontEnd* fe = LoadSamplePage();
    KiElement* crate = SampleElement(fe, "Crate");
    if (!crate || KiElement_GetVisualLength(crate) <= 0.0f)
    {
        state.SkipWithError("the sample crate did not load");
        KiFrontEnd_Destroy(&fe);
        return;
    }
    // One tick readies the page; after it the loop updates and draws the crate alone, leaving out
    // the rest of the page.
    KiFrontEnd_Tick(fe, kFrame);
    for (auto _ : state)
    {
        Camera_MainUpdate(1);
        KiElement_Update(crate);
        KiElement_Render(crate);
        Camera_MainUpdate(0);
        RwEngineFinish();
    }
    KiFrontEnd_Destroy(&fe);
}
BENCHMARK(BM_ElementVisualDraw)->Unit(benchmark::kMicrosecond);
} // namespace
