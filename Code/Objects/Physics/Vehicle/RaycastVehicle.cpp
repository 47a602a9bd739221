// The vehicle: its construction and set-up, and one sub-step: bodies and
// wheel rays, the components in order, then friction and the wheel bodies.
#include "Objects/Physics/Vehicle/VehicleModel.h"

#include <cmath>

// Builds a vehicle from its components and runs it one sub-step at a time. The action turns the
// simulation's times into a step; the step refreshes the bodies, updates the components in a fixed
// order, applies their forces and friction to the chassis, and moves the wheel bodies last.
// Components reach each other through their pointer to the vehicle, which has to be set before any
// of them updates. The vehicle owns its components and dampers and deletes them, but not the
// chassis body or the segment solver.
RaycastVehicle::RaycastVehicle(const RaycastVehicleData& data)
    : wheels(data.wheels), chassis(data.chassis), driverInput(data.driverInput), steering(data.steering),
      engine(data.engine), transmission(data.transmission), brake(data.brake), suspension(data.suspension),
      aerodynamics(data.aerodynamics), segmentSolver(data.segmentSolver), extraComponents(data.extraComponents),
      chassisBody(data.chassisBody)
{
    VehicleComponent* components[] = {wheels,      chassis, driverInput, steering,    engine,
                                      transmission, brake,   suspension,  aerodynamics};
    for (VehicleComponent* c : components)
        c->vehicle = this;
    axleFriction.resize(wheels->axleCount);
    // Driven by the model, the chassis never sleeps.
    chassisBody->setActive(true);
    chassisBody->setAwake(true);
    Setup(data);
}

RaycastVehicle::~RaycastVehicle()
{
    chassisBody->setAwake(false);
    VehicleComponent* components[] = {wheels,      chassis, driverInput, steering,    engine,
                                      transmission, brake,   suspension,  aerodynamics};
    for (VehicleComponent* c : components)
        delete c;
    for (VehicleVelocityDamper* e : extraComponents)
        delete e;
}

RaycastVehicle* VehicleBlueprints::Build(Havok::RigidBody* chassisBody, const Havok::IntersectionSolver* solver) const
{
    // A copy, so the blueprints keep no pointers to the new components and can build again.
    RaycastVehicleData data = vehicle;
    data.wheels = new VehicleWheels(wheels);
    data.chassis = new VehicleChassis(chassis);
    data.steering = new VehicleSteering(steering);
    data.engine = new VehicleEngine(engine);
    data.transmission = new VehicleTransmission(transmission);
    data.brake = new VehicleBrake(brake);
    data.suspension = new VehicleSuspension(suspension);
    data.aerodynamics = new VehicleAerodynamics(aerodynamics);
    data.driverInput = new VehicleDriverInput(driverInput);
    data.extraComponents = {new VehicleVelocityDamper(damper)};
    data.chassisBody = chassisBody;
    data.segmentSolver = solver;
    return new RaycastVehicle(data);
}

void RaycastVehicle::Setup(const RaycastVehicleData& data)
{
    frictionEnabled = true;
    friction.p = data.factors;
    // Only the axis number is kept; the solve takes its directions from the body's matrix, without
    // the sign.
    friction.upIndex = VehicleChassis_AxisIndex(chassis->up);
    friction.forwardIndex = VehicleChassis_AxisIndex(chassis->forward);
    friction.rightIndex = VehicleChassis_AxisIndex(chassis->right);
    float m = chassis->body.mass;
    chassisBody->setMass(m);
    Vector u = chassis->up, f = chassis->forward, r = chassis->right;
    // Shares the yaw, roll and pitch factors out to the body's own x, y and z. In system 0, with
    // forward y, up z and right x, x gets pitch, y roll and z yaw, each times the mass.
    auto inertia = [&](float uk, float fk, float rk) {
        return m * (std::fabs(uk) * data.yawInertia + std::fabs(fk) * data.rollInertia +
                    std::fabs(rk) * data.pitchInertia);
    };
    chassisBody->setInertia({inertia(u.x, f.x, r.x), inertia(u.y, f.y, r.y), inertia(u.z, f.z, r.z)});
}

void RaycastVehicle::Step(Havok::Toolkit& toolkit, VehicleTime now, float step)
{
    time = now;
    dt = step;
    // The step must not be 0; the action returns before calling with such a step.
    inverseDt = 1.0f / step;
    {
        Havok::Monitor monitor("Actions/Vehicle/UpdateBodies");
        UpdateBodies(toolkit);
    }
    {
        Havok::Monitor monitor("Actions/Vehicle/Components");
        // The order matters: steering, engine and brake read the driver input of this step, and
        // the transmission reads the engine's torque. The chassis and wheels come before them all.
        VehicleComponent* order[] = {chassis, wheels, driverInput, steering, engine,
                                     transmission, brake, suspension, aerodynamics};
        for (VehicleComponent* c : order)
            c->Update();
    }
    {
        Havok::Monitor monitor("Actions/Vehicle/Friction");
        ApplyFriction();
    }
    Havok::Monitor monitor("Actions/Vehicle/Wheels");
    // Comes after friction, so that the wheel bodies follow the chassis's final velocities.
    wheels->SyncBodies();
}

void RaycastVehicle::ApplyFriction()
{
    m_body.Load(*chassisBody);
    for (VehicleAxleFriction& axle : axleFriction)
        axle = VehicleAxleFriction();
    Vector force = aerodynamics->force;
    // Force × time / mass gives the change in velocity; the aerodynamic force already includes the
    // extra gravity.
    m_body.linear += force * (dt * m_body.inverseMass);
    m_body.ApplyAngularImpulse(aerodynamics->torque * dt);
    ApplyWheels(m_body);
    friction.steeringAngle = steering->angle;
    friction.steeringInput = driverInput->steering;
    // Stored here because the dampers work on the Havok body itself. The friction solve then loads
    // it again, or it would overwrite the damped spin with the old one.
    m_body.Store(*chassisBody);

    for (VehicleVelocityDamper* e : extraComponents)
        e->Apply(*this);
    // The solve handles exactly two axles. With another count friction is skipped, and the wheel
    // results below are not written either.
    if (frictionEnabled && axleFriction.size() == 2)
    {
        m_body.Load(*chassisBody);
        // The tyres hold against the gravity the kit adds after this action.
        m_body.pending = chassisBody->force() * (dt * m_body.inverseMass);
        friction.axles[0] = axleFriction[0];
        friction.axles[1] = axleFriction[1];
        VehicleFriction_Solve(friction, m_body, dt);
        m_body.Store(*chassisBody);
    }

    for (uint32_t i = 0; i < wheels->wheelCount && axleFriction.size() == 2; ++i)
    {
        VehicleWheelState& wheel = wheels->records[i];
        const VehicleFrictionAxleOutput& out = friction.out[wheels->axle[i]];
        // Wheels on one axle share its result; a wheel in the air reports no force but still takes
        // the axle's slip velocity.
        wheel.skidForce = wheel.contact ? out.skidForce : 0.0f;
        wheel.lateralForce = wheel.contact ? out.lateralForce : 0.0f;
        wheel.slipVelocity = out.slipVelocity;
    }
}

void VehicleAction::apply(Havok::Toolkit& toolkit, double now, double previous)
{
    auto split = [](double t) {
        VehicleTime v;
        // Splitting 12.25 into 12 and 0.25 keeps the fraction precise as a float even after a long
        // run. Times must not be negative, as the whole part is unsigned.
        double whole = std::floor(t);
        v.whole = uint32_t(whole);
        v.fraction = float(t - whole);
        return v;
    };
    VehicleTime a = split(previous), b = split(now);
    float dt = VehicleTime_Elapsed(a, b);
    // Nothing happens unless time has moved forward, which keeps the step's inverse finite.
    if (!(dt > 0))
        return;
    Havok::Monitor monitor("Actions/Vehicle");
    vehicle->Step(toolkit, b, dt);
}
