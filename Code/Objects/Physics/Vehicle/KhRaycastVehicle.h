// The physics wrapper's raycast vehicle: assembled from the physics sections
// of a vehicle configuration (group "KHRaycastVehicle"), driven by steering,
// throttle, handbrake and reverse, frozen and released, and asked for its
// speed, engine, gear and wheel contacts.
#pragma once

#include "Engine/Maths.h"

#include <cstdint>

struct ConfigEntry;
struct KhRigidBody;
struct KhWorld;
struct KhRaycastVehicle;

namespace Havok
{
class IntersectionSolver;
}

// Where the vehicle's scene puts a named null: its local position; 0 when
// the scene has no null of that name.
struct KhVehicleNulls
{
    int (*find)(void* context, const char* name, Vector3d* position);
    void* context;
};

// None when the configuration cannot be loaded or does not describe a whole
// vehicle: a missing section or required key, a chassis or wheel body that
// cannot be built, a missing null, axles other than 0 and 1 (both used), an
// extra-component count other than 1, no gears, or a coordinate system
// outside 0 to 11. A non-zero flag forces the automatic gearbox with
// automatic reverse.
KhRaycastVehicle* KhRaycastVehicle_Create(const char* path, KhWorld* world, Havok::IntersectionSolver* solver,
                                          uint32_t flag, const KhVehicleNulls* nulls);
KhRaycastVehicle* KhRaycastVehicle_CreateFromConfig(ConfigEntry* config, KhWorld* world,
                                                    Havok::IntersectionSolver* solver, uint32_t flag,
                                                    const KhVehicleNulls* nulls);
// Clears the caller's pointer.
void KhRaycastVehicle_Destroy(KhWorld* world, KhRaycastVehicle** vehicle);

// Throttle negative drives, positive brakes (and reverses at a standstill).
void KhRaycastVehicle_SetControls(KhRaycastVehicle* vehicle, float steering, float throttle, uint32_t handbrake,
                                  uint32_t reverse);
// 1 takes the vehicle out of the simulation with its bodies pinned; 0 puts it back.
void KhRaycastVehicle_SetFrozen(KhWorld* world, KhRaycastVehicle* vehicle, uint32_t state);
// Each limit only when not 0; the configured values that the getters report stay.
void KhRaycastVehicle_SetSteeringLimits(KhRaycastVehicle* vehicle, float angle, float speed);
// Both chassis velocities × max(0, 1 − f).
void KhRaycastVehicle_DampVelocity(KhRaycastVehicle* vehicle, float f);

float KhRaycastVehicle_GetSpeedMph(const KhRaycastVehicle* vehicle);
float KhRaycastVehicle_GetEngineRPM(const KhRaycastVehicle* vehicle);
int32_t KhRaycastVehicle_GetGearNumber(const KhRaycastVehicle* vehicle);
int KhRaycastVehicle_IsReversing(const KhRaycastVehicle* vehicle);
float KhRaycastVehicle_GetMaxSteeringAngle(const KhRaycastVehicle* vehicle);
float KhRaycastVehicle_GetMaxSpeedFullSteeringAngle(const KhRaycastVehicle* vehicle);
float KhRaycastVehicle_GetOptimumRPM(const KhRaycastVehicle* vehicle);
float KhRaycastVehicle_GetMinimumRPM(const KhRaycastVehicle* vehicle);
float KhRaycastVehicle_GetMaxDisplayRPM(const KhRaycastVehicle* vehicle);
uint32_t KhRaycastVehicle_GetWheelCount(const KhRaycastVehicle* vehicle);
uint32_t KhRaycastVehicle_GetGearCount(const KhRaycastVehicle* vehicle);
KhRigidBody* KhRaycastVehicle_GetChassisBody(const KhRaycastVehicle* vehicle);
// None for i at or past the wheel count.
KhRigidBody* KhRaycastVehicle_GetWheelBody(const KhRaycastVehicle* vehicle, uint32_t i);
// The wheel getters below need i below the wheel count.
int KhRaycastVehicle_IsWheelInContact(const KhRaycastVehicle* vehicle, uint32_t i);
Vector3d* KhRaycastVehicle_GetWheelContactPoint(const KhRaycastVehicle* vehicle, uint32_t i, Vector3d* out);
Vector3d* KhRaycastVehicle_GetWheelContactNormal(const KhRaycastVehicle* vehicle, uint32_t i, Vector3d* out);
// The wheel's skid force.
float KhRaycastVehicle_GetWheelContactValue(const KhRaycastVehicle* vehicle, uint32_t i);
