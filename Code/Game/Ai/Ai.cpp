// The driver's record, its outputs and the choice of driver by game mode.
#include "Game/Ai/AiInternal.h"

#include "Engine/Base/Memory.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"

// An existing record is reused and cleared in full, so timers, target and pending attack do not
// carry over into a new grid. If the allocation fails, the caller's pointer stays null.
void Ai_Create(GameObject* vehicle, AiState** state)
{
    if (!*state)
        *state = static_cast<AiState*>(Mem_Calloc(sizeof(AiState), alignof(AiState)));
    AiState* s = *state;
    if (!s)
        return;
    *s = AiState{};
    s->waypoint = Waypoint_GetFirst();
    s->vehicle = vehicle;
    const uint32_t slot = RaceLinks_PlayerSlot(Vehicle_GetPlayer(vehicle));
    s->aheadRange = RaceSetup_GetAIAheadRange(slot);
    s->aheadBias = RaceSetup_GetAIAheadBias(slot);
    s->aheadSpeedScale = RaceSetup_GetAIAheadSpeedScale(slot);
    s->behindRange = RaceSetup_GetAIBehindRange(slot);
    s->behindBias = RaceSetup_GetAIBehindBias(slot);
    s->behindSpeedScale = RaceSetup_GetAIBehindSpeedScale(slot);
    s->deathRaceScale = RaceSetup_GetAIDeathRaceScale(slot);
    s->skill = RaceSetup_GetAISkill(slot);
}

// In battle and gather the target is chosen first, since Ai_DriveToTarget steers at the point just
// written.
void Ai_Update(AiState* state)
{
    switch (GameMode_Get())
    {
    case GAME_MODE_BATTLE:
        Ai_UpdateBattle(state);
        Ai_DriveToTarget(state);
        break;
    case GAME_MODE_GATHER:
        Ai_UpdateGather(state);
        Ai_DriveToTarget(state);
        break;
    default:
        Ai_UpdateRace(state);
        break;
    }
    Ai_TryTurbo(state);
    Ai_TryFireWeapon(state);
    // Needed every frame even when no swing is likely, because it also counts down the attack's
    // delay and cooldown.
    Ai_TryMeleeAttack(state);
}

float Ai_GetSteer(const AiState* state)
{
    return state->steer;
}

float Ai_GetThrottle(const AiState* state)
{
    return state->throttle;
}

uint32_t Ai_GetHandbrake(const AiState* state)
{
    return state->handbrake;
}

uint32_t Ai_GetAttackRequest(const AiState* state)
{
    // The exact comparison works because Ai_TryMeleeAttack clamps the delay at 0 as it counts
    // down.
    return state->attackDelay == 0.0f ? state->pendingAttack : 0;
}

void Ai_ClearAttackRequest(AiState* state)
{
    // Until this is called no new swing is chosen; the cooldown keeps running regardless.
    state->pendingAttack = 0;
}

Waypoint* Ai_GetCurrentWaypoint(const AiState* state)
{
    return state->waypoint;
}

Waypoint* Ai_GetPreviousWaypoint(const AiState* state)
{
    return Waypoint_GetPrevious(state->waypoint);
}

float Ai_GetPlaneDistance(const AiState* state)
{
    return state->planeDistance;
}

const Vector3d* Ai_GetTargetPoint(const AiState* state)
{
    return &state->target;
}

float Ai_GetStuckTime(const AiState* state)
{
    return state->stuckTime;
}
