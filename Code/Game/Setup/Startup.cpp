/*
 * Brings the game from bare globals to a state the first frame can run on, and takes it down
 * again. Game_PreInit goes in dependency order: globals, switches, archive, pools, the shared
 * front-end record, then what is stored in that record. Later steps read what earlier ones set, so
 * moving one can silently undo it. Game_FreeSetup releases what sits in the record before freeing
 * the record itself.
 */
#include "Game/Setup/Startup.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/LocalText.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "Game/App/GameProcess.h"
#include "Game/App/Logos.h"
#include "Game/Data/GameData.h"
#include "Game/Data/Progress.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Pads/Pads.h"
#include "Game/Random/GameRandom.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Setup/Archive.h"
#include "Game/Setup/Fonts.h"
#include "Game/Setup/ListSizes.h"
#include "Game/Setup/LoadingScreens.h"
#include "Game/Setup/Switches.h"
#include "Kits/Graphics/Toolkit2D/Rt2d.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Liquid/Liquid.h"
#include "Scene/Sprite/Font.h"
#include "Scene/Sprite/Sprite.h"

#include <cstdio>
#include <ctime>

namespace
{
constexpr int32_t kSpritePreallocation = 512;

struct SetupRecords
{
    Node* frames[kGameFrames];
    Font* defaultFont;
};

SetupRecords g_setup;

// Every global of the game back to the state of a program that has just started.
void ResetGlobals()
{
    Game_SetState(GAME_STATE_FRONT_END);
    GameType_Reset();
    GameMode_Set(GAME_MODE_TIME_TRIAL);
    GameData_Reset();
    Progress_Reset();
    Pads_Reset();
    Game_ResetSwitches();
    Game_SetSingleWad(0);
    GameData_SetDefaultListSizes(Game_GetListSizes());
}

void MountArchive()
{
    // The single archive is tried first and sets the flag when it mounts; otherwise "Game" is
    // mounted in its place.
    if (Game_MountWad("SingleWad", 1))
        Game_SetSingleWad(1);
    else
        Game_MountWad("Game", 0);
}

void CreateMainView(FrontEndData* data)
{
    data->mainViewport = Camera_CreateViewportScaled(0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 700.0f);
    data->sceneRoot = Node_Create(nullptr);
    // A child of the scene root, so Game_FreeSetup destroys it before the root.
    data->cameraNode = Node_Create(data->sceneRoot);
    if (data->mainViewport)
        data->mainViewport->clearColour = RwRGBA{0, 0, 0, 0};
}
} // namespace

uint32_t Game_PreInit()
{
    GameRandom_Seed(static_cast<uint32_t>(std::time(nullptr)));
    // Has to come before the switches are read, because it clears them, and before the
    // single-archive flag is set, because it zeroes that too.
    ResetGlobals();
    Game_ReadSwitches();
    if (Game_IsSingleWadBuild())
        Game_SetSingleWad(1);
    MountArchive();
    // The sprite pools have no entry in the list sizes, so they get a fixed 512 records here,
    // ahead of the logos.
    Pool_Preallocate(Sprite_GetPool(), kSpritePreallocation);
    Pool_Preallocate(Sprite_GetCache(), kSpritePreallocation);
    if (!Game_IsPromoDemo())
        Game_PlayLogos("Configs\\Logos.cfg");

    uint32_t* sizes = Game_GetListSizes();
    GameData_LoadListSizes(sizes);
    Game_PreallocatePools(sizes);

    FrontEndData* data = FrontEndData_Create();
    RaceSetup_Reset();
    if (data)
    {
        data->soundVolume = 0.5f;
        data->musicVolume = 0.5f;
    }
    // Reads the animating-font flag that Game_LoadFonts depends on, so it must stay ahead of that
    // call.
    GameData_LoadLoadingScreens();
    for (Node*& frame : g_setup.frames)
        frame = Node_Create(nullptr);
    g_setup.defaultFont = Font_Load(nullptr);
    Rt2dDeviceSetMetric(0.0f, 0.0f, 640.0f, 480.0f);
    if (data)
        CreateMainView(data);

    GameData_SetMaxVehicles(8);
    Game_SetRacerCount(4);
    Game_SetHumanPlayerCount(1);
    Game_SetLapCount(3);
    // The boot load: a save found, or started, before the player reaches the menus.
    MemCardUi_Init();
    MemCardUi_RequestMode(MEMCARD_MODE_BOOT);
    char size[16];
    // The longest int takes 11 characters and a terminator, so 16 bytes hold any size.
    std::snprintf(size, sizeof size, "%d", MemCardUi_GetSaveSizeKb());
    LocalText_DefineMacro("<SIZE>", size);
    LocalText_LoadLanguage("language", -1);
    Game_LoadFonts();
    return Liquid_Load("Configs\\Liquid.cfg");
}

void Game_FreeSetup()
{
    MemCardUi_Shutdown();
    Font_Destroy(&g_setup.defaultFont);
    for (Node*& frame : g_setup.frames)
        Node_Destroy(&frame);
    if (FrontEndData* data = FrontEnd_GetData())
    {
        Camera_Destroy(&data->mainViewport);
        Node_Destroy(&data->cameraNode);
        Node_Destroy(&data->sceneRoot);
        Game_ReleaseFonts();
        GameData_FreeLoadingScreens();
    }
    FrontEndData_Free();
}

Node* Game_GetFrame(int32_t index)
{
    return index >= 0 && index < kGameFrames ? g_setup.frames[index] : nullptr;
}

Font* Game_GetDefaultFont()
{
    return g_setup.defaultFont;
}
