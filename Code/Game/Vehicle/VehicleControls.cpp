// The control pass: the controller's actions turned into the physics
// vehicle's steer, throttle, handbrake and reverse, the computer driver's
// decisions forced into the same actions, the stuck clock, the water brakes
// and the timers that run beside them.
#include "Game/Vehicle/VehicleInternal.h"

#include "Game/Ai/Ai.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

namespace
{
// Vehicle_UpdateControls rebuilds the controls in each pass: turbo and hot brakes may force
// actions, the actions become throttle and steer, the limits are applied, and the result goes to
// the physics vehicle. Throttle is negative for driving forward and positive for braking or
// reversing; steer is positive to the left. Throttle and steer carry over between passes and build
// up, whereas handbrake, reverse and braking start from zero. The computer driver writes into the
// same actions, so both kinds of driver share the later steps.
constexpr float kHotBrakes = 0.7f;
constexpr float kHotBrakeSpeed = 20.0f;
constexpr float kCoolantUse = 0.1f; // a second
constexpr float kCooling = 0.2f;
constexpr float kSteerDeadZone = 0.1f;
constexpr float kReverseSlide = 0.25f; // of the velocities lost a pass on the handbrake in reverse
constexpr float kReverseThrottle = 0.5f;
constexpr float kRollingSpeed = 0.5f;
constexpr float kStuckSpeed = 5.0f;

float Positive(float value)
{
    // Values under 0.1, negative ones included, count as no input.
    return value >= kSteerDeadZone ? value : 0.0f;
}

// No "Handbrake" action but a "ReverseBrake" one: braking locks the rear wheels.
bool BrakeIsHandbrake(const Vehicle* v)
{
    return !v->actions[kVehicleActionHandbrake] && v->actions[kVehicleActionReverseBrake];
}

void Steer(Vehicle* v, float dt)
{
    const float d0 = Positive(ActionValue(v, kVehicleActionTurnLeft)) - Positive(ActionValue(v, kVehicleActionTurnRight));
    // The dead zone is applied again to the difference, so 0.5 left against 0.45 right also
    // centres the wheels, at once and without smoothing.
    if (std::fabs(d0) <= kSteerDeadZone)
    {
        v->steer = 0.0f;
        return;
    }
    // The track-direction setting swaps left and right for a human driver; a computer driver's
    // steering is left as it is.
    const float d = v->driveState == kVehicleHuman && RaceSetup_GetTrackDirection() ? -d0 : d0;
    float k = 1.0f;
    if (v->steerAnalogSpeed > 0.0f)
    {
        k = v->steerAnalogSpeed * dt;
        const float cutoff = v->steerAnalogCutoffSpeed;
        // Below the cutoff speed the step grows towards 1, so a slow vehicle answers faster. With
        // k at 0.2, a cutoff of 20 and a speed of 5, k becomes 0.2 + 0.8 * 15 / 20 = 0.8.
        if (cutoff > 0.0f && v->speed < cutoff)
            k += (1.0f - k) * (cutoff - v->speed) / cutoff;
    }
    const float steer = v->steer + (d - v->steer) * k;
    // Stops at the target instead of passing it. It also makes easing off immediate: from 1 to a
    // target of 0.5 with k at 0.2 the step gives 0.9, which is beyond the target, so 0.5 is taken.
    v->steer = (d < 0.0f ? steer <= d : steer >= d) ? d : steer;
}
} // namespace

void Vehicle_UpdateControls(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    // The steps below set these flags but do not clear them, so without this a released brake
    // would stay on.
    v->handbrake = 0;
    v->reverse = 0;
    v->braking = 0;
    // The turbo step goes first because it forces actions that the drive step then reads.
    Vehicle_HandleTurboAction(object, dt);
    Vehicle_ApplyDriveActions(object, dt);
    Vehicle_HandleInput(object, dt);
    Vehicle_CheckStuck(object);
    // Must be the last step before the controls are handed over, since the throttle can build up
    // past 1 in the drive step.
    Vehicle_LimitControls(object);
    KhVehicle_SetControls(v->khVehicle, v->steer, v->throttle, v->handbrake, v->reverse);
    Vehicle_ApplyTurboPush(object);
    if (RaceCamera* camera = v->player ? RaceLinks_PlayerCamera(v->player) : nullptr)
        RaceCamera_UpdateViewControl(camera, object);
}

void Vehicle_HandleTurboAction(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    if (ActionState(v, kVehicleActionUseTurbo) == KI_ACTION_PRESSED && v->turboLevel != 0)
    {
        v->heldItem = kVehicleItemTurbo;
        Vehicle_UseTurbo(object, 1);
        ForceAction(v, kVehicleActionAccelerate, 1.0f);
        if (v->turboTime > 0.0f)
        {
            Vector3d velocity;
            KhRigidBody_GetLinearVelocity(object->body, &velocity);
            // Slightly more than doubles the velocity: at a dt of 0.05, a speed of 10 becomes
            // 20.5.
            Vec3_Scale(&velocity, &velocity, 2.0f + dt);
            KhRigidBody_SetLinearVelocity(object->body, &velocity);
        }
    }
    if (!GameData_GetWaterBrakes())
        return;
    // Trades the handbrake for the reverse action while the brakes are hot at speed. That brings
    // the braking under the fade in Vehicle_LimitControls, which looks at the reverse action.
    if (v->brakeHeat > kHotBrakes && v->speed > kHotBrakeSpeed && !v->reverse &&
        ActionHeld(v, kVehicleActionHandbrake))
    {
        ForceAction(v, kVehicleActionHandbrake, 0.0f);
        ForceAction(v, kVehicleActionReverse, 1.0f);
    }
    if (ActionHeld(v, kVehicleActionCoolBrakes))
    {
        v->nitroFuel = std::max(v->nitroFuel - kCoolantUse * dt, 0.0f);
        // The fuel is spent first, so the pass that empties the tank no longer cools. A fuel level
        // of 1 lasts 10 seconds.
        if (v->nitroFuel > 0.0f)
            v->brakeHeat = std::max(v->brakeHeat - kCooling * dt, 0.0f);
    }
}

void Vehicle_ApplyDriveActions(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    const bool reversing = KhVehicle_IsReversing(v->khVehicle) != 0;
    // The throttle is zeroed here on each pass, so holding accelerate together with the handbrake
    // gives no more than a single step of throttle.
    if (ActionHeld(v, kVehicleActionHandbrake))
    {
        v->throttle = 0.0f;
        v->handbrake = 1;
    }
    if (ActionHeld(v, kVehicleActionReverse) || ActionHeld(v, kVehicleActionReverseBrake))
    {
        // Any forward throttle is dropped before braking builds up: from -1, with a brakeSpeed of
        // 2 and a dt of 0.05, it becomes 0.1. Braking also wins when accelerate is held as well.
        v->throttle = std::max(v->throttle, 0.0f) + std::fabs(v->brakeSpeed) * dt;
        if (reversing)
        {
            v->reverse = 1;
            v->throttle = kReverseThrottle;
        }
        else
        {
            v->braking = 1;
            if (BrakeIsHandbrake(v) && v->speed > kRollingSpeed)
                v->handbrake = 1;
        }
    }
    else if (!ActionHeld(v, kVehicleActionAccelerate))
        v->throttle = 0.0f;
    else
    {
        v->throttle = std::min(v->throttle, 0.0f) - std::fabs(v->accelerateSpeed) * dt;
        // Accelerating while still rolling backwards first has to stop the vehicle, so the
        // handbrake helps until the speed is down to 0.5.
        if (BrakeIsHandbrake(v) && reversing && v->speed > kRollingSpeed)
            v->handbrake = 1;
    }
    if (v->handbrake && reversing)
        KhRigidBody_ScaleVelocities(object->body, kReverseSlide);
    Steer(v, dt);
}

void Vehicle_CheckStuck(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    if (!v->isComputer && v->rescueBlockTime == 0.0f)
    {
        const bool driving = ActionHeld(v, kVehicleActionAccelerate) || ActionHeld(v, kVehicleActionReverse) ||
                             ActionHeld(v, kVehicleActionReverseBrake);
        if (!driving || ActionHeld(v, kVehicleActionHandbrake))
            v->stuckTime = 0.0f;
        else if (v->speed < kStuckSpeed)
            v->stuckTime += Game_GetFrameTime();
    }
    if (IsOutOfControl(v))
        v->stuckTime = 0.0f;
    Vehicle_Rescue(object, &v->stuckTime, GameData_GetVehicleResetTime());
    if (v->groundOverlapCount > 0.0f)
    {
        // This rescue is given no clock, so it does not depend on how long the vehicle was stuck.
        // The count is cleared afterwards, so a later pass needs a new overlap.
        if (v->groundOverlapCount >= 1.0f)
            Vehicle_Rescue(object, nullptr, GameData_GetVehicleResetTime());
        v->groundOverlapCount = 0.0f;
    }
}

void Vehicle_LimitControls(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    v->steer = std::clamp(v->steer, -1.0f, 1.0f);
    v->throttle = std::clamp(v->throttle, -1.0f, 1.0f);
    // Above top speed without turbo just the forward drive is cut; a positive, braking throttle
    // passes through.
    if (v->speed > Vehicle_GetTopSpeed(object) && v->turboTime == 0.0f && v->throttle < 0.0f)
        v->throttle = 0.0f;
    if (IsOutOfControl(v))
    {
        v->throttle = 0.0f;
        v->handbrake = 1;
        v->steer = 0.0f;
    }
    // At a heat of 0.85 the factor is (0.3 - 0.15) * 3.33, so half the braking is left. Rolling
    // backwards is not affected.
    if (GameData_GetWaterBrakes() && v->brakeHeat > kHotBrakes && ActionHeld(v, kVehicleActionReverse))
    {
        Vector3d velocity;
        KhRigidBody_GetLinearVelocity(object->body, &velocity);
        // The brake fades to nothing as the heat goes from 0.7 to 1.
        if (Vec3_Dot(&velocity, &v->forward) > 0.0f)
            v->throttle *= (0.3f - (v->brakeHeat - kHotBrakes)) * 3.3333333f;
    }
}

void Vehicle_ApplyComputerDriver(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    AiState* ai = v->aiState;
    // Without an AI state the inputs are neutral, which releases the steering, throttle and attack
    // actions below.
    float s = ai ? Ai_GetSteer(ai) : 0.0f;
    float t = ai ? Ai_GetThrottle(ai) : 0.0f;
    uint32_t h = ai ? Ai_GetHandbrake(ai) : 0;
    const uint32_t m = ai ? Ai_GetAttackRequest(ai) : 0;
    if (IsOutOfControl(v) || v->animState == kVehicleAnimPenalty)
    {
        s = 0.0f;
        t = 0.0f;
        h = 1;
    }
    // Requests 1 to 4 map onto consecutive attack actions. The others are forced to 0, and the
    // request is cleared once used so that it does not repeat on the next pass.
    for (uint32_t k = 1; k <= 4; ++k)
    {
        ForceAction(v, kVehicleActionMeleeAttack1 + k - 1, m == k ? 1.0f : 0.0f);
        if (m == k)
            Ai_ClearAttackRequest(ai);
    }
    if (h)
        ForceAction(v, kVehicleActionHandbrake, 1.0f);
    // Both actions of a pair are written, or the opposite one would keep its old value. A steer of
    // -0.6 gives right 0.6 and left 0.
    ForceAction(v, kVehicleActionTurnRight, s < 0.0f ? -s : 0.0f);
    ForceAction(v, kVehicleActionTurnLeft, s < 0.0f ? 0.0f : s);
    ForceAction(v, kVehicleActionAccelerate, t < 0.0f ? -t : 0.0f);
    ForceAction(v, kVehicleActionReverse, t < 0.0f ? 0.0f : t);
    if (VehicleSteps().targeting)
        VehicleSteps().targeting(object);
}

void Vehicle_UpdateTimers(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    const float dt = Game_GetFrameTime();
    v->hitRecoveryTime = std::max(v->hitRecoveryTime - dt, 0.0f);
    if (GameData_GetWaterBrakes())
    {
        if (v->braking || v->handbrake)
        {
            const float top = Vehicle_GetTopSpeed(object);
            // Heating grows with the speed lost since the previous reading and with the speed
            // itself. Slowing from 42 to 40 with a top speed of 50 gives 2 * 0.6 * 2 = 2.4.
            const float g = top > 0.0f ? std::max(v->previousSpeed - v->speed, 0.0f) * 0.6f * (2.5f * v->speed / top)
                                       : 0.0f;
            // Aiming at 1.5 and capping at 1 lets the heat really reach 1 instead of creeping
            // towards it. Cooling below aims at -0.25 for the same reason, to reach 0.
            if (g != 0.0f)
                v->brakeHeat = std::min(Math_Lerp(v->brakeHeat, 1.5f, dt * g), 1.0f);
        }
        v->brakeHeat = std::max(Math_Lerp(v->brakeHeat, -0.25f, dt * 0.0125f), 0.0f);
    }
    v->damageFlashTime = std::max(v->damageFlashTime - dt, 0.0f);
    if (GameMode_Get() == GAME_MODE_SINGLE_RACE && GameData_GetLeaderScoring() == 1 && v->place == 0)
        v->score += static_cast<float>(GameData_GetLeaderScore()) * dt;
}
