// Vehicles: the physics wrapper's raycast vehicle, assembled from the
// physics sections of a vehicle configuration (group "KHRaycastVehicle"),
// driven by steering, throttle, handbrake and reverse, frozen and released,
// and asked for its speed, engine, gear and wheel contacts; and the vehicle
// record that game code holds, with its nodes and visuals, the named null
// positions of its vehicle scene, driver tuning, chase-camera settings,
// damage zones and incidental animations.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct AnimSet;
struct KhRigidBody;
struct KhWorld;
struct KhRaycastVehicle;
struct KhVehicle;
struct Mesh;
struct Node;
struct Scene;

namespace Havok
{
class IntersectionSolver;
}

// None when the configuration cannot be loaded or does not describe a whole
// vehicle: a missing section or required key, a vehicle scene ("VehicleLws")
// that cannot be loaded, a chassis or wheel body that cannot be built, an
// axle-top or wheel null missing from the scene, axles other than 0 and 1
// (both used), an extra-component count other than 1, no gears, or a
// coordinate system outside 0 to 11. A non-zero flag forces the automatic
// gearbox with automatic reverse.
KhRaycastVehicle* KhRaycastVehicle_Create(const char* path, KhWorld* world, Havok::IntersectionSolver* solver,
                                          uint32_t flag);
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
    kKhVehicleDamageZones = 8,
    kKhVehicleIncidentalAnims = 10,
};

struct KhVehicleCamera
{
    Vector3d offset;
    Vector3d interestOffset;
    float linearSpeed;
    uint32_t doPick;
};

// Damage zones: front, rear, left front, left, left rear, right front, right, right rear.
enum : uint32_t
{
    kKhZoneFront,
    kKhZoneRear,
    kKhZoneLeftFront,
    kKhZoneLeft,
    kKhZoneLeftRear,
    kKhZoneRightFront,
    kKhZoneRight,
    kKhZoneRightRear,
};

// The physics vehicle from the file, a record from the world's vehicle pool,
// a root node under the parent that follows the chassis, a visual node under
// it with the chassis visual, the camera scene, the damage-zone scenes and
// the incidental animations, and a node per wheel under the parent that
// follows its wheel body and carries its visual. The vehicle scene gives the
// null positions, each kind up to its capacity; incidental animations stop at
// theirs too. None when the physics vehicle cannot be built.
KhVehicle* KhVehicle_Create(KhWorld* world, const char* path, Node* parent, Havok::IntersectionSolver* solver,
                            uint32_t flag);
uint32_t KhVehicle_GetRecordSize();
// Clears the caller's pointer.
void KhVehicle_Destroy(KhWorld* world, KhVehicle** vehicle);
void KhVehicle_SetFrozen(KhWorld* world, KhVehicle* vehicle, uint32_t state);
void KhVehicle_SetControls(KhVehicle* vehicle, float steering, float throttle, uint32_t handbrake, uint32_t reverse);
void KhVehicle_SetSteeringLimits(KhVehicle* vehicle, float angle, float speed);
void KhVehicle_DampVelocity(KhVehicle* vehicle, float f);
// Cut to the field's 127 characters.
void KhVehicle_SetName(KhVehicle* vehicle, const char* name);
void KhVehicle_SetShortName(KhVehicle* vehicle, const char* name);

// The damage of the zone the point falls in (the amount × its multiplier),
// taken off its health and its scene set to the stage; a zone without a scene
// keeps its health. The amount unchanged without a point or without any zone scene.
float KhVehicle_ApplyDamageAtPoint(KhVehicle* vehicle, const Vector3d* point, float amount);
// Every zone's health up by the amount, at most 100; nothing without any zone scene.
void KhVehicle_Repair(KhVehicle* vehicle, float amount);
// Stage 0, 1 or 2: every zone's health lowered to 100, 90 or 40 and its scene shown at that stage.
void KhVehicle_SetDamageStage(KhVehicle* vehicle, uint32_t stage);
// The zone's stage from its health: 0 above 90, 1 above 40, else 2.
uint32_t KhVehicle_StageOfHealth(float health);
float KhVehicle_GetZoneHealth(const KhVehicle* vehicle, uint32_t zone);
// None for a zone without a scene.
Scene* KhVehicle_GetZoneScene(const KhVehicle* vehicle, uint32_t zone);
// A new instance of each zone's scene under the parent, none for a zone without one.
void KhVehicle_GetDamageClumps(KhVehicle* vehicle, Scene* out[kKhVehicleDamageZones], Node* parent);
// Advances the active incidental animations, each looping as its scene says.
void KhVehicle_UpdateIncidentalAnims(KhVehicle* vehicle, float dt);
uint32_t KhVehicle_GetIncidentalAnimCount(const KhVehicle* vehicle);
AnimSet* KhVehicle_GetIncidentalAnim(const KhVehicle* vehicle, uint32_t i);
// 0 inactive, 1 active, 2 active for want of an "Active%d" key.
uint32_t KhVehicle_GetIncidentalAnimActive(const KhVehicle* vehicle, uint32_t i);

KhRaycastVehicle* KhVehicle_GetRaycastVehicle(const KhVehicle* vehicle);
KhRigidBody* KhVehicle_GetChassis(const KhVehicle* vehicle);
const char* KhVehicle_GetName(const KhVehicle* vehicle);
const char* KhVehicle_GetShortName(const KhVehicle* vehicle);
float KhVehicle_GetTurboRate(const KhVehicle* vehicle);
Node* KhVehicle_GetRootNode(const KhVehicle* vehicle);
Node* KhVehicle_GetVisualNode(const KhVehicle* vehicle);
// None for i at or past the wheel count.
Node* KhVehicle_GetWheelNode(const KhVehicle* vehicle, uint32_t i);
Mesh* KhVehicle_GetWheelMesh(const KhVehicle* vehicle, uint32_t i);
Mesh* KhVehicle_GetChassisMesh(const KhVehicle* vehicle);
AnimSet* KhVehicle_GetChassisAnim(const KhVehicle* vehicle);
Scene* KhVehicle_GetCameraScene(const KhVehicle* vehicle);
float KhVehicle_GetSpeedMph(const KhVehicle* vehicle);
float KhVehicle_GetEngineRPM(const KhVehicle* vehicle);
int32_t KhVehicle_GetGearNumber(const KhVehicle* vehicle);
int KhVehicle_IsReversing(const KhVehicle* vehicle);
uint32_t KhVehicle_GetGearCount(const KhVehicle* vehicle);
uint32_t KhVehicle_GetWheelCount(const KhVehicle* vehicle);
float KhVehicle_GetMinimumRPM(const KhVehicle* vehicle);
float KhVehicle_GetOptimumRPM(const KhVehicle* vehicle);
float KhVehicle_GetMaxSteeringAngle(const KhVehicle* vehicle);
float KhVehicle_GetMaxSpeedFullSteeringAngle(const KhVehicle* vehicle);
// A wheel at or past the wheel count is not in contact, at the zero vector, with value 0.
int KhVehicle_IsWheelInContact(const KhVehicle* vehicle, uint32_t i);
Vector3d* KhVehicle_GetWheelContactPoint(const KhVehicle* vehicle, uint32_t i, Vector3d* out);
Vector3d* KhVehicle_GetWheelContactNormal(const KhVehicle* vehicle, uint32_t i, Vector3d* out);
float KhVehicle_GetWheelContactValue(const KhVehicle* vehicle, uint32_t i);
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
