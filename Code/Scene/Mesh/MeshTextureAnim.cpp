// Texture sequences: each animated material of a mesh steps through its
// textures by the mesh's texture time, in the order of an index list, with the
// periods of the ".sqt" settings beside the first texture.
#include "Scene/Mesh/Mesh.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/RpWorld.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Serves twice: as the period a new sequence starts with, and as the replacement when loading ends
// with a minimum period of exactly zero.
constexpr float kDefaultPeriod = 0.08f;

// ".bmp" and then ".png" become ".sqt", whatever followed them dropped.
std::string SettingsName(const char* first)
{
    std::string name = first ? first : "";
    // The whole path is lowered, not just the extension, so "Sea\Wave01.BMP" gives
    // "sea\wave01.sqt". The unsigned char cast matters because tolower is undefined for negative
    // char values.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* extension : {".bmp", ".png"})
    {
        const size_t at = name.find(extension);
        if (at != std::string::npos)
            name = name.substr(0, at) + ".sqt";
    }
    return name;
}

// The ","-separated indices, at most the list's room; each is held below the
// texture count so that no frame names a texture the sequence lacks.
uint32_t ReadIndexList(const char* text, uint32_t textureCount, uint32_t* list)
{
    uint32_t count = 0;
    const char* p = text;
    // A sequence without textures yields no indices at all, since the clamp below would otherwise
    // have an upper bound of -1, under its lower bound.
    while (textureCount && count < kTextureAnimMaxIndices)
    {
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p)
            break;
        // With three textures "0, 2, 9" reads as 0, 2, 2. An empty field counts as index 0,
        // because strtol returns 0 when it finds no number, so "1,,2" reads as 1, 0, 2; a trailing
        // comma adds nothing.
        const long index = std::strtol(p, nullptr, 10);
        list[count++] = uint32_t(std::clamp(index, 0L, long(textureCount) - 1));
        p = std::strchr(p, ',');
        if (!p)
            break;
        ++p;
    }
    return count;
}

// Plays the textures in the order they were added. Textures past the list's room are left out of
// this order.
void DefaultIndexList(TextureAnim* anim)
{
    anim->indexCount = std::min(anim->textureCount, kTextureAnimMaxIndices);
    for (uint32_t i = 0; i < anim->indexCount; ++i)
        anim->indexList[i] = i;
}
} // namespace

// The returned pointer points into an array that the next call may move, so finish setting up one
// sequence before adding another.
TextureAnim* Mesh_AddTextureAnim(Mesh* mesh, RpMaterial* material)
{
    if (!mesh || !mesh->data || !material)
        return nullptr;
    MeshData* data = mesh->data;
    void* grown = Mem_Realloc(data->textureAnims, 4, sizeof(TextureAnim) * (data->textureAnimCount + 1));
    if (!grown)
        return nullptr;
    data->textureAnims = static_cast<TextureAnim*>(grown);
    // The grown element holds leftover memory. It is cleared so that TextureAnim_AddTexture starts
    // from a null array and a zero count.
    TextureAnim* anim = &data->textureAnims[data->textureAnimCount++];
    *anim = TextureAnim{};
    anim->material = material;
    anim->minimumPeriod = anim->maximumPeriod = kDefaultPeriod;
    return anim;
}

// Takes over the texture: it is destroyed here if the array cannot grow, and otherwise by
// Mesh_FreeTextureAnims.
void TextureAnim_AddTexture(TextureAnim* anim, RwTexture* texture)
{
    if (!anim || !texture)
        return;
    void* grown = Mem_Realloc(anim->textures, 4, sizeof(RwTexture*) * (anim->textureCount + 1));
    if (!grown)
    {
        RwTextureDestroy(texture);
        return;
    }
    anim->textures = static_cast<RwTexture**>(grown);
    anim->textures[anim->textureCount++] = texture;
}

// Call this after the last texture has been added, because both the default order and the clamping
// of the file's indices use the texture count of this moment.
void Mesh_LoadTextureAnim(TextureAnim* anim, const char* firstTextureName)
{
    if (!anim)
        return;
    // Set before the settings are looked for, so a missing file or list still leaves a playable
    // order.
    DefaultIndexList(anim);
    ConfigEntry* config = Config_Load(SettingsName(firstTextureName).c_str());
    if (config)
    {
        float periods[2] = {0.0f, 0.0f};
        if (Config_GetFloats(config, Config_Path({"SQT", "TIME"}), periods, 2))
        {
            anim->minimumPeriod = periods[0];
            anim->maximumPeriod = periods[1];
        }
        // An empty list would leave nothing to show: the default order stays.
        uint32_t list[kTextureAnimMaxIndices];
        const char* text = Config_GetValue(config, Config_Path({"SQT", "IndexList"}));
        const uint32_t count = text ? ReadIndexList(text, anim->textureCount, list) : 0;
        if (count)
        {
            anim->indexCount = count;
            std::memcpy(anim->indexList, list, sizeof(uint32_t) * count);
        }
        Config_Release(config);
    }
    // A zero minimum discards the maximum too: periods of 0 and 0.5 become 0.08 and 0.08.
    if (anim->minimumPeriod == 0.0f)
        anim->minimumPeriod = anim->maximumPeriod = kDefaultPeriod;
}

void Mesh_FreeTextureAnims(Mesh* mesh)
{
    if (!mesh || !mesh->data)
        return;
    MeshData* data = mesh->data;
    for (uint32_t a = 0; a < data->textureAnimCount; ++a)
    {
        TextureAnim& anim = data->textureAnims[a];
        for (uint32_t t = 0; t < anim.textureCount; ++t)
            RwTextureDestroy(anim.textures[t]);
        Mem_Free(anim.textures);
    }
    Mem_Free(data->textureAnims);
    // Cleared so that a second call frees nothing twice and a later Mesh_AddTextureAnim starts a
    // new array.
    data->textureAnims = nullptr;
    data->textureAnimCount = 0;
}

void Mesh_UpdateTextureAnims(Mesh* mesh)
{
    if (!mesh || !mesh->data)
        return;
    const MeshData* data = mesh->data;
    for (uint32_t a = 0; a < data->textureAnimCount; ++a)
    {
        const TextureAnim& anim = data->textureAnims[a];
        if (!anim.textureCount || !anim.indexCount)
            continue;
        // A fixed frame still goes through the index list and its wrap-around below; only the
        // timing is bypassed.
        uint32_t frame = mesh->fixedTextureFrame;
        if (!(mesh->renderFlags & kMeshFixedTextureFrame))
        {
            // The period is drawn anew on each call, so unequal limits make the frame jitter,
            // while equal ones step evenly. At time 0.5 and period 0.08 there are 6.25 steps,
            // hence frame 6, which is entry 2 of a four-entry list.
            const float period = Math_RandomRange(anim.minimumPeriod, anim.maximumPeriod);
            const float steps = period > 0.0f ? mesh->textureTime / period : 0.0f;
            // Converting a float outside the range of uint32_t is undefined. The bound is the
            // largest float below 2 to the power 32, and a NaN fails both tests, so such values
            // show frame 0.
            frame = steps >= 0.0f && steps < 4294967040.0f ? uint32_t(steps) : 0;
        }
        const uint32_t index = anim.indexList[frame % anim.indexCount];
        if (index < anim.textureCount)
            RpMaterialSetTexture(anim.material, anim.textures[index]);
    }
}
