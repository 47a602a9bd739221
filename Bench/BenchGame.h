// The game set up and loaded on the started engine over the sample data, as
// the program has it when the front end is first pushed, for the benchmarks
// of the front end and the game types.
#pragma once

#include "BenchEngine.h"

#include "Engine/Core/Process.h"
#include "Game/App/GameProcess.h"
#include "Interface/KiInterface.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace bench
{
constexpr float kFrame = 1.0f / 60.0f;

class LoadedGame
{
public:
    LoadedGame()
    {
        if (!engine_.Started())
            return;
        for (const char* folder : {"DATA", "Streams"})
            std::filesystem::copy(std::string(KILN_GAME_DIR) + "/" + folder, folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        std::ofstream("DATA/Configs/Logos.cfg", std::ios::trunc).close();
        started_ = Game_CreateProcess() == 1;
        if (started_)
            Game_Init(Process_GetCurrent());
    }
    ~LoadedGame()
    {
        if (started_)
            Game_Shutdown(nullptr);
        KiInterface_Shutdown();
    }
    LoadedGame(const LoadedGame&) = delete;
    LoadedGame& operator=(const LoadedGame&) = delete;
    bool Started() const { return started_; }

private:
    ScopedEngine engine_;
    bool started_ = false;
};
} // namespace bench
