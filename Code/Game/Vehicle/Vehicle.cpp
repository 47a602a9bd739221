// The vehicle record's life: construction around a physics vehicle, the
// controller's actions, destruction of everything it owns, the motion sample
// and the small operations on damage, top speed, turbo and position.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Data/GameData.h"
#include "Interface/KiController.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cstring>

namespace
{
// Ties a record to a vehicle object as its type data, fills it from the physics vehicle and
// releases it again with what it owns. Vehicle_SampleState copies the motion out of the physics
// vehicle, and the turbo push works from that copy, so a sample has to come first. Damage goes
// both ways: the physics vehicle answers how much a hit took, the record's meter falls by that,
// and the resulting stage is sent back.
constexpr const char* kActionNames[kVehicleActionCount] = {
    "TurnLeft",      "TurnRight",     "Accelerate",    "Reverse",       "ReverseBrake",  "Handbrake",
    "GearUp",        "GearDown",      "RearView",      "ChangeView",    "UseTurbo",      "Horn",
    "CoolBrakes",    "Rescue",        "MeleeAttack1",  "MeleeAttack2",  "MeleeAttack3",  "MeleeAttack4",
    "StuntTrigger1", "StuntTrigger2", "StuntHigh",     "StuntLow",      "StuntLeft",     "StuntRight",
    "SkipWaypoint",  "SkipWaypoint2", "JukeboxPrev",   "JukeboxNext",   "FeAction",
};

constexpr float kStartBestLapTime = 1000000.0f;
constexpr float kDamageStage2Below = 25.0f;
constexpr float kDamageStage1Below = 50.0f;
constexpr float kDamageFlashPerPoint = 0.05f;
constexpr float kDamageFlashMax = 2.0f;
constexpr float kTurboImpulse = 200.0f;
constexpr float kParkedAbove = 1000.0f;
constexpr float kDropProbeHeight = 150.0f;
constexpr float kDropLift = 5.0f;
constexpr float kJoltDamage = 15.0f;

VehicleGroundSpeedFn g_groundSpeed;
} // namespace

void Vehicle_Constructor(GameObject* object, void*, uintptr_t khVehicle)
{
    auto* v = static_cast<Vehicle*>(Mem_Calloc(sizeof(Vehicle), alignof(Vehicle)));
    // Without memory the object is left with no record, a case the destructor checks for.
    if (!v)
        return;
    Object_SetTypeData(object, v);
    object->gameTag = 1;
    v->khVehicle = reinterpret_cast<KhVehicle*>(khVehicle);
    v->driveState = kVehicleHuman;
    const KhVehicle* k = v->khVehicle;
    // These rates are copied once, here, so a later change to the physics vehicle's settings has
    // to be copied into the record as well.
    v->steerLeftSpeed = KhVehicle_GetSteerLeftSpeed(k);
    v->steerRightSpeed = KhVehicle_GetSteerRightSpeed(k);
    v->steerDecay = KhVehicle_GetSteerDecay(k);
    v->steerAnalogSpeed = KhVehicle_GetSteerAnalogSpeed(k);
    v->steerAnalogCutoffSpeed = KhVehicle_GetSteerAnalogCutoffSpeed(k);
    v->accelerateSpeed = KhVehicle_GetAccelerateSpeed(k);
    v->brakeSpeed = KhVehicle_GetBrakeSpeed(k);
    v->accelerateBrakeDecay = KhVehicle_GetAccelerateBrakeDecay(k);
    v->bestLapTime = kStartBestLapTime;
    // stuntName needs room for at least 9 bytes: eight characters and the terminator.
    std::strcpy(v->stuntName, "No stunt");
    if (object->animSet)
    {
        AnimSet_PlayClipByName(object->animSet, "Idle0");
        AnimSet_SetTime(object->animSet, 1.0f);
    }
}

void Vehicle_Destructor(GameObject* object, void*, uintptr_t)
{
    Vehicle* v = static_cast<Vehicle*>(Object_GetTypeData(object));
    if (!v)
        return;
    // A counted particle lowers a counter inside this record when it dies, so it has to be cut
    // loose while the record still exists.
    Vehicle_ForgetEffectParticles(object);
    Mem_Free(v->aiState);
    Vehicle_ReleaseSounds(object);
    Vehicle_FreeWeapons(object);
    KhVehicle_Destroy(Objects_GetWorld(), &v->khVehicle);
    // The physics vehicle owned these.
    object->body = nullptr;
    // After KhVehicle_Destroy these pointers would dangle, so whatever uses the object later must
    // find them null.
    object->node = nullptr;
    object->animSet = nullptr;
    object->mesh = nullptr;
    QuadBatch_ReleaseTexture(&v->shadowTexture);
    QuadBatch_ReleaseTexture(&v->wakeTexture);
    ProjectileSet_Destroy(&v->projectileSet);
    SoundList_FreeGroup(&v->soundGroup);
    KiController_Destroy(&v->controller);
    Mem_Free(v);
    // Otherwise the object would keep a pointer to freed memory; with null, a second call returns
    // at the top.
    Object_SetTypeData(object, nullptr);
}

void Vehicle_SetController(GameObject* object, KiController* controller)
{
    Vehicle* v = VehicleOf(object);
    // Setting the controller already held must not destroy it; that call only looks the actions up
    // again.
    if (v->controller != controller)
        KiController_Destroy(&v->controller);
    v->controller = controller;
    // kActionNames and the kVehicleAction values share one order, so an action added to one needs
    // its match at the same index in the other. With no controller each handle becomes null, and
    // none is left pointing into the old one.
    for (uint32_t i = 0; i < kVehicleActionCount; ++i)
        v->actions[i] = controller ? KiController_FindActionByName(controller, kActionNames[i]) : nullptr;
    v->jukeboxKeyHeld = 0;
}

KiController* Vehicle_GetController(GameObject* object)
{
    return VehicleOf(object)->controller;
}

KiControllerAction* Vehicle_GetAction(GameObject* object, uint32_t i)
{
    assert(i < kVehicleActionCount);
    return VehicleOf(object)->actions[i];
}

void Vehicle_SampleState(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    Object_GetPosition(object, &v->position, &v->up, &v->forward);
    // The order of the inputs matters: swapping up and forward would turn the side axis round.
    Vec3_Cross(&v->side, &v->up, &v->forward);
    // The old speed and gear are kept before the new ones are read. A second sample in the same
    // frame would therefore overwrite the previous frame's values with this frame's.
    v->previousSpeed = v->speed;
    v->previousGear = v->gear;
    v->speed = KhVehicle_GetSpeedMph(v->khVehicle);
    v->gear = KhVehicle_GetGearNumber(v->khVehicle);
    v->engineRpm = KhVehicle_GetEngineRPM(v->khVehicle);
    v->wheelsInContact = 0;
    for (uint32_t i = 0; i < kVehicleWheelSlots; ++i)
    {
        v->wheelContact[i] = KhVehicle_IsWheelInContact(v->khVehicle, i) != 0;
        v->wheelsInContact += v->wheelContact[i] ? 1 : 0;
        // The point and normal are asked for even when the wheel is off the ground, so check
        // wheelContact[i] before relying on them.
        KhVehicle_GetWheelContactPoint(v->khVehicle, i, &v->wheelContactPoint[i]);
        KhVehicle_GetWheelContactNormal(v->khVehicle, i, &v->wheelContactNormal[i]);
    }
}

void Vehicles_PrepareStart(GameObject* const* racers, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!racers[i])
            continue;
        Vehicle_SampleState(racers[i]);
        VehicleOf(racers[i])->engineSmoothedRpm = 1000.0f;
    }
}

void Vehicles_SetGroundSpeedFn(VehicleGroundSpeedFn fn)
{
    g_groundSpeed = fn;
}

void Vehicle_SetGroundObject(GameObject* object, GameObject* ground)
{
    VehicleOf(object)->groundObject = ground;
}

GameObject* Vehicle_GetGroundObject(GameObject* object)
{
    return VehicleOf(object)->groundObject;
}

float Vehicle_GetTopSpeed(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    float speed = KhVehicle_GetAbsoluteMaxSpeed(v->khVehicle);
    if (v->isComputer)
    {
        const uint32_t difficulty = Game_GetDifficulty();
        speed *= difficulty == 2 ? 1.075f : difficulty == 3 ? 1.15f : 1.0f;
    }
    // The factors multiply: a computer racer at difficulty 3 on ground with a factor of 0.5 gets
    // 1.15 × 0.5 = 0.575 of the physics vehicle's top speed.
    if (v->groundObject && g_groundSpeed)
        speed *= g_groundSpeed(v->groundObject);
    return speed;
}

void Vehicle_ApplyDamage(GameObject* object, const Vector3d* hitPoint, float amount)
{
    Vehicle* v = VehicleOf(object);
    // The flash and the meter follow the amount the physics vehicle returns, which may differ from
    // the amount asked for.
    const float d = KhVehicle_ApplyDamageAtPoint(v->khVehicle, hitPoint, amount);
    // A returned 15 adds 15 × 0.05 = 0.75 to the flash time, and 40 points at once fill it from 0
    // to its limit of 2.
    if (GameData_GetDamageFlash() && d > 0.0f)
        v->damageFlashTime = std::min(v->damageFlashTime + kDamageFlashPerPoint * d, kDamageFlashMax);
    // Lower is worse, and the meter may pass below 0: 10 less 15 leaves -5, which still selects
    // stage 2. At 50 or more no stage is sent at all.
    v->damage -= d;
    // Exactly 25 is the lighter stage, as it is for 50.
    if (v->damage < kDamageStage2Below)
        KhVehicle_SetDamageStage(v->khVehicle, 2);
    else if (v->damage < kDamageStage1Below)
        KhVehicle_SetDamageStage(v->khVehicle, 1);
}

void Vehicle_Repair(GameObject* object, float value)
{
    Vehicle* v = VehicleOf(object);
    v->damage = value;
    if (!GameData_GetUseDirt())
        KhVehicle_Repair(v->khVehicle, value);
}

void Vehicle_ApplyTurboPush(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    // Both the speed and the facing come from the last sample. The push ends as soon as the
    // sampled speed reaches the turbo speed, even with turbo time left.
    if (v->turboTime <= 0.0f || v->turboSpeed <= v->speed || !object->body)
        return;
    Vector3d impulse;
    Vec3_Scale(&impulse, &v->forward, kTurboImpulse);
    KhRigidBody_ApplyLinearImpulse(object->body, &impulse);
}

void Vehicle_HoldStill(GameObject* object, uint32_t handbrake)
{
    KhVehicle_SetControls(VehicleOf(object)->khVehicle, 0.0f, 0.0f, handbrake, 0);
}

void Vehicle_DropToGround(GameObject* object)
{
    Vector3d p;
    Object_GetPosition(object, &p, nullptr, nullptr);
    // Written as a negated comparison so that a height that is not a number returns here too; a
    // plain "at or below" test would let it through.
    if (!(p.y > kParkedAbove))
        return;
    const Vector3d from = {p.x, kDropProbeHeight, p.z}, to = {p.x, -kDropProbeHeight, p.z};
    // The target starts as the top of the probe, so a line from 150 down to -150 that meets
    // nothing still brings the vehicle down to 150.
    Vector3d hit, normal, at = from;
    // Ground found at a height of 12 puts the vehicle at 17, the lift keeping it clear of the
    // surface.
    if (KhPick_LineTest(Objects_GetWorld(), &from, &to, &hit, &normal))
        at = {hit.x, hit.y + kDropLift, hit.z};
    // The old heading is not kept: the vehicle is set upright and facing along positive z.
    const Vector3d forward = {0.0f, 0.0f, 1.0f};
    Object_SetPosition(object, &at, &g_upAxis, &forward);
}

void Vehicle_Jolt(GameObject* object)
{
    Vehicle_ApplyDamage(object, nullptr, kJoltDamage);
    // Checked after the damage, so a vehicle without a body or node still loses its points and
    // only misses the kick.
    if (!object->body || !object->node)
        return;
    const Vector3d kick = {0.0f, Math_RandomRange(2000.0f, 5000.0f), 0.0f};
    Vector3d at;
    Node_GetWorldPosition(object->node, &at);
    // The point moves up to 2 units either way in x and z, so the upward kick usually lands off
    // centre and tips the vehicle as well as lifting it.
    at.x += Math_RandomRange(-2.0f, 2.0f);
    at.z += Math_RandomRange(-2.0f, 2.0f);
    KhRigidBody_ApplyImpulseAtPoint(object->body, &kick, &at);
}
