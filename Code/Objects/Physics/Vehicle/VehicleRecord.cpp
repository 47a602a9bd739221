// The vehicle record: the physics vehicle with the nodes that show it, the
// named null positions of its scene, and the game's tuning values from the
// "General", "Engine", "Steering", "Camera" and "Damage" sections.
#include "Objects/Physics/Vehicle/Vehicle.h"

#include "Engine/Config.h"
#include "Engine/Pool.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Node.h"

#include <cstdio>
#include <cstring>
#include <vector>

struct KhVehicle
{
    KhRaycastVehicle* physics = nullptr;
    KhListEntry* entry = nullptr; // in the world's list of vehicles
    char name[kKhVehicleNameSize] = {};
    char shortName[kKhVehicleNameSize] = {};
    float turboRate = 0;
    std::vector<Node*> wheelNodes;
    Node* visualNode = nullptr;
    Node* rootNode = nullptr;
    Vector3d exhausts[kKhVehicleExhausts];
    uint32_t exhaustCount = 0;
    Vector3d engines[kKhVehicleEngines];
    uint32_t engineCount = 0;
    Vector3d headLights[kKhVehicleHeadLights];
    uint32_t headLightCount = 0;
    Vector3d tailLights[kKhVehicleTailLights];
    uint32_t tailLightCount = 0;
    Vector3d passengers[kKhVehiclePassengers];
    Vector3d passengerForwards[kKhVehiclePassengers];
    Vector3d passengerUps[kKhVehiclePassengers];
    uint32_t passengerCount = 0;
    // SteerLeftSpeed, SteerRightSpeed, SteerDecay, SteerAnalogSpeed,
    // SteerAnalogCutoffSpeed, AccelerateSpeed, BrakeSpeed, AccelerateBrakeDecay.
    float steering[8] = {};
    float absoluteMaxSpeed = 150.0f, displayMaxSpeed = 150.0f;
    int32_t smoothingMethod = 0;
    float smoothingDeadZone = 0, smoothing = 0;
    KhVehicleCamera cameras[kKhVehicleCameras] = {{{0, 5, -15}, {0, 0, 0}, 2.0f, 1}};
    float damageNRVCutoff = 10.0f, damageNRVMultiplier = 0.25f;
    float otherVehicleNRVCutoff = 5.0f, otherVehicleCollisionDamage = 10.0f;
};

namespace
{
void CopyName(char (&field)[kKhVehicleNameSize], const char* text)
{
    std::snprintf(field, sizeof field, "%s", text ? text : "");
}

// The nulls "<base>_00", "<base>_01", ... until one is missing or the capacity is reached.
uint32_t ReadNulls(const KhVehicleNulls& nulls, const char* base, Vector3d* positions, uint32_t capacity,
                   Vector3d* forwards = nullptr, Vector3d* ups = nullptr)
{
    uint32_t n = 0;
    char name[64];
    for (; n < capacity; ++n)
    {
        std::snprintf(name, sizeof name, "%s_%.2u", base, unsigned(n));
        if (!nulls.find(nulls.context, name, &positions[n], forwards ? &forwards[n] : nullptr,
                        ups ? &ups[n] : nullptr))
            break;
    }
    return n;
}

void ReadFloat(ConfigEntry* config, const char* key, float* value)
{
    Config_GetFloat(config, key, value);
}

void ReadVector(ConfigEntry* config, const char* key, Vector3d* value)
{
    float v[3];
    if (Config_GetVector3(config, key, v))
        *value = {v[0], v[1], v[2]};
}

void ReadSettings(ConfigEntry* config, KhVehicle& v)
{
    Config_SetSection(config, "KHRaycastVehicle");
    Config_SetSubSection(config, "General");
    char text[kKhVehicleNameSize];
    Config_GetString(config, "Name", text, sizeof text);
    CopyName(v.name, text);
    text[0] = 0;
    Config_GetString(config, "ShortName", text, sizeof text);
    CopyName(v.shortName, text[0] ? text : v.name);
    ReadFloat(config, "turboBarFillupRate", &v.turboRate);

    Config_SetSubSection(config, "Engine");
    ReadFloat(config, "AbsoluteMaxSpeed", &v.absoluteMaxSpeed);
    v.displayMaxSpeed = v.absoluteMaxSpeed;
    ReadFloat(config, "DisplayMaxSpeed", &v.displayMaxSpeed);

    // Each value stays 0 when absent, the accelerate-brake decay too.
    Config_SetSubSection(config, "Steering");
    const char* const keys[8] = {"SteerLeftSpeed", "SteerRightSpeed", "SteerDecay",     "SteerAnalogSpeed",
                                 "SteerAnalogCutoffSpeed", "AccelerateSpeed", "BrakeSpeed", "AccelerateBrakeDecay"};
    for (int i = 0; i < 8; ++i)
        ReadFloat(config, keys[i], &v.steering[i]);
    Config_GetInt(config, "DsMethod", &v.smoothingMethod);
    ReadFloat(config, "DsDeadZone", &v.smoothingDeadZone);
    ReadFloat(config, "DsSmoothing", &v.smoothing);

    Config_SetSubSection(config, "Camera");
    char key[32];
    for (uint32_t i = 0; i < kKhVehicleCameras; ++i)
    {
        KhVehicleCamera& c = v.cameras[i];
        std::snprintf(key, sizeof key, "Offset%u", unsigned(i));
        ReadVector(config, key, &c.offset);
        std::snprintf(key, sizeof key, "InterestOffset%u", unsigned(i));
        ReadVector(config, key, &c.interestOffset);
        std::snprintf(key, sizeof key, "LinearSpeed%u", unsigned(i));
        ReadFloat(config, key, &c.linearSpeed);
        std::snprintf(key, sizeof key, "DoPick%u", unsigned(i));
        Config_GetUInt(config, key, &c.doPick);
    }

    Config_SetSubSection(config, "Damage");
    ReadFloat(config, "DamageNRVCutoff", &v.damageNRVCutoff);
    ReadFloat(config, "DamageNRVMultiplier", &v.damageNRVMultiplier);
    ReadFloat(config, "OtherVehicleNRVCutoff", &v.otherVehicleNRVCutoff);
    ReadFloat(config, "OtherVehicleCollisionDamage", &v.otherVehicleCollisionDamage);
    Config_SetSection(config, nullptr);
    Config_SetSubSection(config, nullptr);
}
} // namespace

KhVehicle* KhVehicle_Create(KhWorld* world, const char* path, Node* parent, Havok::IntersectionSolver* solver,
                            uint32_t flag, const KhVehicleNulls* nulls)
{
    KhRaycastVehicle* physics = KhRaycastVehicle_Create(path, world, solver, flag, nulls);
    ConfigEntry* config = physics ? Config_Load(path) : nullptr;
    if (!config)
    {
        KhRaycastVehicle_Destroy(world, &physics);
        return nullptr;
    }
    auto* v = new KhVehicle;
    v->physics = physics;
    v->entry = static_cast<KhListEntry*>(Pool_Alloc(world->vehicles));
    if (v->entry)
        v->entry->item = v;
    ReadSettings(config, *v);
    Config_Release(config);

    v->exhaustCount = ReadNulls(*nulls, "Exhaust", v->exhausts, kKhVehicleExhausts);
    v->engineCount = ReadNulls(*nulls, "Engine", v->engines, kKhVehicleEngines);
    v->headLightCount = ReadNulls(*nulls, "HeadLight", v->headLights, kKhVehicleHeadLights);
    v->tailLightCount = ReadNulls(*nulls, "TailLight", v->tailLights, kKhVehicleTailLights);
    v->passengerCount = ReadNulls(*nulls, "Passenger", v->passengers, kKhVehiclePassengers, v->passengerForwards,
                                  v->passengerUps);

    v->rootNode = Node_Create(parent);
    v->visualNode = Node_Create(v->rootNode);
    KhRigidBody* chassis = KhRaycastVehicle_GetChassisBody(physics);
    KhRigidBody_SetNode(chassis, v->rootNode);
    KhWorld_SetFrameSync(world, chassis, 1);
    uint32_t wheels = KhRaycastVehicle_GetWheelCount(physics);
    v->wheelNodes.assign(wheels, nullptr);
    for (uint32_t i = 0; i < wheels; ++i)
    {
        v->wheelNodes[i] = Node_Create(parent);
        KhRigidBody_SetNode(KhRaycastVehicle_GetWheelBody(physics, i), v->wheelNodes[i]);
    }
    return v;
}

void KhVehicle_Destroy(KhWorld* world, KhVehicle** vehicle)
{
    if (!vehicle || !*vehicle)
        return;
    KhVehicle* v = *vehicle;
    for (uint32_t i = 0; i < v->wheelNodes.size(); ++i)
    {
        KhRigidBody_ClearNode(KhRaycastVehicle_GetWheelBody(v->physics, i));
        Node_Destroy(&v->wheelNodes[i]);
    }
    KhRigidBody_ClearNode(KhRaycastVehicle_GetChassisBody(v->physics));
    Node_Destroy(&v->visualNode);
    Node_Destroy(&v->rootNode);
    KhRaycastVehicle_Destroy(world, &v->physics);
    Pool_Free(world->vehicles, v->entry);
    delete v;
    *vehicle = nullptr;
}

void KhVehicle_SetFrozen(KhWorld* world, KhVehicle* v, uint32_t state)
{
    KhRaycastVehicle_SetFrozen(world, v->physics, state);
}

void KhVehicle_SetControls(KhVehicle* v, float steering, float throttle, uint32_t handbrake, uint32_t reverse)
{
    KhRaycastVehicle_SetControls(v->physics, steering, throttle, handbrake, reverse);
}

void KhVehicle_SetSteeringLimits(KhVehicle* v, float angle, float speed)
{
    KhRaycastVehicle_SetSteeringLimits(v->physics, angle, speed);
}

void KhVehicle_DampVelocity(KhVehicle* v, float f)
{
    KhRaycastVehicle_DampVelocity(v->physics, f);
}

void KhVehicle_SetName(KhVehicle* v, const char* name)
{
    CopyName(v->name, name);
}

void KhVehicle_SetShortName(KhVehicle* v, const char* name)
{
    CopyName(v->shortName, name);
}

KhRaycastVehicle* KhVehicle_GetRaycastVehicle(const KhVehicle* v) { return v->physics; }
KhRigidBody* KhVehicle_GetChassis(const KhVehicle* v) { return KhRaycastVehicle_GetChassisBody(v->physics); }
const char* KhVehicle_GetName(const KhVehicle* v) { return v->name; }
const char* KhVehicle_GetShortName(const KhVehicle* v) { return v->shortName; }
float KhVehicle_GetTurboRate(const KhVehicle* v) { return v->turboRate; }
Node* KhVehicle_GetRootNode(const KhVehicle* v) { return v->rootNode; }
Node* KhVehicle_GetVisualNode(const KhVehicle* v) { return v->visualNode; }

Node* KhVehicle_GetWheelNode(const KhVehicle* v, uint32_t i)
{
    return i < v->wheelNodes.size() ? v->wheelNodes[i] : nullptr;
}

const Vector3d* KhVehicle_GetExhaustPosition(const KhVehicle* v, uint32_t i) { return &v->exhausts[i]; }
const Vector3d* KhVehicle_GetEnginePosition(const KhVehicle* v, uint32_t i) { return &v->engines[i]; }
const Vector3d* KhVehicle_GetHeadLightPosition(const KhVehicle* v, uint32_t i) { return &v->headLights[i]; }
const Vector3d* KhVehicle_GetTailLightPosition(const KhVehicle* v, uint32_t i) { return &v->tailLights[i]; }
uint32_t KhVehicle_GetExhaustCount(const KhVehicle* v) { return v->exhaustCount; }
uint32_t KhVehicle_GetEngineCount(const KhVehicle* v) { return v->engineCount; }
uint32_t KhVehicle_GetHeadLightCount(const KhVehicle* v) { return v->headLightCount; }
uint32_t KhVehicle_GetTailLightCount(const KhVehicle* v) { return v->tailLightCount; }
uint32_t KhVehicle_GetPassengerCount(const KhVehicle* v) { return v->passengerCount; }

void KhVehicle_GetPassenger(const KhVehicle* v, uint32_t i, Vector3d* position, Vector3d* at, Vector3d* up)
{
    *position = v->passengers[i];
    *at = v->passengerForwards[i];
    *up = v->passengerUps[i];
}

float KhVehicle_GetSteerLeftSpeed(const KhVehicle* v) { return v->steering[0]; }
float KhVehicle_GetSteerRightSpeed(const KhVehicle* v) { return v->steering[1]; }
float KhVehicle_GetSteerDecay(const KhVehicle* v) { return v->steering[2]; }
float KhVehicle_GetSteerAnalogSpeed(const KhVehicle* v) { return v->steering[3]; }
float KhVehicle_GetSteerAnalogCutoffSpeed(const KhVehicle* v) { return v->steering[4]; }
float KhVehicle_GetAccelerateSpeed(const KhVehicle* v) { return v->steering[5]; }
float KhVehicle_GetBrakeSpeed(const KhVehicle* v) { return v->steering[6]; }
float KhVehicle_GetAccelerateBrakeDecay(const KhVehicle* v) { return v->steering[7]; }
float KhVehicle_GetAbsoluteMaxSpeed(const KhVehicle* v) { return v->absoluteMaxSpeed; }
float KhVehicle_GetDisplayMaxSpeed(const KhVehicle* v) { return v->displayMaxSpeed; }

void KhVehicle_GetDriverSmoothing(const KhVehicle* v, int32_t* method, float* deadZone, float* smoothing)
{
    *method = v->smoothingMethod;
    *deadZone = v->smoothingDeadZone;
    *smoothing = v->smoothing;
}

const KhVehicleCamera* KhVehicle_GetCamera(const KhVehicle* v, uint32_t i)
{
    return i < kKhVehicleCameras ? &v->cameras[i] : nullptr;
}

float KhVehicle_GetDamageNRVCutoff(const KhVehicle* v) { return v->damageNRVCutoff; }
float KhVehicle_GetDamageNRVMultiplier(const KhVehicle* v) { return v->damageNRVMultiplier; }
float KhVehicle_GetOtherVehicleNRVCutoff(const KhVehicle* v) { return v->otherVehicleNRVCutoff; }
float KhVehicle_GetOtherVehicleCollisionDamage(const KhVehicle* v) { return v->otherVehicleCollisionDamage; }
