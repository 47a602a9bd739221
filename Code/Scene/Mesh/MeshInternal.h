// Module state shared by the mesh sources.
#pragma once

#include "Kits/Graphics/Image/RwTexture.h"

#include <cstdint>

struct Mesh;
struct Pool;
struct RpAtomic;
struct RwFrame;

namespace mesh
{
// Render flags from the name being loaded, copied into the mesh the builder makes.
extern uint32_t g_pendingFlags;
// The kit's own texture-read callback, saved while a load runs.
extern RwTextureCallBackRead g_kitRead;
Pool* MeshPool();
// The frame an atomic without its own borrows while it is drawn.
RwFrame* DrawFrame();
// The frame environment maps are seen from: the camera node's.
RwFrame* EnvFrame();
// The environment-map coefficient override; negative for none.
float EnvCoefficientOverride();
// A liquid mesh's moving vertices over its geometry, found by the liquid of the
// key name; FreeLiquidSurface undoes it.
void BuildLiquidSurface(Mesh* mesh, const char* keyName);
void FreeLiquidSurface(Mesh* mesh);
} // namespace mesh
