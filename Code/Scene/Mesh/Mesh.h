// Meshes: drawable models loaded by name from LightWave objects, shared between
// users through the mesh name table and chained into levels of detail by file
// name ("Rock", "Rock[LOD_0]", "Rock[LOD_1]", ...).
#pragma once

#include "Engine/Maths.h"

#include <cstdint>

struct LwoObject;
struct Pool;
typedef Pool NameTable;
struct RpAtomic;
struct RpMaterial;
struct RwFrame;
struct RwTexture;
struct Skin;

enum : uint32_t
{
    kMeshLoadNoShare = 1, // neither reuse a loaded mesh nor register the new one
    kMeshLoadOwnFrame = 2,
};

enum : uint16_t
{
    kMeshTranslucent = 1,
    kMeshInvisible = 2,
    kMeshOwnFrame = 4,
    kMeshFromCache = 8,
    kMeshRegistered = 16,
};

enum : uint32_t
{
    kMeshAdditive = 0x1,
    kMeshSubtractive = 0x2,
    kMeshAlphaBlend = 0x4,
    kMeshNoDepthTest = 0x10,
    kMeshNoDepthWrite = 0x20,
    kMeshFog = 0x40,
    kMeshLiquid = 0x200,
    kMeshFaceCamera = 0x400,
    kMeshUpright = 0x800,
    kMeshFixedTextureFrame = 0x1000,
};

constexpr uint32_t kMeshMaxEnvTextures = 64;
// The kit material slot that holds a material's directive text.
constexpr uint32_t kMeshMaterialPluginId = 0xDEADDEAD;
// Deepest level-of-detail chain a load follows.
constexpr uint32_t kMeshMaxLodDepth = 8;

struct LiquidSurface;
struct TextureAnim;

struct MeshData
{
    float appliedAlpha; // -1 until the first draw applies it
    RwTexture* envTextures[kMeshMaxEnvTextures];
    uint32_t envTextureCount;
    RpAtomic* atomic;
    LiquidSurface* liquidSurface;
    void* liquid;
    RwFrame* frame; // own frame (load flag 2), else none
    uint32_t textureAnimCount;
    TextureAnim* textureAnims;
};

struct Mesh
{
    Skin* skin;
    Mesh* previousInstance;
    Mesh* nextInstance;
    uint16_t state;
    uint32_t renderFlags;
    float alpha;
    float alphaFactor;
    MeshData* data;
    uint32_t fixedTextureFrame;
    float textureTime;
    Mesh* nextLevel;
    float levelSwitch; // left for the next level at field of view x squared distance at least this
};

void Mesh_Init();
void Mesh_Shutdown();
Pool* Mesh_GetPool();
NameTable* Mesh_GetNameTable();

Mesh* Mesh_Load(const char* name, uint32_t flags);
Mesh* Mesh_LoadByName(const char* name, uint32_t flags);
Mesh* Mesh_Clone(Mesh* source);
// The mesh and its level-of-detail chain; clears the pointer. None is ignored.
void Mesh_Destroy(Mesh** mesh);
void Mesh_DestroyAll();

void Mesh_SetDefaultFog(uint32_t on);
uint32_t Mesh_GetDefaultFog();
void Mesh_SetRenderFlags(Mesh* mesh, uint32_t bits, uint32_t on);
// In the mesh's own space; either output may be none. 0 without a mesh or atomic.
int Mesh_GetBoundingSphere(const Mesh* mesh, Vector3d* centre, float* radius);
// The text after the last "\" or "/"; out holds at least 260 characters.
void Mesh_GetFileName(char* out, const char* path);

// Render flags from a file name beginning with "&" ("&AW_Glass": 1 | 0x10).
uint32_t Mesh_ParseNameFlags(const char* name);
// The name of the next level of detail of a key name; 0 when there is none.
int Mesh_NextLevelName(const char* keyName, char* out, uint32_t outSize);

// Compiled streams in the data cache: "[Cache]\\%.2x\\%.8x.pcf" (else ".dff") of the
// cache name (the key name without ".lwo"), one side file ".M00", ".M01", ...
// a material holding its directive text. None when no stream holds an atomic.
Mesh* Mesh_LoadDFF(const char* cacheName);
// The first line of every material's side file into the material's slot; the
// number of texts read.
uint32_t Mesh_ReadMaterialFile(Mesh* mesh, const char* cacheName);
// The first line (at most 259 characters, without its line end) of side file
// `material`; 0 when the file is missing or the line empty. out holds 260 characters.
int Mesh_ReadMaterialLine(const char* cacheName, uint32_t material, char* out);
// A material's directive text; none when it has none.
const char* Mesh_GetMaterialText(const RpMaterial* material);

// Building (from a LightWave object), textures.
Mesh* Mesh_BuildFromLwo(LwoObject* object, uint32_t lit, const char* keyName);
RpMaterial* Mesh_CreateMaterial(Colour colour, const char* textureName);
RwTexture* Mesh_ReadTexture(const char* name, const char* newName);
void Mesh_SetSourceFolder(const char* name);
const char* Mesh_GetSourceFolder();

// Drawing, one view pass at a time.
struct Node;
struct Viewport;

constexpr uint32_t kMeshQueueSize = 1280;

// Empties the blended queue and takes the viewport's field of view.
void Mesh_BeginPass(const Viewport* viewport);
void Mesh_SetCameraNode(Node* node);
// Places the mesh at the node, drops it outside the view or beyond the far
// clip, and queues it: opaque meshes for Mesh_DrawOpaqueQueue, blended ones
// far to near for Mesh_DrawSortedQueue. Always 1.
int Mesh_RenderAtNode(const Viewport* viewport, Node* cameraNode, Mesh* mesh, Node* node);
int Mesh_Draw(Mesh* mesh, Node* node, float depth);
Mesh* Mesh_SelectLod(Mesh* mesh, float depth, uint32_t reduce);
// 0 when queued, 1 when the queue is full (the mesh is not drawn this pass).
int Mesh_QueueSorted(Mesh* mesh, Node* node, float depth);
uint32_t Mesh_GetQueueCount();
// The opaque draws of the pass, grouped by program, texture and depth and fog
// states; the queue is emptied.
void Mesh_DrawOpaqueQueue();
uint32_t Mesh_GetOpaqueCount();
// Far to near; the queue stays until the next pass begins.
void Mesh_DrawSortedQueue();
int Mesh_ApplyRenderFlags(uint32_t flags);
// The effective alpha into the materials and the state bits; the mesh's own alpha stays.
void Mesh_SetAlpha(Mesh* mesh, float alpha);
void Mesh_SetReducedLod(uint32_t on);
void Mesh_SetTextureTime(Mesh* mesh, float seconds);
float Mesh_GetTextureTime(const Mesh* mesh);
// A frame of 0 or more is fixed; a negative one frees the frame again.
void Mesh_SetTextureFrame(Mesh* mesh, int32_t frame);
struct RwCamera;
// The six planes from the camera's frustum corners (near four, then far four).
void Mesh_SetFrustumFromCamera(RwCamera* camera);
void Mesh_SetFrustumCorners(const Vector3d corners[8]);
// 1 when the sphere lies wholly behind one of the planes.
int Mesh_IsOutsideFrustum(const Vector3d* centre, float radius);
void Mesh_SetFrustumCulling(uint32_t on);
