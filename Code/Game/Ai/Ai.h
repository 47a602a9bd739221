// Every racer's follower of the waypoint path and, for the racers the
// computer drives, the driver that turns the path, the rivals and the race's
// catch-up rules into steering, throttle and handbrake each frame. The
// follower runs for humans too: player slot 0's progress is what the
// computer racers keep pace with, and a stuck racer is rescued from it.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct AiState;
struct GameObject;
struct Waypoint;

constexpr float kAiStuckLimit = 1.5f; // seconds stuck before a rescue or a reverse

// Makes the record zero-filled at the caller's pointer, or clears the one
// there, heading for the path's first waypoint with the catch-up parameters
// and skill flags of the vehicle's player slot. Once a grid set-up, for every
// racer; the vehicle frees it (Mem_Free).
void Ai_Create(GameObject* vehicle, AiState** state);

// Moves on to the next waypoint once the vehicle is inside the current one's
// advance zone; 1 when it did. Runs the stuck timer on frames it does not.
uint32_t Ai_UpdateFollower(AiState* state);
// Counts the time the vehicle is upside down or stands still; a computer
// racer in the battle and gather modes then reverses out, any other racer is
// handed to the rescue.
void Ai_UpdateStuckTimer(AiState* state);
// The computer driver of the current game mode.
void Ai_Update(AiState* state);
// The race driver: steers at the current waypoint or round the nearest
// rival, at the waypoint's corner or straight speed, keeping pace with
// player slot 0 by the catch-up rules.
void Ai_UpdateRace(AiState* state);

// The battle and gather modes: a target chosen (a rival to hunt, or the
// nearest gather item, searched ahead, then beside, then all round), and the
// drive onto it; in every mode the chances of a turbo, a weapon choice and a
// melee swing at a rival inside an attack box.
void Ai_UpdateBattle(AiState* state);
void Ai_UpdateGather(AiState* state);
void Ai_DriveToTarget(AiState* state);
void Ai_TryTurbo(AiState* state);
void Ai_TryFireWeapon(AiState* state);
void Ai_TryMeleeAttack(AiState* state);
// The gather search over the level's objects.
struct AiPickupSearch
{
    uint32_t wantedKind; // 6
    GameObject* found;
    float bestDistance;
    float minimumCosine;
    Vector3d position;
    Vector3d forward;
};
// Pool_ForEach's visit: always 0, so that every object is seen.
int Ai_SeekPickupCallback(void* object, void* search);
// What the driver asks of the pickups and the turbo: the kind of an object
// that can be collected now (0 for none), and the turbo's use. None puts
// back the pickups' and the vehicle's own.
typedef uint32_t (*AiPickupKindFn)(const GameObject* object);
typedef void (*AiTurboFn)(GameObject* vehicle, uint32_t enable);
void Ai_SetCombatHooks(AiPickupKindFn pickupKind, AiTurboFn useTurbo);
GameObject* Ai_GetTargetObject(const AiState* state);
void Ai_SetTargetObject(AiState* state, GameObject* target);
float Ai_GetFocusTime(const AiState* state);
uint32_t Ai_GetAttackBox(const AiState* state);
float Ai_GetAttackCooldown(const AiState* state);
float Ai_GetAttackDelay(const AiState* state);
uint32_t Ai_GetPendingAttack(const AiState* state);

// The driver's outputs: steer 1 full left to -1 full right; throttle below 0
// accelerates, above 0 brakes (and reverses once stopped).
float Ai_GetSteer(const AiState* state);
float Ai_GetThrottle(const AiState* state);
uint32_t Ai_GetHandbrake(const AiState* state);
// The melee attack asked for, 1..4, once its delay has run out; else 0.
uint32_t Ai_GetAttackRequest(const AiState* state);
void Ai_ClearAttackRequest(AiState* state);

Waypoint* Ai_GetCurrentWaypoint(const AiState* state);
// The waypoint before the current one, where a rescue puts the vehicle.
Waypoint* Ai_GetPreviousWaypoint(const AiState* state);
// Negative while the vehicle is still before the current waypoint.
float Ai_GetPlaneDistance(const AiState* state);
// The point the race driver steered at last.
const Vector3d* Ai_GetTargetPoint(const AiState* state);
float Ai_GetStuckTime(const AiState* state);
