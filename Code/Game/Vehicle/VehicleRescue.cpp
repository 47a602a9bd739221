// The ground under the vehicle each frame, and the rescue that puts a
// vehicle back on the track: at a waypoint behind its driver's, or at the
// level's respawn point that suits the game mode.
#include "Game/Vehicle/VehicleInternal.h"

#include "Game/Ai/Ai.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Mode/GameMode.h"
#include "Game/Waypoint/Waypoint.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Graph/Node.h"

#include <algorithm>

namespace
{
constexpr float kProbeAbove = 0.5f;
constexpr float kProbeBelow = 50.0f;
constexpr uint32_t kRescueGround = 2; // ground kind a vehicle is taken off
constexpr float kBadGroundLimit = 0.5f;
constexpr float kFadeRate = 4.0f; // a quarter of a second to black
constexpr float kDropAbove = 1.0f;
constexpr float kDropBelow = 100.0f;
constexpr float kNoRivalDistanceSq = 100000000.0f;
constexpr float kFarDistanceSq = 1000000000.0f;
constexpr float kRescueTurboSpeed = 180.0f;

struct Place
{
    Vector3d position;
    Vector3d up;
    Vector3d forward;
};

// At the waypoint behind the driver's (a human still racing one further
// back), scattered within the reset radius; false without a path.
bool WaypointPlace(const Vehicle* v, Place* place)
{
    const Waypoint* w = v->aiState ? Ai_GetPreviousWaypoint(v->aiState) : nullptr;
    if (w && !v->isComputer && v->driveState != kVehicleFinished)
        w = Waypoint_GetPrevious(w);
    if (!w)
        return false;
    // The smaller limit wins, so the scatter does not exceed the half width of the track there. A
    // reset radius of 8 at a half width of 5 scatters by 5. The height is left to DropOntoGround.
    const float r = std::min(GameData_GetVehicleResetRadius(), Waypoint_GetHalfWidth(w));
    place->position = *Waypoint_GetPosition(w);
    place->position.x += Math_RandomSigned() * r;
    place->position.z += Math_RandomSigned() * r;
    place->up = g_upAxis;
    place->forward = *Waypoint_GetTravelDirection(w);
    return true;
}

float NearestRivalDistanceSq(GameObject* object, const Vector3d* point)
{
    float nearest = kNoRivalDistanceSq;
    bool found = false;
    for (uint32_t slot = 0; slot < RaceLinks_RacerCount(); ++slot)
    {
        GameObject* rival = RaceLinks_RacerVehicle(slot);
        if (!rival || rival == object)
            continue;
        Vector3d at;
        Object_GetPosition(rival, &at, nullptr, nullptr);
        const float d = Vec3_DistanceSq(&at, point);
        // The first rival replaces the starting value even if it is farther away, so that value is
        // returned only when there is no rival.
        nearest = found ? std::min(nearest, d) : d;
        found = true;
    }
    return nearest;
}

// In battle the point farthest from its nearest rival, else the nearest point;
// the earlier point on a tie. False without respawn points.
bool RespawnPlace(GameObject* object, const Vehicle* v, Place* place)
{
    const VehicleRaceHooks& hooks = VehicleHooks();
    // Both hooks are needed. Without them the count is 0 and the rescue falls back to the
    // waypoint.
    const uint32_t count = hooks.respawnCount && hooks.respawnPoint ? hooks.respawnCount() : 0;
    const bool battle = GameMode_Get() == GAME_MODE_BATTLE;
    GameObject* best = nullptr;
    // Battle looks for the largest value, so it starts below any squared distance. Other modes
    // look for the smallest, so a point about 31600 units away or more is not chosen.
    float bestValue = battle ? -1.0f : kFarDistanceSq;
    for (uint32_t i = 0; i < count; ++i)
    {
        GameObject* point = hooks.respawnPoint(i);
        if (!point)
            continue;
        Vector3d at;
        Object_GetPosition(point, &at, nullptr, nullptr);
        // If the nearest rivals of two points are at squared distances 400 and 900, battle takes
        // the second point. Other modes ignore rivals and measure from the vehicle.
        const float value = battle ? NearestRivalDistanceSq(object, &at) : Vec3_DistanceSq(&at, &v->position);
        if (battle ? value > bestValue : value < bestValue)
        {
            best = point;
            bestValue = value;
        }
    }
    if (!best)
        return false;
    Object_GetPosition(best, &place->position, &place->up, &place->forward);
    return true;
}

// Leaves the position 1 unit above the ground found between 1 above and 100 below it. A place at
// height 20 over ground at 12 ends at 13. With no ground in reach the height stays as it was.
void DropOntoGround(Vector3d* position)
{
    const Vector3d from = {position->x, position->y + kDropAbove, position->z};
    const Vector3d to = {position->x, position->y - kDropBelow, position->z};
    Vector3d hit, normal;
    if (KhPick_LineTest(Objects_GetWorld(), &from, &to, &hit, &normal))
        position->y = hit.y + kDropAbove;
}

void SetScreenFade(const Vehicle* v, float level)
{
    if (v->player && VehicleHooks().setScreenFade)
        VehicleHooks().setScreenFade(v->player, level);
}

// The turbo speed goes to a fixed value, not to zero like the rest.
void ClearRaceItems(Vehicle* v)
{
    v->turboTime = 0.0f;
    v->turboSpeed = kRescueTurboSpeed;
    v->heldItem = 0;
    v->turboLevel = 0;
    v->invulnerable = 0;
    v->shieldTime = 0.0f;
}
} // namespace

void Vehicle_SetWheelsShown(GameObject* object, uint32_t shown)
{
    const KhVehicle* k = VehicleOf(object)->khVehicle;
    // A wheel without a node is skipped.
    for (uint32_t i = 0; i < KhVehicle_GetWheelCount(k); ++i)
        if (Node* wheel = KhVehicle_GetWheelNode(k, i))
            Node_SetFlags(wheel, kNodeHidden, shown ? 0 : 1);
}

// Finds the ground, lets its kind work on the vehicle, and gathers the time on bad ground that
// Vehicle_Rescue weighs. Without the test, the ground object and height of the last probe stay in
// use.
void Vehicle_CheckGround(GameObject* object, uint32_t test)
{
    Vehicle* v = VehicleOf(object);
    const float dt = Game_GetFrameTime();
    // Comes first, as the steps below read position and speed from the record.
    Vehicle_SampleState(object);
    if (test)
    {
        const Vector3d from = {v->position.x, v->position.y + kProbeAbove, v->position.z};
        const Vector3d to = {v->position.x, v->position.y - kProbeBelow, v->position.z};
        Vector3d hit, normal;
        if (Havok::Primitive* primitive = KhPick_LineTest(Objects_GetWorld(), &from, &to, &hit, &normal))
        {
            v->liquidPoint = hit;
            v->groundNormal = normal;
            v->groundObject = static_cast<GameObject*>(KhPick_GetHitUserData(primitive));
            v->groundFound = 1;
        }
        else
        {
            v->badGroundTime += dt;
            v->groundFound = 0;
        }
    }
    else
    {
        // Only x and z follow the vehicle. The height remains that of the last hit.
        v->liquidPoint.x = v->position.x;
        v->liquidPoint.z = v->position.z;
    }
    const VehicleRaceHooks& hooks = VehicleHooks();
    if (v->groundObject && hooks.isGround && hooks.isGround(v->groundObject))
    {
        v->groundType = hooks.groundKind ? hooks.groundKind(v->groundObject) : 0;
        // Time on this kind adds up over the frames. Touching another kind of ground sets it back
        // to zero, so short visits are not summed.
        if (v->groundType == kRescueGround)
            v->badGroundTime += dt;
        else
        {
            v->badGroundTime = 0.0f;
            // Only a vehicle above its top speed is slowed, and the whole velocity is scaled,
            // vertical part included. The factor applies once per call: 0.98 takes a speed of 50
            // to 49.
            if (v->speed > Vehicle_GetTopSpeed(object) && hooks.groundDragFactor && object->body)
            {
                Vector3d velocity;
                KhRigidBody_GetLinearVelocity(object->body, &velocity);
                Vec3_Scale(&velocity, &velocity, hooks.groundDragFactor(v->groundObject));
                KhRigidBody_SetLinearVelocity(object->body, &velocity);
            }
            // Gathered only while the penalty is switched on. Vehicle_GetRaceTimeWithPenalty adds
            // it to the result.
            if (v->groundType != 0 && GameData_GetOffroadPenalty())
                v->offroadTime += dt;
        }
    }
    // A wreck or a vehicle in its penalty animation is not rescued from here, but its time on bad
    // ground goes on counting, so the fade can begin as soon as the animation ends.
    if (!IsWrecked(v) && v->animState != kVehicleAnimPenalty)
        Vehicle_Rescue(object, &v->badGroundTime, kBadGroundLimit);
}

// With a timer, the rescue waits until the timer passes the threshold, fades the screen over
// several calls and then moves the vehicle. With null it does everything in this one call and the
// threshold is ignored.
void Vehicle_Rescue(GameObject* object, float* timer, float threshold)
{
    Vehicle* v = VehicleOf(object);
    const float dt = Game_GetFrameTime();
    if (timer && *timer <= threshold)
    {
        // Back on good ground the fade level sinks by one per second, a quarter of the rate at
        // which it rises.
        v->rescueBlockTime = std::max(v->rescueBlockTime - dt, 0.0f);
        return;
    }
    // A player out of lives is pinned in place and not moved back.
    if (v->player && RaceLinks_PlayerLives(v->player) < 1)
    {
        KhRigidBody_SetPinned(object->body, 1);
        return;
    }
    if (timer)
    {
        // A frame time of 0.125 adds 0.5, so the second call reaches 1 and the vehicle is moved.
        // The caller's timer is left alone until then, which keeps the fade going from frame to
        // frame.
        v->rescueBlockTime = std::min(v->rescueBlockTime + kFadeRate * dt, 1.0f);
        Vehicle_PlayFallVoice(object);
        SetScreenFade(v, v->rescueBlockTime);
        if (v->rescueBlockTime < 1.0f)
            return;
    }
    Place place{};
    // With nowhere to go the vehicle stays where it is.
    if (RespawnPlace(object, v, &place) || WaypointPlace(v, &place))
    {
        DropOntoGround(&place.position);
        Object_SetPosition(object, &place.position, &place.up, &place.forward);
    }
    // Undoes an earlier pin and stops the old motion, so the vehicle does not carry its fall or
    // spin to the new place.
    KhRigidBody_SetPinned(object->body, 0);
    KhRigidBody_ZeroVelocities(object->body);
    if (VehicleHooks().detachEffects)
        VehicleHooks().detachEffects(object);
    ClearRaceItems(v);
    Vehicle_SetWheelsShown(object, 1);
    // Vehicle_CheckGround leaves wrecks out, so this is reached by other calls, such as the one
    // for falling below the floor. The weapon is shown again because melee input ignores a hidden
    // one.
    if (IsWrecked(v))
    {
        v->animState = kVehicleAnimNone;
        v->animPriority = 0;
        Vehicle_Repair(object, 100.0f);
        Vehicle_SetMeleeShown(object, 1);
    }
    // Without this the next call would still be past the threshold and rescue the vehicle again.
    if (timer)
        *timer = 0.0f;
    RaceCamera* camera = v->player ? RaceLinks_PlayerCamera(v->player) : nullptr;
    // The camera is left alone after the race, for a finished driver and while looking back.
    if (camera && !RaceLinks_IsRaceOver() && v->driveState != kVehicleFinished &&
        RaceCamera_GetMode(camera) != kRaceCameraRearView)
        RaceCamera_Reset(camera);
    // Also sets the full fade for a rescue with a null timer, which skipped the gradual one.
    SetScreenFade(v, 1.0f);
}

// A race time of 90 with 4 off the road gives 94 while the penalty is on and 90 while it is off.
// The pickups' bonusTime is not part of it.
float Vehicle_GetRaceTimeWithPenalty(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    return v->raceTime + (GameData_GetOffroadPenalty() ? v->offroadTime : 0.0f);
}
