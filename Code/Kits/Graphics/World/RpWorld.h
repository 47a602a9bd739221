// The graphics kit's retained geometry: materials (with a plugin slot and
// environment-map effects), geometry with its own device buffers, atomics
// drawn through replaceable render callbacks, lights, the world's membership
// and collision data for line picks.
//
// A geometry's vertex and index buffers and its vertex array are built when
// it is unlocked (or at its first draw without a device), one draw per
// material. Drawing sends the camera's view, projection, fog and the world's
// lights once per camera update; each draw sends only the atomic's matrix and
// its material's values, through a program made for the draw's features (lit
// or prelit, textured, environment-mapped, fogged, skinned) the first time they
// occur. A skinned atomic's bone matrices are sent once per draw.
#pragma once

#include "Kits/Graphics/Core/RwFrame.h"
#include "Kits/Graphics/Core/RwRender.h"

struct RwTexture;
struct RpMaterial;
struct RpGeometry;
struct RpMorphTarget;
struct RpAtomic;
struct RpLight;
struct RpSkin;
struct RpHAnimHierarchy;

struct RwSurfaceProperties
{
    RwReal ambient;
    RwReal specular;
    RwReal diffuse;
};

struct RwRGBAReal
{
    RwReal red;
    RwReal green;
    RwReal blue;
    RwReal alpha;
};

struct RwTexCoords
{
    RwReal u;
    RwReal v;
};

struct RwSphere
{
    RwV3d center;
    RwReal radius;
};

// A triangle's corners (vertex indices) and its material's index in the geometry.
struct RpTriangle
{
    RwUInt32 vertIndex[3];
    RwUInt16 matIndex;
};

// Materials: a colour, a texture (counted), surface properties, effects.
RpMaterial* RpMaterialCreate();
// Drops a reference; the last frees the material and releases its texture.
RwBool RpMaterialDestroy(RpMaterial* material);
RpMaterial* RpMaterialAddRef(RpMaterial* material);
RwInt32 RpMaterialGetRefCount(const RpMaterial* material);
RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* colour);
const RwRGBA* RpMaterialGetColor(const RpMaterial* material);
// Takes a reference of the new texture and drops the old one's; none removes it.
RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture);
RwTexture* RpMaterialGetTexture(const RpMaterial* material);
RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* properties);
const RwSurfaceProperties* RpMaterialGetSurfaceProperties(const RpMaterial* material);

// Extension data of every material, registered before the first material is
// made: the offset of the data in each material, or -1.
typedef void* (*RwPluginObjectConstructor)(void* object, RwInt32 offset, RwInt32 size);
typedef void* (*RwPluginObjectDestructor)(void* object, RwInt32 offset, RwInt32 size);
typedef void* (*RwPluginObjectCopy)(void* dst, const void* src, RwInt32 offset, RwInt32 size);
RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructor,
                                 RwPluginObjectDestructor destructor, RwPluginObjectCopy copy);
RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginID);

// Material effects: an environment map, a second texture looked up by the
// surface normal as seen from its frame (the camera's when it has none) and
// added in proportion to the coefficient.
enum RpMatFXMaterialFlags : RwInt32
{
    rpMATFXEFFECTNULL = 0,
    rpMATFXEFFECTENVMAP = 2,
};
RpMaterial* RpMatFXMaterialSetEffects(RpMaterial* material, RpMatFXMaterialFlags flags);
RpMatFXMaterialFlags RpMatFXMaterialGetEffects(const RpMaterial* material);
RpMaterial* RpMatFXMaterialSetupEnvMap(RpMaterial* material, RwTexture* texture, RwFrame* frame,
                                       RwBool useFrameBufferAlpha, RwReal coef);
RpMaterial* RpMatFXMaterialSetEnvMapTexture(RpMaterial* material, RwTexture* texture);
RwTexture* RpMatFXMaterialGetEnvMapTexture(const RpMaterial* material);
RpMaterial* RpMatFXMaterialSetEnvMapFrame(RpMaterial* material, RwFrame* frame);
RwFrame* RpMatFXMaterialGetEnvMapFrame(const RpMaterial* material);
RpMaterial* RpMatFXMaterialSetEnvMapCoefficient(RpMaterial* material, RwReal coef);
RwReal RpMatFXMaterialGetEnvMapCoefficient(const RpMaterial* material);
// Effects are drawn only for atomics that have them enabled.
RpAtomic* RpMatFXAtomicEnableEffects(RpAtomic* atomic);
RwBool RpMatFXAtomicQueryEffects(const RpAtomic* atomic);

// Geometry.
enum RpGeometryFlag : RwUInt32
{
    rpGEOMETRYPOSITIONS = 0x02,
    rpGEOMETRYTEXTURED = 0x04,
    rpGEOMETRYPRELIT = 0x08, // per-vertex colours
    rpGEOMETRYNORMALS = 0x10,
    rpGEOMETRYLIGHT = 0x20, // lit by the world's lights
    rpGEOMETRYMODULATEMATERIALCOLOR = 0x40,
    // Two coordinate sets; this kit keeps and draws the first, as with
    // rpGEOMETRYTEXTURED (environment maps are looked up by normal).
    rpGEOMETRYTEXTURED2 = 0x80,
};

enum RpGeometryLockMode : RwInt32
{
    rpGEOMETRYLOCKPOLYGONS = 0x01,
    rpGEOMETRYLOCKVERTICES = 0x02,
    rpGEOMETRYLOCKNORMALS = 0x04,
    rpGEOMETRYLOCKPRELIGHT = 0x08,
    rpGEOMETRYLOCKTEXCOORDS = 0x10,
    rpGEOMETRYLOCKALL = 0xFF,
};

// Zeroed vertices and triangles; created locked for everything.
RpGeometry* RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);
// Drops a reference; the last frees the geometry and releases its materials.
RwBool RpGeometryDestroy(RpGeometry* geometry);
RpGeometry* RpGeometryAddRef(RpGeometry* geometry);
RpGeometry* RpGeometryLock(RpGeometry* geometry, RwInt32 lockMode);
// Recomputes the bounding sphere when the vertices were locked, and rebuilds
// the device buffers of what was locked. None when a triangle names a vertex
// or material the geometry does not have.
RpGeometry* RpGeometryUnlock(RpGeometry* geometry);
RwUInt32 RpGeometryGetFlags(const RpGeometry* geometry);
RwInt32 RpGeometryGetNumVertices(const RpGeometry* geometry);
RwInt32 RpGeometryGetNumTriangles(const RpGeometry* geometry);
RpTriangle* RpGeometryGetTriangles(RpGeometry* geometry);
RwRGBA* RpGeometryGetPreLightColors(RpGeometry* geometry);
// Texture coordinate set 1 (the only one); none without rpGEOMETRYTEXTURED or 2.
RwTexCoords* RpGeometryGetVertexTexCoords(RpGeometry* geometry, RwInt32 index);
RpMorphTarget* RpGeometryGetMorphTarget(RpGeometry* geometry, RwInt32 index);
RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry* geometry);
RwV3d* RpMorphTargetGetVertices(RpMorphTarget* target);
RwV3d* RpMorphTargetGetVertexNormals(RpMorphTarget* target);
const RwSphere* RpMorphTargetGetBoundingSphere(const RpMorphTarget* target);
RpMorphTarget* RpMorphTargetSetBoundingSphere(RpMorphTarget* target, const RwSphere* sphere);
// The centre of the vertices' box and the farthest vertex from it.
RpMorphTarget* RpMorphTargetCalcBoundingSphere(const RpMorphTarget* target, RwSphere* sphere);
// Appends a material (one reference more); its index, or -1.
RwInt32 RpGeometryAddMaterial(RpGeometry* geometry, RpMaterial* material);
RwInt32 RpGeometryGetNumMaterials(const RpGeometry* geometry);
RpMaterial* RpGeometryGetMaterial(const RpGeometry* geometry, RwInt32 index);
// Calls the function for each material, stopping when it returns none.
typedef RpMaterial* (*RpMaterialCallBack)(RpMaterial* material, void* data);
const RpGeometry* RpGeometryForAllMaterials(const RpGeometry* geometry, RpMaterialCallBack callBack, void* data);
RpGeometry* RpGeometryTriangleSetVertexIndices(RpGeometry* geometry, RpTriangle* triangle, RwUInt32 a, RwUInt32 b,
                                               RwUInt32 c);
RpGeometry* RpGeometryTriangleSetMaterial(RpGeometry* geometry, RpTriangle* triangle, RpMaterial* material);
// A new geometry whose triangles are ordered by material and whose vertices
// follow them, each material's vertices together (a vertex shared by two
// materials is copied); the source may still be locked. The callback gets, for
// each new vertex, the old one.
typedef void (*RpGeometrySortByMaterialCallBack)(const RpGeometry* oldGeometry, RpGeometry* newGeometry,
                                                 const RwUInt32* remap, RwUInt32 count);
RpGeometry* RpGeometrySortByMaterial(const RpGeometry* geometry, RpGeometrySortByMaterialCallBack callBack);

// Collision data: a tree over the triangles that line tests walk.
struct RpCollisionTriangle
{
    RwV3d normal;
    RwV3d point; // the first corner
    RwInt32 index;
    RwV3d* vertices[3];
};
// distance: along the line, 0 at its start and 1 at its end.
typedef RpCollisionTriangle* (*RpIntersectionCallBackGeometryTriangle)(RpCollisionTriangle* triangle,
                                                                       RwReal distance, void* data);
RpGeometry* RpCollisionGeometryBuildData(RpGeometry* geometry, void* parameters);
RwBool RpCollisionGeometryQueryData(const RpGeometry* geometry);
RpGeometry* RpCollisionGeometryDestroyData(RpGeometry* geometry);
// Calls the function for each triangle the line crosses (in no set order)
// until it returns none; works without collision data too, only slower.
RpGeometry* RpCollisionGeometryForAllIntersections(RpGeometry* geometry, const RwLine* line,
                                                   RpIntersectionCallBackGeometryTriangle callBack, void* data);

// Atomics: a geometry placed by a frame, drawn by its render callback.
enum RpAtomicFlag : RwUInt32
{
    rpATOMICCOLLISIONTEST = 0x01,
    rpATOMICRENDER = 0x04,
};
typedef RpAtomic* (*RpAtomicCallBackRender)(RpAtomic* atomic);
RpAtomic* RpAtomicCreate();
// Leaves its world and releases its geometry.
RwBool RpAtomicDestroy(RpAtomic* atomic);
RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32 flags);
RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic);
RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame);
RwFrame* RpAtomicGetFrame(const RpAtomic* atomic);
RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags);
RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic);
// The geometry's sphere placed by the frame (scaled by its largest axis).
const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic);
// None puts back the kit's own callback.
RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callBack);
RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic);
// The kit's own callback: draws the geometry into the updating camera.
RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic);
// What atomic drawing has sent to the device since the kit was loaded.
struct RpAtomicDrawCounts
{
    unsigned long programsMade;
    unsigned long passUploads;  // camera blocks
    unsigned long lightUploads; // light blocks
    unsigned long modelUploads; // atomic matrices
    unsigned long drawCalls;
    unsigned long boneUploads;   // skinned atomics' bone matrices
    unsigned long vertexUploads; // geometries' vertex buffers
    unsigned long blockBinds;    // uniform buffers bound to the programs' blocks
};
const RpAtomicDrawCounts* RpAtomicGetDrawCounts();
// Calls the render callback when the atomic has rpATOMICRENDER.
RpAtomic* RpAtomicRender(RpAtomic* atomic);
RpWorld* RpAtomicGetWorld(const RpAtomic* atomic);

// Lights, by the kit's type codes.
enum RpLightType : RwInt32
{
    rpLIGHTDIRECTIONAL = 1,
    rpLIGHTAMBIENT = 2,
    rpLIGHTPOINT = 0x80,
    rpLIGHTSPOT = 0x81,
    rpLIGHTSPOTSOFT = 0x82,
};
enum RpLightFlag : RwUInt32
{
    rpLIGHTLIGHTATOMICS = 0x01,
    rpLIGHTLIGHTWORLD = 0x02,
};
// None for an unknown type. White, radius 0, cone angle 0, both flags set.
RpLight* RpLightCreate(RwInt32 type);
// Leaves its world.
RwBool RpLightDestroy(RpLight* light);
RwInt32 RpLightGetType(const RpLight* light);
RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* colour);
const RwRGBAReal* RpLightGetColor(const RpLight* light);
RpLight* RpLightSetRadius(RpLight* light, RwReal radius);
RwReal RpLightGetRadius(const RpLight* light);
RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle);
RwReal RpLightGetConeAngle(const RpLight* light);
RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags);
RwUInt32 RpLightGetFlags(const RpLight* light);
// Point and spot lights sit at the frame's position; directional and spot
// lights shine along its at row.
RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame);
RwFrame* RpLightGetFrame(const RpLight* light);
RpWorld* RpLightGetWorld(const RpLight* light);

// The world's members: atomics in it are lit by its lights.
RpWorld* RpWorldAddAtomic(RpWorld* world, RpAtomic* atomic);
RpWorld* RpWorldRemoveAtomic(RpWorld* world, RpAtomic* atomic);
RwInt32 RpWorldGetNumAtomics(const RpWorld* world);
RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light);
RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light);
RwInt32 RpWorldGetNumLights(const RpWorld* world);
// The lights an atomic draw uses; the first eight that light atomics.
enum : RwInt32
{
    rpWORLDMAXDRAWNLIGHTS = 8,
};

// Skins: up to four bone weights and bone indices a vertex (index 0 in the
// low byte), and each bone's inverse rest matrix, which takes the geometry's
// space into the bone's.
struct RwMatrixWeights
{
    RwReal w0;
    RwReal w1;
    RwReal w2;
    RwReal w3;
};
enum : RwUInt32
{
    rpSKINMAXBONES = 256,
};
// None for no vertices, a bone count of 0 or above rpSKINMAXBONES, or an index
// byte that names no bone. The arrays are copied.
RpSkin* RpSkinCreate(RwUInt32 numVertices, RwUInt32 numBones, const RwMatrixWeights* weights,
                     const RwUInt32* indices, const RwMatrix* inverseMatrices);
RwBool RpSkinDestroy(RpSkin* skin);
RwUInt32 RpSkinGetNumBones(const RpSkin* skin);
RwUInt32 RpSkinGetNumVertices(const RpSkin* skin);
const RwMatrixWeights* RpSkinGetVertexBoneWeights(const RpSkin* skin);
const RwUInt32* RpSkinGetVertexBoneIndices(const RpSkin* skin);
const RwMatrix* RpSkinGetSkinToBoneMatrices(const RpSkin* skin);
// The geometry takes the skin and destroys it with itself (or when another
// replaces it); none when the vertex counts differ.
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin);
RpSkin* RpSkinGeometryGetSkin(const RpGeometry* geometry);
// An atomic is drawn skinned when it has a type, its geometry a skin and its
// hierarchy at least as many nodes as the skin has bones.
enum RpSkinType : RwInt32
{
    rpNASKINTYPE = 0,
    rpSKINTYPEGENERIC = 1,
    rpSKINTYPEMATFX = 2, // with material effects
};
RpAtomic* RpSkinAtomicSetType(RpAtomic* atomic, RpSkinType type);
RpSkinType RpSkinAtomicGetType(const RpAtomic* atomic);
// The atomic only refers to the hierarchy, which must outlive the binding.
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic);

// Bone hierarchies: one world matrix a bone (identity at creation), with the
// flags that give the tree's shape in depth-first order.
enum RpHAnimHierarchyFlag : RwUInt32
{
    rpHANIMPOPPARENTMATRIX = 0x01,  // the bone has no children
    rpHANIMPUSHPARENTMATRIX = 0x02, // a sibling follows the bone
};
// None for no nodes; flags may be none (all 0).
RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32* nodeFlags);
// A copy of the nodes' flags, with identity matrices.
RpHAnimHierarchy* RpHAnimHierarchyCreateFromHierarchy(const RpHAnimHierarchy* hierarchy);
RwBool RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy);
RwInt32 RpHAnimHierarchyGetNumNodes(const RpHAnimHierarchy* hierarchy);
RwUInt32 RpHAnimHierarchyGetNodeFlags(const RpHAnimHierarchy* hierarchy, RwInt32 node);
RwMatrix* RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy* hierarchy);

// Chunked streams: a chunk's library stamp as a version, and whether the kit
// reads that version (0x31000 to 0x35000).
struct RwStream;
RwUInt32 RwStreamStampVersion(RwUInt32 stamp);
RwBool RwStreamVersionReadable(RwUInt32 version);
// Reads an atomic whose chunk header was just found: its struct, geometry
// (materials, textures read by name through the texture-read callback,
// environment maps) and extension. None for a short read, a chunk of another
// version, or a count or index that does not fit what it names.
RpAtomic* RpAtomicStreamRead(RwStream* stream);
