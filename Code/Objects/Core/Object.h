// Game objects: everything in a level that is more than scenery. An object is
// a scene node with an optional visual, an optional rigid body, a ground
// shadow, distance clipping, per-type data and nine callbacks, kept in the
// object manager's pools. Objects are made from definition records (filled
// from definition files or by game code) or cloned from another object; the
// collision dispatch tells them of their contacts.
#pragma once

#include "Engine/Base/Maths.h"
#include "Scene/Anim/AnimSet.h"

#include <cstdint>

struct BatchTexture;
struct ConfigEntry;
struct GameObject;
struct KhRigidBody;
struct KhWorld;
struct Mesh;
struct MessageReceiver;
struct Node;
struct Pool;
struct Scene;

constexpr uint32_t kObjectPoolCount = 10;
constexpr uint32_t kObjectNameSize = 1024;
constexpr uint32_t kSharedValueCount = 10;
constexpr uint32_t kSharedStringSize = 256;

struct ObjectSharedValues
{
    float floats[kSharedValueCount];     // "FPVal%d"
    uint32_t unsigneds[kSharedValueCount]; // "U32Val%d"
    int32_t signeds[kSharedValueCount];  // "S32Val%d"
    Vector3d vectors[kSharedValueCount]; // "Vector3dVal%d"
    char strings[kSharedValueCount][kSharedStringSize]; // "StringVal%d"
    uint32_t bools; // "BoolVal%d", bit i for index i
};

// Constructor (object, shared values, argument); Destructor (object, 0, 0);
// Update (object, frame time in seconds, 0: the callback may change it);
// Collision (object, the other object or none, side 0 or 1); Reset,
// SetupRestoreValues and Restore are kept and copied only.
typedef void (*ObjectFn)(GameObject* object, void* data, uintptr_t word);
// Reads the definition's shared block from its configuration into *out.
typedef void (*ReadSharedValuesFn)(ConfigEntry* config, ObjectSharedValues** out, const char* path);
typedef void (*RemoveSharedValuesFn)(ObjectSharedValues* values);

struct ObjectCallbacks
{
    ObjectFn constructor;
    ObjectFn destructor;
    ObjectFn update;
    ObjectFn collision;
    ReadSharedValuesFn readSharedValues;
    RemoveSharedValuesFn removeSharedValues;
    ObjectFn reset;
    ObjectFn setupRestoreValues;
    ObjectFn restore;
};

// State flags.
enum : uint32_t
{
    kObjectShadow = 1,
    kObjectPhantom = 4,
    kObjectActive = 8,
    kObjectPinned = 16,
    kObjectLockX = 32,
    kObjectLockY = 64,
    kObjectLockZ = 128,
    kObjectFixed = 256, // mass 0 or less
    kObjectOffPickList = 512,
};

// Ownership flags.
enum : uint32_t
{
    kObjectOwnsVisuals = 2,
    kObjectOwnsBody = 4,
};

// Clip flags.
enum : uint32_t
{
    kClipVisual = 1,   // beyond the visual distance: node hidden
    kClipAnim = 2,     // beyond the anim-update distance: animation frozen
    kClipPhysical = 4, // beyond the physical distance: body out of collisions
    kClipShowNode = 8, // the node is shown again at the next evaluation
    kClipRestoreGroup = 16,
};

struct ObjectClip
{
    uint32_t flags;
    float visualDistanceSq;
    float animDistanceSq;
    float physicalDistanceSq;
    uint32_t savedGroup;
};

struct GameObject
{
    Node* node; // its user word is the object
    KhRigidBody* body; // its kit user word is the object
    Node* sceneNode;
    Scene* scene;
    AnimSet* animSet;
    Mesh* mesh;
    Pool* pool;
    BatchTexture* shadowTexture;
    float shadowSize[2];
    float motionDamping;   // factor on the linear velocity each update; 1 none
    float rotationDamping; // factor on the angular velocity each update; 1 none
    uint32_t offPickList;
    Vector3d shadowProbe;
    Vector3d shadowPosition;
    Vector3d shadowNormal;
    Vector3d shadowForward;
    ObjectClip* clip;
    uint32_t definitionWord;
    uint32_t flags;
    uint32_t ownership;
    char name[kObjectNameSize];
    uint32_t nameHash;
    uint32_t collisionGroup;
    uint32_t gameTag;
    void* typeData;
    ObjectCallbacks callbacks;
    MessageReceiver* receiver;
    ObjectSharedValues* sharedValues;
    uint32_t serial; // not 0 while the object lives; a new one per object
};

// A definition word with this bit makes the object's contacts count as hits
// (vehicles and missiles; shoot objects take contact damage only from them).
constexpr uint32_t kObjectDefinitionHits = 1;

// The creation record; game code filling one zeroes it first.
struct ObjectDef
{
    char name[kObjectNameSize];
    Node* node;
    Node* parent;
    const char* visualModel;
    uint32_t visualFlags;
    Scene* scene;
    Mesh* mesh;
    AnimSet* animSet;
    const char* physicalModel; // "SPHERE" and a radius, or a ".lwo" collision model
    KhRigidBody* body;
    float mass;
    float friction;
    float restitution;
    uint32_t active;
    uint32_t convex;
    uint32_t phantom;
    uint32_t pinned;
    uint32_t rotationLocks[3];
    Vector3d centreOfMassShift;
    uint32_t collisionGroup;
    uint32_t composite;
    uint32_t scalable; // collision scaled by the placing scene node
    uint32_t definitionWord;
    uint32_t ownership; // 0 means owns visuals and body
    uint32_t gameTag;
    void* typeData;
    uintptr_t constructorArg;
    ObjectCallbacks callbacks;
    const char* shadowName;
    const char* shadowMask;
    float shadowSize[2];
    float motionDamping;   // 0 none, 1 full
    float rotationDamping;
    uint32_t removeFromPickList;
    ObjectSharedValues* sharedValues;
    uint32_t receiveMessages;
    uint32_t clipping;
    float clipDistanceSq[3]; // visual, anim update, physical
};

// Manager and pools.
void Objects_CreateManager();
// None when all ten pools are in use.
Pool* Objects_CreatePool();
void Objects_SetWorld(KhWorld* world);
KhWorld* Objects_GetWorld();
void Objects_SetRootNode(Node* node);
Node* Objects_GetRootNode();
Pool* Objects_GetSharedValueTable();
// Asked for the callback of each trigger of an animation set loaded as a visual.
void Objects_SetTriggerResolver(AnimResolverFn resolver);
AnimResolverFn Objects_GetTriggerResolver();
void Objects_UpdatePool(Pool* pool, float frameTime);
void Objects_EmptyPool(Pool* pool);
// Constraint objects go first; a pool the manager does not hold is left alone.
void Objects_DestroyPool(Pool* pool);
void Objects_DestroyAllPools();
void Objects_DestroyAll();

// Objects.
GameObject* Object_Create(Pool* pool, const ObjectDef* def);
GameObject* Object_Clone(Node* node, GameObject* source, uintptr_t constructorArg, Node* parent, Pool* pool);
int Object_Update(GameObject* object, const float* frameTime);
void Object_Destroy(GameObject* object);
// 1 when the object was not destroyed since its serial was read.
int Object_IsAlive(const GameObject* object, uint32_t serial);

enum : uint32_t
{
    kSyncNodeLink = 1,  // the world moves the node after each step
    kSyncAddToWorld = 2,
    kSyncAddToPicks = 4,
    kSyncReparent = 8, // under the manager's root node
    kSyncAll = 15,
};
void Object_Sync(GameObject* object, uint32_t bits);
void Object_SetPosition(GameObject* object, const Vector3d* position, const Vector3d* up, const Vector3d* forward);
void Object_GetPosition(GameObject* object, Vector3d* position, Vector3d* up, Vector3d* forward);
// The scene's time, else the animation set's.
void Object_SetAnimTime(GameObject* object, float time);
// 1 when the scene or the clip reached its end; 0 while the animation is
// frozen by distance.
int Object_AdvanceAnim(GameObject* object, float dt);
void Object_BindUserData(GameObject* object);
void* Object_SetTypeData(GameObject* object, void* data);
void* Object_GetTypeData(const GameObject* object);
GameObject* Object_SetFlags(GameObject* object, uint32_t bits, int on);
uint32_t Object_GetFlags(const GameObject* object);
ObjectSharedValues* Object_GetSharedValues(const GameObject* object);
MessageReceiver* Object_GetMessageReceiver(const GameObject* object);
uint32_t Object_GetClipFlags(const GameObject* object);

// Definitions: files "Object::Description::" keys, the first object of each
// file kept as the prototype that later ones are cloned from.
void ObjectDefs_Init();
void ObjectDefs_Shutdown();
// The prototype of the path, or none.
GameObject* ObjectDef_Find(const char* path);
// By its path, with or without ".cfg"; a name without a folder finds the
// first cached definition of that file name.
GameObject* ObjectDef_FindCached(const char* name);
GameObject* ObjectDef_CreateObject(const char* path, Node* node, Pool* pool);
GameObject* ObjectDef_CreateFromCache(const char* path, Node* node, uintptr_t constructorArg, Node* parent,
                                      Pool* pool);
void ObjectDef_ReadSharedValues(ConfigEntry* config, ObjectSharedValues** out, const char* path);
int SharedValues_GetBool(const ObjectSharedValues* values, uint32_t i);
// Asked first for each scene node that has a base name: answers with the
// object it made, ObjectDefs_NodeConsumed() when it took the node without
// making one, or none to let the node's definition load.
typedef GameObject* (*ObjectCreateHook)(Node* sceneNode, const char* baseName);
void ObjectDefs_SetCreateHook(ObjectCreateHook hook);
GameObject* ObjectDefs_NodeConsumed();
void ObjectDefs_SetCurrentNode(Node* node);
Node* ObjectDefs_GetCurrentNode();
void ObjectDefs_PlaceAtCurrentNode(GameObject* object);
// directories: the first and second folder (the second may be none). 1 and
// "folder\base.cfg" in path when that file loads.
int ObjectDef_ConfigPath(const char* const directories[2], const char* baseName, int which, char* path,
                         uint32_t pathSize);
// The base name of a scene node's name: cut at its last "_" followed by two
// or more characters. 0 when there is none.
int ObjectDef_BaseName(const char* nodeName, char* out, uint32_t outSize);
// Makes the object of a scene node whose definition file lies in one of the
// directories; the node's user word is the object.
GameObject* ObjectDefs_CreateForNode(Node* sceneNode, const char* const directories[2], Pool* pool);
// Makes the objects of every node of the scene (loaded without meshes) whose
// definition lies in the first or the second directory, then drops the scene.
void ObjectDefs_LoadSceneObjects(const char* scenePath, const char* firstDirectory, const char* secondDirectory,
                                 Pool* pool);

// Collision dispatch. Kind 1 a contact, 2 an overlap event, 3 a phantom query.
void ObjectCollision_RegisterListeners();
void ObjectCollision_Dispatch(GameObject* a, GameObject* b);
uint32_t ObjectCollision_GetKind();
uint32_t ObjectCollision_GetEventCode();
// Only while kind is 1.
void ObjectCollision_GetContactPoint(Vector3d* out);
void ObjectCollision_GetContactNormal(Vector3d* out);
float ObjectCollision_GetImpactSpeed();
int ObjectCollision_PhantomHasOverlaps(KhRigidBody* body);
// Test seam: the collision the getters describe until the next dispatch (a
// contact of kind 1 has the point, the normal from the other body towards
// this one, and the impact speed); none clears it.
struct ObjectCollisionContext
{
    uint32_t kind;
    uint32_t eventCode;
    Vector3d point;
    Vector3d normal;
    float impactSpeed;
};
void ObjectCollision_SetContextForTests(const ObjectCollisionContext* context);
void ObjectCollision_DispatchPhantom(GameObject* object);
