// Module state shared by the mesh sources.
#pragma once

#include <cstdint>

struct Mesh;
struct Pool;
struct RpAtomic;
struct RwFrame;

namespace mesh
{
// Render flags from the name being loaded, copied into the mesh the builder makes.
extern uint32_t g_pendingFlags;
Pool* MeshPool();
// The frame an atomic without its own borrows while it is drawn.
RwFrame* DrawFrame();
// Frees the directive texts of the atomic's materials.
void FreeMaterialTexts(RpAtomic* atomic);
// A liquid mesh's moving vertices over its geometry, found by the liquid of the
// key name; FreeLiquidSurface undoes it.
void BuildLiquidSurface(Mesh* mesh, const char* keyName);
void FreeLiquidSurface(Mesh* mesh);
} // namespace mesh
