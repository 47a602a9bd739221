// LightWave objects (IFF "LWO2") written from an in-memory description, in the
// subset the engine's reader reads: triangles only, even chunk and sub-chunk
// sizes, the chunks in the order TAGS, then per layer LAYR, PNTS, BBOX, VMAP,
// POLS, PTAG, VMAD, then CLIP and SURF. Texture v is stored as 1 - v.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LwoVec3
{
    float x, y, z;
};

// A value for one point, or for one point of one polygon (a "VMAD" entry).
struct LwoMapValue
{
    uint32_t point;  // within the layer
    int32_t polygon; // within the layer; -1 for a per-point value
    float value[4];
};

struct LwoMap
{
    char type[5];    // "TXUV", "RGB ", "RGBA" or "WGHT"
    std::string name;
    std::vector<LwoMapValue> values;
};

struct LwoTriangle
{
    uint32_t corner[3]; // points of the layer
    uint32_t surface;   // into the surfaces
};

struct LwoLayer
{
    uint16_t number;
    std::string name;
    std::vector<LwoVec3> points;
    std::vector<LwoTriangle> triangles;
    std::vector<LwoMap> maps;
};

// A still image, or a numbered sequence prefix, digits, suffix.
struct LwoClipDesc
{
    std::string still;
    std::string prefix;
    std::string suffix;
    uint8_t digits;
    uint16_t first;
    uint16_t last;
};

// A texture block: an image mapped by a UV map, or projected along an axis.
struct LwoTexture
{
    char channel[5];   // "COLR" for the colour
    uint32_t clip;     // into the clips
    std::string uvMap; // empty: planar along the axis
    int axis;          // 0 X, 1 Y, 2 Z
    LwoVec3 size;
    LwoVec3 centre;
};

struct LwoSurfaceDesc
{
    std::string name;
    LwoVec3 colour{1.0f, 1.0f, 1.0f};
    float diffuse = 1.0f;
    float luminosity = 0.0f;
    float specular = 0.0f;
    float transparency = 0.0f;
    float reflection = 0.0f;
    float smoothingDegrees = 0.0f; // 0 writes no smoothing angle
    bool doubleSided = false;
    int32_t reflectionClip = -1;   // the environment image; -1 for none
    std::string colourMap;         // vertex colours; empty for none
    std::vector<LwoTexture> textures;
};

struct LwoDesc
{
    std::vector<LwoLayer> layers;
    std::vector<LwoSurfaceDesc> surfaces;
    std::vector<LwoClipDesc> clips;
};

// False with a reason when the description names a missing surface, clip or point.
bool LwoWrite_Check(const LwoDesc& object, std::string* error);
// The file's bytes; the description must pass LwoWrite_Check.
std::string LwoWrite_Bytes(const LwoDesc& object);
bool LwoWrite_File(const LwoDesc& object, const std::string& path, std::string* error);
