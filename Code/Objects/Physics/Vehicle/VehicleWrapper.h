// The wrapper's record of one raycast vehicle, shared by its assembly and controls.
#pragma once

#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Objects/Physics/Vehicle/VehicleModel.h"

#include <memory>

struct ConfigEntry;

struct KhRaycastVehicle
{
    RaycastVehicle* vehicle = nullptr;
    VehicleAction* action = nullptr;
    VehicleFramework* framework = nullptr;
    uint32_t wheelCount = 0, extraComponentCount = 0, gearCount = 0;
    float minimumRPM = 0, optimumRPM = 0, maximumRPM = 0, maxDisplayRPM = 0;
    float maxSpeedMph = 1e8f;
    float maxSteeringAngle = 0, fullSteeringSpeed = 0;
    KhRigidBody* chassisBody = nullptr;
    std::vector<KhRigidBody*> wheelBodies;
    std::vector<float> normalViscosity, brakeViscosity;
    uint32_t viscosityMode = 0;
    // Kept for the setters.
    std::unique_ptr<VehicleBlueprints> blueprints;
    float extraPushStrength = 0, extraPushMaxSpeedMph = 0;
    bool automaticReverse = false;
    uint32_t callerFlag = 0;
    uint32_t frozen = 0;
};

// The configuration's vehicle scene ("VehicleLws"), nulls only; none when absent or unreadable.
Scene* KhRaycastVehicle_LoadScene(ConfigEntry* config);
// KhRaycastVehicle_Create on a loaded configuration, with the suspension
// geometry from the given vehicle scene (none refuses the vehicle).
KhRaycastVehicle* KhRaycastVehicle_CreateFromConfig(ConfigEntry* config, KhWorld* world,
                                                    Havok::IntersectionSolver* solver, uint32_t flag,
                                                    const Scene* scene);
