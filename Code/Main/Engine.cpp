/*
 * Starts the graphics kit, brings up the engine's modules, runs single frames and takes everything
 * down again. Engine_PreStart runs first, then App_StartEngine, then Engine_Init, because the
 * modules' set-up already creates frames and sets texture state in the kit. The way back is
 * Engine_Shutdown and then App_StopEngine. The process and sound modules reach the scene only
 * through a hook table and a function pointer, which are set during module start-up and cleared at
 * the end of shut-down.
 */
#include "Main/Main.h"

#include "Engine/Base/Memory.h"
#include "Engine/Core/App.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineFlags.h"
#include "Engine/Core/Process.h"
#include "Engine/Core/VideoMode.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Engine/Data/SaveDevice.h"
#include "Engine/Data/Wad.h"
#include "Engine/Input/Input.h"
#include "Engine/Sound/Music.h"
#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "FrontEnd/Core/FrontEnd.h"
#include "FrontEnd/MainMenu/MainMenu.h"
#include "Game/App/GameProcess.h"
#include "Game/Setup/StartupVideos.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "Kits/Graphics/Core/RwFrame.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/Toolkit2D/Rt2d.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/AnimTrigger.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Light.h"
#include "Scene/Graph/Node.h"
#include "Scene/Liquid/Liquid.h"
#include "Scene/Lwo/Lwo.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Mesh/Skin.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <cstdlib>
#include <ctime>
#include <new>

namespace
{
constexpr RwUInt32 kResourceArenaSize = 2048000;
constexpr int kCacheFolderBits = 6;

// Has static storage because App_GetMemoryFunctions hands out its address, which must stay valid
// after the call.
RwMemoryFunctions g_memoryFunctions;

// Running out of memory throws std::bad_alloc here; the kit gets no null block back from it.
void* KitAlloc(size_t size)
{
    return operator new(size);
}

void KitFree(void* block)
{
    operator delete(block);
}

// What the engine's own modules need of the scene above them.
void BeginProcessRender()
{
    Camera_MainUpdate(1);
}

// The quad batch holds a render's quads only until the render ends.
void EndProcessRender()
{
    Camera_MainUpdate(0);
    QuadBatch_Reset();
}

// Process_SetHooks is given the address of this table, so it has to outlive the call.
constexpr ProcessHooks kProcessHooks{BeginProcessRender, EndProcessRender, Node_CompactNames};
} // namespace

void Engine_PreStart()
{
    Rt2dFontSetFreeListCreateParams(8, 8);
    App_SetStartupMoviesHook(Game_PlayStartupVideos);
    // The front end is game state 0's and the interface-layer main menu
    // state 1's, unless a test has put its own there.
    if (!Game_GetStateProcess(GAME_STATE_FRONT_END))
        Game_SetStateProcess(GAME_STATE_FRONT_END, FrontEnd_Create);
    // Each state is tested on its own, so a test can replace one process and still get the default
    // for the other.
    if (!Game_GetStateProcess(GAME_STATE_MAIN_MENU))
        Game_SetStateProcess(GAME_STATE_MAIN_MENU, MainMenu_Create);
}

const RwMemoryFunctions* App_GetMemoryFunctions()
{
    g_memoryFunctions = RwMemoryFunctions{KitAlloc, KitFree, Mem_Realloc16, Mem_CallocArray16};
    return &g_memoryFunctions;
}

// Has to run between RwEngineInit and RwEngineOpen, as the kit takes plug-ins only in that window.
// The world plug-in comes first because others build on it. The chain stops at the first failure,
// and then neither the material plug-in nor the flags are reached.
int App_AttachPlugins()
{
    if (!(RpWorldPluginAttach() && RpRandomPluginAttach() && RpMatFXPluginAttach() && RpSkinPluginAttach() &&
          RpHAnimPluginAttach() && RpCollisionPluginAttach() && RpAnisotPluginAttach() && RtAnimInitialize()))
        return 0;
    Mesh_RegisterMaterialPlugin();
    // App_StartEngine tests the antialiasing flag later, so the flags are read here, before the
    // kit opens.
    EngineFlags_Load();
    return 1;
}

int App_RegisterImageFormats()
{
    if (!RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite))
        return 0;
    return RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite) ? 1 : 0;
}

// Each failure undoes just the stages already passed: nothing after a failed init, term after a
// failed open, close and term after a failed video mode or start.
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
    // The sampling level must be chosen before RwEngineStart, which creates the device with it.
    if (EngineFlags_IsEnabled(RWKILN_FLAGS_ANTIALIASING))
        RwEngineSetMultiSamplingLevels(RwEngineGetMaxMultiSamplingLevels());
    if (!RwEngineStart())
    {
        RwEngineClose();
        RwEngineTerm();
        return 0;
    }
    App_RegisterImageFormats();
    return 1;
}

// Undoes start, open and init in reverse order.
void App_StopEngine()
{
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
}

// The game's process is created last, when every module it may use, Process_Init's among them, is
// up.
void Engine_Init()
{
    Engine_InitModules();
    Game_CreateProcess();
}

void Engine_InitModules()
{
    const uint32_t width = static_cast<uint32_t>(App_GetWidth());
    const uint32_t height = static_cast<uint32_t>(App_GetHeight());
    Process_SetHooks(&kProcessHooks);
    Sound_SetNodeMatrixFn(Node_GetWorldMatrix);
    // A root frame set beforehand is kept. Engine_Shutdown resets it to null, so a later start
    // creates a new one.
    if (!Engine_GetRootFrame())
        Engine_SetRootFrame(RwFrameCreate());
    Engine_ResetFrameClock();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Input_Init();
    FileSys_Init();
    Cache_Init(kCacheFolderBits);
    LocalText_Init();
    Wad_Init();
    Scene_Init();
    SaveDevice_Init();
    Node_InitPool();
    Mesh_Init();
    Sprite_Init(width, height);
    Light_Init();
    Camera_Init(width, height);
    Process_Init();
    Config_Init();
    AnimSet_Init();
    Lwo_Init();
    Skin_Init();
    QuadBatch_Init();
    Particle_Init();
    SoundList_Init();
    AnimTrigger_Init();
    Liquid_Init();
    // The 2D metric equals the app's size, so one 2D unit is one unit of width or height: at 640
    // by 480, x runs from 0 to 640.
    Rt2dDeviceSetMetric(0.0f, 0.0f, static_cast<RwReal>(width), static_cast<RwReal>(height));
    Font_Init(width, height);
    Sound_Init();
    Music_Init();
    RwTextureSetMipmapping(FALSE);
    RwTextureSetAutoMipmapping(FALSE);
}

void Engine_Update()
{
    // Read once, so that input, processes and sound all advance by the same step.
    const float dt = Engine_GetFrameTime();
    Font_NewFrame();
    Input_Update(dt);
    // With no process left there is nothing to show, so the frame ends before sound and present.
    if (!Process_Update(dt))
    {
        App_SetQuit(1);
        return;
    }
    Engine_StartFrameTimer();
    Sound_Update(dt);
    Camera_Present();
    Engine_EndFrameTimer();
}

void Engine_Shutdown()
{
    Liquid_Shutdown();
    // Scenes own nodes and lights, so they go before the lights and the world.
    AnimSet_Shutdown();
    AnimTrigger_Shutdown();
    Scene_Shutdown();
    Camera_Shutdown();
    Input_Shutdown();
    Sprite_Shutdown();
    Sound_Shutdown();
    SoundList_Shutdown();
    Mesh_Shutdown();
    Skin_Shutdown();
    Light_Shutdown();
    FileSys_Shutdown();
    LocalText_Shutdown();
    Music_Shutdown();
    Font_Shutdown();
    // Takes the nodes that are still left once the scenes have gone.
    Node_DestroyAll();
    QuadBatch_Shutdown();
    Particle_Shutdown();
    Rt2dClose();
    // The hierarchy goes after the nodes, and the stored pointer is cleared at once so nobody
    // finds the destroyed frame.
    RwFrameDestroyHierarchy(Engine_GetRootFrame());
    Engine_SetRootFrame(nullptr);
    // Purging comes after the modules have handed their kit objects back, since only unused
    // free-list blocks can be given up.
    RwFreeListPurgeAllFreeLists();
    RwResourcesEmptyArena();
    Sound_SetNodeMatrixFn(nullptr);
    Process_SetHooks(nullptr);
    App_SetStartupMoviesHook(nullptr);
}
