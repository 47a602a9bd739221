// Vehicles: the physics wrapper's raycast vehicle, assembled from the
// physics sections of a vehicle configuration (group "KHRaycastVehicle"),
// driven by steering, throttle, handbrake and reverse, frozen and released,
// and asked for its speed, engine, gear and wheel contacts; and the vehicle
// record that game code holds, with its nodes, named null positions,
// driver tuning, chase-camera settings and damage values.
#pragma once

#include "Engine/Maths.h"

#include <cstdint>

struct ConfigEntry;
struct KhRigidBody;
struct KhWorld;
struct KhRaycastVehicle;
struct KhVehicle;
struct Node;

namespace Havok
{
class IntersectionSolver;
}

// Where the vehicle's scene puts a named null: its local position and, when
// asked, its forward and up vectors; 0 when the scene has no null of that name.
struct KhVehicleNulls
{
    int (*find)(void* context, const char* name, Vector3d* position, Vector3d* at, Vector3d* up);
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

// The vehicle record.
enum : uint32_t
{
    kKhVehicleNameSize = 128,
    kKhVehicleExhausts = 16,
    kKhVehicleEngines = 4,
    kKhVehicleHeadLights = 8,
    kKhVehicleTailLights = 8,
    kKhVehiclePassengers = 5,
    kKhVehicleCameras = 4,
};

struct KhVehicleCamera
{
    Vector3d offset;
    Vector3d interestOffset;
    float linearSpeed;
    uint32_t doPick;
};

// The physics vehicle from the file (with KhRaycastVehicle_Create), a root
// node under the parent that follows the chassis, a visual node under it,
// and a node per wheel under the parent that follows its wheel body. None
// when the physics vehicle cannot be built. Null positions stop at each
// kind's capacity.
KhVehicle* KhVehicle_Create(KhWorld* world, const char* path, Node* parent, Havok::IntersectionSolver* solver,
                            uint32_t flag, const KhVehicleNulls* nulls);
// Clears the caller's pointer.
void KhVehicle_Destroy(KhWorld* world, KhVehicle** vehicle);
void KhVehicle_SetFrozen(KhWorld* world, KhVehicle* vehicle, uint32_t state);
void KhVehicle_SetControls(KhVehicle* vehicle, float steering, float throttle, uint32_t handbrake, uint32_t reverse);
void KhVehicle_SetSteeringLimits(KhVehicle* vehicle, float angle, float speed);
void KhVehicle_DampVelocity(KhVehicle* vehicle, float f);
// Cut to the field's 127 characters.
void KhVehicle_SetName(KhVehicle* vehicle, const char* name);
void KhVehicle_SetShortName(KhVehicle* vehicle, const char* name);

KhRaycastVehicle* KhVehicle_GetRaycastVehicle(const KhVehicle* vehicle);
KhRigidBody* KhVehicle_GetChassis(const KhVehicle* vehicle);
const char* KhVehicle_GetName(const KhVehicle* vehicle);
const char* KhVehicle_GetShortName(const KhVehicle* vehicle);
float KhVehicle_GetTurboRate(const KhVehicle* vehicle);
Node* KhVehicle_GetRootNode(const KhVehicle* vehicle);
Node* KhVehicle_GetVisualNode(const KhVehicle* vehicle);
// None for i at or past the wheel count.
Node* KhVehicle_GetWheelNode(const KhVehicle* vehicle, uint32_t i);
// Position i below the count.
const Vector3d* KhVehicle_GetExhaustPosition(const KhVehicle* vehicle, uint32_t i);
const Vector3d* KhVehicle_GetEnginePosition(const KhVehicle* vehicle, uint32_t i);
const Vector3d* KhVehicle_GetHeadLightPosition(const KhVehicle* vehicle, uint32_t i);
const Vector3d* KhVehicle_GetTailLightPosition(const KhVehicle* vehicle, uint32_t i);
uint32_t KhVehicle_GetExhaustCount(const KhVehicle* vehicle);
uint32_t KhVehicle_GetEngineCount(const KhVehicle* vehicle);
uint32_t KhVehicle_GetHeadLightCount(const KhVehicle* vehicle);
uint32_t KhVehicle_GetTailLightCount(const KhVehicle* vehicle);
uint32_t KhVehicle_GetPassengerCount(const KhVehicle* vehicle);
// Passenger i below the count: its position, forward and up vectors.
void KhVehicle_GetPassenger(const KhVehicle* vehicle, uint32_t i, Vector3d* position, Vector3d* at, Vector3d* up);
float KhVehicle_GetSteerLeftSpeed(const KhVehicle* vehicle);
float KhVehicle_GetSteerRightSpeed(const KhVehicle* vehicle);
float KhVehicle_GetSteerDecay(const KhVehicle* vehicle);
float KhVehicle_GetSteerAnalogSpeed(const KhVehicle* vehicle);
float KhVehicle_GetSteerAnalogCutoffSpeed(const KhVehicle* vehicle);
float KhVehicle_GetAccelerateSpeed(const KhVehicle* vehicle);
float KhVehicle_GetBrakeSpeed(const KhVehicle* vehicle);
float KhVehicle_GetAccelerateBrakeDecay(const KhVehicle* vehicle);
float KhVehicle_GetAbsoluteMaxSpeed(const KhVehicle* vehicle);
float KhVehicle_GetDisplayMaxSpeed(const KhVehicle* vehicle);
void KhVehicle_GetDriverSmoothing(const KhVehicle* vehicle, int32_t* method, float* deadZone, float* smoothing);
// Camera i of 0..3.
const KhVehicleCamera* KhVehicle_GetCamera(const KhVehicle* vehicle, uint32_t i);
float KhVehicle_GetDamageNRVCutoff(const KhVehicle* vehicle);
float KhVehicle_GetDamageNRVMultiplier(const KhVehicle* vehicle);
float KhVehicle_GetOtherVehicleNRVCutoff(const KhVehicle* vehicle);
float KhVehicle_GetOtherVehicleCollisionDamage(const KhVehicle* vehicle);
