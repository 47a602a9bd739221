// Module state shared by the mesh sources.
#pragma once

#include <cstdint>

struct Pool;

namespace mesh
{
// Render flags from the name being loaded, copied into the mesh the builder makes.
extern uint32_t g_pendingFlags;
Pool* MeshPool();
} // namespace mesh
