// The race's frame in its fixed order: the objects, the projectiles, the
// phase (intro, countdown, start, running race), one physics step and the
// racers; the in-game menu; the promotional demo's Escape; the end of race.
#include "Game/Race/TruckMainInternal.h"

#include "Engine/Core/App.h"
#include "Engine/Input/Input.h"
#include "Engine/Sound/SoundList.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "FrontEnd/Input/FrontEndInput.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Game/App/GameProcess.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Effects.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Racers/Players.h"
#include "Game/Setup/Startup.h"
#include "Game/Setup/Switches.h"
#include "Game/Track/Track.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Liquid/Liquid.h"

#include <algorithm>

namespace
{
constexpr uint32_t kEscapeKey = 1; // the keyboard's Escape
// Held together on pad 0 or 1, they keep Escape from ending the promotional demo.
constexpr uint32_t kDemoHoldButtons[] = {PAD_L1, PAD_R1};

// Every racer held on the grid (1) or let go (0): controls zero, the
// handbrake as given, the physics vehicle pinned or driving.
void HoldRacers(uint32_t hold)
{
    GameObject* racers[kPlayerSlotCount];
    const uint32_t n = TruckMain_Racers(racers, kPlayerSlotCount);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!racers[i])
            continue;
        Vehicle_HoldStill(racers[i], hold);
        if (KhVehicle* physics = Vehicle_GetPhysicsVehicle(racers[i]))
            KhVehicle_SetFrozen(TruckMain_World(), physics, hold);
    }
}

// The drivers' animations and the grid's damping of every racer.
void SettleRacers()
{
    GameObject* racers[kPlayerSlotCount];
    const uint32_t n = TruckMain_Racers(racers, kPlayerSlotCount);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!racers[i])
            continue;
        Vehicle_UpdateDriverAnim(racers[i]);
        if (KhVehicle* physics = Vehicle_GetPhysicsVehicle(racers[i]))
            KhVehicle_DampVelocity(physics, 1.0f);
    }
}

void AdvanceEffects(float dt)
{
    Particle_UpdateAll(dt);
    Liquid_AdvanceTime(dt);
}

// The level's fly-over runs while a view follows it: only the racers' first
// level has one (a cup's next level loads its scene, but no view takes it up,
// and the countdown must not wait for a scene that never moves).
bool FlyOverRunning()
{
    Scene* scene = Track_GetGridCamera();
    if (!scene || Scene_GetTime(scene) >= Scene_GetLength(scene))
        return false;
    uint32_t count = 0;
    Player* const* list = Players_GetList(&count);
    for (uint32_t i = 0; list && i < count; ++i)
        if (Player_IsInFlyOver(list[i]))
            return true;
    return false;
}

// Behind the loading picture the race stands: the rest of the frame has no time.
void RunIntro(TruckMainState* state, float& dt)
{
    dt = 0.0f;
    Game_SetFrameTime(dt);
    const FrontEndData* data = FrontEnd_GetData();
    const bool mainPicture = data && data->loadingImageIndex == kLoadingImageMain;
    if ((mainPicture && !Game_IsPromoDemo()) || FrontEnd_IsSelectPressed(kAllSlots))
    {
        state->introFade = 1.0f;
        state->phase = kTruckPhaseCountdown;
    }
}

void RunCountdown(TruckMainState* state, float dt)
{
    const bool flying = FlyOverRunning();
    if (flying && state->introFade <= 0.0f && FrontEnd_IsSelectPressed(kAllSlots))
    {
        Scene* scene = Track_GetGridCamera();
        Scene_SetTime(scene, Scene_GetLength(scene));
        Players_SkipFlyOver();
    }
    if (state->countdownClock == 0.0f)
    {
        SoundList_PlayByName("startEngines", 0, 0, 1.0f, 0, 0.0f, nullptr);
        if (KhWorld* world = TruckMain_World())
            KhWorld_Step(world, kTruckSettleTime);
    }
    if (state->countdownClock < kTruckHoldTime)
    {
        GameObject* racers[kPlayerSlotCount];
        Vehicles_ResetEngineSounds(racers, TruckMain_Racers(racers, kPlayerSlotCount));
        HoldRacers(1);
    }
    else if (state->countdownClock < kTruckCountdownTime)
        TruckMain_UpdateEngineSounds(state, 0);
    else if (!FlyOverRunning())
    {
        SoundList_PlayByName("321Go", 0, 0, 1.0f, 0, 0.0f, nullptr);
        state->phase = kTruckPhaseStart;
    }
    SettleRacers();
    AdvanceEffects(dt);
    Players_UpdatePlaces();
    state->countdownClock += dt;
    state->introFade = std::max(state->introFade - dt, 0.0f);
}

// Each view's start animation plays in front of its camera; the race starts
// once every view's has ended (at once with no view or no animation).
void RunStart(TruckMainState* state, float dt)
{
    AdvanceEffects(dt);
    TruckMain_UpdateEngineSounds(state, 0);
    uint32_t count = 0;
    Player* const* list = Players_GetList(&count);
    bool over = true;
    for (uint32_t i = 0, view = 0; list && i < count; ++i)
    {
        if (!Player_GetViewport(list[i]))
            continue;
        const Player* player = list[i];
        Node* frame = Game_GetFrame(static_cast<int32_t>(Player_GetSlot(player)));
        over = Effects_UpdateStartAnim(frame, view++, dt) && over;
    }
    if (over)
    {
        state->phase = kTruckPhaseRunning;
        state->raceClock = 0.0f;
        HoldRacers(0);
    }
    SettleRacers();
    Players_UpdatePlaces();
}

void RunRace(TruckMainState* state, float dt)
{
    state->raceClock += dt;
    Objects_UpdatePool(state->spawnedObjects, dt);
    if (state->endState < kTruckEndAcknowledged)
        Players_UpdateRace(dt);
    AdvanceEffects(dt);
    Effects_UpdateStreaks(dt);
    if (state->endState == kTruckEndNone && TruckMain_ScoreRace(state->levelIndex, &state->score))
    {
        state->endState = kTruckEndResults;
        state->introFade = 1.0f;
    }
    TruckMain_UpdateEngineSounds(state, 0);
}

bool MenuShowing(const TruckMainState* state)
{
    return InGameMenu_IsActive(Track_GetMissionScreens()) != 0;
}

void QuitToFrontEnd(TruckMainState* state)
{
    state->quitRequest = 1;
    LoadingScreen_Select(Game_IsPromoDemo() ? kLoadingImageDemo : kLoadingImageMain, 0);
}

void FollowInGameMenu(TruckMainState* state)
{
    const uint32_t choice = InGameMenu_Update(Track_GetMissionScreens());
    if (!choice)
        return;
    if (choice == state->replayLevelHash)
        TruckMain_ReplayLevel();
    else if (choice == state->quitToFrontendHash)
        QuitToFrontEnd(state);
}

bool PadHoldsDemoButtons(uint32_t pad)
{
    const InputDevice* device = Input_GetDevice(INPUT_PAD, pad);
    if (!device)
        return false;
    for (uint32_t button : kDemoHoldButtons)
        if (!Input_IsDown(device, button))
            return false;
    return true;
}

// The promotional demo ends at once on Escape, unless a pad holds its two buttons.
void CheckDemoEscape()
{
    if (!Game_IsPromoDemo() || PadHoldsDemoButtons(0) || PadHoldsDemoButtons(1))
        return;
    if (Input_JustPressed(Input_GetDevice(INPUT_KEYBOARD, 0), kEscapeKey))
        App_Terminate();
}
} // namespace

void TruckMain_UpdateEngineSounds(const TruckMainState* state, uint32_t menuShowing)
{
    GameObject* racers[kPlayerSlotCount];
    uint32_t count = 0;
    Player* const* list = Players_GetList(&count);
    const uint32_t n = TruckMain_Racers(racers, kPlayerSlotCount);
    VehicleSoundFrame frame{state->phase, 0, menuShowing};
    for (uint32_t i = 0; list && i < count; ++i)
        if (Players_IsTurn(list[i]))
            frame.turn = i;
    Vehicles_UpdateEngineSounds(racers, n, &frame);
}

void TruckMain_RunPhase(TruckMainState* state, float& dt)
{
    switch (state->phase)
    {
    case kTruckPhaseIntro:
        RunIntro(state, dt);
        break;
    case kTruckPhaseCountdown:
        RunCountdown(state, dt);
        break;
    case kTruckPhaseStart:
        RunStart(state, dt);
        break;
    default:
        RunRace(state, dt);
        break;
    }
}

Process* TruckMain_Update(Process* process, float frameTime)
{
    TruckMainState* state = TruckMain_State();
    float dt = std::min(frameTime, kTruckMaxFrameTime);
    Game_SetFrameTime(dt);
    if (!state)
        return nullptr;

    if (!MenuShowing(state))
    {
        Objects_UpdatePool(state->levelObjects, dt);
        Objects_UpdatePool(state->weaponObjects, dt);
        Projectiles_Update(dt);
        if (state->endState < kTruckEndSaving)
            TruckMain_RunPhase(state, dt);
        if (KhWorld* world = TruckMain_World())
            KhWorld_Step(world, dt);
        Players_Update(dt);
        Effects_UpdateVehicleLights();
    }
    else
    {
        TruckMain_UpdateEngineSounds(state, 1);
        Players_Update(0.0f);
        Particle_UpdateAll(0.0f);
    }
    FollowInGameMenu(state);
    CheckDemoEscape();

    if (state->quitRequest)
    {
        Game_SetState(GAME_STATE_FRONT_END);
        return nullptr;
    }
    return TruckMain_AdvanceEndState(state, process, dt);
}
