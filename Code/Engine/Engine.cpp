/*
 * Brings up the graphics kit, sets up the engine's modules and runs them a frame at a time.
 * App_StartEngine has to succeed before Engine_Init, which creates the root frame in the kit;
 * Engine_Shutdown, which destroys it, comes before App_StopEngine. Engine_Update hands out the
 * frame time worked out at the end of the frame before, then measures the current one. That time,
 * the last clock reading and the averaging ring sit together in g_clock.
 */
#include "Engine/Engine.h"

#include "Engine/App.h"
#include "Engine/Config.h"
#include "Engine/EngineFlags.h"
#include "Engine/FileSys.h"
#include "Engine/Input.h"
#include "Engine/LocalText.h"
#include "Engine/Memory.h"
#include "Engine/Music.h"
#include "Engine/Process.h"
#include "Engine/SaveDevice.h"
#include "Engine/Sound.h"
#include "Engine/SoundList.h"
#include "Engine/VideoMode.h"
#include "Engine/Wad.h"
#include "Kits/Graphics/RwCore.h"
#include "Kits/Graphics/RwFrame.h"
#include "Platform/Clock.h"
#include "Scene/Camera.h"
#include "Scene/Node.h"

#include <cstdlib>
#include <ctime>
#include <new>

namespace
{
constexpr RwUInt32 kResourceArenaSize = 2048000;
constexpr int kRingSize = 16;
constexpr int kCacheFolderBits = 6;

struct FrameClock
{
    float frameTime;
    uint32_t lastReading; // 0: no reading yet
    float ring[kRingSize];
    int ringIndex;
};

FrameClock g_clock;
RwMemoryFunctions g_memoryFunctions;
RwFrame* g_rootFrame = nullptr;

void* KitAlloc(size_t size)
{
    return operator new(size);
}

void KitFree(void* block)
{
    operator delete(block);
}

uint32_t TakeReading()
{
    // 0 means "no reading"; a clock that reads 0 counts as 1 ms later.
    const uint32_t now = Timer_GetMs();
    return now ? now : 1;
}
} // namespace

void Engine_PreStart()
{
    Rt2dFontSetFreeListCreateParams(8, 8);
}

const RwMemoryFunctions* App_GetMemoryFunctions()
{
    g_memoryFunctions = RwMemoryFunctions{KitAlloc, KitFree, Mem_Realloc16, Mem_CallocArray16};
    return &g_memoryFunctions;
}

int App_AttachPlugins()
{
    if (!(RpWorldPluginAttach() && RpRandomPluginAttach() && RpMatFXPluginAttach() && RpSkinPluginAttach() &&
          RpHAnimPluginAttach() && RpCollisionPluginAttach() && RpAnisotPluginAttach() && RtAnimInitialize()))
        return 0;
    EngineFlags_Load();
    return 1;
}

// Each failure undoes just the stages already passed: a failed open only terminates the kit, a
// later failure closes it first. RenderWare takes plug-ins only between RwEngineInit and
// RwEngineOpen, so the attach call cannot move.
int App_StartEngine(HWND window)
{
    if (!RwEngineInit(App_GetMemoryFunctions(), 0, 0))
        return 0;
    RwResourcesSetArenaSize(kResourceArenaSize);
    App_AttachPlugins();
    if (!RwEngineOpen(Window_GetNativeHandle(window)))
    {
        RwEngineTerm();
        return 0;
    }
    if (!App_SelectVideoMode())
    {
        RwEngineClose();
        RwEngineTerm();
        return 0;
    }
    if (EngineFlags_IsEnabled(RWKILN_FLAGS_ANTIALIASING))
        RwEngineSetMultiSamplingLevels(RwEngineGetMaxMultiSamplingLevels());
    if (!RwEngineStart())
    {
        RwEngineClose();
        RwEngineTerm();
        return 0;
    }
    return 1;
}

void App_StopEngine()
{
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
}

void Engine_Init()
{
    const uint32_t width = static_cast<uint32_t>(App_GetWidth());
    const uint32_t height = static_cast<uint32_t>(App_GetHeight());
    // A second call keeps the existing root frame; Engine_Shutdown clears the pointer, so a later
    // start makes a new one.
    if (!g_rootFrame)
        g_rootFrame = RwFrameCreate();
    Engine_ResetFrameClock();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Input_Init();
    FileSys_Init();
    Cache_Init(kCacheFolderBits);
    LocalText_Init();
    Wad_Init();
    SaveDevice_Init();
    Node_InitPool();
    Camera_Init(width, height);
    Process_Init();
    Config_Init();
    SoundList_Init();
    Sound_Init();
    Music_Init();
}

void Engine_Update()
{
    const float dt = g_clock.frameTime;
    Input_Update(dt);
    if (!Process_Update(dt))
    {
        App_SetQuit(1);
        return;
    }
    // The reading is missing on the first frame or after Engine_RestartFrameTimer. Taking it here
    // leaves the time spent in the processes, such as a long load, out of this frame's
    // measurement.
    if (g_clock.lastReading == 0)
        g_clock.lastReading = TakeReading();
    Sound_Update(dt);
    Camera_Present();

    const uint32_t now = TakeReading();
    // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    // The cap below limits what one stall can add to the average.
    float raw = static_cast<float>(now - g_clock.lastReading) / 1000.0f;
    if (raw > 1.0f)
        raw = 1.0f;
    g_clock.frameTime = Timer_GetAverageFrameTime(raw);
    g_clock.lastReading = now;
}

void Engine_Shutdown()
{
    Camera_Shutdown();
    Input_Shutdown();
    Sound_Shutdown();
    SoundList_Shutdown();
    FileSys_Shutdown();
    LocalText_Shutdown();
    Music_Shutdown();
    Node_DestroyAll();
    RwFrameDestroyHierarchy(g_rootFrame);
    g_rootFrame = nullptr;
    RwFreeListPurgeAllFreeLists();
    RwResourcesEmptyArena();
}

RwFrame* Engine_GetRootFrame()
{
    return g_rootFrame;
}

void Engine_ResetFrameClock()
{
    g_clock = FrameClock{};
}

void Engine_RestartFrameTimer()
{
    g_clock.lastReading = 0;
}

uint32_t Timer_GetMs()
{
    return Clock_GetMs();
}

// After a reset the ring holds zeros, so steady 16 ms frames average 1 ms at first and reach 16 ms
// on the sixteenth call. The factor 0.0625 is 1/16 and has to change with kRingSize.
float Timer_GetAverageFrameTime(float seconds)
{
    g_clock.ring[g_clock.ringIndex] = seconds;
    g_clock.ringIndex = (g_clock.ringIndex + 1) % kRingSize;
    float sum = 0.0f;
    for (float slot : g_clock.ring)
        sum += slot;
    return sum * 0.0625f;
}
