// The waypoint follower and the stuck timer, which every racer runs.
#include "Game/Ai/AiInternal.h"

#include "Game/Data/GameData.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"

#include <algorithm>

namespace
{
constexpr float kAdvanceZone = 0.2f;     // of the brake distance before the waypoint
constexpr float kFarFromWaypoint = 500.0f;
constexpr float kNewLapDamage = 50.0f;   // a computer racer's damage meter is lifted to it
constexpr float kStandingSpeed = 5.0f;

// Only computer racers in the battle and gather modes back out of a stuck place; the rest go to
// RaceLinks_Rescue.
bool Reverses(GameObject* vehicle)
{
    const uint32_t mode = GameMode_Get();
    return Vehicle_IsComputer(vehicle) && (mode == GAME_MODE_BATTLE || mode == GAME_MODE_GATHER);
}
} // namespace

// Moves the racer on by at most one waypoint a call and returns 1 if it did. The stuck timer runs
// on calls that keep the waypoint, and a racer without a waypoint gets neither.
uint32_t Ai_UpdateFollower(AiState* state)
{
    Waypoint* c = state->waypoint;
    if (!c)
        return 0;
    GameObject* vehicle = state->vehicle;
    const Vector3d* at = Vehicle_GetPosition(vehicle);
    state->planeDistance = Waypoint_GetPlaneDistance(c, at);
    const float distance = Vec3_Distance(at, Waypoint_GetPosition(c));
    Vehicle_SetWaypointDistance(vehicle, distance);
    const Waypoint* nearest = Vehicle_GetNearestWaypoint(vehicle);
    // The plane distance is negative before the waypoint. With a brake distance of 50 the zone
    // opens at -10, so -12 stays outside and -9 advances.
    const bool outsideZone = state->planeDistance <= -kAdvanceZone * Waypoint_GetBrakeDistance(c);
    // Far from the waypoint and not on the way past it: a shortcut or a rescue elsewhere.
    const bool astray = nearest && Waypoint_GetPrevious(nearest) != c && distance >= kFarFromWaypoint;
    if (outsideZone || !nearest || astray)
    {
        Ai_UpdateStuckTimer(state);
        return 0;
    }
    state->waypoint = Waypoint_GetNext(c);
    // Measured again because Ai_UpdateRace brakes by this value, which would otherwise still
    // belong to the waypoint just left.
    state->planeDistance = Waypoint_GetPlaneDistance(state->waypoint, at);
    if (state->waypoint == Waypoint_GetFirst() && Vehicle_IsComputer(vehicle) &&
        Vehicle_GetDamage(vehicle) < kNewLapDamage)
        Vehicle_SetDamage(vehicle, kNewLapDamage);
    return 1;
}

void Ai_UpdateStuckTimer(AiState* state)
{
    GameObject* vehicle = state->vehicle;
    const float dt = Game_GetFrameTime();
    if (Vehicle_GetUp(vehicle)->y < 0.0f)
        state->stuckTime += dt;
    else if (Vehicle_GetSpeed(vehicle) < kStandingSpeed)
    {
        // A player still racing may stand upright for any length of time. For computer and
        // finished racers standing counts, but the timer holds while they reverse.
        if (Vehicle_IsComputer(vehicle) || Vehicle_IsFinished(vehicle))
            state->stuckTime += state->reverseTime == 0.0f ? dt : 0.0f;
        else
            state->stuckTime = 0.0f;
    }
    else
        state->stuckTime = 0.0f;

    if (Reverses(vehicle))
    {
        // Clamped so that it ends at exactly zero, which the equality test above needs before
        // standing counts again.
        state->reverseTime = std::max(state->reverseTime - dt, 0.0f);
        if (state->stuckTime >= kAiStuckLimit)
        {
            state->reverseTime = kAiStuckLimit;
            state->stuckTime = 0.0f;
        }
        return;
    }
    RaceLinks_Rescue(vehicle, &state->stuckTime, kAiStuckLimit);
}
