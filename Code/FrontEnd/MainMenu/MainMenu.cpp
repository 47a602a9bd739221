/*
 * Runs the interface main menu as a process whose user value is a MainMenuState. MainMenu_Create
 * attaches the callbacks and a zeroed state, Init fills it with controllers, menus and save data,
 * Update and Render pass its front end on, and Shutdown releases it. Without a state, Init, Render
 * and Shutdown do nothing, while Update still answers a quit request.
 */
#include "FrontEnd/MainMenu/MainMenu.h"

#include "Engine/Base/Memory.h"
#include "Engine/Core/Process.h"
#include "Engine/Data/Config.h"
#include "Game/App/GameProcess.h"
#include "Interface/KiController.h"
#include "Interface/KiFrontEnd.h"
#include "Interface/KiInterface.h"
#include "Interface/KiSerialise.h"

#include <cstdio>

namespace
{
constexpr const char* kMenuFile = "Configs\\Interface\\MainMenu.cfg";

MainMenuState* StateOf(Process* process)
{
    return process ? static_cast<MainMenuState*>(process->userValue) : nullptr;
}

void CreateControllers(MainMenuState* state)
{
    for (uint32_t slot = 0; slot < kMainMenuControllers; ++slot)
    {
        KiController* controller = KiController_Create();
        state->controllers[slot] = controller;
        // A failed slot stays null, so that the array index remains the slot number.
        if (!controller)
            continue;
        KiController_BindDevices(controller, slot);
        char path[64];
        // Files count from 1 and slots from 0: slot 0 reads ControllerPC_1.cfg.
        std::snprintf(path, sizeof path, "Configs\\Controller\\ControllerPC_%u.cfg", slot + 1);
        if (KiController_HasConfig(path))
            KiController_Load(controller, path);
    }
}

void LoadMenus(MainMenuState* state)
{
    ConfigEntry* config = Config_Load(kMenuFile);
    if (!config)
        return;
    // The listed files all go into one front end. One that fails is passed over, and a single
    // success is enough to set loaded.
    state->frontEnd = KiFrontEnd_Create();
    for (ConfigEntry* e = Config_FirstChild(config, "MenuList"); e && state->frontEnd; e = Config_NextSibling(e))
        if (e->value && KiFrontEnd_Load(state->frontEnd, e->value))
            state->loaded = 1;
    Config_Release(config);
}
} // namespace

Process* MainMenu_Create(uint32_t)
{
    Process* process = Process_Create();
    if (!process)
        return nullptr;
    Process_SetInit(process, MainMenu_Init);
    Process_SetUpdate(process, MainMenu_Update);
    Process_SetRender(process, MainMenu_Render);
    Process_SetShutdown(process, MainMenu_Shutdown);
    Process_SetUserValue(process, Mem_Calloc(sizeof(MainMenuState), 8));
    return process;
}

void MainMenu_Init(Process* process)
{
    MainMenuState* state = StateOf(process);
    if (!state)
        return;
    CreateControllers(state);
    LoadMenus(state);
    state->saveHeader = KiSerialise_CreateHeader();
    // Hands over a pointer into the state itself, which Shutdown has to withdraw.
    KiSerialise_SetSaveData(state->saveHeader, state->saveData, kMainMenuSaveSize);
}

Process* MainMenu_Update(Process* process, float frameTime)
{
    if (MainMenuState* state = StateOf(process))
        KiFrontEnd_Tick(state->frontEnd, frameTime);
    // Read after the tick, so a request raised during the tick counts in the same frame.
    if (KiInterface_GetQuitRequest() == 1)
    {
        Game_SetState(GAME_STATE_END);
        return nullptr;
    }
    return process;
}

void MainMenu_Render(Process* process)
{
    if (MainMenuState* state = StateOf(process))
        KiFrontEnd_Render(state->frontEnd);
}

void MainMenu_Shutdown(Process* process)
{
    MainMenuState* state = StateOf(process);
    if (!state)
        return;
    KiInterface_StopMusic();
    KiFrontEnd_Destroy(&state->frontEnd);
    for (KiController*& controller : state->controllers)
        KiController_Destroy(&controller);
    // saveData lies inside the state, so the save flow must let go of it before the memory is
    // freed.
    KiSerialise_SetSaveData(nullptr, nullptr, 0);
    Mem_Free(state);
    // A later callback then finds no state instead of freed memory.
    process->userValue = nullptr;
}
