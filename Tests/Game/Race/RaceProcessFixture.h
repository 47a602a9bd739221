// The race process on the started game, over a copy of the built game data:
// the race setup filled as the front end's launch fills it (levels, karts,
// racers, mode), then the process's init, its frames (update, then render as
// the process stack runs them) and its shutdown, driven by the test.
#pragma once

#include "../RaceData.h"
#include "FrontEnd/FrontEndFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Race/TruckMain.h"
#include "Game/Race/TruckMainInternal.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Racers/Players.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/Ai/Ai.h"
#include "Game/App/GameType.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Sprite/Font.h"

#include <cmath>
#include <string>
#include <vector>

namespace test
{
class RaceProcessTest : public FrontEndTest
{
protected:
    static constexpr float kRaceFrame = 0.04f;
    // Player 2's driving keys.
    static constexpr uint32_t kKeyW = 17, kKeyA = 30, kKeyD = 32;

    void SetUp() override
    {
        FrontEndTest::SetUp();
        app_->init = nullptr; // the fixture ran it
    }

    void TearDown() override
    {
        StopRace();
        FrontEndTest::TearDown();
    }

    // The race setup as the launch leaves it: the levels in order ("NONE"
    // after them), the first humans of the racers human, the karts in turn.
    void SetUpRace(std::vector<const char*> levels, uint32_t racers, uint32_t humans,
                   uint32_t mode = GAME_MODE_SINGLE_RACE)
    {
        for (uint32_t i = 0; i < 25; ++i)
            RaceSetup_SetLevel(i < levels.size() ? levels[i] : "NONE", i);
        FrontEnd_GetData()->vehicleCount = kPlayerSlotCount;
        GameData_SetMaxVehicles(kPlayerSlotCount);
        Game_SetRacerCount(racers);
        Game_SetHumanPlayerCount(humans);
        for (uint32_t slot = 0; slot < kPlayerSlotCount; ++slot)
        {
            RaceSetup_SetVehicleConfig(kKarts[slot % 8], slot);
            RaceSetup_SetSlotComputer(slot >= humans, slot);
        }
        GameMode_Set(mode);
        Game_SetState(GAME_STATE_GAME_TYPE);
    }

    // The application process hands over to the game type, whose process
    // starts on the next frame, under the loading picture the launch chose.
    void StartRace(int32_t picture = kLoadingImageMain)
    {
        LoadingScreen_Select(picture, 1);
        Game_SetState(GAME_STATE_GAME_TYPE);
        GameType_SetCurrent(0);
        ASSERT_EQ(Process_Update(0.0f), 1);
        race_ = Process_GetCurrent();
        ASSERT_NE(race_, app_);
        RaceFrame(0.0f);
        state_ = TruckMain_State();
        ASSERT_NE(state_, nullptr);
    }

    // A race still running ends as the front end's quit ends it.
    void StopRace()
    {
        if (!race_ || !TruckMain_State())
            return;
        TruckMain_State()->quitRequest = 1;
        RaceFrame();
        EXPECT_EQ(TruckMain_State(), nullptr);
        LoadingScreen_End();
    }

    // One engine frame of the race on the process stack: its update, then
    // its render; the result the stack gives (0 once the race has ended and
    // with it the application process).
    // Undrawn, the stack finds no render to run (the drawing is the slow part).
    int RaceFrame(float dt = kRaceFrame, bool draw = true)
    {
        Font_NewFrame();
        const ProcessRenderFn render = race_ ? race_->render : nullptr;
        if (race_ && !draw)
            race_->render = nullptr;
        const int running = Process_Update(dt);
        if (race_ && TruckMain_State())
            race_->render = render;
        Sound_Update(dt);
        QuadBatch_Reset();
        ClearInput();
        if (!TruckMain_State())
            race_ = nullptr, state_ = nullptr;
        return running;
    }

    void RaceFrames(int n, float dt = kRaceFrame)
    {
        for (int i = 0; i < n && race_; ++i)
            RaceFrame(dt);
    }

    // Select pressed for the intro; the countdown then runs on.
    void PassIntro()
    {
        PressAction(4);
        RaceFrame();
        ASSERT_EQ(state_->phase, uint32_t(kTruckPhaseCountdown));
    }

    GameObject* Kart(uint32_t slot) const { return Player_GetVehicle(Players_Get(slot)); }

    // The keys a test driver holds this frame: Up, and Left or Right towards
    // the waypoint the kart's follower heads for.
    void DriveTowardsTheWaypoint(GameObject* kart, uint32_t up, uint32_t left, uint32_t right)
    {
        const AiState* driver = Vehicle_GetAiState(kart);
        const Waypoint* target = driver ? Ai_GetCurrentWaypoint(driver) : nullptr;
        if (!target)
            return;
        const Vector3d* at = Waypoint_GetPosition(target);
        const Vector3d* position = Vehicle_GetPosition(kart);
        const Vector3d* forward = Vehicle_GetForward(kart);
        const float dx = at->x - position->x, dz = at->z - position->z;
        const float cross = dz * forward->x - dx * forward->z; // above 0: the waypoint is to the left
        const float margin = 0.05f * std::sqrt(dx * dx + dz * dz);
        Keyboard()->current[up] = 1.0f;
        if (cross > margin)
            Keyboard()->current[left] = 1.0f;
        else if (cross < -margin)
            Keyboard()->current[right] = 1.0f;
    }

    void DriveHuman(uint32_t slot = 0)
    {
        if (slot == 0)
            DriveTowardsTheWaypoint(Kart(0), kKeyUp, kKeyLeft, kKeyRight);
        else
            DriveTowardsTheWaypoint(Kart(slot), kKeyW, kKeyA, kKeyD);
    }

    Process* race_ = nullptr;
    TruckMainState* state_ = nullptr;
};
} // namespace test
