#include "Scene/Mesh/Mesh.h"

#include "Engine/FileSys.h"
#include "Engine/Pool.h"
#include "Kits/Graphics/RpWorld.h"
#include "Kits/Graphics/RwImage.h"
#include "Kits/Graphics/RwRenderState.h"
#include "Kits/Graphics/RwTexture.h"
#include "Scene/Camera.h"
#include "Scene/Lwo.h"
#include "Scene/Mesh/MeshInternal.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string g_folder; // the key name up to and including its last "\"

RwRGBA Unpack(Colour c)
{
    return RwRGBA{static_cast<RwUInt8>(c >> 16), static_cast<RwUInt8>(c >> 8), static_cast<RwUInt8>(c),
                  static_cast<RwUInt8>(c >> 24)};
}

bool HasExtension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && !std::strpbrk(dot, "\\/");
}
} // namespace

void Mesh_SetSourceFolder(const char* name)
{
    const char* slash = name ? std::strrchr(name, '\\') : nullptr;
    g_folder = slash ? std::string(name, slash + 1) : std::string();
}

const char* Mesh_GetSourceFolder()
{
    return g_folder.c_str();
}

RwTexture* Mesh_ReadTexture(const char* name, const char* newName)
{
    if (!name || !*name)
        return nullptr;
    std::string path = File_ResolvePath((g_folder + name).c_str());
    if (!HasExtension(name))
        path += ".bmp";
    const std::string savedPath = RwImageGetPath();
    RwImageSetPath("");
    RwTexture* texture = RwTextureRead(path.c_str(), nullptr);
    RwImageSetPath(savedPath.c_str());
    if (texture)
    {
        RwTextureSetName(texture, newName ? newName : name);
        RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    }
    return texture;
}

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
        rgba = RwRGBA{255, 255, 255, rgba.alpha};
    }
    RpMaterialSetColor(material, &rgba);
    return material;
}

Mesh* Mesh_BuildFromLwo(LwoObject* object, uint32_t lit, const char* keyName)
{
    (void)keyName;
    if (!object)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(Pool_Alloc(mesh::MeshPool()));
    if (!mesh)
        return nullptr;
    *mesh = Mesh{};
    mesh->data = static_cast<MeshData*>(std::calloc(1, sizeof(MeshData)));
    mesh->renderFlags = mesh::g_pendingFlags;
    mesh->alpha = mesh->alphaFactor = 1.0f;
    RpAtomic* atomic = RpAtomicCreate();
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
    for (uint32_t s = 0; s < object->surfaceCount; ++s)
    {
        const LwoSurface& surface = object->surfaces[s];
        const char* image = nullptr;
        if (!Lwo_GetImageName(object, s, 0, 0, &image))
            image = nullptr;
        RpMaterial* material = Mesh_CreateMaterial(surface.colour, image);
        if (material)
        {
            const RwSurfaceProperties properties{surface.luminosity, surface.specular, surface.diffuse};
            RpMaterialSetSurfaceProperties(material, &properties);
        }
        materials.push_back(material);
        someLuminous |= surface.luminosity != 1.0f;
    }

    RwUInt32 format = rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT | rpGEOMETRYMODULATEMATERIALCOLOR;
    if (lit && someLuminous)
        format = 0x7C; // modulate, light, normals, prelit, textured
    const uint32_t polygons = object->polygonCount;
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
        const RwRGBA plain = (format & rpGEOMETRYLIGHT) ? RwRGBA{0, 0, 0, 255} : RwRGBA{255, 255, 255, 255};
        for (uint32_t p = 0; p < polygons; ++p)
        {
            const LwoPolygon& polygon = object->polygons[p];
            for (uint32_t k = 0; k < 3; ++k)
            {
                const uint32_t v = 3 * p + k;
                Vector3d position{}, normal{};
                Lwo_GetCornerPosition(object, p, k, &position);
                positions[v] = RwV3d{position.x, position.y, position.z};
                if (normals && Lwo_GetCornerNormal(object, p, k, &normal))
                    normals[v] = RwV3d{normal.x, normal.y, normal.z};
                float u = 0.0f, w = 0.0f;
                if (!Lwo_GetCornerUv(object, p, k, &u, &w) && polygon.surface < object->surfaceCount &&
                    !Lwo_ProjectPlanarUv(&object->surfaces[polygon.surface], "COLR", &position, &u, &w))
                    u = w = 0.0f;
                if (uvs)
                    uvs[v] = RwTexCoords{u, w};
                Colour colour = 0;
                if (colours)
                    colours[v] = Lwo_GetCornerColour(object, p, k, &colour) ? Unpack(colour) : plain;
            }
            RpGeometryTriangleSetVertexIndices(geometry, &triangles[p], 3 * p, 3 * p + 1, 3 * p + 2);
            if (polygon.surface < materials.size())
                RpGeometryTriangleSetMaterial(geometry, &triangles[p], materials[polygon.surface]);
        }
        RpGeometryUnlock(geometry);
        RpCollisionGeometryBuildData(geometry, nullptr);
        RpGeometry* sorted = RpGeometrySortByMaterial(geometry, nullptr);
        RpAtomicSetGeometry(atomic, sorted ? sorted : geometry, 0);
        RpGeometryDestroy(sorted);
        RpGeometryDestroy(geometry);
    }
    for (RpMaterial* material : materials)
        RpMaterialDestroy(material);
    if (RpWorld* world = Camera_GetWorld())
        RpWorldAddAtomic(world, atomic);
    return mesh;
}
