// The end of a race and what follows it: the results and their
// acknowledgement, banking with the in-game save, the fades, a cup's next
// level, and the restart of a level.
#include "Game/Race/TruckMainInternal.h"

#include "Engine/Base/Pool.h"
#include "Engine/Core/Process.h"
#include "Engine/Sound/Sound.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "FrontEnd/Jukebox/Jukebox.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "FrontEnd/MemCard/MemCardUi.h"
#include "Game/Data/GameData.h"
#include "Game/Data/Progress.h"
#include "Game/Effects/Effects.h"
#include "Game/Explosion/Explosion.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/HitMode/HitMode.h"
#include "Game/LevelObjects/LevelObjects.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Racers/Players.h"
#include "Game/Setup/Archive.h"
#include "Game/Setup/Switches.h"
#include "Game/Track/Track.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"
#include "Kits/Graphics/Core/RwCore.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kInGameSaveMode = 4;
// The fades run from 0 to 1, so this one is full once dt adds up to 0.5, and the next one after
// 0.4.
constexpr float kSaveFadeRate = 2.0f;
constexpr float kNextLevelFadeRate = 2.5f;
// The race setup's level after the current one is "NONE" (as it is past the list).
bool IsLastLevel(const TruckMainState* state)
{
    return std::strcmp(RaceSetup_GetLevel(state->levelIndex + 1), "NONE") == 0;
}

bool IsExplosion(const GameObject* object)
{
    for (uint32_t slot = 0; slot < kExplosionSlots; ++slot)
        if (Explosion_GetObject(slot) == object)
            return true;
    return false;
}

// The objects made during the race go; the explosions, made once for the
// whole race in the same pool, stay.
void DestroySpawnedObjects(Pool* pool)
{
    if (!pool)
        return;
    // Collected first and destroyed after the walk, so the pool does not change while Pool_ForEach
    // is going through it.
    std::vector<GameObject*> doomed;
    Pool_ForEach(
        pool,
        [](void* entry, void* list) {
            // The lambda captures nothing; the vector reaches it through the untyped second
            // argument.
            auto* object = static_cast<GameObject*>(entry);
            if (!IsExplosion(object))
                static_cast<std::vector<GameObject*>*>(list)->push_back(object);
            return 0;
        },
        &doomed);
    for (GameObject* object : doomed)
        Object_Destroy(object);
}

// What the level after the results' save shows while it loads.
void SelectNextLoadingImage(const TruckMainState* state)
{
    // After the last level comes no further race, so the image is the demo's or the main one.
    if (IsLastLevel(state))
    {
        LoadingScreen_Select(Game_IsPromoDemo() ? kLoadingImageDemo : kLoadingImageMain, 0);
        return;
    }
    const FrontEndData* data = FrontEnd_GetData();
    // Only for a single view player whose chosen vehicle has its progress flag at 0; otherwise the
    // image selected before stays.
    if (Players_GetViewPlayerCount() == 1 && data && Progress_GetVehicleFlag(data->chosenVehicle[0]) == 0)
        LoadingScreen_Select(kLoadingImageBoss1, 0);
}

// Puts every racer's vehicle back to its start state; slots without a vehicle are skipped.
void ResetRacers()
{
    GameObject* racers[kPlayerSlotCount];
    const uint32_t n = TruckMain_Racers(racers, kPlayerSlotCount);
    const bool singleRace = GameMode_Get() == GAME_MODE_SINGLE_RACE;
    for (uint32_t i = 0; i < n; ++i)
    {
        GameObject* vehicle = racers[i];
        if (!vehicle)
            continue;
        Vehicle_SetGatherCount(vehicle, 0);
        Vehicle_ReleaseSounds(vehicle);
        Vehicle_UpdatePlace(vehicle);
        Vehicle_Reset(vehicle);
        // Only a single race drops its points. TruckMain_NextLevel also comes through here, so a
        // cup's points have to last from level to level.
        if (singleRace)
        {
            const uint32_t slot = Player_GetSlot(Vehicle_GetPlayer(vehicle));
            RaceSetup_SetRacePoints(0, slot);
            RaceSetup_SetCupPoints(0, slot);
        }
    }
}

// With 40 stars and a kept award of -15 each racer starts with 25; without the kept award, with
// 40. The sum is held at zero before the cast, as the award can be negative.
void GiveStarsAsMoney(const TruckMainState* state)
{
    if (!GameData_GetUseCurrentStars())
        return;
    int64_t money = Progress_GetStars();
    if (state->restartKeepsAward)
        money += RaceSetup_GetStarAward();
    GameObject* racers[kPlayerSlotCount];
    const uint32_t n = TruckMain_Racers(racers, kPlayerSlotCount);
    for (uint32_t i = 0; i < n; ++i)
        if (racers[i])
            Vehicle_SetMoney(racers[i], static_cast<uint32_t>(std::max<int64_t>(money, 0)));
}
} // namespace

// Puts the loaded level back to its start without loading it again. Both a replay and the arrival
// on a new level use it, so it leaves the phase to its callers.
void TruckMain_RestartLevel()
{
    TruckMainState* state = TruckMain_State();
    if (!state)
        return;
    LevelObjects_ResetToStart(state->levelObjects);
    LevelObjects_ResetToStart(state->weaponObjects);
    DestroySpawnedObjects(state->spawnedObjects);

    Players_ResetToStart(nullptr, nullptr);
    Track_ApplyFog();
    Effects_Reset();
    Projectiles_DeactivateAll(nullptr);
    AnimPath_QueueFlags(1);
    HavokUtils_HitModeObject_SetCycleFlags(1);
    Track_ClearObjectives();

    ResetRacers();
    // After the vehicles' reset, so that the reset cannot undo the money set here.
    GiveStarsAsMoney(state);

    // Waits until every vehicle is back at its start, so no place is taken from a half-reset
    // field.
    Players_UpdatePlaces();
    // Takes the level out of the end sequence: TruckMain_AdvanceEndState and
    // TruckMain_RenderFinish do no end step in this state.
    state->endState = kTruckEndNone;
    state->resultsAcknowledged = 0;
    Standings_Reset();
    GameObject* racers[kPlayerSlotCount];
    // The inner call fills the array while the arguments are evaluated, before
    // Vehicles_PrepareStart runs.
    Vehicles_PrepareStart(racers, TruckMain_Racers(racers, kPlayerSlotCount));
    Jukebox_Pause();
    Jukebox_Play();
    Particle_RemoveAll();
    // The award counts for one restart only. Cleared after GiveStarsAsMoney has read it; any
    // earlier and the award would be lost.
    if (GameData_GetUseCurrentStars())
        state->restartKeepsAward = 0;
}

// Goes straight to the countdown, where TruckMain_NextLevel starts with the intro.
void TruckMain_ReplayLevel()
{
    TruckMain_RestartLevel();
    if (TruckMainState* state = TruckMain_State())
    {
        state->phase = kTruckPhaseCountdown;
        state->countdownClock = 0.0f;
    }
}

// Tears the old level down, loads the next one and restarts on it. On the last level it only asks
// to quit and leaves the level loaded.
void TruckMain_NextLevel()
{
    TruckMainState* state = TruckMain_State();
    if (!state)
        return;
    if (IsLastLevel(state))
    {
        state->quitRequest = 1;
        return;
    }
    // Raised only after the last-level test, which looks one past the current index, and before
    // the load, which needs the new one.
    ++state->levelIndex;
    Sound_ReleaseAllInstances();
    Jukebox_Pause();
    Track_Unload();
    state->phase = kTruckPhaseIntro;
    state->countdownClock = 0.0f;

    // Saved first, because the reset on the next line empties the standings.
    Standings_SaveCurrent();
    Standings_Reset();
    if (KhWorld* world = TruckMain_World())
        KhWorld_RemoveAllConstraints(world);
    QuadBatch_Reset();
    Particle_RemoveAll();
    ObjectDefs_Shutdown();
    ObjectDefs_Init();
    Objects_EmptyPool(state->levelObjects);
    Waypoint_FreeAll();
    RwFreeListPurgeAllFreeLists();

    LoadingScreen_Begin(2);
    TruckMain_LoadTrackConfig(state->levelIndex);
    Game_MountWad("TruckMain", 0);
    LoadingScreen_End();
    // Last, since it resets the objects and racers of the level just loaded. It also clears the
    // end state; left at the fade, with the fade still full, the next call of
    // TruckMain_AdvanceEndState would skip another level.
    TruckMain_RestartLevel();
}

// Starts the save sequence: progress is updated first, so the save that follows the fade finds it
// current, and the card screens' mode is requested before TruckMain_AdvanceEndState creates them.
void TruckMain_BankRace()
{
    TruckMainState* state = TruckMain_State();
    if (!state)
        return;
    Progress_UpdateAfterRace(state->levelIndex);
    Jukebox_Pause();
    Sound_PauseAll(1);
    MemCardUi_RequestMode(kInGameSaveMode);
    state->endState = kTruckEndFadeToSave;
    state->saveFade = 0.0f;
}

// Moves at most one state a call: fade, save, choice of the loading image, second fade, next
// level. Returns the process to run next, which is the given one except while the save screens are
// up.
Process* TruckMain_AdvanceEndState(TruckMainState* state, Process* process, float dt)
{
    switch (state->endState)
    {
    case kTruckEndFadeToSave:
        // A dt of 0.25 adds 0.5, so the second such call fills the fade and moves on.
        state->saveFade = std::min(state->saveFade + kSaveFadeRate * dt, 1.0f);
        if (state->saveFade >= 1.0f)
            state->endState = kTruckEndSaving;
        break;
    case kTruckEndSaving:
        // The state stays at saving as long as a process comes back, so the next call asks again;
        // only a null answer leads on.
        if (Process* screens = MemCardUi_CreateProcess())
            return screens;
        state->endState = kTruckEndSaved;
        state->nextLevelFade = 0.0f;
        break;
    case kTruckEndSaved:
        // Chosen while levelIndex still points at the finished race, because the last-level test
        // looks at the level after it.
        SelectNextLoadingImage(state);
        state->endState = kTruckEndFadeToNext;
        state->nextLevelFade = 0.0f;
        break;
    case kTruckEndFadeToNext:
        state->nextLevelFade = std::min(state->nextLevelFade + kNextLevelFadeRate * dt, 1.0f);
        if (state->nextLevelFade >= 1.0f)
            TruckMain_NextLevel();
        break;
    default:
        break;
    }
    return process;
}

// Without a results page to acknowledge them the results are taken as seen
// once drawn; the replay question waits for the pause menu.
void TruckMain_RenderFinish(TruckMainState* state)
{
    switch (state->endState)
    {
    case kTruckEndResults:
        TruckMain_DrawResults(state);
        // Without the HUD there is no page to acknowledge, so the results pass in the same call
        // that drew them.
        if (!state->generalHud)
            state->resultsAcknowledged = 1;
        if (state->resultsAcknowledged)
        {
            // Cleared so that it does not acknowledge the next race's results as well.
            state->resultsAcknowledged = 0;
            state->endState = kTruckEndAcknowledged;
            // The demo is never banked: the replay resets the end state, which is why it must come
            // after the state is set to acknowledged above.
            if (Game_IsPromoDemo())
                TruckMain_ReplayLevel();
        }
        break;
    case kTruckEndAcknowledged:
        // Runs once, as it moves the end state on to the save fade.
        TruckMain_BankRace();
        break;
    default:
        break;
    }
    // Runs down by the frame time in every end state and stops at zero.
    state->introFade = std::max(state->introFade - Game_GetFrameTime(), 0.0f);
}
