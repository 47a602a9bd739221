// The vehicle record: the physics vehicle with the nodes and visuals that
// show it, the named null positions of its vehicle scene, the game's tuning
// values from the "General", "Engine", "Steering", "Camera" and "Damage"
// sections, the damage zones' scenes and the incidental animations.
#include "Objects/Physics/Vehicle/VehicleWrapper.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <cstdio>
#include <cstring>

// Taken zeroed from the world's vehicle pool; KhVehicle_Create sets the defaults.
struct KhVehicle
{
    // Owned by the record. The chassis and wheel bodies are reached through it, so
    // KhVehicle_Destroy lets it go only after each body has dropped its node.
    KhRaycastVehicle* physics;
    char name[kKhVehicleNameSize];
    char shortName[kKhVehicleNameSize];
    float turboRate;
    // Copied from the physics vehicle at creation. It sizes both wheel arrays below and is the
    // bound that the wheel getters check.
    uint32_t wheelCount;
    Mesh** wheelMeshes; // one per wheel, none without a visual
    Node** wheelNodes;  // one per wheel
    Mesh* chassisMesh;
    // At most one of this and chassisMesh is set, depending on the kind of file the chassis visual
    // names.
    AnimSet* chassisAnim;
    Node* visualNode;
    Node* rootNode;
    Vector3d exhausts[kKhVehicleExhausts];
    // Entries below the count were read from the scene; the rest of the array keeps the pool's
    // zeros. The other position arrays and their counts work the same way.
    uint32_t exhaustCount;
    Vector3d engines[kKhVehicleEngines];
    uint32_t engineCount;
    Vector3d headLights[kKhVehicleHeadLights];
    uint32_t headLightCount;
    Vector3d tailLights[kKhVehicleTailLights];
    uint32_t tailLightCount;
    // Three parallel arrays: index i gives one passenger's position, forward and up vectors.
    Vector3d passengers[kKhVehiclePassengers];
    Vector3d passengerForwards[kKhVehiclePassengers];
    Vector3d passengerUps[kKhVehiclePassengers];
    uint32_t passengerCount;
    // SteerLeftSpeed, SteerRightSpeed, SteerDecay, SteerAnalogSpeed,
    // SteerAnalogCutoffSpeed, AccelerateSpeed, BrakeSpeed, AccelerateBrakeDecay.
    float steering[8];
    float absoluteMaxSpeed, displayMaxSpeed;
    int32_t smoothingMethod;
    float smoothingDeadZone, smoothing;
    KhVehicleCamera cameras[kKhVehicleCameras];
    float damageNRVCutoff, damageNRVMultiplier;
    float otherVehicleNRVCutoff, otherVehicleCollisionDamage;
    uint32_t damageVisuals; // 1 when a zone has a scene
    // Parent of the zone scenes, itself under the visual node, so the damage scenes move with the
    // chassis.
    Node* damageNode;
    Scene* zoneScenes[kKhVehicleDamageZones];
    // Starts at 100 and is capped there by repairs. Damage has no floor, so a zone can go below 0
    // and must then be repaired by more than its deficit to rise above 0.
    float zoneHealth[kKhVehicleDamageZones];
    // Scales the incoming damage, 1 leaving it as it is. It applies to a zone without a scene too.
    float zoneMultipliers[kKhVehicleDamageZones];
    // Number of sets listed in the configuration. An entry below it can still be null, so users of
    // the array test the pointer as well.
    uint32_t incidentalCount;
    AnimSet* incidentalAnims[kKhVehicleIncidentalAnims];
    uint32_t incidentalActive[kKhVehicleIncidentalAnims];
    Scene* cameraScene;
};

namespace
{
const float kFullHealth = 100.0f;
// The health each stage stands for, and the health above which a zone shows a lower stage.
const float kStageHealth[3] = {100.0f, 90.0f, 40.0f};
// Clip name passed for the chassis set and the incidental sets alike.
const char* const kAnimClip = "ANIM";

// Indexed by zone number, so the rows must stay in the order of the kKhZone values: column 0 is
// the key of the scene, column 1 the key of the multiplier.
const char* const kZoneKeys[kKhVehicleDamageZones][2] = {
    {"DamageFront", "DamageFrontMultiplier"},         {"DamageRear", "DamageRearMultiplier"},
    {"DamageLeftFront", "DamageLeftFrontMultiplier"}, {"DamageLeft", "DamageLeftMultiplier"},
    {"DamageLeftRear", "DamageLeftRearMultiplier"},   {"DamageRightFront", "DamageRightFrontMultiplier"},
    {"DamageRight", "DamageRightMultiplier"},         {"DamageRightRear", "DamageRightRearMultiplier"},
};

// Rows front, middle, rear; columns left, centre, right.
const uint32_t kZoneTable[3][3] = {
    {kKhZoneLeftFront, kKhZoneFront, kKhZoneRightFront},
    {kKhZoneLeft, kKhZoneFront, kKhZoneRight},
    {kKhZoneLeftRear, kKhZoneRear, kKhZoneRightRear},
};

// Taking the array by reference keeps sizeof at the full 128 bytes; with a plain pointer it would
// be the pointer's size. Longer text is cut to 127 characters plus the terminator, and null gives
// an empty name.
void CopyName(char (&field)[kKhVehicleNameSize], const char* text)
{
    std::snprintf(field, sizeof field, "%s", text ? text : "");
}

// The nulls "<base>_00", "<base>_01", ... until one is missing or the capacity is reached.
uint32_t ReadNulls(const Scene* scene, const char* base, Vector3d* positions, uint32_t capacity,
                   Vector3d* forwards = nullptr, Vector3d* ups = nullptr)
{
    // The first gap ends the search: with _00, _01 and _03 in the scene the result is 2, and _03
    // is ignored.
    uint32_t n = 0;
    for (; n < capacity; ++n)
    {
        Node* node = Scene_FindNodeIndexed(scene, base, int32_t(n));
        if (!node)
            break;
        // The position is relative to the null's own parent node, not to the world.
        Node_GetLocalPosition(node, &positions[n]);
        // Only forwards is tested, so a caller passes both direction arrays or neither.
        if (forwards)
            Node_GetOrientation(node, &forwards[n], &ups[n]);
    }
    return n;
}

// Callers put the fallback in the value first and count on an absent key leaving it there.
void ReadFloat(ConfigEntry* config, const char* key, float* value)
{
    Config_GetFloat(config, key, value);
}

void ReadVector(ConfigEntry* config, const char* key, Vector3d* value)
{
    // Read into a local array first, so that a missing key leaves the caller's vector, and with it
    // any default, untouched.
    float v[3];
    if (Config_GetVector3(config, key, v))
        *value = {v[0], v[1], v[2]};
}

// Must run before ReadSettings, which overwrites only what the configuration gives. Fields not
// named here start from the pool's zeros.
void SetDefaults(KhVehicle& v)
{
    v.absoluteMaxSpeed = v.displayMaxSpeed = 150.0f;
    // Camera 0 alone has a default, 5 up and 15 behind on the z axis; cameras 1 to 3 stay zero
    // unless configured.
    v.cameras[0] = {{0, 5, -15}, {0, 0, 0}, 2.0f, 1};
    v.damageNRVCutoff = 10.0f;
    v.damageNRVMultiplier = 0.25f;
    v.otherVehicleNRVCutoff = 5.0f;
    v.otherVehicleCollisionDamage = 10.0f;
    for (uint32_t k = 0; k < kKhVehicleDamageZones; ++k)
    {
        v.zoneHealth[k] = kFullHealth;
        v.zoneMultipliers[k] = 1.0f;
    }
}

// Expects the vehicle's section to be selected already, since it switches only subsections. It
// leaves "Damage" selected, so whoever reads next must choose a subsection again.
void ReadSettings(ConfigEntry* config, KhVehicle& v)
{
    Config_SetSubSection(config, "General");
    char text[kKhVehicleNameSize];
    Config_GetString(config, "Name", text, sizeof text);
    CopyName(v.name, text);
    // Emptied so that the full name read into the same buffer cannot pass for a short name when
    // the key is absent.
    text[0] = 0;
    Config_GetString(config, "ShortName", text, sizeof text);
    // An absent or empty short name falls back to the full name.
    CopyName(v.shortName, text[0] ? text : v.name);
    ReadFloat(config, "turboBarFillupRate", &v.turboRate);

    Config_SetSubSection(config, "Engine");
    ReadFloat(config, "AbsoluteMaxSpeed", &v.absoluteMaxSpeed);
    // The displayed limit follows the absolute one unless it has its own key. With
    // AbsoluteMaxSpeed 180 alone both are 180; with neither key both stay 150.
    v.displayMaxSpeed = v.absoluteMaxSpeed;
    ReadFloat(config, "DisplayMaxSpeed", &v.displayMaxSpeed);

    // Each value stays 0 when absent, the accelerate-brake decay too.
    Config_SetSubSection(config, "Steering");
    // The position of a key here is its index in the steering array, and the getters from
    // KhVehicle_GetSteerLeftSpeed to KhVehicle_GetAccelerateBrakeDecay use fixed indices 0 to 7.
    // Reordering one means reordering the other.
    const char* const keys[8] = {"SteerLeftSpeed", "SteerRightSpeed", "SteerDecay",     "SteerAnalogSpeed",
                                 "SteerAnalogCutoffSpeed", "AccelerateSpeed", "BrakeSpeed", "AccelerateBrakeDecay"};
    for (int i = 0; i < 8; ++i)
        ReadFloat(config, keys[i], &v.steering[i]);
    Config_GetInt(config, "DsMethod", &v.smoothingMethod);
    ReadFloat(config, "DsDeadZone", &v.smoothingDeadZone);
    ReadFloat(config, "DsSmoothing", &v.smoothing);

    Config_SetSubSection(config, "Camera");
    char key[32];
    // Keys carry the camera number as a suffix: camera 2 reads Offset2, InterestOffset2,
    // LinearSpeed2 and DoPick2.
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
}

// Copies the positions into the record, so the vehicle scene is not needed once this returns.
void ReadNullPositions(const Scene* scene, KhVehicle& v)
{
    v.exhaustCount = ReadNulls(scene, "Exhaust", v.exhausts, kKhVehicleExhausts);
    v.engineCount = ReadNulls(scene, "Engine", v.engines, kKhVehicleEngines);
    v.headLightCount = ReadNulls(scene, "HeadLight", v.headLights, kKhVehicleHeadLights);
    v.tailLightCount = ReadNulls(scene, "TailLight", v.tailLights, kKhVehicleTailLights);
    v.passengerCount =
        ReadNulls(scene, "Passenger", v.passengers, kKhVehiclePassengers, v.passengerForwards, v.passengerUps);
}

// The root node follows the chassis; the chassis visual, a mesh or an
// animation set, hangs on the visual node; each wheel node, under the parent,
// follows its wheel body and carries its visual.
void BuildVisuals(ConfigEntry* config, KhWorld* world, Node* parent, KhVehicle& v)
{
    // Needs the physics vehicle, the root and visual nodes and the zeroed wheel arrays to be in
    // place already.
    KhRigidBody* chassis = KhRaycastVehicle_GetChassisBody(v.physics);
    KhRigidBody_SetNode(chassis, v.rootNode);
    // Frame sync is requested for the chassis body only; the wheel bodies below just get their
    // nodes.
    KhWorld_SetFrameSync(world, chassis, 1);

    Config_SetSubSection(config, "General");
    if (const char* visual = Config_GetValue(config, "ChassisV"))
    {
        // The test is case-sensitive and matches anywhere in the name: "body.lwo" loads as a mesh,
        // while a name without ".lwo" is taken as an animation set.
        if (std::strstr(visual, ".lwo"))
        {
            v.chassisMesh = Mesh_Load(visual, 0);
            Node_SetMesh(v.visualNode, v.chassisMesh);
        }
        else
            v.chassisAnim = AnimSet_Load(visual, kAnimClip, v.visualNode, nullptr);
    }
    char key[32];
    for (uint32_t i = 0; i < v.wheelCount; ++i)
    {
        std::snprintf(key, sizeof key, "Wheel%uV", unsigned(i));
        // A wheel without a visual keeps the null from the zeroed array but still gets a node, so
        // its node can be used whether or not anything is drawn.
        if (const char* visual = Config_GetValue(config, key))
            v.wheelMeshes[i] = Mesh_Load(visual, 0);
        // Created under the vehicle's parent and not under the root node: each wheel node follows
        // its own body, and hanging it on the chassis would add the chassis motion to it.
        v.wheelNodes[i] = Node_Create(parent);
        Node_SetMesh(v.wheelNodes[i], v.wheelMeshes[i]);
        KhRigidBody_SetNode(KhRaycastVehicle_GetWheelBody(v.physics, i), v.wheelNodes[i]);
    }
}

void LoadZoneScenes(ConfigEntry* config, KhVehicle& v)
{
    Config_SetSubSection(config, "Damage");
    // Created even when no zone has a scene; KhVehicle_Destroy releases it either way.
    v.damageNode = Node_Create(v.visualNode);
    for (uint32_t k = 0; k < kKhVehicleDamageZones; ++k)
    {
        if (const char* scene = Config_GetValue(config, kZoneKeys[k][0]))
            v.zoneScenes[k] = Scene_Load(scene, v.damageNode, kSceneMeshFlag2);
        // Tests the loaded scene and not the key, so a zone whose scene gave no pointer counts as
        // having none. One zone with a scene is enough to switch on damage handling for the
        // vehicle.
        if (v.zoneScenes[k])
            v.damageVisuals = 1;
        // Read for zones without a scene as well, because KhVehicle_ApplyDamageAtPoint still
        // returns their scaled damage.
        ReadFloat(config, kZoneKeys[k][1], &v.zoneMultipliers[k]);
    }
}

// "Anim0", "Anim1", ... until one is missing or the capacity is reached.
void LoadIncidentalAnims(ConfigEntry* config, KhVehicle& v)
{
    Config_SetSubSection(config, "IncidentalAnimations");
    char key[32];
    for (uint32_t i = 0; i < kKhVehicleIncidentalAnims; ++i)
    {
        std::snprintf(key, sizeof key, "Anim%u", unsigned(i));
        const char* name = Config_GetValue(config, key);
        // A gap in the numbering ends the list: with Anim0 and Anim2 only Anim0 is loaded.
        if (!name)
            break;
        v.incidentalAnims[i] = AnimSet_Load(name, kAnimClip, v.visualNode, nullptr);
        std::snprintf(key, sizeof key, "Active%u", unsigned(i));
        v.incidentalActive[i] = uint32_t(Config_GetBoolOr2(config, key));
        // Counted as soon as the entry is listed, whatever the load returned.
        v.incidentalCount = i + 1;
    }
}

// The stage number doubles as the key index in the scene, so a damage scene is expected to hold
// its three looks at keys 0, 1 and 2. Zones without a scene pass null and are skipped here.
void ShowStage(Scene* scene, uint32_t stage)
{
    if (scene)
        Scene_SetTimeToKey(scene, uint16_t(stage));
}
} // namespace

// Builds the physics vehicle first, since that is what can reject the configuration, then takes a
// pool record and fills it: defaults, settings, null positions, visuals, zones and animations. The
// vehicle scene and the configuration are held only for the length of this call.
KhVehicle* KhVehicle_Create(KhWorld* world, const char* path, Node* parent, Havok::IntersectionSolver* solver,
                            uint32_t flag)
{
    ConfigEntry* config = world && path ? Config_Load(path) : nullptr;
    if (!config)
        return nullptr;
    // Loaded once and shared: the physics vehicle is built from it and the null positions are read
    // from it further down.
    Scene* scene = KhRaycastVehicle_LoadScene(config);
    KhRaycastVehicle* physics = KhRaycastVehicle_CreateFromConfig(config, world, solver, flag, scene);
    auto* v = physics ? static_cast<KhVehicle*>(Pool_Alloc(world->vehicles)) : nullptr;
    // Reached when the physics vehicle was refused and also when the pool gave no record. In the
    // second case the finished physics vehicle has to be taken down again.
    if (!v)
    {
        KhRaycastVehicle_Destroy(world, &physics);
        Scene_Destroy(&scene);
        Config_Release(config);
        return nullptr;
    }
    v->physics = physics;
    v->wheelCount = KhRaycastVehicle_GetWheelCount(physics);
    // Zeroed, so that wheels without a visual hold a null mesh.
    v->wheelMeshes = static_cast<Mesh**>(Mem_Calloc(v->wheelCount * sizeof(Mesh*), 8));
    v->wheelNodes = static_cast<Node**>(Mem_Calloc(v->wheelCount * sizeof(Node*), 8));
    SetDefaults(*v);
    v->rootNode = Node_Create(parent);
    v->visualNode = Node_Create(v->rootNode);

    // The helpers below select only subsections, so the section has to be set before the first of
    // them runs.
    Config_SetSection(config, "KHRaycastVehicle");
    ReadSettings(config, *v);
    // Needed again because ReadSettings ends in "Damage".
    Config_SetSubSection(config, "General");
    // Loaded without meshes and hung on the visual node, so it moves with the chassis.
    if (const char* camera = Config_GetValue(config, "CameraLws"))
        v->cameraScene = Scene_Load(camera, v->visualNode, kSceneNoMeshes);
    ReadNullPositions(scene, *v);
    BuildVisuals(config, world, parent, *v);
    LoadZoneScenes(config, *v);
    LoadIncidentalAnims(config, *v);
    Config_SetSection(config, nullptr);
    Config_SetSubSection(config, nullptr);

    // The record holds copies of the null positions by now, and nothing in it points into this
    // scene.
    Scene_Destroy(&scene);
    Config_Release(config);
    return v;
}

uint32_t KhVehicle_GetRecordSize()
{
    return sizeof(KhVehicle);
}

// Undoes KhVehicle_Create from the leaves up. Meshes come off their nodes before they are
// destroyed, bodies drop their nodes before the nodes go, children go before parents, and the
// physics vehicle goes late because its bodies are still asked for. A null pointer or an already
// cleared one is ignored.
void KhVehicle_Destroy(KhWorld* world, KhVehicle** vehicle)
{
    if (!vehicle || !*vehicle)
        return;
    KhVehicle* v = *vehicle;
    Node_SetMesh(v->visualNode, nullptr);
    Mesh_Destroy(&v->chassisMesh);
    AnimSet_Destroy(&v->chassisAnim);
    for (uint32_t i = 0; i < v->wheelCount; ++i)
    {
        KhRigidBody_ClearNode(KhRaycastVehicle_GetWheelBody(v->physics, i));
        Node_SetMesh(v->wheelNodes[i], nullptr);
        Mesh_Destroy(&v->wheelMeshes[i]);
        Node_Destroy(&v->wheelNodes[i]);
    }
    // The zone scenes hang under the damage node, so they go before it.
    for (Scene*& zone : v->zoneScenes)
        Scene_Destroy(&zone);
    Node_Destroy(&v->damageNode);
    Scene_Destroy(&v->cameraScene);
    for (uint32_t i = 0; i < v->incidentalCount; ++i)
        AnimSet_Destroy(&v->incidentalAnims[i]);
    KhRigidBody_ClearNode(KhRaycastVehicle_GetChassisBody(v->physics));
    Node_Destroy(&v->visualNode);
    Node_Destroy(&v->rootNode);
    Mem_Free(v->wheelMeshes);
    Mem_Free(v->wheelNodes);
    KhRaycastVehicle_Destroy(world, &v->physics);
    // Last, since every step above reads the record.
    Pool_Free(world->vehicles, v);
    *vehicle = nullptr;
}

// Turns the direction from the root node to the point into a row (ahead, beside, behind) and a
// column (left, centre, right) of kZoneTable. The returned damage includes the zone's multiplier
// even where no health is taken.
float KhVehicle_ApplyDamageAtPoint(KhVehicle* v, const Vector3d* point, float amount)
{
    if (!v->damageVisuals || !point)
        return amount;
    Vector3d p, f, d, cross;
    // A local position, so the point must be given in the space of the root node's parent.
    Node_GetLocalPosition(v->rootNode, &p);
    Node_GetOrientation(v->rootNode, &f, nullptr);
    Vec3_Sub(&d, point, &p);
    Vec3_Normalize(&d); // a hit at the root keeps no direction: middle centre
    // Cosine of the angle between the hit direction and forward. Height counts in the length of
    // the direction, so a hit far above the root tends towards the middle row and centre column.
    const float a = Vec3_Dot(&d, &f);
    // The vertical part of the cross product tells the sides apart, positive for the left columns.
    const float s = Vec3_Cross(&cross, &d, &f)->y;
    // The limit 0.3 lies about 73 degrees off the forward axis. For example, a = 0.8 gives row 0
    // and s = 0.6 gives column 0, the left front zone; a = 0 and s = 0.9 give row 1, column 0, the
    // left zone. Exactly 0.3 falls in the middle band, exactly -0.3 in the last.
    const int row = a > 0.3f ? 0 : a > -0.3f ? 1 : 2;
    const int column = s > 0.3f ? 0 : s > -0.3f ? 1 : 2;
    const uint32_t zone = kZoneTable[row][column];
    const float damage = v->zoneMultipliers[zone] * amount;
    if (!v->zoneScenes[zone])
        return damage;
    // With multiplier 0.5 and amount 30 the damage is 15: health goes from 100 to 85 and the scene
    // moves to stage 1.
    v->zoneHealth[zone] -= damage;
    ShowStage(v->zoneScenes[zone], KhVehicle_StageOfHealth(v->zoneHealth[zone]));
    return damage;
}

void KhVehicle_Repair(KhVehicle* v, float amount)
{
    if (!v->damageVisuals)
        return;
    for (uint32_t k = 0; k < kKhVehicleDamageZones; ++k)
    {
        float& health = v->zoneHealth[k];
        // Capped at 100: 70 repaired by 50 gives 100, while 35 repaired by 10 gives 45 and brings
        // the zone from stage 2 back to stage 1.
        health = health + amount < kFullHealth ? health + amount : kFullHealth;
        ShowStage(v->zoneScenes[k], KhVehicle_StageOfHealth(health));
    }
}

void KhVehicle_SetDamageStage(KhVehicle* v, uint32_t stage)
{
    // Guards the index into kStageHealth; a higher stage changes nothing.
    if (stage > 2)
        return;
    for (uint32_t k = 0; k < kKhVehicleDamageZones; ++k)
    {
        // Health is only ever lowered here. A zone at 30 stays at 30 for any stage, while its
        // scene shows the requested one until the next damage or repair works the stage out from
        // health again.
        if (v->zoneHealth[k] > kStageHealth[stage])
            v->zoneHealth[k] = kStageHealth[stage];
        ShowStage(v->zoneScenes[k], stage);
    }
}

uint32_t KhVehicle_StageOfHealth(float health)
{
    // Strict comparisons make the values set by KhVehicle_SetDamageStage map back to their stages:
    // 90 gives 1 and 40 gives 2. Health below 0 also gives 2.
    return health > kStageHealth[1] ? 0u : health > kStageHealth[2] ? 1u : 2u;
}

float KhVehicle_GetZoneHealth(const KhVehicle* v, uint32_t zone)
{
    // An unknown zone reads as 0, the same as a zone worn down to 0.
    return zone < kKhVehicleDamageZones ? v->zoneHealth[zone] : 0.0f;
}

Scene* KhVehicle_GetZoneScene(const KhVehicle* v, uint32_t zone)
{
    return zone < kKhVehicleDamageZones ? v->zoneScenes[zone] : nullptr;
}

// The record keeps no reference to the copies and KhVehicle_Destroy does not release them, so they
// are the caller's to dispose of.
void KhVehicle_GetDamageClumps(KhVehicle* v, Scene* out[kKhVehicleDamageZones], Node* parent)
{
    for (uint32_t k = 0; k < kKhVehicleDamageZones; ++k)
        out[k] = v->zoneScenes[k] ? Scene_Clone(v->zoneScenes[k], parent) : nullptr;
}

void KhVehicle_UpdateIncidentalAnims(KhVehicle* v, float dt)
{
    for (uint32_t i = 0; i < v->incidentalCount; ++i)
        if (v->incidentalActive[i] && v->incidentalAnims[i])
            AnimSet_Advance(v->incidentalAnims[i], dt, kAnimEndOwn);
}

uint32_t KhVehicle_GetIncidentalAnimCount(const KhVehicle* v) { return v->incidentalCount; }

AnimSet* KhVehicle_GetIncidentalAnim(const KhVehicle* v, uint32_t i)
{
    return i < v->incidentalCount ? v->incidentalAnims[i] : nullptr;
}

uint32_t KhVehicle_GetIncidentalAnimActive(const KhVehicle* v, uint32_t i)
{
    return i < v->incidentalCount ? v->incidentalActive[i] : 0u;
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
// Points into the record: the text changes with KhVehicle_SetName, and the pointer is good only
// until KhVehicle_Destroy.
const char* KhVehicle_GetName(const KhVehicle* v) { return v->name; }
const char* KhVehicle_GetShortName(const KhVehicle* v) { return v->shortName; }
float KhVehicle_GetTurboRate(const KhVehicle* v) { return v->turboRate; }
Node* KhVehicle_GetRootNode(const KhVehicle* v) { return v->rootNode; }
Node* KhVehicle_GetVisualNode(const KhVehicle* v) { return v->visualNode; }

Node* KhVehicle_GetWheelNode(const KhVehicle* v, uint32_t i)
{
    return i < v->wheelCount ? v->wheelNodes[i] : nullptr;
}

Mesh* KhVehicle_GetWheelMesh(const KhVehicle* v, uint32_t i)
{
    return i < v->wheelCount ? v->wheelMeshes[i] : nullptr;
}

Mesh* KhVehicle_GetChassisMesh(const KhVehicle* v) { return v->chassisMesh; }
AnimSet* KhVehicle_GetChassisAnim(const KhVehicle* v) { return v->chassisAnim; }
Scene* KhVehicle_GetCameraScene(const KhVehicle* v) { return v->cameraScene; }
float KhVehicle_GetSpeedMph(const KhVehicle* v) { return KhRaycastVehicle_GetSpeedMph(v->physics); }
float KhVehicle_GetEngineRPM(const KhVehicle* v) { return KhRaycastVehicle_GetEngineRPM(v->physics); }
int32_t KhVehicle_GetGearNumber(const KhVehicle* v) { return KhRaycastVehicle_GetGearNumber(v->physics); }
int KhVehicle_IsReversing(const KhVehicle* v) { return KhRaycastVehicle_IsReversing(v->physics); }
uint32_t KhVehicle_GetGearCount(const KhVehicle* v) { return KhRaycastVehicle_GetGearCount(v->physics); }
uint32_t KhVehicle_GetWheelCount(const KhVehicle* v) { return v->wheelCount; }
float KhVehicle_GetMinimumRPM(const KhVehicle* v) { return KhRaycastVehicle_GetMinimumRPM(v->physics); }
float KhVehicle_GetOptimumRPM(const KhVehicle* v) { return KhRaycastVehicle_GetOptimumRPM(v->physics); }

float KhVehicle_GetMaxSteeringAngle(const KhVehicle* v)
{
    return KhRaycastVehicle_GetMaxSteeringAngle(v->physics);
}

float KhVehicle_GetMaxSpeedFullSteeringAngle(const KhVehicle* v)
{
    return KhRaycastVehicle_GetMaxSpeedFullSteeringAngle(v->physics);
}

// Game code reads four wheel slots whatever the wheel count; those past it touch nothing.
int KhVehicle_IsWheelInContact(const KhVehicle* v, uint32_t i)
{
    return i < v->wheelCount ? KhRaycastVehicle_IsWheelInContact(v->physics, i) : 0;
}

Vector3d* KhVehicle_GetWheelContactPoint(const KhVehicle* v, uint32_t i, Vector3d* out)
{
    // The physics getter needs an index below the wheel count, so the check has to come before the
    // call.
    if (i < v->wheelCount)
        return KhRaycastVehicle_GetWheelContactPoint(v->physics, i, out);
    *out = {0, 0, 0};
    return out;
}

Vector3d* KhVehicle_GetWheelContactNormal(const KhVehicle* v, uint32_t i, Vector3d* out)
{
    if (i < v->wheelCount)
        return KhRaycastVehicle_GetWheelContactNormal(v->physics, i, out);
    *out = {0, 0, 0};
    return out;
}

float KhVehicle_GetWheelContactValue(const KhVehicle* v, uint32_t i)
{
    return i < v->wheelCount ? KhRaycastVehicle_GetWheelContactValue(v->physics, i) : 0.0f;
}

// This and the next three getters do not check the index; compare it with the matching count
// first. The pointer is into the record and lasts as long as the vehicle.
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

// The indices from here to KhVehicle_GetAccelerateBrakeDecay follow the key order in ReadSettings.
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
    // Returns null from index 4 on. Cameras that were not configured are still returned, with
    // their default or zero values.
    return i < kKhVehicleCameras ? &v->cameras[i] : nullptr;
}

float KhVehicle_GetDamageNRVCutoff(const KhVehicle* v) { return v->damageNRVCutoff; }
float KhVehicle_GetDamageNRVMultiplier(const KhVehicle* v) { return v->damageNRVMultiplier; }
float KhVehicle_GetOtherVehicleNRVCutoff(const KhVehicle* v) { return v->otherVehicleNRVCutoff; }
float KhVehicle_GetOtherVehicleCollisionDamage(const KhVehicle* v) { return v->otherVehicleCollisionDamage; }
