// Module state shared by the mesh sources.
#pragma once

#include <cstdint>

struct Pool;
struct RwFrame;

namespace mesh
{
// Render flags from the name being loaded, copied into the mesh the builder makes.
extern uint32_t g_pendingFlags;
Pool* MeshPool();
// The frame an atomic without its own borrows while it is drawn.
RwFrame* DrawFrame();
} // namespace mesh
