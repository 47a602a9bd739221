// Meshes read from compiled streams in the data cache, and the side files that
// give each of their materials its directive text.
#include "Scene/Mesh/Mesh.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Mesh/MeshInternal.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr RwUInt32 kAtomicChunk = 0x14;
constexpr size_t kPathSize = 260;
constexpr int kLineSize = 260; // 259 characters and the terminator

// Prefers the "pcf" file and falls back to "dff" when that does not exist.
RwStream* OpenStream(const char* cacheName)
{
    char path[kPathSize];
    Cache_PathForName(path, sizeof path, cacheName, 0, "pcf");
    if (!File_Exists(path))
        Cache_PathForName(path, sizeof path, cacheName, 0, "dff");
    return File_OpenStream(path, "rb");
}

// The first atomic chunk of the stream, skipping whatever comes before it.
RpAtomic* ReadAtomic(RwStream* stream)
{
    RwUInt32 length = 0, stamp = 0;
    if (!RwStreamFindChunk(stream, kAtomicChunk, &length, &stamp) ||
        !RwStreamVersionReadable(RwStreamStampVersion(stamp)))
        return nullptr;
    // Texture names in the stream are found by the texture reader, not the image path.
    const std::string savedPath = RwImageGetPath();
    // The old path was copied to a string first, because this call changes the kit's own setting.
    RwImageSetPath("");
    RpAtomic* atomic = RpAtomicStreamRead(stream);
    RwImageSetPath(savedPath.c_str());
    return atomic;
}

// Takes over the atomic: it ends up in the new mesh or, when memory runs out, is destroyed here.
// Null is returned in the second case.
Mesh* MeshOfAtomic(RpAtomic* atomic)
{
    Mesh* mesh = static_cast<Mesh*>(Pool_Alloc(mesh::MeshPool()));
    // Zeroed memory starts the mesh with no environment textures and no frame. Mesh_Destroy
    // releases it with std::free, so the two must stay matched.
    MeshData* data = static_cast<MeshData*>(std::calloc(1, sizeof(MeshData)));
    if (!mesh || !data)
    {
        Pool_Free(mesh::MeshPool(), mesh);
        std::free(data);
        RpAtomicDestroy(atomic);
        return nullptr;
    }
    *mesh = Mesh{};
    mesh->data = data;
    data->atomic = atomic;
    mesh->alpha = mesh->alphaFactor = 1.0f;
    // This mark makes SourcePath look in the cache and Mesh_SetMaterialEnvMap keep the effect that
    // came with the stream.
    mesh->state = kMeshFromCache;
    mesh->renderFlags = mesh::g_pendingFlags & 0xFFFF;
    if (RpWorld* world = Camera_GetWorld())
        RpWorldAddAtomic(world, atomic);
    return mesh;
}
} // namespace

Mesh* Mesh_LoadDFF(const char* cacheName)
{
    if (!cacheName || !mesh::MeshPool())
        return nullptr;
    RwStream* stream = OpenStream(cacheName);
    if (!stream)
        return nullptr;
    RpAtomic* atomic = ReadAtomic(stream);
    RwStreamClose(stream, nullptr);
    Mesh* mesh = atomic ? MeshOfAtomic(atomic) : nullptr;
    if (mesh)
        Mesh_ReadMaterialFile(mesh, cacheName);
    return mesh;
}

// Reads the first line of the side file for one material index: extension "M00" for 0, "M12" for
// 12. The buffer must hold kLineSize characters and is a valid string on every return. An empty
// line gives 0, the same as no file.
int Mesh_ReadMaterialLine(const char* cacheName, uint32_t material, char* out)
{
    out[0] = '\0';
    char path[kPathSize];
    if (!cacheName || !Cache_PathForName(path, sizeof path, cacheName, 0, "M%.2u", material))
        return 0;
    void* file = File_Open(path, "r");
    if (!file)
        return 0;
    if (!File_GetLine(out, kLineSize, file))
        out[0] = '\0';
    File_Close(file);
    const size_t length = std::strlen(out);
    // Files with CR LF line ends would otherwise leave the CR at the end of the directive.
    if (length > 0 && out[length - 1] == '\r')
        out[length - 1] = '\0';
    return out[0] != '\0';
}

// Returns how many side files put text into a material; one whose text could not be stored is not
// counted.
uint32_t Mesh_ReadMaterialFile(Mesh* mesh, const char* cacheName)
{
    RpGeometry* geometry = mesh && mesh->data && mesh->data->atomic ? RpAtomicGetGeometry(mesh->data->atomic) : nullptr;
    if (!geometry)
        return 0;
    uint32_t read = 0;
    for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i)
    {
        char line[kLineSize];
        RpMaterial* material = RpGeometryGetMaterial(geometry, i);
        if (!Mesh_ReadMaterialLine(cacheName, static_cast<uint32_t>(i), line))
            continue;
        // Files are matched by index, so a material listed at two indices keeps the text of the
        // later file.
        Mesh_SetMaterialDirective(material, line);
        read += Mesh_GetMaterialDirective(material) ? 1 : 0;
    }
    return read;
}

