// The race driver: round the nearest rival or at the current waypoint, at the
// waypoint's speeds, keeping pace with player slot 0.
#include "Game/Ai/AiInternal.h"

#include "Game/Data/GameData.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kRivalSearch = 100.0f;
constexpr float kAvoidRange = 15.0f;
constexpr float kAvoidAngle = 100.0f;      // degrees either side of straight ahead
constexpr float kCloseAvoidRange = 4.0f;   // nearer, almost alongside counts too
constexpr float kCloseAvoidAngle = 170.0f;
constexpr float kAheadAngle = 20.0f;
constexpr float kSlowDownRange = 8.0f;
constexpr float kClimbing = 0.25f;         // the y of a direction that climbs or flies
constexpr float kOvertakeBoost = 10.0f;
constexpr float kTargetLead = 2.0f;        // how far on along the line a dodge aims
constexpr float kMinHalfWidth = 2.0f;
constexpr float kSteerDeadBand = 0.05f;
constexpr float kCornerSteerGain = 2.5f;
constexpr float kStraightSteerGain = 1.5f;
constexpr float kHardTurn = 0.8f;
constexpr float kHandbrakeSpeed = 15.0f;
constexpr float kAccelerateRate = 0.5f;    // throttle per second
constexpr float kBrakeRate = 0.2f;
constexpr float kBrakeReach = 150.0f;      // the brake builds up over the last stretch
constexpr float kFarBrake = 0.05f;
constexpr float kMaxLeadCounted = 10.0f;

float Degrees(float radians)
{
    return radians * (180.0f / kPi);
}

// The unit direction in the horizontal plane; zero for a vertical one.
Vector3d Flat(const Vector3d& v)
{
    Vector3d flat = {v.x, 0.0f, v.z};
    Vec3_Normalize(&flat);
    return flat;
}

struct Rival
{
    GameObject* vehicle = nullptr;
    float distance = kRivalSearch;
};

Rival NearestRival(uint32_t ownSlot, const Vector3d* at)
{
    Rival nearest;
    const uint32_t count = RaceLinks_RacerCount();
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        GameObject* other = slot == ownSlot ? nullptr : RaceLinks_RacerVehicle(slot);
        if (!other)
            continue;
        const float d = Vec3_Distance(at, Vehicle_GetPosition(other));
        if (d < nearest.distance)
            nearest = {other, d};
    }
    return nearest;
}

// How the driver reacts to a rival: the avoidance value b (above 0 changes
// the target speed; above 1 also presses on harder) and the side factor s
// (how far across the track it aims, negative to the other side).
struct Avoidance
{
    bool active = false;
    float b = 0.0f;
    float s = 0.0f;
};

// Which way round the rival, +1 or -1 (0: no way is better): the way the
// line runs on from it, by the turn from the vehicle over the rival to the
// waypoint. A rival standing on the line to the waypoint is judged by the
// waypoint after, and the way once chosen is kept while the driver avoids
// that rival, so that it does not swerve from side to side as it crosses
// the line.
float PassingSide(AiState* state, GameObject* rival, const Vector3d* own, const Vector3d* other, const Waypoint* c)
{
    if (state->avoiding == rival && state->avoidSide != 0.0f)
        return state->avoidSide;
    Vector3d normal;
    Vec3_TriangleNormal(&normal, own, other, Waypoint_GetPosition(c));
    if (normal.y == 0.0f)
        Vec3_TriangleNormal(&normal, own, other, Waypoint_GetPosition(Waypoint_GetNext(c)));
    state->avoiding = rival;
    state->avoidSide = normal.y > 0.0f ? 1.0f : normal.y < 0.0f ? -1.0f : 0.0f;
    return state->avoidSide;
}

Avoidance Avoid(AiState* state, const Rival& rival, const Waypoint* c, float topSpeed, float avoidance)
{
    Avoidance a;
    GameObject* vehicle = state->vehicle;
    if (!rival.vehicle || rival.distance >= kAvoidRange || avoidance == 0.0f)
        return a;
    const Vector3d* own = Vehicle_GetPosition(vehicle);
    const Vector3d* other = Vehicle_GetPosition(rival.vehicle);
    Vector3d toRival;
    Vec3_Sub(&toRival, other, own);
    const Vector3d forward = Flat(*Vehicle_GetForward(vehicle));
    const Vector3d flatToRival = Flat(toRival);
    const float theta = Degrees(std::acos(std::clamp(Vec3_Dot(&forward, &flatToRival), -1.0f, 1.0f)));
    const float n = rival.distance;
    if (!(theta < kAvoidAngle || (theta < kCloseAvoidAngle && n < kCloseAvoidRange)))
        return a;
    a.active = true;

    a.s = std::clamp(PassingSide(state, rival.vehicle, own, other, c) * (1.0f - n / kAvoidRange), -1.0f, 1.0f);

    bool ahead = false;
    if (theta < kAheadAngle && n < kSlowDownRange)
    {
        a.b = 1.0f - n / kSlowDownRange;
        ahead = true;
    }
    else if (theta < kAheadAngle && Vehicle_GetSpeed(vehicle) > 0.25f * topSpeed &&
             Vehicle_GetSpeed(rival.vehicle) < 0.25f * topSpeed)
    {
        a.b = 0.5f;
        ahead = true;
    }
    if (ahead)
    {
        Vector3d unitToRival = toRival;
        Vec3_Normalize(&unitToRival);
        if (Vehicle_GetForward(vehicle)->y > kClimbing || unitToRival.y > kClimbing)
        {
            a.b = 0.0f;
            a.s *= 0.25f;
        }
    }
    if (theta > kAheadAngle)
    {
        a.b = kOvertakeBoost;
        a.s *= 0.5f;
    }
    return a;
}

// A point on the line between the previous and the current waypoint, level
// with the vehicle and a little on, moved across the track by the side factor.
Vector3d AvoidanceTarget(const Vector3d* at, const Waypoint* p, const Waypoint* c, float s, float avoidance)
{
    const Vector3d* pp = Waypoint_GetPosition(p);
    const Vector3d* cp = Waypoint_GetPosition(c);
    const float dp = Vec3_Distance(at, pp);
    const float dc = Vec3_Distance(at, cp);
    // Standing on both waypoints (a path of one) aims at the previous one.
    const float t = dc + dp > 0.0f ? dp / (dc + dp) : 0.0f;
    Vector3d u, point;
    Vec3_Sub(&u, cp, pp);
    Vec3_Lerp(&point, pp, cp, t);
    Vec3_Normalize(&u);
    point = {point.x + u.x * kTargetLead, point.y + u.y * kTargetLead, point.z + u.z * kTargetLead};
    const float h = std::max(Math_Lerp(Waypoint_GetHalfWidth(p), Waypoint_GetHalfWidth(c), t), kMinHalfWidth);
    Vector3d side;
    Vec3_Cross(&side, &u, &g_upAxis);
    Vec3_Normalize(&side);
    const float across = h * avoidance * s;
    return {point.x - side.x * across, point.y - side.y * across, point.z - side.z * across};
}

// The catch-up adjustment on the straight-speed target: a running one adds
// its offset; else a new one may start by how far this racer leads or trails
// player slot 0 in waypoints, from the next frame on.
float CatchUp(AiState* state, uint32_t ownSlot, float target, float topSpeed)
{
    if (state->catchUpTime > 0.0f)
    {
        state->catchUpTime -= Game_GetFrameTime();
        return target + state->catchUpOffset;
    }
    if (ownSlot == 0 || RaceLinks_IsRaceOver() || state->skill == 0)
        return target;
    GameObject* reference = RaceLinks_RacerVehicle(0);
    const AiState* referenceState = reference ? Vehicle_GetAiState(reference) : nullptr;
    if (!referenceState || !referenceState->waypoint)
        return target;
    const float n = static_cast<float>(Waypoint_GetCount());
    const float r = n * static_cast<float>(Vehicle_GetLap(reference)) + Waypoint_GetOrder(referenceState->waypoint);
    const float s = n * static_cast<float>(Vehicle_GetLap(state->vehicle)) + Waypoint_GetOrder(state->waypoint);
    const float lead = s - r;
    if (lead > 0.0f && lead != n - 1.0f && (state->skill & kAISkillWhileBehind))
    {
        const float d = std::min(lead, kMaxLeadCounted);
        state->catchUpTime = d * ((Math_RandomSigned() + 0.5f) * state->behindRange + state->behindBias);
        state->catchUpOffset = topSpeed * state->behindSpeedScale;
    }
    else if (lead < 0.0f && (state->skill & kAISkillWhileAhead))
    {
        const float d = std::min(-lead, kMaxLeadCounted);
        state->catchUpTime = d * ((Math_RandomSigned() + 0.5f) * state->aheadRange + state->aheadBias);
        state->catchUpOffset = topSpeed * state->aheadSpeedScale;
    }
    return target;
}

void Throttle(AiState* state, float target, float b)
{
    GameObject* vehicle = state->vehicle;
    const float dt = Game_GetFrameTime();
    const float speed = Vehicle_GetSpeed(vehicle);
    if (Vehicle_GetWheelsInContact(vehicle) == 0)
    {
        Vehicle_SetBraking(vehicle, 0);
        state->brakeRamp = 0.0f;
        state->throttle = 0.0f;
    }
    else if (target > speed)
    {
        Vehicle_SetBraking(vehicle, 0);
        state->brakeRamp = 0.0f;
        state->throttle -= kAccelerateRate * dt;
        if (b > 1.0f)
            state->throttle -= b * dt;
    }
    else if (target < speed)
    {
        float f = 1.0f - -state->planeDistance / kBrakeReach;
        f = f > 1.0f ? 1.0f : f < 0.0f ? kFarBrake : f;
        state->brakeRamp = std::min(state->brakeRamp + kBrakeRate * dt, f * f);
        state->throttle = state->brakeRamp;
        Vehicle_SetBraking(vehicle, 1);
    }
    else
        state->throttle = 0.0f;
    state->throttle = std::clamp(state->throttle, -1.0f, 1.0f);
}
} // namespace

void Ai_UpdateRace(AiState* state)
{
    GameObject* vehicle = state->vehicle;
    const Waypoint* c = state->waypoint;
    if (!c)
    {
        // No path to follow: roll to a stop.
        state->steer = 0.0f;
        state->handbrake = 0;
        Throttle(state, 0.0f, 0.0f);
        return;
    }
    const Waypoint* p = Waypoint_GetPrevious(c);
    const float topSpeed = Vehicle_GetTopSpeed(vehicle);
    const float avoidance = GameData_GetVehicleAvoidance();
    const float remaining = -state->planeDistance;
    const Vector3d* at = Vehicle_GetPosition(vehicle);
    const uint32_t ownSlot = RaceLinks_PlayerSlot(Vehicle_GetPlayer(vehicle));

    const Avoidance a = Avoid(state, NearestRival(ownSlot, at), c, topSpeed, avoidance);
    if (!a.active)
        state->avoiding = nullptr;
    state->target = a.active ? AvoidanceTarget(at, p, c, a.s, avoidance) : *Waypoint_GetPosition(c);

    Vector3d toTarget;
    Vec3_Sub(&toTarget, &state->target, at);
    const Vector3d direction = Flat(toTarget);
    const Vector3d forward = Flat(*Vehicle_GetForward(vehicle));
    const float k = direction.z * forward.x - direction.x * forward.z; // (direction × forward).y
    const bool cornerZone = remaining < Waypoint_GetBrakeDistance(c);
    state->handbrake = 0;
    if (std::fabs(k) <= kSteerDeadBand)
        state->steer = 0.0f;
    else
    {
        state->steer = k * (cornerZone ? kCornerSteerGain : kStraightSteerGain);
        if (avoidance != 0.0f && std::fabs(k) > kHardTurn && Vehicle_GetSpeed(vehicle) > kHandbrakeSpeed)
        {
            state->steer = k;
            state->handbrake = 1;
        }
    }
    state->steer = std::clamp(state->steer, -1.0f, 1.0f);

    const float corner = Waypoint_GetCornerSpeed(c) * topSpeed;
    const bool deathRace = GameMode_Get() == GAME_MODE_DEATH_RACE;
    float target;
    if (cornerZone)
        target = corner;
    else if (a.b > 0.0f)
        target = std::min(corner, 0.5f * topSpeed) * a.b;
    else
    {
        target = Waypoint_GetStraightSpeed(c) * topSpeed;
        if (!deathRace)
            target = CatchUp(state, ownSlot, target, topSpeed);
    }
    if (deathRace)
        target *= state->deathRaceScale;
    Throttle(state, target, a.b);
}
