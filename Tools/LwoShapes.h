// Small shape generators for LightWave objects. Each appends its points and
// triangles to a layer, all of one surface, wound so that the reader's face
// normal (b - a) x (c - b) points outwards (inwards for the sky dome). With a
// UV map name each also writes per-point texture coordinates.
#pragma once

#include "Tools/LwoWrite.h"

#include <string>
#include <vector>

// A box of the size centred on the origin, four points per face.
void LwoShape_Box(LwoLayer* layer, LwoVec3 size, uint32_t surface, const std::string& uvMap);
// A flat grid in the x-z plane, centred on the origin, facing up: cells by
// cells quads of two triangles each.
void LwoShape_Grid(LwoLayer* layer, float sizeX, float sizeZ, uint32_t cells, uint32_t surface,
                   const std::string& uvMap);
// Appends points with their texture coordinates (when a UV map is named) and
// triangles of one surface to a layer, counting points from the first it adds.
class LwoBuilder
{
public:
    LwoBuilder(LwoLayer* layer, uint32_t surface, const std::string& uvMap);
    uint32_t Point(LwoVec3 p, float u, float v);
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    // A quad a b c d, wound as its triangles are.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

private:
    LwoLayer* layer_;
    uint32_t surface_;
    uint32_t base_;
    size_t map_ = 0; // the UV map's index + 1; 0 for none
};

// One row of a ribbon: a point of its centre line, the direction of travel
// about y (travel runs along (cos, 0, sin) of the heading), the bank about
// that direction, the width across and the texture v of the row.
struct LwoRibbonRow
{
    LwoVec3 centre;
    float heading;
    float bank;
    float width;
    float v;
};

// The point of the row's banked cross-section at the distance across it, to
// the left of travel: (-sin, 0, cos) of the heading. A bank lifts the right.
LwoVec3 LwoShape_RibbonPoint(const LwoRibbonRow& row, float across);
// A ribbon of strips quads across each row, from its right edge (u 0) to its
// left (u 1), joined row to row, and the last row to the first when closed.
void LwoShape_Ribbon(LwoLayer* layer, const std::vector<LwoRibbonRow>& rows, uint32_t strips, bool closed,
                     uint32_t surface, const std::string& uvMap);
// A closed ribbon road around a rounded rectangle, banked in the corners, of
// about the number of triangles (a multiple of eight) and the width.
void LwoShape_Track(LwoLayer* layer, uint32_t triangles, float width, uint32_t surface, const std::string& uvMap);
// A wheel: a capped cylinder along the x axis.
void LwoShape_Wheel(LwoLayer* layer, float radius, float width, uint32_t sides, uint32_t surface,
                    const std::string& uvMap);
// A cone standing on the x-z plane, its base capped.
void LwoShape_Cone(LwoLayer* layer, float radius, float height, uint32_t sides, uint32_t surface,
                   const std::string& uvMap);
// A half sphere above the x-z plane, seen from inside.
void LwoShape_SkyDome(LwoLayer* layer, float radius, uint32_t rings, uint32_t segments, uint32_t surface,
                      const std::string& uvMap);
