// The driver's controls, freezing, and what the game reads of a vehicle.
#include "Objects/Physics/Vehicle/VehicleWrapper.h"

#include "Objects/Physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace
{
// Passes the driver's controls to the vehicle model and reads its state back for the game. Each
// control call clamps the inputs, may swap the wheels' viscosity friction or push the chassis, and
// then stores the inputs, which the model's driver input turns into pedals at its next update.
// Freezing takes the vehicle's action out of the toolkit and pins its bodies. Tuning changes go
// through the blueprints first and are then reloaded into the running component, so the two stay
// in step.
const float kHandbrakeReleaseMph = 5.0f;

// The mode records which set is loaded, 1 for the brake values and 0 for the normal ones, so
// callers can avoid a reload when nothing changes.
void SetViscosity(KhRaycastVehicle* r, const std::vector<float>& values, uint32_t mode)
{
    r->blueprints->wheels.viscosityFriction = values;
    r->vehicle->wheels->ReloadParameters(r->blueprints->wheels);
    r->viscosityMode = mode;
}

// The value clamped to −1..1; not a number reads as 0.
float ControlValue(float value)
{
    // Not a number has to be caught first, because clamp's comparisons would all fail and let it
    // through.
    return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

bool AnyWheelInContact(const KhRaycastVehicle* r)
{
    for (const VehicleWheelState& wheel : r->vehicle->wheels->records)
        if (wheel.contact)
            return true;
    return false;
}
} // namespace

void KhRaycastVehicle_SetControls(KhRaycastVehicle* r, float steering, float throttle, uint32_t handbrake,
                                  uint32_t reverse)
{
    VehicleDriverInput& input = *r->vehicle->driverInput;
    steering = ControlValue(steering);
    throttle = ControlValue(throttle);
    // PedalValue is negative when the pedal drives, whichever way the vehicle is going. In
    // automatic reverse a throttle of 0.5 becomes −0.5 and is cut here too.
    float mph = KhRaycastVehicle_GetSpeedMph(r);
    // Above the top speed only drive is cut: braking still brakes.
    if (mph > r->maxSpeedMph && input.PedalValue(throttle) < 0)
        throttle = 0;
    if (handbrake)
    {
        // The stored handbrakeInput is still the previous call's, so the brake values load only on
        // the call that first pulls the handbrake. Once the speed falls below 5 mph the normal
        // values return and stay until the handbrake is released and pulled again.
        if (r->viscosityMode == 1 && mph < kHandbrakeReleaseMph)
            SetViscosity(r, r->normalViscosity, 0);
        else if (!input.handbrakeInput)
            SetViscosity(r, r->brakeViscosity, 1);
    }
    else
    {
        // The push is a whole impulse for each call that passes this test and is not scaled by
        // time, so its effect depends on how often the controls are set.
        if (mph < r->extraPushMaxSpeedMph && throttle < 0 && AnyWheelInContact(r))
        {
            Vector3d forward, up;
            KhRigidBody_GetTransform(r->chassisBody, &forward, &up);
            Vector3d push = {forward.x * r->extraPushStrength, forward.y * r->extraPushStrength,
                             forward.z * r->extraPushStrength};
            KhRigidBody_ApplyLinearImpulse(r->chassisBody, &push);
        }
        if (r->viscosityMode == 1)
            SetViscosity(r, r->normalViscosity, 0);
    }
    // Stored last, since the handbrake test above needs the old value.
    input.steeringInput = steering;
    input.throttleInput = throttle;
    input.handbrakeInput = handbrake != 0;
    // The handbrake overrides a request for reverse.
    input.reverseRequest = reverse != 0 && !handbrake;
}

void KhRaycastVehicle_SetFrozen(KhWorld* world, KhRaycastVehicle* r, uint32_t state)
{
    // Reduced to 0 or 1 so that it compares with the stored state; a repeated call then returns
    // before it can add or remove the action twice.
    state = state ? 1 : 0;
    if (state == r->frozen)
        return;
    Havok::Toolkit* toolkit = KhWorld_GetToolkit(world);
    if (state)
        toolkit->removeAction(r->action);
    else
        toolkit->addAction(r->action);
    KhRigidBody_SetPinned(r->chassisBody, int(state));
    for (KhRigidBody* body : r->wheelBodies)
        KhRigidBody_SetPinned(body, int(state));
    r->frozen = state;
}

void KhRaycastVehicle_SetSteeringLimits(KhRaycastVehicle* r, float angle, float speed)
{
    // Zero keeps the blueprint's present value, which may come from an earlier call.
    if (angle != 0)
        r->blueprints->steering.maxSteeringAngle = angle;
    if (speed != 0)
        r->blueprints->steering.maxSpeedFullSteeringAngle = speed;
    r->vehicle->steering->Reinit(r->blueprints->steering);
}

void KhRaycastVehicle_DampVelocity(KhRaycastVehicle* r, float f)
{
    Havok::RigidBody& body = *r->vehicle->chassisBody;
    // An f of 0.25 keeps three quarters of both velocities; 1 or more stops the body, and a
    // negative f speeds it up.
    float k = std::max(0.0f, 1 - f);
    body.setLinearVelocity(body.linearVelocity() * k);
    body.setAngularVelocity(body.angularVelocity() * k);
}

float KhRaycastVehicle_GetSpeedMph(const KhRaycastVehicle* r)
{
    // Metres per second to miles per hour: 44.7 / 1609.3 × 3600 is about 100. It is the length of
    // the whole velocity, so it has no sign and includes sideways and vertical motion.
    return Length(r->vehicle->chassis->body.linearVelocity) / 1609.3f * 3600.0f;
}

float KhRaycastVehicle_GetEngineRPM(const KhRaycastVehicle* r)
{
    return r->vehicle->engine->rpm;
}

int32_t KhRaycastVehicle_GetGearNumber(const KhRaycastVehicle* r)
{
    // The model counts gears from 0. Reverse also holds gear 0 and so reads as 1 here; IsReversing
    // tells the two apart.
    return int32_t(r->vehicle->transmission->gear) + 1;
}

int KhRaycastVehicle_IsReversing(const KhRaycastVehicle* r)
{
    return r->vehicle->transmission->reverse ? 1 : 0;
}

float KhRaycastVehicle_GetMaxSteeringAngle(const KhRaycastVehicle* r)
{
    return r->maxSteeringAngle;
}

float KhRaycastVehicle_GetMaxSpeedFullSteeringAngle(const KhRaycastVehicle* r)
{
    return r->fullSteeringSpeed;
}

float KhRaycastVehicle_GetOptimumRPM(const KhRaycastVehicle* r)
{
    return r->optimumRPM;
}

float KhRaycastVehicle_GetMinimumRPM(const KhRaycastVehicle* r)
{
    return r->minimumRPM;
}

float KhRaycastVehicle_GetMaxDisplayRPM(const KhRaycastVehicle* r)
{
    return r->maxDisplayRPM;
}

uint32_t KhRaycastVehicle_GetWheelCount(const KhRaycastVehicle* r)
{
    return r->wheelCount;
}

uint32_t KhRaycastVehicle_GetGearCount(const KhRaycastVehicle* r)
{
    return r->gearCount;
}

KhRigidBody* KhRaycastVehicle_GetChassisBody(const KhRaycastVehicle* r)
{
    return r->chassisBody;
}

KhRigidBody* KhRaycastVehicle_GetWheelBody(const KhRaycastVehicle* r, uint32_t i)
{
    return i < r->wheelCount ? r->wheelBodies[i] : nullptr;
}

int KhRaycastVehicle_IsWheelInContact(const KhRaycastVehicle* r, uint32_t i)
{
    return r->vehicle->wheels->records[i].contact ? 1 : 0;
}

Vector3d* KhRaycastVehicle_GetWheelContactPoint(const KhRaycastVehicle* r, uint32_t i, Vector3d* out)
{
    const Vector& p = r->vehicle->wheels->records[i].contactPoint;
    *out = {p.x, p.y, p.z};
    return out;
}

Vector3d* KhRaycastVehicle_GetWheelContactNormal(const KhRaycastVehicle* r, uint32_t i, Vector3d* out)
{
    const Vector& n = r->vehicle->wheels->records[i].contactNormal;
    *out = {n.x, n.y, n.z};
    return out;
}

float KhRaycastVehicle_GetWheelContactValue(const KhRaycastVehicle* r, uint32_t i)
{
    // Set by the friction step from the wheel's axle, and 0 while the wheel is off the ground.
    return r->vehicle->wheels->records[i].skidForce;
}
