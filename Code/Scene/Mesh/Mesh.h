// Meshes: drawable models loaded by name from LightWave objects, shared between
// users through the mesh name table and chained into levels of detail by file
// name ("Rock", "Rock[LOD_0]", "Rock[LOD_1]", ...).
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct Liquid;
struct LwoObject;
struct Node;
struct Pool;
typedef Pool NameTable;
struct RpAtomic;
struct RpGeometry;
struct RpMaterial;
struct RpTriangle;
struct RwFrame;
struct RwTexture;
struct RwV3d;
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
// Deepest level-of-detail chain a load follows.
constexpr uint32_t kMeshMaxLodDepth = 8;

// A liquid mesh's moving vertices: the geometry's own arrays and each vertex's height at load.
struct LiquidSurface
{
    Liquid* liquid;
    uint32_t triangleCount;
    RpGeometry* geometry;
    RwV3d* vertices;
    RwV3d* normals; // none: the normals stay
    RpTriangle* triangles;
    float* baseHeights; // one per vertex
    float low[2];       // the vertices' least x and z, in the mesh's own space
    float high[2];      // their greatest
    float top;          // their greatest height at load
};

constexpr uint32_t kTextureAnimMaxIndices = 60;

// A material's texture sequence: the frame shown is chosen from the index list
// by the mesh's texture time and a period drawn between the two bounds.
struct TextureAnim
{
    RpMaterial* material;
    uint32_t textureCount;
    RwTexture** textures; // in list order; each holds a reference
    uint32_t indexCount;
    uint32_t indexList[kTextureAnimMaxIndices]; // each below the texture count
    float minimumPeriod; // seconds
    float maximumPeriod;
};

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
    TextureAnim* textureAnims; // one per animated material
    uint32_t envMapped; // built with environment-map directives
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

// Building (from a LightWave object), textures.
Mesh* Mesh_BuildFromLwo(LwoObject* object, uint32_t lit, const char* keyName);
RpMaterial* Mesh_CreateMaterial(Colour colour, const char* textureName);
// Through the current texture-read callback, named newName when one is given.
RwTexture* Mesh_ReadTexture(const char* name, const char* newName);
// Empties the table of texture names the read callback replaces.
void Mesh_ClearTextureSubstitutions();
// Through the kit's own read callback, without mipmaps.
RwTexture* Mesh_ReadTextureRaw(const char* name, const char* mask);
// The read callback of loads: the "pc" folder's file first, then the name.
RwTexture* Mesh_ReadTextureCallback(const char* name, const char* mask);
// The read callback while a mesh is built: copies the texture, its mask
// ("_Mask" before the extension) and their variants from the mesh folder into
// the cache and reads the copies.
RwTexture* Mesh_ReadMaskedTextureCallback(const char* name, const char* mask);
// Copies one file of the mesh folder into the cache; otherExtension and
// platform may be none.
void Mesh_CopyTextureToCache(const char* name, const char* otherExtension, const char* platform);
// The key name up to and including its last "".
void Mesh_SetSourceFolder(const char* name);
const char* Mesh_GetSourceFolder();

// Material directives: "SEQ:<list path>", "ENV:<coefficient>|<texture>" or
// both joined by "#", kept in each material's extension slot.
// Registers the slot; the kit takes it only before its first material.
int Mesh_RegisterMaterialPlugin();
// The material's directive text, or none.
const char* Mesh_GetMaterialDirective(const RpMaterial* material);
// Replaces the text (a copy is kept); none clears it.
void Mesh_SetMaterialDirective(RpMaterial* material, const char* text);
// 1 when a directive was applied.
int Mesh_ApplySurfaceDirectives(Mesh* mesh, RpMaterial* material, const char* name);
int Mesh_SetMaterialEnvMap(Mesh* mesh, const char* textureName, RpMaterial* material, float coefficient);
// The record stays valid until the next one is added.
TextureAnim* Mesh_AddTextureAnim(Mesh* mesh, RpMaterial* material);
// Takes the caller's reference.
void TextureAnim_AddTexture(TextureAnim* anim, RwTexture* texture);
// Periods and index list from the ".sqt" settings beside the first texture.
void Mesh_LoadTextureAnim(TextureAnim* anim, const char* firstTextureName);
void Mesh_FreeTextureAnims(Mesh* mesh);
// Shows each animated material's frame for the texture time (or fixed frame).
void Mesh_UpdateTextureAnims(Mesh* mesh);
struct Sprite;
// Environment maps of the mesh show the sprite's picture.
void Mesh_SetEnvMapFromSprite(Mesh* mesh, const Sprite* sprite);
// A non-negative value replaces the coefficient of environment maps read
// from cache streams.
void Mesh_SetEnvMapCoefficient(float coefficient);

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
// Moves the vertices of a liquid mesh within reach of the camera by its liquid's waves.
void Liquid_UpdateSurface(Mesh* mesh, Node* node, float cameraDistanceSquared);
// 1 when the world point (x, z) lies over the liquid mesh placed at the node,
// with the world height of its still surface there; 0 for any other mesh.
int Liquid_IsOverSurface(const Mesh* mesh, Node* node, float x, float z, float* height);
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
