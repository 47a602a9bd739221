// The engine started on a small offscreen window in a copy of the built game
// data, ready for the game's shell (switches are given with App_SetCommandLine
// before it starts), with a clock that moves on 20 ms at each reading (so
// logos end) and can act at set readings.
#pragma once

#include "GameFixture.h"

#include "Engine/Core/App.h"
#include "Engine/Core/Process.h"
#include "Engine/Input/Input.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "Game/App/GameProcess.h"
#include "Game/Setup/Startup.h"
#include "Interface/KiInterface.h"
#include "Main/Main.h"
#include "Platform/System/Clock.h"
#include "Scene/SceneFixture.h"
#include "Scene/Sprite/Splash.h"
#include "Support/VirtualInput.h"

#include <functional>
#include <string>

namespace test
{
struct SteppingClock
{
    uint32_t now = 1000;
    int readings = 0;
    std::function<void(int reading)> onReading; // called before the clock moves on
};

inline SteppingClock*& CurrentClock()
{
    static SteppingClock* clock = nullptr;
    return clock;
}

inline uint32_t SteppingNow()
{
    SteppingClock& clock = *CurrentClock();
    if (clock.onReading)
        clock.onReading(clock.readings);
    ++clock.readings;
    clock.now += 20;
    return clock.now;
}

// The red, green and blue of a pixel of the shared colour buffer; 0 before there is one.
inline uint32_t BufferPixel(int x, int y)
{
    RwRGBA p{};
    if (RwRaster* buffer = Camera_GetColourBuffer())
        RwRasterReadPixels(buffer, x, y, 1, 1, &p);
    return uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
}

// Copies the built game's working folder into the current one.
inline void CopyGameFolder()
{
    for (const char* folder : {"DATA", "Streams"})
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/" + folder, folder,
                              std::filesystem::copy_options::recursive);
}

class ShellTest : public SceneTest
{
protected:
    void SetUp() override
    {
        VirtualInput_Init();
        CopyGameFolder();
        if (!logos_)
            for (const char* list : {"DATA/Configs/Logos.cfg", "DATA/Configs/EndLogos.cfg"})
                WriteFile(list, "");
        SceneTest::SetUp();
        CurrentClock() = &clock_;
        Clock_SetSource(SteppingNow);
    }

    void TearDown() override
    {
        // A shell still running ends as its process would.
        if (FrontEnd_GetData())
            Game_Shutdown(nullptr);
        Jukebox_Shutdown();
        Clock_SetSource(nullptr);
        CurrentClock() = nullptr;
        Splash_SetSkipAll(0);
        Game_SetStateProcess(GAME_STATE_FRONT_END, nullptr);
        Game_SetStateProcess(GAME_STATE_MAIN_MENU, nullptr);
        KiInterface_Shutdown();
        SceneTest::TearDown();
        App_SetCommandLine("");
        ResetGameGlobals();
    }

    void StartShell() { ASSERT_EQ(Game_CreateProcess(), 1); }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Engine_Update();
    }

    TempDir dir_;
    ScopedWorkingDir cwd_{dir_.Path()};
    SteppingClock clock_;
    bool logos_ = false; // a derived fixture may keep the logo lists
};

// The program itself run by WinMain in a copy of the built game's working
// folder, with the stepping clock; each run takes a lock file of its own.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirtualInput_Init();
        CopyGameFolder();
        CurrentClock() = &clock;
        Clock_SetSource(SteppingNow);
    }
    void TearDown() override
    {
        Clock_SetSource(nullptr);
        CurrentClock() = nullptr;
        Game_SetStateProcess(GAME_STATE_FRONT_END, nullptr);
        KiInterface_Shutdown();
        App_SetCommandLine("");
        ResetGameGlobals();
    }

    int Run(const char* line)
    {
        lock.Set((dir / ("lock" + std::to_string(runs++))).c_str());
        const int code = WinMain(nullptr, nullptr, line, SW_SHOWNORMAL);
        Input_ResetForTests();
        PumpMessages(); // the quit message the main window left
        return code;
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    ScopedEnv lock{"KILN_INSTANCE_LOCK", nullptr};
    int runs = 0;
    SteppingClock clock;
};

// A child process for game state 0 or 1 that stays until told what to do:
// after its frames it sets the state it was given and ends.
struct StandIn
{
    int framesToRun = 1 << 30;
    uint32_t nextState = GAME_STATE_END;
    int created = 0;
    int inits = 0;
    int updates = 0;
    std::function<void()> onCreate; // when the application process asks for it
    std::function<void()> onEnd;    // in its last update

    static StandIn*& Current()
    {
        static StandIn* current = nullptr;
        return current;
    }

    static Process* Create(uint32_t)
    {
        StandIn& s = *Current();
        ++s.created;
        if (s.onCreate)
            s.onCreate();
        Process* process = Process_Create();
        Process_SetInit(process, [](Process*) { ++Current()->inits; });
        Process_SetUpdate(process, [](Process* p, float) -> Process* {
            StandIn& self = *Current();
            if (++self.updates < self.framesToRun)
                return p;
            Game_SetState(self.nextState);
            if (self.onEnd)
                self.onEnd();
            return nullptr;
        });
        return process;
    }
};
} // namespace test
