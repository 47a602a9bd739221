/*
 * Turns a loaded LWO object into a drawable mesh with one material per surface, three unshared
 * vertices per triangle and a single atomic. Mesh_BuildFromLwo works in a fixed order: the
 * materials decide the vertex format, the format decides which arrays the geometry has, and the
 * arrays are filled before the geometry is sorted by material. Image sequences and reflections
 * travel as text directives attached to the materials. A failure to get the mesh, its data or the
 * atomic gives null, while a failed geometry still gives a mesh.
 */
#include "Scene/Mesh/Mesh.h"

#include "Engine/Base/Pool.h"
#include "Engine/Core/EngineFlags.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Lwo/Lwo.h"
#include "Scene/Mesh/MeshInternal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr size_t kPathSize = 1024;

// The packed order from the top byte down is alpha, red, green, blue: 0x80FF4020 gives red 255,
// green 64, blue 32 and alpha 128.
RwRGBA Unpack(Colour c)
{
    return RwRGBA{static_cast<RwUInt8>(c >> 16), static_cast<RwUInt8>(c >> 8), static_cast<RwUInt8>(c),
                  static_cast<RwUInt8>(c >> 24)};
}

bool HasExtension(const char* name)
{
    // A dot in a folder name doesn't count: for "set.1/wall" the last dot starts ".1/wall", and
    // the slash in it makes the answer false.
    const char* dot = std::strrchr(name, '.');
    return dot && !std::strpbrk(dot, "\\/");
}

// Writes the frames of the surface's image sequence as a list in the cache and
// copies them there; the directive naming the list.
std::string WriteSequence(const LwoObject* object, uint32_t surface, uint32_t frames, const char* keyName)
{
    char list[kPathSize];
    // The surface number is part of the list's name, so two sequences in one object don't
    // overwrite each other's list.
    Cache_PathForName(list, sizeof list, (std::string(keyName) + std::to_string(surface)).c_str(), 0, "seq");
    void* file = File_Open(list, "w+");
    for (uint32_t f = 0; f < frames; ++f)
    {
        const char* image = nullptr;
        if (!Lwo_GetImageName(object, surface, 0, f, &image))
            continue;
        const std::string name = image; // the accessor's buffer is reused
        // Only the listing depends on the open file; the frames are copied to the cache even when
        // the list couldn't be opened.
        if (file)
            File_Printf(file, "%s%s%s\n", Mesh_GetSourceFolder(), name.c_str(), HasExtension(name.c_str()) ? "" : ".bmp");
        Mesh_CopyTextureToCache(name.c_str(), nullptr, nullptr);
    }
    File_Close(file);
    return std::string("SEQ:") + list;
}

// A reflection of 0.256 with "sky.bmp" gives "ENV:0.26|", the source folder and "sky.bmp". Text
// longer than the buffer is cut short.
std::string EnvDirective(float reflection, const char* image)
{
    char text[kPathSize];
    std::snprintf(text, sizeof text, "ENV:%.2f|%s%s", reflection, Mesh_GetSourceFolder(), image);
    return text;
}
} // namespace

RpMaterial* Mesh_CreateMaterial(Colour colour, const char* textureName)
{
    RpMaterial* material = RpMaterialCreate();
    if (!material)
        return nullptr;
    RwRGBA rgba = Unpack(colour);
    if (textureName && *textureName)
    {
        if (RwTexture* texture = Mesh_ReadTexture(textureName, nullptr))
        {
            RpMaterialSetTexture(material, texture);
            RwTextureDestroy(texture); // the material holds its own reference
        }
        // A named texture turns the colour white, so that modulation leaves the image's own
        // colours alone; the alpha is kept. This holds even when the texture couldn't be read.
        rgba = RwRGBA{255, 255, 255, rgba.alpha};
    }
    RpMaterialSetColor(material, &rgba);
    return material;
}

Mesh* Mesh_BuildFromLwo(LwoObject* object, uint32_t lit, const char* keyName)
{
    if (!object || !keyName)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(Pool_Alloc(mesh::MeshPool()));
    if (!mesh)
        return nullptr;
    *mesh = Mesh{};
    mesh->data = static_cast<MeshData*>(std::calloc(1, sizeof(MeshData)));
    mesh->renderFlags = mesh::g_pendingFlags;
    mesh->alpha = mesh->alphaFactor = 1.0f;
    RpAtomic* atomic = RpAtomicCreate();
    // Both results are tested together so that one cleanup path can give back everything taken so
    // far, including the pool slot.
    if (!mesh->data || !atomic)
    {
        RpAtomicDestroy(atomic);
        std::free(mesh->data);
        Pool_Free(mesh::MeshPool(), mesh);
        return nullptr;
    }
    mesh->data->atomic = atomic;

    std::vector<RpMaterial*> materials;
    bool someLuminous = false;
    bool envMapped = false;
    const bool effects = EngineFlags_IsEnabled(RWKILN_FLAGS_MATERIALEFFECTS) != 0;
    for (uint32_t s = 0; s < object->surfaceCount; ++s)
    {
        const LwoSurface& surface = object->surfaces[s];
        std::string directive;
        RpMaterial* material = nullptr;
        uint32_t frames = 0;
        if (Lwo_GetImageCount(object, s, 0, &frames) && frames > 1)
        {
            directive = WriteSequence(object, s, frames, keyName);
            // The images come through the directive, so the material itself starts white and
            // without a texture.
            material = Mesh_CreateMaterial(0xFFFFFFFFu, nullptr);
        }
        else
        {
            const char* image = nullptr;
            if (!Lwo_GetImageName(object, s, 0, 0, &image))
                image = nullptr;
            material = Mesh_CreateMaterial(surface.colour, image);
        }
        const char* reflectionImage = nullptr;
        float reflection = 0.0f;
        if (effects && Lwo_GetReflectionImage(object, s, &reflectionImage, &reflection))
        {
            // A surface with both effects gets the SEQ text, a '#', then the ENV text; a
            // reflection alone starts directly with ENV.
            directive += (directive.empty() ? "" : "#") + EnvDirective(reflection, reflectionImage);
            envMapped = true;
        }
        if (material)
        {
            const RwSurfaceProperties properties{surface.luminosity, surface.specular, surface.diffuse};
            RpMaterialSetSurfaceProperties(material, &properties);
            if (!directive.empty())
                Mesh_SetMaterialDirective(material, directive.c_str());
        }
        // Null is pushed too: a material's position must equal its surface number, because
        // polygons look it up by that number.
        materials.push_back(material);
        someLuminous |= surface.luminosity != 1.0f;
    }
    mesh->data->envMapped = envMapped ? 1 : 0;

    RwUInt32 format = rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT | rpGEOMETRYMODULATEMATERIALCOLOR;
    // Environment mapping trades the single coordinate set and colour modulation for normals and
    // two coordinate sets.
    if (envMapped)
        format = (format & ~RwUInt32(rpGEOMETRYTEXTURED | rpGEOMETRYMODULATEMATERIALCOLOR)) | rpGEOMETRYNORMALS |
                 rpGEOMETRYTEXTURED2;
    if (lit && someLuminous)
        format = envMapped ? 0xB8 : 0x7C; // (two coordinate sets or modulate, textured), light, normals, prelit
    // This count sizes the arrays, so it must use the same test as the fill loop below. Ten
    // polygons, two of them without area, give 8 triangles and 24 vertices.
    uint32_t polygons = 0;
    for (uint32_t p = 0; p < object->polygonCount; ++p)
        polygons += Lwo_HasArea(object->polygons[p]) ? 1 : 0;
    RpGeometry* geometry = RpGeometryCreate(static_cast<RwInt32>(3 * polygons), static_cast<RwInt32>(polygons),
                                            format);
    if (geometry)
    {
        for (RpMaterial* material : materials)
            RpGeometryAddMaterial(geometry, material);
        RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
        RwV3d* positions = RpMorphTargetGetVertices(target);
        RwV3d* normals = RpMorphTargetGetVertexNormals(target);
        RwTexCoords* uvs = RpGeometryGetVertexTexCoords(geometry, 1);
        RwRGBA* colours = RpGeometryGetPreLightColors(geometry);
        RpTriangle* triangles = RpGeometryGetTriangles(geometry);
        // Light is added to the prelit colour, so lit geometry starts from black, while unlit
        // geometry needs white to show at full brightness.
        const RwRGBA plain = (format & rpGEOMETRYLIGHT) ? RwRGBA{0, 0, 0, 255} : RwRGBA{255, 255, 255, 255};
        for (uint32_t p = 0, t = 0; p < object->polygonCount; ++p)
        {
            const LwoPolygon& polygon = object->polygons[p];
            if (!Lwo_HasArea(polygon))
                continue;
            for (uint32_t k = 0; k < 3; ++k)
            {
                const uint32_t v = 3 * t + k;
                Vector3d position{}, normal{};
                Lwo_GetCornerPosition(object, p, k, &position);
                positions[v] = RwV3d{position.x, position.y, position.z};
                if (normals && Lwo_GetCornerNormal(object, p, k, &normal))
                    normals[v] = RwV3d{normal.x, normal.y, normal.z};
                float u = 0.0f, w = 0.0f;
                // A corner without coordinates of its own gets them projected from its surface's
                // "COLR" settings, and zeros when that fails too.
                if (!Lwo_GetCornerUv(object, p, k, &u, &w) && polygon.surface < object->surfaceCount &&
                    !Lwo_ProjectPlanarUv(&object->surfaces[polygon.surface], "COLR", &position, &u, &w))
                    u = w = 0.0f;
                if (uvs)
                    uvs[v] = RwTexCoords{u, w};
                Colour colour = 0;
                if (colours)
                    colours[v] = !envMapped && Lwo_GetCornerColour(object, p, k, &colour) ? Unpack(colour) : plain;
            }
            // Here t counts only the kept polygons, so triangle 4 owns vertices 12, 13 and 14
            // however many polygons were skipped before it.
            RpGeometryTriangleSetVertexIndices(geometry, &triangles[t], 3 * t, 3 * t + 1, 3 * t + 2);
            if (polygon.surface < materials.size())
                RpGeometryTriangleSetMaterial(geometry, &triangles[t], materials[polygon.surface]);
            ++t;
        }
        // Sorted while still locked, so only the sorted copy goes to the device.
        // It has triangles of its own: its collision data is built on it.
        RpGeometry* sorted = RpGeometrySortByMaterial(geometry, nullptr);
        if (!sorted)
            RpGeometryUnlock(geometry);
        RpGeometry* kept = sorted ? sorted : geometry;
        RpCollisionGeometryBuildData(kept, nullptr);
        RpAtomicSetGeometry(atomic, kept, 0);
        // The atomic holds its own reference to the kept geometry, so dropping the local ones
        // frees only what it doesn't use.
        RpGeometryDestroy(sorted);
        RpGeometryDestroy(geometry);
    }
    for (RpMaterial* material : materials)
    {
        if (!geometry) // nothing holds the material and its text any more
            Mesh_SetMaterialDirective(material, nullptr);
        RpMaterialDestroy(material);
    }
    if (RpWorld* world = Camera_GetWorld())
        RpWorldAddAtomic(world, atomic);
    return mesh;
}
