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
