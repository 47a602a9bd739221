// Small shape generators for LightWave objects. Each appends its points and
// triangles to a layer, all of one surface, wound so that the reader's face
// normal (b - a) x (c - b) points outwards (inwards for the sky dome). With a
// UV map name each also writes per-point texture coordinates.
#pragma once

#include "Tools/LwoWrite.h"

#include <string>

// A box of the size centred on the origin, four points per face.
void LwoShape_Box(LwoLayer* layer, LwoVec3 size, uint32_t surface, const std::string& uvMap);
// A flat grid in the x-z plane, centred on the origin, facing up: cells by
// cells quads of two triangles each.
void LwoShape_Grid(LwoLayer* layer, float sizeX, float sizeZ, uint32_t cells, uint32_t surface,
                   const std::string& uvMap);
// A closed ribbon road around a rounded rectangle, banked in the corners, of
// about the number of triangles (a multiple of eight) and the width.
void LwoShape_Track(LwoLayer* layer, uint32_t triangles, float width, uint32_t surface, const std::string& uvMap);
// A wheel: a capped cylinder along the x axis.
void LwoShape_Wheel(LwoLayer* layer, float radius, float width, uint32_t sides, uint32_t surface,
                    const std::string& uvMap);
// A half sphere above the x-z plane, seen from inside.
void LwoShape_SkyDome(LwoLayer* layer, float radius, uint32_t rings, uint32_t segments, uint32_t surface,
                      const std::string& uvMap);
