// Manual stunts: a trick in the air from a trigger and a direction; on the
// ground a charge that a lean back and a push forward turn into a jump; the
// nose pitched by the stunt directions, with a wheelie or a dragging tail;
// and the driver's lean blended from them.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Sound/SoundList.h"
#include "Game/Random/GameRandom.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"

#include <algorithm>

namespace
{
// Turns the stunt inputs into tricks, jumps, pitch and a lean, all driven once a frame by
// Vehicle_HandleStuntControls. It asks for a trick first, then scales the inputs by speed and tilt
// and hands them to the jump, the pitch and the lean in that order. The three share stuntState,
// and both the jump and the pitch change its charge. Vehicle_StuntJump can also be called by
// itself.
constexpr float kAirLowShare = 0.25f;
constexpr float kAirHighShare = 0.5f;
constexpr float kFullPitchSpeed = 20.0f;
constexpr float kMaxJumpStrength = 3.0f;
constexpr float kPitchFollow = 12.0f;
constexpr float kWheelieSpeed = 10.0f;
constexpr float kLeanBlendRate = 8.0f;
constexpr float kLeanHandOver = 0.9f;
constexpr uint32_t kGruntTakes = 3;
constexpr uint32_t kGruntRate = 24000;

void RequestTrick(GameObject* object, const Vehicle* v)
{
    uint32_t base;
    if (ActionHeld(v, kVehicleActionStuntTrigger1))
        base = kVehicleAnimStunt1Up;
    else if (ActionHeld(v, kVehicleActionStuntTrigger2))
        base = kVehicleAnimStunt2Up;
    else
        return;
    // The order must be that of the four animation states that follow each base, since the index
    // is added to it. The first direction held wins.
    const uint32_t directions[] = {kVehicleActionStuntHigh, kVehicleActionStuntLow, kVehicleActionStuntLeft,
                                   kVehicleActionStuntRight};
    for (uint32_t d = 0; d < 4; ++d)
        if (ActionHeld(v, directions[d]))
        {
            Vehicle_PlayAnimState(object, base + d);
            return;
        }
}

// A jump takes three steps on the ground: hold high to charge, press low to open the window, then
// press high again before it closes. Leaving the ground drops the charge.
void UpdateJump(GameObject* object, Vehicle* v, float low, bool inAir, float dt)
{
    float& charge = v->stuntState[kStuntCharge];
    float& window = v->stuntState[kStuntJumpWindow];
    window = std::max(window - dt, 0.0f);
    if (inAir)
    {
        charge = 0.0f;
        return;
    }
    if (ActionHeld(v, kVehicleActionStuntHigh))
    {
        if (window == 0.0f)
            charge = std::min(charge + dt, v->stuntPronePowerTime);
        else if (charge > 0.0f)
        {
            // With a stuntProneTime of 0.5, a remaining charge of 1.0 gives strength 2. Clearing
            // the charge afterwards keeps a held input from jumping again on the next frame.
            Vehicle_StuntJump(object, std::min(charge / v->stuntProneTime, kMaxJumpStrength));
            charge = 0.0f;
            SoundList_PlayByName("Grunt", v->soundGroup, static_cast<uint32_t>(GameRandom_Below(kGruntTakes)), 1.0f,
                                 kGruntRate, 0.0f, object->node);
        }
        return;
    }
    // The window opens only for a charge of at least stuntProneTime. The charge goes on draining
    // while it is open, and a jump needs some of it left.
    if (window == 0.0f && low > 0.0f && charge >= v->stuntProneTime)
        window = v->stuntJumpTime;
    charge = std::max(charge - dt, 0.0f);
}

void Pitch(GameObject* object, Vehicle* v, float high, float low, float dt)
{
    float& pitch = v->stuntState[kStuntPitch];
    const float d = high - low;
    if (d == 0.0f)
    {
        pitch = 0.0f;
        // This comes on top of the drain in UpdateJump, so with no input on the ground the charge
        // falls by three times the frame time. At speed 0 the scaled high is 0 too, and charging
        // gets nowhere.
        v->stuntState[kStuntCharge] = std::max(v->stuntState[kStuntCharge] - 2.0f * dt, 0.0f);
        return;
    }
    // The pitch follows at half rate when standing, (0 + 25) / 50, and at the full rate from a
    // speed of 25.
    pitch = Math_Lerp(pitch, d, kPitchFollow * dt * std::min((v->speed + 25.0f) / 50.0f, 1.0f));
    KhRigidBody_AddTorque(object->body, &v->side, pitch * static_cast<float>(v->stuntTorquePower));
    // The forces below need at least two wheels in contact; in the air the torque works alone.
    if (v->wheelsInContact <= 1)
        return;
    Vector3d force;
    if (high > 0.0f && v->speed > kWheelieSpeed)
        KhRigidBody_AddForce(object->body, Vec3_Scale(&force, &v->up, high * static_cast<float>(v->stuntWheelieBoost)));
    else if (low > 0.0f && v->speed < kWheelieSpeed)
        KhRigidBody_AddForce(object->body, Vec3_Scale(&force, &v->forward, low * static_cast<float>(v->stuntProneDrag)));
}

int32_t ClipIndex(AnimSet* set, const char* name)
{
    uint32_t index = 0;
    return AnimSet_HasClip(set, name, &index) ? static_cast<int32_t>(index) : -1;
}

void Lean(GameObject* object, Vehicle* v, float high, float low, float dt)
{
    AnimSet* set = object->animSet;
    if (!set)
        return;
    int32_t lean = -1;
    float target = 0.0f;
    if (high > 0.0f)
    {
        lean = ClipIndex(set, Vehicle_GetAnimStateClip(kVehicleAnimSteerForward));
        // The blend runs backwards: 1 is no lean and 0 is the full one, so an input pressed right
        // down gives 0.
        target = 1.0f - ActionValue(v, kVehicleActionStuntHigh);
    }
    else if (low > 0.0f)
    {
        lean = ClipIndex(set, Vehicle_GetAnimStateClip(kVehicleAnimSteerBack));
        target = 1.0f - ActionValue(v, kVehicleActionStuntLow);
    }
    int32_t source = -1;
    float position = 0.0f;
    AnimSet_GetBlend(set, &source, &position);
    if (source > 0)
    {
        // The clip blending now is eased out before another takes its place.
        if (source != lean && position < kLeanHandOver)
        {
            lean = source;
            target = 1.0f;
        }
        target = Math_Lerp(position, target, kLeanBlendRate * dt);
    }
    // Clip 0 counts as no lean, like the -1 for a missing clip. An animation of higher priority
    // than steering also keeps the lean out.
    if (lean > 0 && v->animPriority <= Vehicle_GetAnimStatePriority(kVehicleAnimSteer))
    {
        AnimSet_SetManualBlend(set, 1, static_cast<uint32_t>(lean), target);
        v->stuntState[kStuntLean] = target;
        v->animPriority = 0;
        Vehicle_PlayAnimState(object, kVehicleAnimSteer);
        Scene_SetTime(AnimSet_GetClipScene(set, static_cast<uint32_t>(lean)), v->steerAnimTime);
    }
    else
    {
        AnimSet_SetManualBlend(set, 0, 0, 1.0f);
        v->stuntState[kStuntLean] = 1.0f;
    }
}
} // namespace

void Vehicle_HandleStuntControls(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    const bool inAir = v->wheelsInContact == 0;
    if (!v->inWater && inAir && !IsStunt(v->animState))
        RequestTrick(object, v);
    // Comes after the trick, so reversing or having no body stops only the jump, the pitch and the
    // lean.
    if (KhVehicle_IsReversing(v->khVehicle) || !object->body)
        return;
    float high = ActionValue(v, kVehicleActionStuntHigh);
    float low = ActionValue(v, kVehicleActionStuntLow);
    if (inAir)
    {
        low *= kAirLowShare;
        high *= kAirHighShare;
    }
    if (v->speed < kFullPitchSpeed)
        high *= v->speed / kFullPitchSpeed;
    // Level gives 1, and a tilt of 60 degrees gives 0.25. Only the input that would add to the
    // present tilt is weakened, so righting the vehicle keeps its strength.
    const float upSquared = v->up.y * v->up.y;
    if (v->forward.y > 0.0f)
        low *= upSquared;
    else if (v->forward.y < 0.0f)
        high *= upSquared;
    // The jump gets the unscaled low, so neither speed nor tilt can keep its window from opening.
    UpdateJump(object, v, ActionValue(v, kVehicleActionStuntLow), inAir, dt);
    Pitch(object, v, high, low, dt);
    Lean(object, v, high, low, dt);
}

void Vehicle_StuntJump(GameObject* object, float strength)
{
    Vehicle* v = VehicleOf(object);
    Vector3d direction;
    // At 0 the jump goes along up, at 1 along forward. The blend is not brought back to length 1,
    // so values between give a somewhat weaker push.
    Vec3_Lerp(&direction, &v->up, &v->forward, v->stuntJumpForward);
    Vec3_Scale(&direction, &direction, static_cast<float>(v->stuntJumpPower) * strength);
    KhRigidBody_ApplyLinearImpulse(object->body, &direction);
}
