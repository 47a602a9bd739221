// Scenes: LightWave scenes of items (objects, nulls, lights, cameras) and
// bones, each with a node and keyed motion. A scene is loaded once per (file,
// flags) pair, from its text or its compiled cache; later loads make instances
// that own their nodes and meshes but share the motion data of the first.
#pragma once

#include <cstdint>

struct Light;
struct Node;
struct Pool;
typedef Pool NameTable;

enum : uint32_t
{
    kSceneLoop = 1,           // the time wraps at the end
    kSceneMeshFlag2 = 2,      // item meshes load with mesh flag 2
    kSceneNoShare = 8,        // neither reuses a loaded scene nor registers this one
    kSceneNoMeshes = 16,      // items are only posed at their first key
    kSceneMeshNoShare = 32,   // item meshes load with mesh flag 1
    kSceneHoldsEntry = 2,     // record flag: this instance holds the name-table entry
};

// LightWave's camera zoom, for a scene that gives none.
constexpr float kSceneDefaultZoom = 3.2f;

enum : uint16_t
{
    kItemNoMesh = 1,
    kItemCamera = 2,
    kItemLight = 4,
};

enum : uint16_t
{
    kBoneActive = 1,
    kBoneScaleStrength = 2,
};

// Channels 0 to 8: position x, y, z; heading, pitch, bank (radians); scale x, y, z.
struct MotionKey
{
    float position[3];
    float angles[3];
    float scale[3];
    float time; // seconds from the scene start
    uint32_t channels;
};

struct SceneLightDef
{
    uint32_t name; // offset into the item name text, while loading
    uint32_t colour;
    int32_t type; // 0 distant, 1 point, 2 spot
    float intensity;
    float range;
    float coneAngle; // degrees
    float edgeAngle; // degrees
    int32_t falloff;
};

struct SceneBone
{
    uint32_t index;
    float pivot[3];
    float pivotRotation[3];
    float restPosition[3];
    float restDirection[3]; // heading, pitch, bank, radians
    float restLength;
    float strength;
    MotionKey* keys;
    uint16_t keyCount;
    uint32_t ownerNode;
    uint32_t skinIndex;
    float inverseRest[16];
    uint32_t weightMapName; // offset into the weight-map name text
    SceneBone* firstChild;
    SceneBone* next; // next of the object's chain while reading, next sibling after the build
    uint16_t flags;
    char* name;
};

struct SceneItem
{
    uint16_t node;
    float pivot[3];          // the file's pivot point, negated
    float pivotRotation[3];  // heading, pitch, bank, radians
    MotionKey* keys;
    float* dissolveValues;   // 0 opaque ... 1 invisible
    float* dissolveTimes;
    float* intensityValues;
    float* intensityTimes;
    uint16_t keyCount;
    uint16_t dissolveCount;
    uint16_t intensityCount;
    SceneBone* firstBone;
    float boneFalloff;
    uint16_t flags;
    SceneLightDef* light;
};

struct SceneLink;

struct Scene
{
    float framesPerSecond;
    float length;    // seconds
    float startTime; // seconds, taken off every key time while reading
    char* directory; // while loading
    float previousTime;
    float currentTime;
    Node** nodes; // items in build order, then one per bone
    Light** lights; // one slot per light item; none until Scene_CreateLights
    uint32_t ambientColour;
    float ambientIntensity;
    SceneItem* items;
    int32_t firstCamera;
    uint32_t cameraCount;
    int32_t firstLight;
    uint32_t lightCount;
    SceneLink* links;    // while loading
    SceneLink* rootLink; // while loading
    char* weightMapNames;
    uint32_t weightMapNamesUsed;
    uint32_t weightMapNamesCapacity;
    char* itemNames; // while loading
    uint32_t itemNamesUsed;
    uint32_t itemNamesCapacity;
    SceneBone* bones;
    uint32_t boneCapacity;
    float zoomFactor;
    uint16_t itemCount;
    uint16_t itemCapacity;
    uint16_t boneCount;
    uint16_t reserved[2];
    Scene* previousInstance;
    Scene* nextInstance;
    uint32_t flags;
};

void Scene_Init();
void Scene_Shutdown();
void Scene_DestroyAll();
// Loads the named scene (".lws" added when missing) under the parent, or makes
// another instance of it; none when neither the text nor the cache can be read,
// or the text is of a LightWave scene version that is not read (1, 3 and 5 are).
// A cache that cannot be read is made again from the text.
Scene* Scene_Load(const char* name, Node* parent, uint32_t flags);
Scene* Scene_Clone(Scene* source, Node* parent);
void Scene_Destroy(Scene** scene);

// Poses the scene; 1 when the time reached or passed the length.
uint32_t Scene_SetTime(Scene* scene, float time);
uint32_t Scene_Advance(Scene* scene, float dt);
float Scene_GetTime(const Scene* scene);
float Scene_GetLength(const Scene* scene);
// The time of key n of the first item with more than one and more than n keys.
void Scene_SetTimeToKey(Scene* scene, uint16_t n);
// Poses the items and bones that Scene_SetTime never moves (one key or none)
// as at load, over whatever was written into their nodes since.
void Scene_PoseUnkeyed(Scene* scene);

Node* Scene_GetNode(const Scene* scene, uint32_t index);
// The first item node of that name hash; bones are not searched.
Node* Scene_FindNodeByHash(const Scene* scene, uint32_t hash);
// The item node named "%s_%.2d" of the name and n.
Node* Scene_FindNodeIndexed(const Scene* scene, const char* name, int32_t n);
bool Scene_FindNodeIndex(const Scene* scene, const Node* node, uint32_t* index);
Node* Scene_GetBoneNode(const Scene* scene, const SceneBone* bone);
// Node of the n-th camera; the field of view is 2 atan(1 / zoom) radians.
Node* Scene_GetCameraNode(const Scene* scene, uint32_t n, float* fieldOfView);

// Makes the lights of the light items (their slots stay empty for a colour with
// a zero component or a light type without an engine kind) and switches them on.
void Scene_CreateLights(Scene* scene);
void Scene_EnableLights(Scene* scene, uint32_t on);
// Gives the instance copies of the source's lights on its own light nodes.
void Scene_CloneLights(Scene* scene, const Scene* source);

Pool* Scene_GetPool();
NameTable* Scene_GetNameTable();
