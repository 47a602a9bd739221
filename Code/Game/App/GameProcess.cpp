/*
 * Drives the whole program from one state variable. Game_CreateProcess attaches the three
 * callbacks and does the start-up work; Game_Init loads the game's data; Game_SelectProcess then
 * turns g_state into the next child, taken from g_stateProcesses for states 0 and 1 and from the
 * game-type registry for state 2. Whatever runs next is chosen by calling Game_SetState before the
 * running child ends. A null from Game_SelectProcess ends the process, and Game_Shutdown releases
 * what was loaded.
 */
#include "Game/App/GameProcess.h"

#include "Engine/Core/Process.h"
#include "FrontEnd/Hybrid/HybridPage.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/App/Logos.h"
#include "Game/Data/GameData.h"
#include "Game/Data/Progress.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Pads/Pads.h"
#include "Game/Race/TruckMain.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Setup/Startup.h"
#include "Game/Setup/Switches.h"
#include "Game/Setup/VehicleList.h"
#include "Interface/KiInterface.h"
#include "MusicGame/Main/MusicMain.h"

#include <cstdio>

namespace
{
// Read only when a child is to be chosen, so a change made while one runs waits for its end.
uint32_t g_state = GAME_STATE_FRONT_END;
// The children of states 0 and 1; they stay across start-ups.
GameTypeCreateFn g_stateProcesses[2] = {};

constexpr const char* kPromoLevel = "Configs\\Levels\\L01_Hell_01.cfg";

// Two humans on controllers 0 and 1, three laps of a single race on the promotional level.
void SetUpPromoRace()
{
    // Replaces the front-end state Game_Init has already set, so the first child is the current
    // game type.
    Game_SetState(GAME_STATE_GAME_TYPE);
    RaceSetup_Reset();
    RaceSetup_SetLevel(kPromoLevel, 0);
    RaceSetup_SetLevel("NONE", 1);
    FrontEndData* data = FrontEnd_GetData();
    // Columns in row 0 of the vehicle names: slot 0 takes vehicle 0, slot 1 takes vehicle 2.
    const uint32_t promoVehicles[2] = {0, 2};
    for (uint32_t slot = 0; slot < 2; ++slot)
    {
        RaceSetup_SetVehicleConfig(data ? data->vehicleNames[0][promoVehicles[slot]] : "NONE", slot);
        RaceSetup_SetSlotComputer(0, slot);
        RaceSetup_SetAISkill(slot, 3);
        // Without front-end data the slot still gets its race set-up, under the name "NONE"; only
        // the mirrored fields are left out.
        if (!data)
            continue;
        data->chosenVehicle[slot] = promoVehicles[slot];
        data->computerFlag[slot] = 0;
        data->controllerOfSlot[slot] = static_cast<int32_t>(slot);
        data->controllerIdle[slot] = 0;
    }
    GameData_SetMaxVehicles(2);
    Game_SetRacerCount(2);
    Game_SetLapCount(3);
    Game_SetHumanPlayerCount(2);
    Game_SetDifficulty(3);
    GameMode_Set(GAME_MODE_SINGLE_RACE);
    Game_SetTrackTime(90.0f);
    const float engineClass = static_cast<float>(Game_GetEngineClass());
    // Covers eight slots, not just the two racing. Engine class 0 gives a scale of 2/100 = 0.02
    // and a range of 40; class 2 gives 2/88, about 0.023, and 48.
    for (uint32_t slot = 0; slot < 8; ++slot)
    {
        RaceSetup_SetAIAheadSpeedScale(slot, 2.0f / (100.0f - 6.0f * engineClass));
        RaceSetup_SetAIAheadRange(slot, 2.0f * (20.0f + 2.0f * engineClass));
    }
}

// "BONUS1", "BONUS2" and on, up to the track count, are never played.
void DisableBonusTracks()
{
    // Needs the jukebox set up first, as its track count bounds the loop: with 3 tracks the names
    // tried are BONUS1 to BONUS3.
    for (int32_t k = 1; k <= Jukebox_GetTrackCount(); ++k)
    {
        char name[32];
        std::snprintf(name, sizeof name, "BONUS%d", k);
        Jukebox_SetTrackEnabled(Jukebox_FindTrack(name), 0);
    }
}
} // namespace

int Game_CreateProcess()
{
    Process* process = Process_Create();
    // Leaves before any set-up has run, so a failure has nothing to undo.
    if (!process)
        return 0;
    Process_SetInit(process, Game_Init);
    Process_SetUpdate(process, Game_SelectProcess);
    Process_SetShutdown(process, Game_Shutdown);
    Game_PreInit();
    KiInterface_Init();
    FrontEndHybrid_RegisterCallbacks();
    MusicMain_RegisterCallbacks();
    return 1;
}

void Game_Init(Process*)
{
    // Up until the front end's start ends it.
    LoadingScreen_Begin(0);
    // Must come before the promotional set-up below, which picks another state.
    Game_SetState(GAME_STATE_FRONT_END);
    GameType_Register(0, "GAME_TYPE_TRUCKMAIN", TruckMain_Create);
    GameType_Register(1, "GAME_TYPE_MUSICGAME", MusicMain_Create);
    Progress_SetStars(0);
    GameData_Load();
    GameData_LoadVariables();
    GameData_LoadVehicleList();
    Pads_AssignDefaults();
    Game_CreatePhysicsWorld();
    const int32_t stars = GameData_GetInitialStarCount();
    // A negative count becomes 0 here; cast directly, -1 would turn into 4294967295 stars.
    Progress_SetDefaults(stars > 0 ? static_cast<uint32_t>(stars) : 0u);
    Progress_RecordBaseline();
    GameMode_Register();
    Game_ResetDeathRaceRacerCount();
    Game_ResetGatherRacerCount();
    // Placed after the loading and GameMode_Register because it reads the front-end data's vehicle
    // names and sets a game mode.
    if (Game_IsPromoDemo())
        SetUpPromoRace();
    Jukebox_Init();
    if (const FrontEndData* data = FrontEnd_GetData())
        Jukebox_SetVolume(data->musicVolume);
    DisableBonusTracks();
}

Process* Game_SelectProcess(Process*, float)
{
    switch (g_state)
    {
    case GAME_STATE_FRONT_END:
    case GAME_STATE_MAIN_MENU:
        // The state doubles as the table index, which holds only for these two cases.
        return g_stateProcesses[g_state] ? g_stateProcesses[g_state](0) : nullptr;
    case GAME_STATE_GAME_TYPE:
    {
        const GameTypeCreateFn create = GameType_GetCreateFunction(GameType_GetCurrent());
        return create ? create(0) : nullptr;
    }
    case GAME_STATE_END:
        // Returns once the cards are done; the null that follows then ends the program.
        Game_PlayLogos("Configs\\EndLogos.cfg");
        return nullptr;
    default:
        return nullptr;
    }
}

void Game_Shutdown(Process*)
{
    // The state and its processes are not cleared here: Game_Init resets the state, and the
    // processes serve the next start-up.
    GameMode_Free();
    LoadingScreen_End();
    Jukebox_Shutdown();
    Game_DestroyPhysicsWorld();
    GameData_FreeVariables();
    Game_FreeSetup();
}

void Game_SetState(uint32_t state)
{
    g_state = state;
}

uint32_t Game_GetState()
{
    return g_state;
}

void Game_SetStateProcess(uint32_t state, GameTypeCreateFn create)
{
    // Other states have no entry in the table, so a call for them is dropped.
    if (state < 2)
        g_stateProcesses[state] = create;
}

GameTypeCreateFn Game_GetStateProcess(uint32_t state)
{
    return state < 2 ? g_stateProcesses[state] : nullptr;
}
