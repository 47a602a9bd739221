// Fixtures of the game tests: a working folder of its own with the engine's
// files, configuration and text started (for the game's data and rules), and
// the game's globals put back as a program starts with them.
#pragma once

#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/LocalText.h"
#include "Game/Data/GameData.h"
#include "Game/Data/Progress.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Pads/Pads.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Setup/Switches.h"
#include "Objects/ObjectsFixture.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test
{
// The game's globals as a program has them before its set-up.
inline void ResetGameGlobals()
{
    GameData_Reset();
    Progress_Reset();
    RaceSetup_Reset();
    Pads_Reset();
    Game_ResetSwitches();
    GameMode_Set(GAME_MODE_TIME_TRIAL);
    FrontEndData_Free();
}

class GameSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("DATA");
        FileSys_Init();
        Cache_Init(1);
        Config_Init();
        LocalText_Init();
        ResetGameGlobals();
        data = FrontEndData_Create();
    }
    void TearDown() override
    {
        ResetGameGlobals();
        LocalText_Shutdown();
        FileSys_Shutdown();
    }

    // The game data from a source of "GameData" keys, loaded as Game_Init loads it.
    void LoadGameData(const std::string& keys, const char* name = "Configs\\GameData.cfg")
    {
        WriteConfigFile(name, "GameData {\n" + keys + "\n}\n");
        GameData_Load();
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    FrontEndData* data = nullptr;
};
} // namespace test
