// Material directives: the text each material carries in its extension slot,
// applied to a loaded mesh as a texture sequence or an environment map.
#include "Scene/Mesh/Mesh.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Core/EngineFlags.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Mesh/MeshInternal.h"
#include "Scene/Sprite/Sprite.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr RwUInt32 kDirectivePlugin = 0xDEADDEAD;
constexpr size_t kPathSize = 1024;

// Replaces the coefficient of environment maps read from streams when it is zero or more; negative
// leaves them alone.
float g_envCoefficient = -1.0f;

// The directive pointer in the material, or none while the kit has no slot
// (its materials then have no room for one).
char** Slot(const RpMaterial* material)
{
    // A negative offset means the plugin is not registered. A null material takes the same path,
    // so callers need not test for it.
    const RwInt32 offset = material ? RpMaterialGetPluginOffset(kDirectivePlugin) : -1;
    if (offset < 0)
        return nullptr;
    return reinterpret_cast<char**>(reinterpret_cast<char*>(const_cast<RpMaterial*>(material)) + offset);
}

// The null start value matters: Mesh_SetMaterialDirective frees whatever the slot holds before it
// writes.
void* ConstructSlot(void* object, RwInt32 offset, RwInt32)
{
    *reinterpret_cast<char**>(static_cast<char*>(object) + offset) = nullptr;
    return object;
}

// A dot counts only in the last part of the path: "a.b\c" has no extension, "a\b.c" has one.
bool HasExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.find_first_of("\\/", dot) == std::string::npos;
}

// The name as read for the mesh: from the cache for a mesh read from a stream.
std::string SourcePath(const Mesh* mesh, const std::string& name)
{
    if (!(mesh->state & kMeshFromCache))
        return name;
    const char* extension = File_GetExtension(name.c_str());
    char path[kPathSize];
    Cache_PathForName(path, sizeof path, ("Data\\" + name).c_str(), 1, "%s", extension ? extension : "");
    return path;
}

// Reads the list's textures into a new texture animation of the material.
int ApplySequence(Mesh* mesh, RpMaterial* material, const std::string& listPath)
{
    // Only a list that cannot be opened makes the result 0. Textures that fail to load are left
    // out of the animation and the result is still 1.
    void* file = File_Open(listPath.c_str(), "r");
    if (!file)
        return 0;
    TextureAnim* anim = Mesh_AddTextureAnim(mesh, material);
    std::string first;
    char line[kPathSize];
    while (anim && File_GetLine(line, sizeof line, file))
    {
        std::string name = line;
        if (name.empty())
            continue;
        // A bare name such as "fire01" is read as "fire01.bmp".
        if (!HasExtension(name))
            name += ".bmp";
        // Taken before the read, so the animation is loaded under the first listed name even if
        // that texture could not be read.
        if (first.empty())
            first = name;
        if (RwTexture* texture = Mesh_ReadTexture(SourcePath(mesh, name).c_str(), nullptr))
        {
            RwTextureSetFilterMode(texture, rwFILTERLINEAR);
            TextureAnim_AddTexture(anim, texture);
        }
    }
    if (anim)
        Mesh_LoadTextureAnim(anim, first.c_str());
    mesh->textureTime = Math_RandomRange(0.0f, 1.0f);
    File_Close(file);
    return 1;
}
} // namespace

namespace mesh
{
float EnvCoefficientOverride()
{
    return g_envCoefficient;
}
} // namespace mesh

void Mesh_SetEnvMapCoefficient(float coefficient)
{
    g_envCoefficient = coefficient;
}

// Has to run before the first material is created, since the kit reserves plugin space when it
// allocates one. No destructor or copy callback is given, so the owner of a material must free its
// text by setting a null directive.
int Mesh_RegisterMaterialPlugin()
{
    RpMaterialRegisterPlugin(RwInt32(sizeof(char*)), kDirectivePlugin, ConstructSlot, nullptr, nullptr);
    return RpMaterialGetPluginOffset(kDirectivePlugin) >= 0;
}

const char* Mesh_GetMaterialDirective(const RpMaterial* material)
{
    char** slot = Slot(material);
    return slot ? *slot : nullptr;
}

// Stores its own copy of the text; null just removes the old one. The old text is freed first, so
// the argument must not point into it. When memory runs out the slot ends up null, which
// Mesh_ReadMaterialFile checks for.
void Mesh_SetMaterialDirective(RpMaterial* material, const char* text)
{
    char** slot = Slot(material);
    if (!slot)
        return;
    Mem_Free(*slot);
    *slot = nullptr;
    if (text)
    {
        const size_t size = std::strlen(text) + 1;
        if ((*slot = static_cast<char*>(Mem_Alloc(size, 4))))
            std::memcpy(*slot, text, size);
    }
}

// Splits the text into its parts. "SEQ:fire.lst#ENV:0.5|chrome.bmp" runs the sequence list
// "fire.lst", then sets the environment map "chrome.bmp" with coefficient 0.5. "SEQ:" must open
// the text, while "ENV:" may stand anywhere in it.
int Mesh_ApplySurfaceDirectives(Mesh* mesh, RpMaterial* material, const char*)
{
    // Names in directives are not relative to the mesh's folder. Mesh_Load sets the folder again
    // later.
    Mesh_SetSourceFolder(nullptr);
    const char* text = Mesh_GetMaterialDirective(material);
    if (!mesh || !mesh->data || !text)
        return 0;
    int applied = 0;
    if (std::strncmp(text, "SEQ:", 4) == 0)
    {
        // Without a "#" the list name runs to the end of the text.
        const char* end = std::strchr(text, '#');
        applied |= ApplySequence(mesh, material, end ? std::string(text + 4, end) : std::string(text + 4));
    }
    if (const char* env = std::strstr(text, "ENV:"))
    {
        const char* bar = std::strchr(env, '|');
        // atof stops at the bar, so the texture name does not disturb the number. Without a bar
        // the name is null and no map is set.
        Mesh_SetMaterialEnvMap(mesh, bar ? bar + 1 : nullptr, material, float(std::atof(env + 4)));
        applied = 1;
    }
    return applied;
}

int Mesh_SetMaterialEnvMap(Mesh* mesh, const char* textureName, RpMaterial* material, float coefficient)
{
    if (!EngineFlags_IsEnabled(RWKILN_FLAGS_MATERIALEFFECTS) || !mesh || !mesh->data || !material || !textureName)
        return 0;
    MeshData* data = mesh->data;
    // The count is also the next free index, so this keeps the write below inside envTextures.
    if (data->envTextureCount >= kMeshMaxEnvTextures)
        return 0;
    const std::string path = SourcePath(mesh, textureName);
    RwTexture* texture = Mesh_ReadTexture(path.c_str(), path.c_str());
    // Counted only at the end, so a failed read leaves a null entry that the next call overwrites
    // and Mesh_Destroy does not visit.
    data->envTextures[data->envTextureCount] = texture;
    if (!texture)
        return 1;
    // A mesh built from source gets the whole effect set up here. One from a stream only has its
    // frame and texture replaced, and its coefficient only by the global override; the argument is
    // not used for it.
    if (!(mesh->state & kMeshFromCache))
    {
        RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP);
        RpMatFXMaterialSetupEnvMap(material, texture, mesh::EnvFrame(), TRUE, coefficient);
        RpMatFXAtomicEnableEffects(data->atomic);
    }
    else
    {
        RpMatFXMaterialSetEnvMapFrame(material, mesh::EnvFrame());
        RpMatFXMaterialSetEnvMapTexture(material, texture);
        if (mesh::EnvCoefficientOverride() >= 0.0f)
            RpMatFXMaterialSetEnvMapCoefficient(material, mesh::EnvCoefficientOverride());
    }
    ++data->envTextureCount;
    return 1;
}

// Shows the sprite's first tile raster in the environment maps the mesh already has. Materials
// without such a map or its texture are passed over.
void Mesh_SetEnvMapFromSprite(Mesh* mesh, const Sprite* sprite)
{
    RwRaster* picture = sprite ? sprite->tileRasters[0] : nullptr;
    if (!EngineFlags_IsEnabled(RWKILN_FLAGS_MATERIALEFFECTS) || !picture || !mesh || !mesh->data ||
        !mesh->data->atomic || !RpMatFXAtomicQueryEffects(mesh->data->atomic))
        return;
    const RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
    for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i)
    {
        RpMaterial* material = RpGeometryGetMaterial(geometry, i);
        RwTexture* texture = RpMatFXMaterialGetEnvMapTexture(material);
        if (RpMatFXMaterialGetEffects(material) != rpMATFXEFFECTENVMAP || !texture)
            continue;
        const RwRaster* current = RwTextureGetRaster(texture);
        // The texture already views this picture, so repeated calls do not create a new raster
        // each time.
        if (current && current != picture && RwRasterGetParent(current) == picture)
            continue;
        // A view of the sprite's pixels: the sprite keeps its raster.
        RwRaster* view = RwRasterCreate(0, 0, 0, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
        const RwRect whole{0, 0, RwRasterGetWidth(picture), RwRasterGetHeight(picture)};
        // If the view cannot be attached to the picture, it is destroyed and the texture keeps its
        // current raster.
        if (view && RwRasterSubRaster(view, picture, &whole))
            RwTextureSetRaster(texture, view);
        else
            RwRasterDestroy(view);
    }
}
