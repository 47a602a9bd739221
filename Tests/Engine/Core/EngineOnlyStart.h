// A start of the whole program that is about the engine alone: the game's
// front end would wait on its title page for a player, so for the length of
// the object game state 0 pushes a process that ends the game at once.
#pragma once

#include "Engine/Core/Process.h"
#include "Game/App/GameProcess.h"

namespace test
{
class EngineOnlyStart
{
public:
    EngineOnlyStart() { Game_SetStateProcess(GAME_STATE_FRONT_END, EndAtOnce); }
    ~EngineOnlyStart() { Game_SetStateProcess(GAME_STATE_FRONT_END, nullptr); }
    EngineOnlyStart(const EngineOnlyStart&) = delete;
    EngineOnlyStart& operator=(const EngineOnlyStart&) = delete;

private:
    static Process* EndAtOnce(uint32_t)
    {
        Process* process = Process_Create();
        Process_SetUpdate(process, [](Process*, float) -> Process* {
            Game_SetState(GAME_STATE_END);
            return nullptr;
        });
        return process;
    }
};
} // namespace test
