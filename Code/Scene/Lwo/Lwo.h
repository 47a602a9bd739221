// LightWave object files (".lwo", IFF forms "LWO2" and the older "LWOB") read
// into an in-memory object: points, polygons with their surfaces, surfaces with
// their material values and texture blocks, image clips and named vertex maps.
// An object lives only while a mesh or a collision model is built from it.
//
// After a successful load every polygon's corners name points of the object
// and every polygon's surface is below the surface count.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

enum : uint32_t
{
    kLwoFormatOther = 0,
    kLwoFormatLwob = 1,
    kLwoFormatLwo2 = 2,
};

enum : uint32_t
{
    kLwoDoubleSided = 0x100, // surface flag set by "SIDE" 3
};

enum : uint16_t
{
    kLwoAxisX = 1,
    kLwoAxisY = 2,
    kLwoAxisZ = 4,
};

struct LwoPolygon
{
    uint32_t cornerCount;
    uint32_t firstCorner; // into the corner points
    uint32_t surface;
    Vector3d faceNormal; // zero until Lwo_ComputeNormals, and for polygons of fewer than three corners
};

// Polygons of fewer than three corners have no area: the builders make nothing of them.
inline bool Lwo_HasArea(const LwoPolygon& polygon)
{
    return polygon.cornerCount >= 3;
}

struct LwoBlock
{
    char channel[4]; // as in the file, such as "COLR"
    uint16_t axisFlags;
    Vector3d size;
    Vector3d centre;
    uint32_t clip; // into the clips; 0 when the block names none
};

struct LwoSurface
{
    const char* name; // into the tag text
    uint32_t nameLength; // with its terminator, rounded up to even
    Colour colour; // alpha from the transparency: opaque unless it says otherwise
    float luminosity;
    float diffuse;
    float specular;
    float reflection;
    float transparency; // 0 opaque ... 1 invisible
    float bump;
    uint32_t flags;
    const char* reflectionImage; // none without one
    const char* bumpImage;
    int32_t uvMap;     // into the UV maps; -1 for none
    int32_t colourMap; // into the colour maps; -1 for none
    float smoothingThreshold; // cosine of the smoothing angle
    LwoBlock* blocks;
    uint32_t blockCount;
};

struct LwoClip
{
    uint32_t index; // its own position in the clip list
    char* stillImage;     // file name without folders; none for a sequence
    char* sequencePrefix; // file name part without folders; none for a still
    char* sequenceSuffix;
    uint32_t firstFrame;
    uint32_t lastFrame;
    uint8_t digitCount;
    uint8_t sequenceFlags;
};

struct LwoUvEntry
{
    float u;
    float v; // 1 minus the file's value
    uint32_t point;
    int32_t polygon; // -1 for a per-point entry
};

struct LwoColourEntry
{
    Colour colour;
    uint32_t point;
    int32_t polygon;
};

struct LwoWeightEntry
{
    float weight;
    uint32_t point;
    int32_t polygon;
};

struct LwoMorphEntry
{
    Vector3d offset;
    uint32_t point;
};

// One map of one kind; the entries are of that kind.
struct LwoVertexMap
{
    char* name;
    union
    {
        void* entries;
        LwoUvEntry* uv;
        LwoColourEntry* colour;
        LwoWeightEntry* weight;
        LwoMorphEntry* morph;
    };
    uint32_t entryCount;
    uint32_t* byPoint; // uv and colour maps: entry indices by point, then file order
};

struct LwoObject
{
    uint32_t format;
    uint32_t layerCount;   // "LAYR" chunks met (counted only when one layer is requested)
    int32_t currentLayer;  // after loading, the requested layer
    uint32_t layerNumber;  // number field of the last "LAYR" chunk
    Vector3d boxMinimum;
    Vector3d boxMaximum;
    Vector3d* points;
    Vector3d* cornerNormals; // one per corner; none before Lwo_ComputeNormals
    LwoVertexMap* uvMaps;
    LwoVertexMap* colourMaps;
    LwoVertexMap* weightMaps;
    LwoVertexMap* morphMaps;
    LwoPolygon* polygons;
    LwoSurface* surfaces;
    LwoClip* clips;
    uint32_t* cornerPoints; // point of every corner, polygon after polygon
    char* tagText;          // the surface names
    char* directory;        // the path up to its last folder separator; none without one
    uint32_t colourMapCount;
    uint32_t uvMapCount;
    uint32_t weightMapCount;
    uint32_t morphMapCount;
    uint32_t pointCount;
    uint32_t polygonCount;
    uint32_t cornerCount;
    uint32_t surfaceCount;
    uint32_t clipCount;
};

// Creates the record pool (again: records taken before are forgotten).
void Lwo_Init();
// Layer -1 merges all layers; k >= 0 reads only the k-th "LAYR" chunk. ".lwo"
// is appended unless the path ends in it (any letter case). None when the file
// cannot be opened, is malformed, or the layer contributes nothing.
LwoObject* Lwo_Load(const char* path, int32_t layer);
// 1 and the ordinal of the first "LAYR" chunk with that number; else 0 and -2.
int Lwo_FindLayerByNumber(const char* path, uint32_t number, int32_t* ordinal);
// Frees everything and clears the pointer; none is ignored.
void Lwo_Destroy(LwoObject** object);

// Fills the face normals and the smoothed corner normals.
void Lwo_ComputeNormals(LwoObject* object);
uint32_t Lwo_GetMorphCount(const LwoObject* object);

// Indices out of range give 0 from every accessor below.
// The block's clip: 1 and its frame count (1 for a still image).
int Lwo_GetImageCount(const LwoObject* object, uint32_t surface, uint32_t block, uint32_t* count);
// The image file name of that frame, valid until the next call.
int Lwo_GetImageName(const LwoObject* object, uint32_t surface, uint32_t block, uint32_t frame, const char** name);
// reflection may be none.
int Lwo_GetReflectionImage(const LwoObject* object, uint32_t surface, const char** name, float* reflection);
int Lwo_GetCornerPosition(const LwoObject* object, uint32_t polygon, uint32_t corner, Vector3d* out);
// 0 before Lwo_ComputeNormals.
int Lwo_GetCornerNormal(const LwoObject* object, uint32_t polygon, uint32_t corner, Vector3d* out);
// The map's first entry for the point.
int Lwo_GetMorphOffset(const LwoObject* object, uint32_t map, uint32_t point, Vector3d* out);
// The vertex colour times the surface's diffuse value; 0 when the surface has
// no colour map or the map has no entry for the corner. A per-polygon entry
// wins over per-point ones, the last per-point entry over earlier ones.
int Lwo_GetCornerColour(const LwoObject* object, uint32_t polygon, uint32_t corner, Colour* out);
// From the surface's UV map, matched as the colours are.
int Lwo_GetCornerUv(const LwoObject* object, uint32_t polygon, uint32_t corner, float* u, float* v);
// Planar coordinates from the surface's first block of that channel; 0 when
// there is none or it has no axis.
int Lwo_ProjectPlanarUv(const LwoSurface* surface, const char channel[4], const Vector3d* point, float* u, float* v);
