// The application process: the bottom of the process stack and the game's
// top-level state machine. Its set-up runs when it is created, its init loads
// the game on the first frame, and each time it updates (first after its
// init, then whenever its child has ended) it pushes the child of the game
// state, or ends, which ends the program.
#pragma once

#include "Game/App/GameType.h"

#include <cstdint>

struct Process;

enum GameState : uint32_t
{
    GAME_STATE_FRONT_END = 0,
    GAME_STATE_MAIN_MENU = 1, // the interface-layer main menu; nothing in the game sets it
    GAME_STATE_GAME_TYPE = 2, // the current game type
    GAME_STATE_END = 3,       // the end logos, then the end of the program
};

// Creates the application process (current at once on an empty stack), runs
// the start-up set-up and starts the interface layer. 0 when no process could
// be made.
int Game_CreateProcess();
// The process's init, update and shutdown.
void Game_Init(Process* process);
Process* Game_SelectProcess(Process* process, float frameTime);
void Game_Shutdown(Process* process);

// Takes effect when the application process next updates; a state above 3
// ends it.
void Game_SetState(uint32_t state);
uint32_t Game_GetState();

// What states 0 (the front end) and 1 (the main menu) push; none ends the
// program. Kept across start-ups.
void Game_SetStateProcess(uint32_t state, GameTypeCreateFn create);
GameTypeCreateFn Game_GetStateProcess(uint32_t state);
