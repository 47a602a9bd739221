// The driver's other buttons: stunts, the horn, melee, the rescue on demand,
// the skip-waypoint cheat and the jukebox.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Sound/Sound.h"
#include "Game/Ai/Ai.h"
#include "Game/Data/Progress.h"
#include "Game/Random/GameRandom.h"
#include "Game/Waypoint/Waypoint.h"
#include "Objects/Physics/Physics.h"

namespace
{
constexpr float kRescueBelowSpeed = 7.5f;
constexpr float kJukeboxPress = 0.25f;
constexpr float kSkipDrop = 100.0f;
constexpr float kSkipSpeedShare = 0.25f;

// The null test on hornVoice keeps a held button from starting a second voice. A wreck loses its
// horn even with the button down.
void UpdateHorn(GameObject* object, Vehicle* v)
{
    // A vehicle without a horn button (a computer's) leaves its horn to its driver.
    if (!v->actions[kVehicleActionHorn])
        return;
    if (ActionHeld(v, kVehicleActionHorn) && !IsWrecked(v))
    {
        if (!v->hornVoice)
            Vehicle_StartHorn(object);
    }
    else
        Sound_Release(&v->hornVoice);
}

// One step per press: the latch is cleared only when both actions are at or below 0.25. A value of
// 0.3 steps once, staying there does nothing more, and 0.2 arms it again. Going straight from one
// button to the other does not step, and the previous button wins when both are down.
void UpdateJukebox(Vehicle* v)
{
    int32_t step = 0;
    if (ActionValue(v, kVehicleActionJukeboxPrev) > kJukeboxPress)
        step = -1;
    else if (ActionValue(v, kVehicleActionJukeboxNext) > kJukeboxPress)
        step = 1;
    if (step == 0)
    {
        v->jukeboxKeyHeld = 0;
        return;
    }
    if (!v->jukeboxKeyHeld && VehicleHooks().jukeboxStep)
        VehicleHooks().jukeboxStep(step);
    v->jukeboxKeyHeld = 1;
}
} // namespace

void Vehicle_HandleInput(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    Vehicle_HandleStuntControls(object, dt);
    UpdateHorn(object, v);
    Vehicle_HandleMeleeInput(object, dt);
    if (ActionState(v, kVehicleActionRescue) == KI_ACTION_PRESSED && v->speed < kRescueBelowSpeed)
        Vehicle_Rescue(object, nullptr, 0.0f);
    // A press skips one waypoint; holding the second action as well skips again on every call.
    if (Cheat_IsSkipWaypointEnabled() && ActionHeld(v, kVehicleActionSkipWaypoint) &&
        (ActionState(v, kVehicleActionSkipWaypoint) == KI_ACTION_PRESSED || ActionHeld(v, kVehicleActionSkipWaypoint2)))
        Vehicle_SkipToNextWaypoint(object);
    UpdateJukebox(v);
}

void Vehicle_SkipToNextWaypoint(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    // The target comes from the waypoint follower, so a vehicle without one stays where it is.
    const Waypoint* w = v->aiState ? Ai_GetCurrentWaypoint(v->aiState) : nullptr;
    if (!w || !object->body)
        return;
    Vector3d p = *Waypoint_GetPosition(w);
    // Scatters the arrival point around the waypoint: a draw of 0 gives -5, a draw of 9 gives 4.
    p.x += static_cast<float>(GameRandom_Below(10) - 5);
    p.z += static_cast<float>(GameRandom_Below(10) - 5);
    const Vector3d below = {p.x, p.y - kSkipDrop, p.z};
    Vector3d hit, normal;
    // Set down 1 above the ground found within 100 below; with no hit the waypoint's own height is
    // kept.
    if (KhPick_LineTest(Objects_GetWorld(), &p, &below, &hit, &normal))
        p = {hit.x, hit.y + 1.0f, hit.z};
    const Vector3d* direction = Waypoint_GetTravelDirection(w);
    Object_SetPosition(object, &p, &g_upAxis, direction);
    Vector3d velocity;
    // A quarter of the speed is kept, turned along the track: 40 becomes 10.
    Vec3_Scale(&velocity, direction, v->speed * kSkipSpeedShare);
    KhRigidBody_SetLinearVelocity(object->body, &velocity);
    const Vector3d still = {0.0f, 0.0f, 0.0f};
    // Spin from before the jump would otherwise carry on at the new place.
    KhRigidBody_SetAngularVelocity(object->body, &still);
}
