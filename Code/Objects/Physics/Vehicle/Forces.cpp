// Brakes, suspension springs and dampers, aerodynamics and spin damping.
#include "Objects/Physics/Vehicle/VehicleModel.h"

// Works out the forces on the vehicle other than tyre friction: brake torques and wheel locking,
// suspension, drag and lift, and the damping of the chassis's spin. The first three components
// leave their results in members for later in the step, whereas the damper changes the Havok body
// directly.
void VehicleBrake::Update()
{
    const VehicleDriverInput& input = *vehicle->driverInput;
    float p = input.brake;
    for (uint32_t i = 0; i < d.wheelCount; ++i)
    {
        blocked[i] = d.connectedToHandbrake[i] && input.handbrake;
        float torque = p * d.maxBrakingTorque[i];
        // The torque opposes the spin; a wheel at rest counts as spinning forwards.
        brakingTorques[i] = vehicle->wheels->records[i].spinRate >= 0 ? -torque : torque;
        VehicleTime& timer = timers[i];
        // A zero time means the timer is not running. The first step above the minimum pedal
        // stamps it, a later one locks the wheel once the minimum time has passed, and easing off
        // clears it.
        bool running = timer.whole != 0 || timer.fraction != 0;
        if (p <= d.minPedalInput[i])
            timer = VehicleTime();
        else if (running)
        {
            if (VehicleTime_Elapsed(timer, vehicle->time) > d.minimumTime[i])
                blocked[i] = 1;
        }
        else
            timer = vehicle->time;
    }
}

float VehicleSuspension::SpringDamper(float strength, float c, float n, float s, float dampCompression,
                                      float dampRelaxation)
{
    // A contact normal almost square to the suspension would make the division blow up, so n is
    // kept at least 0.01 from zero with its sign.
    if (std::fabs(n) < 0.01f)
        n = n < 0 ? -0.01f : 0.01f;
    float spring = strength * c / n;
    return spring - s * (s > 0 ? dampCompression : dampRelaxation);
}

void VehicleSuspension::Update()
{
    const VehicleBodyState& chassis = vehicle->chassis->body;
    for (uint32_t i = 0; i < d.wheelCount; ++i)
    {
        VehicleWheelState& wheel = vehicle->wheels->records[i];
        Vector P = chassis.PointToWorld(d.hardPoints[i]);
        Vector D = chassis.ToWorld(d.directions[i]);
        float length = Dot(D, wheel.position - P);
        // The wheel is put back at its hard point, but length stays negative and the spring counts
        // the full compression.
        if (length < 0)
            wheel.position = P;
        float c = d.lengths[i] - length;
        float n = -Dot(D, wheel.contactNormal);
        Vector vp = chassis.linearVelocity + Cross(chassis.angularVelocity, P - chassis.position);
        float s = c * Dot(D, wheel.linearVelocity - vp);
        // Strength and damping are per unit of chassis mass, so the mass turns them into a force.
        float f = SpringDamper(d.strength[i], c, n, s, d.dampingCompression[i], d.dampingRelaxation[i]) * chassis.mass;
        // The suspension can push the chassis but never pull it down.
        forces[i] = f > 0 ? f : 0.0f;
    }
}

void VehicleAerodynamics::Update()
{
    const VehicleChassis& chassis = *vehicle->chassis;
    Vector F = chassis.WorldForward(), U = chassis.WorldUp();
    float s = Dot(F, chassis.body.linearVelocity);
    float k = 0.5f * d.airDensity * d.frontalArea;
    // s × |s| keeps the sign of the speed, so drag opposes motion both ways.
    float drag = -k * d.dragCoefficient * s * std::fabs(s);
    float lift = k * d.liftCoefficient * s * s;
    force = F * drag + U * lift + d.extraGravity * chassis.body.mass;
    torque = {0, 0, 0};
}

Vector VehicleVelocityDamper::Damped(Vector omega, float dt) const
{
    float k = Length(omega) <= d.collisionThreshold ? d.normalSpinDamping : d.collisionSpinDamping;
    // Exponential decay gives the same result however the time is split into steps, as long as the
    // rate does not change.
    return omega * std::exp(-k * dt);
}

void VehicleVelocityDamper::Apply(RaycastVehicle& vehicle) const
{
    Havok::RigidBody& body = *vehicle.chassisBody;
    body.setAngularVelocity(Damped(body.angularVelocity(), vehicle.dt));
}
