// What the scene's reader, cache and motion files share; not for other modules.
#pragma once

#include "Scene/Anim/Scene.h"

#include <cstdint>

struct Matrix;
struct RwStream;

// Links stand for items between reading and building; all references are
// indices into the link array, -1 for none.
struct SceneLink
{
    uint32_t name; // offset into the item name text
    uint32_t instance;
    int32_t parentObject; // link of the object whose bone is the parent
    int32_t parentBone;   // that bone's index in its object
    int32_t firstChild;
    int32_t nextSibling;
    int32_t item;
};

// Parent references of the item parent list: kind in the top four bits, index + 1 below.
enum : uint32_t
{
    kParentObject = 1,
    kParentLight = 2,
    kParentCamera = 3,
    kParentBone = 4,
};

// The LightWave scene versions the text reader knows: 1, 3 and 5 (LightWave 9).
bool Scene_ReadsVersion(int version);
// Reads the rest of an open scene text (after its two header lines).
void Scene_ParseLws(void* file, Scene* scene, int version, uint32_t** itemParents, uint32_t** boneParents);
// 1 when written.
int Scene_WriteCache(const Scene* scene, const char* path, const uint32_t* boneParents);
// 1 when the whole file was read and every count and index holds; a failed
// read leaves what it made in the record for Scene_FreeShared.
int Scene_ReadCache(Scene* scene, const char* path, uint32_t** boneParents);

// Appends a zero-terminated name to a name block, growing it to fit; returns its offset.
uint32_t Scene_AddName(char** block, uint32_t* used, uint32_t* capacity, const char* name);
// Bone parents out of range or closing a loop become the bone's object; true when any did.
bool Scene_CutBoneParentLoops(uint32_t* parents, uint32_t count);
// Frees the motion data that instances share (items, bones, keys, envelopes, names).
void Scene_FreeShared(Scene* scene);
// Frees what only loading needs: the directory, the links and the item names.
void Scene_FreeLoading(Scene* scene);

// Translate by pivot, scale, Rz(bank) Rx(pitch) Ry(heading), the pivot
// rotation the same way, then translate by position.
void Scene_BuildItemMatrix(Matrix* out, const float position[3], const float angles[3], const float pivot[3],
                           const float scale[3], const float pivotRotation[3]);
// The key pair around the time for count >= 2 keys: index and unclamped fraction.
// The intensity an item's light-intensity envelope (two keys or more) gives at that time.
float Scene_EnvelopeIntensity(const SceneItem* item, float time);
uint32_t Scene_FindKeyPair(const MotionKey* keys, uint32_t count, float time, float* fraction);
void Scene_InterpolateKeys(Node* node, const MotionKey* keys, uint32_t k, float fraction, const float pivot[3],
                           const float pivotRotation[3]);
// Poses a node at one key.
void Scene_PoseAtKey(Node* node, const MotionKey* key, const float pivot[3], const float pivotRotation[3]);
// The bone's rest pose, at unit scale.
void Scene_PoseBoneAtRest(Node* node, const SceneBone* bone);
