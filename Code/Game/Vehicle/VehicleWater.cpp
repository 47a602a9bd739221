// The shadow under the vehicle, the splash animations, and riding the waves
// with a wake.
#include "Game/Vehicle/VehicleInternal.h"

#include "Game/Effects/Effects.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Anim/AnimTrigger.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"
#include "Scene/Liquid/Liquid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Draws the shadow and, for vehicles with a wake texture, floats the visual node on the liquid;
// the others only switch their splash triggers by wheel contact. Vehicle_UpdateWater decides
// between the two, and Vehicle_UpdateSplash works out a target pose, smooths it and writes it to
// the node. The float fields hold the smoothed pose between frames, so each step starts from the
// last result. The wake is spawned last because it reads the pose and the liquid height stored
// just before.
constexpr float kShadowLift = 0.05f;
// SetSplash picks these by position: the first two go off together when one wheel is left in
// contact, and the third stays on.
constexpr const char* kSplashTriggers[] = {"***Spray", "***Froth", "***Splash"};

void SetSplash(GameObject* object, uint32_t first, uint32_t count, int on)
{
    if (!object->animSet)
        return;
    for (uint32_t i = first; i < first + count; ++i)
        AnimTrigger_EnableByName(object->animSet, kSplashTriggers[i], on);
}

void LatchSplash(GameObject* object, Vehicle* v, uint32_t on)
{
    // The triggers are looked up by name only when the state changes, not on every frame.
    if (v->splashActive == on)
        return;
    v->splashActive = on;
    SetSplash(object, 0, 3, on ? 1 : 0);
}

// The light's shift of the shadow: each term away from the light, by s.
float Shift(float light, float s)
{
    // With s = 0.5, a light of 0.2 gives 0.7 and -0.2 gives -0.7. A light of exactly 0 counts as
    // positive.
    return light + (light < 0.0f ? -s : s);
}

void DrawShadow(GameObject* object, Vehicle* v)
{
    const float h = std::max(v->position.y - v->liquidPoint.y, 0.0f);
    // The first half unit of height changes nothing. At a height of 2 this is 1.5: the shadow
    // grows by 0.75 each way and its colour is 0.4, and from 3.5 on the colour is 0.
    const float hAbove = h < 0.5f ? 0.0f : h - 0.5f;
    BatchTexture* texture = v->shadowTexture;
    float size[2] = {v->shadowWorldWidth + 0.5f * hAbove, v->shadowWorldHeight + 0.5f * hAbove};
    if (!texture)
    {
        texture = Effects_GetVehicleShadow();
        size[0] = 3.0f + 0.5f * hAbove;
        size[1] = 4.0f + 0.5f * hAbove;
    }
    const float c = 0.8f * (1.0f - std::min(hAbove, 3.0f) / 3.0f);
    const float colour[4] = {c, c, c, 1.0f};
    const float s = std::min(0.5f * hAbove, 3.0f);
    const float shift[2] = {Shift(v->shadowLightDir[0], s), Shift(v->shadowLightDir[1], s)};
    Vector3d centre = {v->liquidPoint.x, v->liquidPoint.y + kShadowLift, v->liquidPoint.z};
    Vector3d normal = v->groundNormal;
    // A shifted shadow may lie over other ground, so the place is picked again from 3 above to 50
    // below. If nothing is hit, the old height and normal stay.
    if (shift[0] != 0.0f || shift[1] != 0.0f)
    {
        centre.x += shift[0];
        centre.z += shift[1];
        const Vector3d from = {centre.x, centre.y + 3.0f, centre.z};
        const Vector3d to = {centre.x, centre.y - 50.0f, centre.z};
        Vector3d hit, hitNormal;
        if (Objects_GetWorld() && KhPick_LineTest(Objects_GetWorld(), &from, &to, &hit, &hitNormal))
        {
            centre = {hit.x, hit.y + kShadowLift, hit.z};
            normal = hitNormal;
        }
    }
    // Two cross products lay the forward direction flat on the ground, so the quad turns with the
    // vehicle but does not tilt with it.
    Vector3d across, along;
    Vec3_Cross(&across, &normal, &v->forward);
    Vec3_Cross(&along, &across, &normal);
    QuadBatch_AddOriented(nullptr, texture, &centre, &normal, &along, colour, size);
}

void SpawnWake(Vehicle* v, float s30, const Vector3d* surfaceNormal)
{
    Vector3d heading = v->forward;
    Vec3_Normalize(&heading);
    Vector3d velocity;
    // Speed counts twice, as s30 grows with it: 15 gives 15 * 0.5 * 0.5 = 3.75, and 30 gives 15.
    Vec3_Scale(&velocity, &heading, v->speed * 0.5f * s30);
    velocity.x += Math_RandomRange(-0.4f, 0.4f);
    velocity.z += Math_RandomRange(-0.4f, 0.4f);
    velocity.y = 0.0f;
    const Vector3d at = {v->position.x, v->liquidPoint.y + 0.25f, v->position.z};
    const float size[2] = {v->wakeWidth + s30 + Math_RandomRange(-0.4f, 0.4f),
                           v->wakeLength + s30 + Math_RandomRange(-0.4f, 0.4f)};
    float alpha = v->wakeColour[3] * std::min(v->speed / 10.0f, 1.0f) + Math_RandomRange(-0.4f, 0.4f);
    // Limited after the random part, so even a slow vehicle's wake keeps an alpha of at least 0.5.
    alpha = std::max(std::min(alpha, 1.0f), 0.5f);
    Particle* p = Vehicle_SpawnCountedParticle(nullptr, v->wakeTexture, &at, &velocity, size, v->wakeColour[0],
                                               v->wakeColour[1], v->wakeColour[2], alpha, 2.0f, kVehicleEffectLimit,
                                               &v->effectParticleCounts[kVehicleEffectWake]);
    if (!p)
        return;
    Particle_SetBatched(p, 1);
    Particle_SetGrowth(p, Math_RandomRange(3.0f, 4.0f));
    Particle_SetSpin(p, Math_RandomRange(-5.0f, 5.0f));
    Particle_SetFadeFlags(p, 1, 0);
    // Uses the facing stored in this same frame, so the wake must be spawned after waterAt is
    // written.
    Particle_SetOrientation(p, 1, &v->waterAt, surfaceNormal);
    Particle_SetDrag(p, 10.0f);
}

void WaterDrag(GameObject* object, Vehicle* v, float dt)
{
    // Only a vehicle with no throttle at all is slowed by the water; the least throttle skips the
    // turning below as well.
    if (!object->body || v->throttle != 0.0f)
        return;
    KhRigidBody_ScaleVelocities(object->body, 0.1f);
    if (v->speed >= 10.0f || v->steer == 0.0f)
        return;
    KhRigidBody_ScaleVelocities(object->body, 0.25f);
    Vector3d spin;
    KhRigidBody_GetAngularVelocity(object->body, &spin);
    // Steering turns the body directly at low speed. With steer 0.5 and a frame time of 0.02 the
    // spin changes by -2 * 0.2 = -0.4.
    spin.y = Math_Lerp(spin.y, spin.y - 4.0f * v->steer, 10.0f * dt);
    KhRigidBody_SetAngularVelocity(object->body, &spin);
}
} // namespace

// Lands exactly on the target once within a step, which is what lets Vehicle_SmoothWaterPoint
// compare its offset with 0.
float Math_StepTowards(float value, float target, float step)
{
    if (std::fabs(target - value) <= step)
        return target;
    return value + (target > value ? step : -step);
}

void Vehicle_GetWaterTarget(const Vehicle* v, float surface, const Vector3d* surfaceNormal, float s30, Vector3d* point,
                            Vector3d* facing, Vector3d* up)
{
    *point = {v->position.x, v->position.y + surface - 0.25f - 0.25f * (1.0f - s30), v->position.z};
    *up = *surfaceNormal;
    // The cross product with the surface normal gives a facing that lies in the surface and still
    // follows the vehicle's side.
    Vec3_Cross(facing, &v->side, surfaceNormal);
}

void Vehicle_BlendWaterFrame(GameObject* object, const Vehicle* v, const Vector3d* surfaceNormal, Vector3d* facing,
                             Vector3d* up)
{
    Vector3d at, nodeUp = {0.0f, 1.0f, 0.0f};
    if (object->node)
        Node_GetWorldOrientation(object->node, &at, &nodeUp);
    // Measures how far the node leans: an up.y of 1 gives 0, 0.975 gives 0.5, and 0.95 or less
    // gives 1, where the body's own directions replace the water's.
    float k = std::min(std::max(20.0f - 20.0f * nodeUp.y, 0.0f), 1.0f);
    if (v->animState == kVehicleAnimFallSmall || v->animState == kVehicleAnimFallLarge)
        k = 0.0f;
    Vec3_Lerp(facing, facing, &v->forward, k);
    // Speed adds a second share of the body's direction, up to one half at 60, even when the node
    // stands upright.
    Vec3_Lerp(facing, facing, &v->forward, 0.5f * std::min(v->speed, 60.0f) / 60.0f);
    Vec3_Lerp(up, surfaceNormal, &v->up, k);
}

// Smooths by moving an offset towards the gap between the last float position and the target, then
// following that offset. It relies on floatPosition still holding the previous frame's result.
void Vehicle_SmoothWaterPoint(Vehicle* v, const Vector3d* target, float step, Vector3d* out)
{
    Vector3d gap;
    Vec3_Sub(&gap, target, &v->floatPosition);
    v->floatOffset = {Math_StepTowards(v->floatOffset.x, gap.x, step), Math_StepTowards(v->floatOffset.y, gap.y, step),
                      Math_StepTowards(v->floatOffset.z, gap.z, step)};
    if (v->floatOffset.x == 0.0f && v->floatOffset.y == 0.0f && v->floatOffset.z == 0.0f)
        *out = *target;
    else
    {
        Vector3d goal;
        Vec3_Add(&goal, &v->floatPosition, &v->floatOffset);
        Vec3_MoveTowards(out, &v->floatPosition, &goal, std::min(25.0f * step, 1.0f));
    }
    if (Vec3_Length(&v->floatOffset) > 1.0f)
        Vec3_Normalize(&v->floatOffset);
    // Only the height keeps its smoothing. Sideways the float stays with the target, or the visual
    // would trail behind a moving vehicle.
    out->x = target->x;
    out->z = target->z;
    out->y = std::max(out->y, v->liquidPoint.y);
}

void Vehicle_UpdateWater(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    // First person, no ground found or a cleared shadow flag skips everything, so the float and
    // the splash keep their last state meanwhile.
    if (!(object->flags & kObjectShadow) || v->groundFound != 1 || v->firstPersonView)
        return;
    DrawShadow(object, v);
    if (v->wakeTexture)
    {
        Vehicle_UpdateSplash(object, dt);
        return;
    }
    if (v->wheelsInContact >= 4)
        LatchSplash(object, v, 1);
    else
        LatchSplash(object, v, 0);
}

void Vehicle_UpdateSplash(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    const float s30 = std::min(v->speed, 30.0f) / 30.0f;
    float surface = 0.0f;
    Vector3d surfaceNormal = {0.0f, 1.0f, 0.0f};
    Liquid_Sample(v->liquidPoint.x, v->liquidPoint.z, &surface, &surfaceNormal);
    Vector3d nodeAt = v->position;
    if (object->node)
        Node_GetWorldPosition(object->node, &nodeAt);
    // Saved before the new test, so for the rest of the frame the two flags together show an entry
    // or an exit.
    v->wasInWater = v->inWater;
    v->inWater = surface > nodeAt.y - 0.5f ? 1 : 0;

    // Out of the water these stay the body's own pose, so the smoothing below leads the visual
    // back to it without a jump.
    Vector3d point = v->position, facing = v->forward, up = v->up;
    if (v->inWater)
    {
        Vehicle_GetWaterTarget(v, surface, &surfaceNormal, s30, &point, &facing, &up);
        Vehicle_BlendWaterFrame(object, v, &surfaceNormal, &facing, &up);
        WaterDrag(object, v, dt);
    }
    Vector3d floatPoint;
    Vehicle_SmoothWaterPoint(v, &point, 1.5f * dt, &floatPoint);
    Vec3_Lerp(&v->floatAt, &v->floatAt, &facing, 15.0f * dt);
    Vec3_Lerp(&v->floatUp, &v->floatUp, &up, 10.0f * dt);
    // Only the visual node is placed here. The body is left where the physics has it.
    if (Node* visual = v->khVehicle ? KhVehicle_GetVisualNode(v->khVehicle) : nullptr)
    {
        Node_SetWorldPosition(visual, &floatPoint);
        Node_SetWorldOrientation(visual, &v->floatAt, &v->floatUp);
    }
    v->waterPoint = point;
    v->waterAt = facing;
    v->waterUp = up;
    v->floatPosition = floatPoint;
    // The order matters: the smoothing above uses the height without the surface added, and the
    // wake below uses it with.
    v->liquidPoint.y += surface;

    if (!v->inWater)
    {
        v->splashActive = 0;
        SetSplash(object, 0, 3, 0);
        return;
    }
    if (v->wheelsInContact >= 2)
    {
        LatchSplash(object, v, 1);
        v->wakeSpawnTimer -= dt;
        if (v->wakeSpawnTimer < 0.0f)
        {
            // The wait shrinks with speed: one second when standing, 1/11 at a speed of 10, and
            // 1/31 from 30 on.
            v->wakeSpawnTimer = 1.0f / (std::min(v->speed, 30.0f) + 1.0f);
            SpawnWake(v, s30, &surfaceNormal);
        }
    }
    else if (v->wheelsInContact == 1)
    {
        // Clearing the latch here makes LatchSplash switch all three on again once a second wheel
        // touches. With no wheel in contact neither branch runs and the triggers stay as they
        // were.
        if (v->splashActive)
        {
            v->splashActive = 0;
            SetSplash(object, 0, 2, 0);
        }
        SetSplash(object, 2, 1, 1);
    }
}
