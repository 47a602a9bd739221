// A kart built straight from its blueprints on a flat triangle-mesh ground,
// stepped as a race steps it.
#pragma once

#include "Objects/Physics/Vehicle/VehicleModel.h"
#include "../PhysicsFixture.h"

namespace test
{
// Coordinate system 6: forward +z, up +y, right −x. Wheels 0, 1 front, 2, 3 rear.
struct KartBlueprints
{
    VehicleWheelsData wheels{4};
    VehicleChassisData chassis{6, 150.0f};
    VehicleSteeringData steering{4};
    VehicleEngineData engine;
    VehicleTransmissionData transmission{4, 2};
    VehicleBrakeData brake{4};
    VehicleSuspensionData suspension{4};
    VehicleAerodynamicsData aerodynamics;
    VehicleVelocityDamperData damper;
    VehicleDriverInputData driverInput;
    RaycastVehicleData vehicle;

    KartBlueprints()
    {
        const Vector hardPoints[4] = {{0.55f, 0, 0.55f}, {-0.55f, 0, 0.55f}, {0.55f, 0, -0.55f}, {-0.55f, 0, -0.55f}};
        for (uint32_t i = 0; i < 4; ++i)
        {
            wheels.axle[i] = i / 2;
            wheels.radius[i] = 0.15f;
            wheels.friction[i] = 1.3f;
            wheels.viscosityFriction[i] = 0.05f;
            wheels.mass[i] = 3.0f;
            steering.doesSteer[i] = i < 2;
            transmission.wheelTorqueRatios[i] = i < 2 ? 0.0f : 0.5f;
            brake.maxBrakingTorque[i] = 60.0f;
            brake.connectedToHandbrake[i] = i >= 2;
            suspension.hardPoints[i] = hardPoints[i];
            suspension.directions[i] = {0, -1, 0};
            suspension.lengths[i] = 0.25f;
            suspension.strength[i] = 30.0f;
            suspension.dampingCompression[i] = 60.0f;
            suspension.dampingRelaxation[i] = 60.0f;
        }
        steering.maxSteeringAngle = 0.5235988f;
        steering.maxSpeedFullSteeringAngle = 10.0f;
        engine.minimumRPM = 1000;
        engine.optimumRPM = 4000;
        engine.maximumRPM = 6000;
        engine.torque = 55;
        engine.torqueMinimumRPM = 0.8f;
        engine.torqueMaximumRPM = 0.8f;
        engine.resistanceMaximumRPM = 0.2f;
        engine.clutchSlipRPM = 2000;
        transmission.downShiftRPM = 1800;
        transmission.upShiftRPM = 5500;
        transmission.primaryRatio = 3.77f;
        transmission.clutchDelay = 0.1f;
        transmission.reverseRatio = 2.0f;
        transmission.gearRatios = {1.6f, 1.0f};
        aerodynamics = {1.2f, 0.6f, 0.5f, 0.0f, {0, -3.0f, 0}};
        damper = {0.5f, 2.0f, 3.0f};
        driverInput.automaticReverse = true;
        vehicle.factors.frictionEqualiser = 0.5f;
        vehicle.factors.rollFactorTorque = 0.3f;
        vehicle.factors.pitchFactorTorque = 0.3f;
        vehicle.factors.yawFactorTorque = 1.0f;
        vehicle.yawInertia = 0.4f;
        vehicle.rollInertia = 0.2f;
        vehicle.pitchInertia = 0.4f;
    }
};

class KartTest : public PhysicsTest
{
  protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        KhPick_Create();
    }

    void TearDown() override
    {
        for (auto& kart : karts)
        {
            KhWorld_GetToolkit(world)->removeAction(kart.action);
            delete kart.action;
            delete kart.vehicle;
        }
        PhysicsTest::TearDown();
    }

    KhRigidBody* Ground(float halfSize = 500.0f)
    {
        GridModel grid(40, halfSize, 0.0f);
        KhRigidBody* ground = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, ground, &origin, nullptr, nullptr);
        KhPick_AddRigidBody(ground);
        return ground;
    }

    struct Kart
    {
        KhRigidBody* body;
        RaycastVehicle* vehicle;
        VehicleAction* action;
    };

    Kart& Build(const KartBlueprints& b, Vector3d at = {0, 0.45f, 0})
    {
        const Vector3d half = {0.6f, 0.2f, 0.9f};
        KhRigidBody* body = KhRigidBody_CreateBox(world, &half, 100.0f);
        const Vector3d forward = {0, 0, 1}, up = {0, 1, 0};
        KhWorld_AddRigidBody(world, body, &at, &forward, &up);
        RaycastVehicleData data = b.vehicle;
        data.wheels = new VehicleWheels(b.wheels);
        data.chassis = new VehicleChassis(b.chassis);
        data.steering = new VehicleSteering(b.steering);
        data.engine = new VehicleEngine(b.engine);
        data.transmission = new VehicleTransmission(b.transmission);
        data.brake = new VehicleBrake(b.brake);
        data.suspension = new VehicleSuspension(b.suspension);
        data.aerodynamics = new VehicleAerodynamics(b.aerodynamics);
        data.driverInput = new VehicleDriverInput(b.driverInput);
        data.extraComponents = {new VehicleVelocityDamper(b.damper)};
        data.chassisBody = KhRigidBody_GetKitBody(body);
        data.segmentSolver = KhPick_GetSolver();
        auto* vehicle = new RaycastVehicle(data);
        auto* action = new VehicleAction(vehicle);
        KhWorld_GetToolkit(world)->addAction(action);
        karts.push_back({body, vehicle, action});
        return karts.back();
    }

    static void Controls(Kart& kart, float steering, float throttle, bool handbrake = false)
    {
        VehicleDriverInput& input = *kart.vehicle->driverInput;
        input.steeringInput = steering;
        input.throttleInput = throttle;
        input.handbrakeInput = handbrake;
    }

    static Vector Velocity(const Kart& kart) { return kart.vehicle->chassisBody->linearVelocity(); }
    static float Speed(const Kart& kart) { return Length(Velocity(kart)); }

    static bool Finite(const Kart& kart)
    {
        Vector3d p = Position(kart.body);
        Vector v = Velocity(kart), w = kart.vehicle->chassisBody->angularVelocity();
        float all[] = {p.x, p.y, p.z, v.x, v.y, v.z, w.x, w.y, w.z, kart.vehicle->engine->rpm};
        for (float f : all)
            if (!std::isfinite(f))
                return false;
        return true;
    }

    std::vector<Kart> karts;
};
} // namespace test
