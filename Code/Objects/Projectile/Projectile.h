// Projectiles: game objects taken from a fixed stock per projectile type,
// fired from the entries of their firers' projectile sets, flown by their
// kind (thrown, straight, homing or following the firing node) and ended by
// a hit or a time limit, then parked until they are fired again.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct AnimSet;
struct GameObject;
struct KhRigidBody;
struct Node;
struct Pool;
struct VariableList;

enum : uint32_t
{
    kProjectileThrow = 0,
    kProjectileStraight = 1,
    kProjectileHoming = 2,
    kProjectileFrameFollow = 3,
    kProjectileUnknownKind = 5, // no modes and no motion of its own
};

// Definition flags.
enum : uint32_t
{
    kProjectileExplodeOnAll = 1,
    kProjectileOrientByBody = 2,
    kProjectileNoFrameOrient = 4,
    kProjectileNoOrientOnExpire = 8,
    kProjectileNoOrientOnExplode = 16,
    kProjectileExplodeOnDetection = 32,
};

// Instance flags.
enum : uint32_t
{
    kProjectileInFlight = 1,
    kProjectileIgnoringFirer = 2,
    kProjectileEnding = 4, // hits are ignored
    kProjectileIdentity = 8, // keep the identity orientation
    kProjectileExplodeNext = 16,
};

struct ProjectileDef;

struct ProjectileType
{
    uint32_t nameHash;
    char fileName[260];
    uint32_t numInWorld;
    ProjectileDef* def; // made on first use, shared
};

struct ProjectileThrowMode
{
    uint32_t unused;
    float pitchChange, yawChange; // radians
    float speed;
    float holdTime; // seconds the launch velocity is kept
    Vector3d launchVelocity;
};

struct ProjectileStraightMode
{
    uint32_t unused;
    float speed;
    float maxCorrection[2]; // pitch, yaw
    float minSpread[2];
    float maxSpread[2];
    float spreadFactor[2];
    Vector3d velocity;
};

struct ProjectileHomingMode
{
    uint32_t unused;
    float speed;
    float baseSpeed;
    float turnSpeed[2]; // pitch, yaw; radians a second
    float turnSpeedChange[2];
    float baseTurnSpeed[2];
    float maxTurnSpeedChange[2];
    float speedChange;
    float maxSpeedChange;
};

struct ProjectileFollowMode
{
    uint32_t unused;
    Node* node;
    AnimSet* animSet; // when given, followed while its clip stays the launch clip
    int32_t clip;
};

struct ProjectileDef
{
    ProjectileType* type;
    GameObject** objects; // the stock, numInWorld long
    uint32_t refCount;
    uint32_t kind;
    float expireTime;      // 0 never
    float ignoreFirerTime;
    float fireFromVelocityTime;
    float ignoreCollisionTime;
    uint32_t flags;
    uint32_t modeCount;
    uint32_t modeSize;
    uint8_t* modes;
    uint32_t* modeHashes;
};

struct ProjectileAmmoSlot
{
    uint32_t resourceHash;
    uint32_t current;
    uint32_t defaults;
};

// What each projectile fired from the entry carries.
struct ProjectileData
{
    uint32_t purpose;
    float values[4];
    uint32_t messageCount;
    VariableList** messages;
};

enum : uint32_t
{
    kEntrySelectable = 1,
    kEntryEnabled = 2,
};

struct ProjectileEntry
{
    uint32_t nameHash;
    uint32_t flags;
    ProjectileDef* def;
    uint32_t fireMode;
    float firingDelay;
    float lastFiring;
    int32_t ammoSlot; // -1 unlimited
    ProjectileData data;
};

struct ProjectileGroup
{
    uint32_t nameHash;
    uint32_t entryCount;
    ProjectileEntry* entries;
    uint32_t currentEntry;
};

struct ProjectileTarget
{
    Node* node;
    const Vector3d* position;
    Vector3d offset;
};

struct ProjectileSet
{
    uint32_t groupCount;
    ProjectileGroup* groups;
    uint32_t currentGroup;
    uint32_t ammoSlotCount;
    ProjectileAmmoSlot* ammoSlots;
    ProjectileTarget target;
};

// Manager and types.
void Projectiles_Init();
void Projectiles_Shutdown();
void Projectiles_LoadTypes(const char* path);
void Projectiles_FreeTypes();
void Projectiles_Update(float dt);
float Projectiles_GetClock();
Pool* Projectiles_GetPool();
void Projectile_Register();

// Sets.
ProjectileSet* Projectiles_Load(const char* path, const char* prefix);
void ProjectileSet_Destroy(ProjectileSet** set);
void ProjectileSet_Reset(ProjectileSet* set);
void ProjectileSet_SetTarget(ProjectileSet* set, Node* node, const Vector3d* position, const Vector3d* offset);
ProjectileGroup* ProjectileSet_FindGroup(ProjectileSet* set, uint32_t hash);
ProjectileEntry* ProjectileGroup_FindEntry(ProjectileGroup* group, uint32_t hash);
ProjectileGroup* ProjectileSet_GetCurrentGroup(ProjectileSet* set);
ProjectileEntry* ProjectileSet_GetCurrentEntry(ProjectileSet* set);
ProjectileEntry* ProjectileGroup_GetCurrentEntry(ProjectileGroup* group);
void ProjectileGroup_SelectFirst(ProjectileSet* set, ProjectileGroup* group, int ammoOnly);
void ProjectileGroup_SelectNext(ProjectileSet* set, ProjectileGroup* group, int ammoOnly, int allowWrap);

// Firing and flight.
GameObject* Projectile_Prepare(ProjectileEntry* entry, GameObject* firer, ProjectileSet* set);
// The node a frame-following projectile launched next follows, and the
// animation set (or none) whose current clip it follows for.
void Projectiles_SetLaunchSource(Node* node, AnimSet* animSet);
int Projectile_Launch(GameObject* object, const Vector3d* position, const Vector3d* direction, const Vector3d* up,
                      GameObject* firer, KhRigidBody* firerBody);
// The trigger callback of a projectile's own animation that fires another
// projectile: "ProjType", then optionally a group and an entry, split by ",".
void Projectile_Fire(AnimSet* set, const char* text, Node* node, uint32_t phase, float sinceCrossed, float duration,
                     uint32_t data);
void Projectile_Explode(GameObject* object, GameObject* firer);
void Projectile_Deactivate(GameObject* object, GameObject* firer);
// With no firer: the object's own.
void Projectile_DeactivateForFirer(GameObject* object, GameObject* firer);
// Every projectile of the firer, or of every firer.
void Projectiles_DeactivateAll(GameObject* firer);
// The firer's in-flight frame-following projectiles launched from the node,
// or from any node.
void Projectile_DeactivateFrameFollow(GameObject* firer, Node* node);
uint32_t Projectile_GetHitMessage(GameObject* object);
float Projectile_GetDataValue(const GameObject* object, uint32_t i);
uint32_t Projectile_GetMessageCount(const GameObject* object);
VariableList* Projectile_GetMessage(const GameObject* object, uint32_t i);
GameObject* Projectile_GetFirer(const GameObject* object);
int ProjectileTarget_GetPosition(const ProjectileTarget* target, Vector3d* out);
