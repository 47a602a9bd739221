// The records of the kit's retained geometry, shared by its sources only.
#pragma once

#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/World/RpWorld.h"

struct RpMaterial
{
    RwRGBA colour;
    RwTexture* texture;
    RwSurfaceProperties surface;
    RwInt32 refCount;
    RpMatFXMaterialFlags effects;
    RwTexture* envTexture;
    RwFrame* envFrame;
    RwReal envCoefficient;
    RwBool envFrameBufferAlpha;
    // the registered plugin data follows
};

struct RpMorphTarget
{
    RpGeometry* parent;
    RwV3d* vertices;
    RwV3d* normals;
    RwSphere sphere;
};

struct CollisionTree;

// The triangles of one material in the index buffer.
struct GeometrySplit
{
    RwUInt32 material;
    RwUInt32 firstIndex;
    RwUInt32 indexCount;
};

struct RpGeometry
{
    RwUInt32 flags;
    RwInt32 numVertices;
    RwInt32 numTriangles;
    RpTriangle* triangles;
    RwRGBA* preLit;
    RwTexCoords* texCoords;
    RpMorphTarget morph;
    RpMaterial** materials;
    RwInt32 numMaterials;
    RwInt32 materialCapacity;
    RwInt32 refCount;
    RwInt32 locked;     // lock modes since the last unlock
    RwInt32 stale;      // lock modes whose device copies are out of date
    bool preLitAlpha;   // a prelit colour below full alpha
    CollisionTree* collision;
    RpSkin* skin;
    // Device copies.
    unsigned vertexArray;
    unsigned vertexBuffer;
    unsigned indexBuffer;
    unsigned skinBuffer; // weights and indices, made once the skin is set
    bool wideIndices;
    GeometrySplit* splits;
    RwInt32 numSplits;
    RpGeometry* prevLive;
    RpGeometry* nextLive;
};

struct RpAtomic
{
    RpGeometry* geometry;
    RwFrame* frame;
    RwUInt32 flags;
    RpAtomicCallBackRender render;
    RwSphere worldSphere;
    RpWorld* world;
    RpAtomic* prevInWorld;
    RpAtomic* nextInWorld;
    bool effects;
    RpSkinType skinType;
    RpHAnimHierarchy* hierarchy;
};

struct RpSkin
{
    RwUInt32 numVertices;
    RwUInt32 numBones;
    RwMatrixWeights* weights;
    RwUInt32* indices;
    RwMatrix* inverseMatrices;
};

struct RpHAnimHierarchy
{
    RwInt32 numNodes;
    RwUInt32* flags;
    RwMatrix* matrices;
};

struct RpLight
{
    RwInt32 type;
    RwRGBAReal colour;
    RwReal radius;
    RwReal coneAngle;
    RwUInt32 flags;
    RwFrame* frame;
    RpWorld* world;
    RpLight* prevInWorld;
    RpLight* nextInWorld;
};

struct RpWorld
{
    RwBBox boundingBox;
    RwInt32 cameraCount;
    RwInt32 atomicCount;
    RwInt32 lightCount;
    RpAtomic* firstAtomic;
    RpLight* firstLight;
};

namespace kit
{
// Atomics and lights are kept in their world's lists, newest first.
template <typename T> void WorldLink(T*& first, T* item)
{
    item->prevInWorld = nullptr;
    item->nextInWorld = first;
    if (first)
        first->prevInWorld = item;
    first = item;
}

template <typename T> void WorldUnlink(T*& first, T* item)
{
    if (item->prevInWorld)
        item->prevInWorld->nextInWorld = item->nextInWorld;
    else
        first = item->nextInWorld;
    if (item->nextInWorld)
        item->nextInWorld->prevInWorld = item->prevInWorld;
    item->prevInWorld = item->nextInWorld = nullptr;
}

// Builds the geometry's device buffers when they are out of date; false without a device.
bool GeometryPrepare(RpGeometry* geometry);
// The skin the atomic is drawn with, or none when it is not drawn skinned.
const RpSkin* AtomicDrawnSkin(const RpAtomic* atomic);
// Drops the device copy of the geometry's skin, to be made again from the new one.
void GeometryForgetSkinBuffer(RpGeometry* geometry);
// Forgets every geometry's device objects (deleting them while the device lives).
void GeometryDropDeviceObjects();
void PipelineDropDeviceObjects();
// What the device was sent, counted for RpAtomicGetDrawCounts.
RpAtomicDrawCounts& DrawCounts();

void CollisionDestroy(CollisionTree* tree);
// Material plugins registered go when the kit ends.
void MaterialsReset();
// Atomics and lights still in a world that is destroyed leave it.
void WorldForgetMembers(RpWorld* world);
} // namespace kit
