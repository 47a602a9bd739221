// Blueprints with the sample kart's numbers, for the components' own checks;
// the whole kart is driven from its files (SampleKartFixture.h).
#pragma once

#include "Objects/Physics/Vehicle/VehicleModel.h"

namespace test
{
// Coordinate system 6: forward +z, up +y, right −x. Wheels 0, 1 front, 2, 3 rear.
struct KartBlueprints : VehicleBlueprints
{
    // The constructor fills in every value, so a test can make one, change the fields it is about
    // and pass it to KartTest's Build.
    KartBlueprints() : VehicleBlueprints(4, 2)
    {
        chassis = {6, 150.0f};
        // One hard point per wheel, left before right. The axles are 1.1 m apart and so are the
        // wheels of an axle.
        const Vector hardPoints[4] = {{0.55f, 0, 0.55f}, {-0.55f, 0, 0.55f}, {0.55f, 0, -0.55f}, {-0.55f, 0, -0.55f}};
        for (uint32_t i = 0; i < 4; ++i)
        {
            // Integer division pairs the wheels: 0 and 1 on axle 0, 2 and 3 on axle 1.
            wheels.axle[i] = i / 2;
            wheels.radius[i] = 0.15f;
            wheels.friction[i] = 1.3f;
            wheels.viscosityFriction[i] = 0.05f;
            wheels.mass[i] = 3.0f;
            steering.doesSteer[i] = i < 2;
            // Rear drive: the two rear shares add up to 1. The handbrake acts on the same two
            // wheels, while the foot brake acts on all four.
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
        // 30 degrees in radians.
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
        // The two limits lie far enough apart to prevent hunting. Shifting up at 5500 rpm drops
        // the engine to 5500 / 1.6 = 3438, well above 1800; shifting down at 1800 lifts it to
        // 2880, well below 5500.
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
} // namespace test
