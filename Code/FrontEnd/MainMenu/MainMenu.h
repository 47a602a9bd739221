// The interface-layer main menu, the application's child in game state 1:
// the interface front ends that "Configs\Interface\MainMenu.cfg" lists under
// "MenuList", run with a controller for each of the eight controller slots,
// and a 1,024-byte block for the interface's save flow. It ends the game
// (state 3) when the interface asks to quit.
#pragma once

#include <cstdint>

struct KiController;
struct KiFrontEnd;
struct Process;

constexpr uint32_t kMainMenuControllers = 8;
constexpr uint32_t kMainMenuSaveSize = 1024;

struct MainMenuState
{
    int32_t loaded; // at least one front-end file loaded
    KiFrontEnd* frontEnd;
    KiController* controllers[kMainMenuControllers];
    uint8_t* saveHeader; // the save flow's own block
    uint8_t saveData[kMainMenuSaveSize];
};

// A process with a new zeroed state as its user value; the argument is unused.
Process* MainMenu_Create(uint32_t unused);
void MainMenu_Init(Process* process);
Process* MainMenu_Update(Process* process, float frameTime);
void MainMenu_Render(Process* process);
// Releases the front end, the controllers and the state; the save flow no
// longer points at the block.
void MainMenu_Shutdown(Process* process);
