/*
 * Makes and frees reference-counted materials, each a single allocation with the RpMaterial first
 * and the registered plugins' data after it. The plugin table in g_materials fixes that layout, so
 * plugins are registered while no material is alive, and RpMaterialCreate and RpMaterialDestroy
 * run their constructors and destructors over it. Both texture slots change through SetTexture,
 * which keeps the texture references balanced. The environment map functions store values that the
 * drawing code reads for each split.
 */
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/KitWorld.h"

#include <cstring>
#include <new>

namespace
{
// One registered extension: its offset is in bytes from the start of the material, and either
// callback may be null.
struct Plugin
{
    RwUInt32 id;
    RwInt32 offset;
    RwInt32 size;
    RwPluginObjectConstructor constructor;
    RwPluginObjectDestructor destructor;
};

constexpr int kMaxPlugins = 8;

struct Materials
{
    Plugin plugins[kMaxPlugins];
    int pluginCount = 0;
    // Rounded up to a multiple of 8 so that plugin data starts aligned; 100 bytes would become
    // 104.
    RwInt32 size = RwInt32((sizeof(RpMaterial) + 7) & ~size_t(7)); // with the plugin data
    // Materials created and not yet freed; above 0 it blocks registration.
    RwInt32 live = 0;
};
Materials g_materials;

// Moves a slot's reference from its old texture to the new one; either may be null. The new one is
// referenced before the old one is released, and setting the same texture leaves the counts alone.
void SetTexture(RwTexture*& slot, RwTexture* texture)
{
    if (slot == texture)
        return;
    if (texture)
        RwTextureAddRef(texture);
    if (slot)
        RwTextureDestroy(slot);
    slot = texture;
}
} // namespace

namespace kit
{
// Empties the plugin table but carries the live count over. Starting again from 0 with one
// material left, its destruction would take the count to -1 and upset the check in
// RpMaterialRegisterPlugin.
void MaterialsReset()
{
    const RwInt32 live = g_materials.live;
    g_materials = Materials{};
    g_materials.live = live;
}
} // namespace kit

RpMaterial* RpMaterialCreate()
{
    void* place = kit::Alloc(size_t(g_materials.size));
    if (!place)
        return nullptr;
    // Clears the plugin data as well, so a plugin without a constructor starts from zeros.
    std::memset(place, 0, size_t(g_materials.size));
    RpMaterial* material = new (place) RpMaterial{};
    material->colour = RwRGBA{255, 255, 255, 255};
    material->surface = RwSurfaceProperties{1.0f, 1.0f, 1.0f};
    // This reference belongs to the caller, who gives it up with RpMaterialDestroy.
    material->refCount = 1;
    material->envCoefficient = 1.0f;
    for (int i = 0; i < g_materials.pluginCount; ++i)
    {
        const Plugin& p = g_materials.plugins[i];
        if (p.constructor)
            p.constructor(material, p.offset, p.size);
    }
    ++g_materials.live;
    return material;
}

RwBool RpMaterialDestroy(RpMaterial* material)
{
    if (!material)
        return FALSE;
    // Other holders remain, so giving up this reference is all there is to do and still counts as
    // success.
    if (--material->refCount > 0)
        return TRUE;
    // The reverse of construction order, and before the textures go, so a destructor still sees
    // the whole material.
    for (int i = g_materials.pluginCount; i-- > 0;)
    {
        const Plugin& p = g_materials.plugins[i];
        if (p.destructor)
            p.destructor(material, p.offset, p.size);
    }
    SetTexture(material->texture, nullptr);
    SetTexture(material->envTexture, nullptr);
    material->~RpMaterial();
    kit::Free(material);
    --g_materials.live;
    return TRUE;
}

RpMaterial* RpMaterialAddRef(RpMaterial* material)
{
    if (material)
        ++material->refCount;
    return material;
}

RwInt32 RpMaterialGetRefCount(const RpMaterial* material)
{
    return material ? material->refCount : 0;
}

RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* colour)
{
    if (!material || !colour)
        return nullptr;
    material->colour = *colour;
    return material;
}

const RwRGBA* RpMaterialGetColor(const RpMaterial* material)
{
    return material ? &material->colour : nullptr;
}

RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture)
{
    if (!material)
        return nullptr;
    // A null texture is accepted and empties the slot.
    SetTexture(material->texture, texture);
    return material;
}

RwTexture* RpMaterialGetTexture(const RpMaterial* material)
{
    return material ? material->texture : nullptr;
}

RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* properties)
{
    if (!material || !properties)
        return nullptr;
    material->surface = *properties;
    return material;
}

const RwSurfaceProperties* RpMaterialGetSurfaceProperties(const RpMaterial* material)
{
    return material ? &material->surface : nullptr;
}

RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructor,
                                 RwPluginObjectDestructor destructor, RwPluginObjectCopy)
{
    // Materials already made have no room for the data.
    if (size < 0 || g_materials.live > 0 || g_materials.pluginCount == kMaxPlugins ||
        RpMaterialGetPluginOffset(pluginID) >= 0)
        return -1;
    Plugin& p = g_materials.plugins[g_materials.pluginCount++];
    // The offset is the total size before this plugin is added. With a size of 104, a 12-byte
    // plugin gets offset 104 and the total grows by 16 to 120.
    p = Plugin{pluginID, g_materials.size, size, constructor, destructor};
    g_materials.size += (size + 7) & ~7;
    return p.offset;
}

// Gives -1 for an unknown id. A real offset is never 0, as the material itself comes first.
RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginID)
{
    for (int i = 0; i < g_materials.pluginCount; ++i)
        if (g_materials.plugins[i].id == pluginID)
            return g_materials.plugins[i].offset;
    return -1;
}

RpMaterial* RpMatFXMaterialSetEffects(RpMaterial* material, RpMatFXMaterialFlags flags)
{
    // Other effects are refused and leave the material as it was.
    if (!material || (flags != rpMATFXEFFECTNULL && flags != rpMATFXEFFECTENVMAP))
        return nullptr;
    material->effects = flags;
    return material;
}

RpMatFXMaterialFlags RpMatFXMaterialGetEffects(const RpMaterial* material)
{
    return material ? material->effects : rpMATFXEFFECTNULL;
}

RpMaterial* RpMatFXMaterialSetupEnvMap(RpMaterial* material, RwTexture* texture, RwFrame* frame,
                                       RwBool useFrameBufferAlpha, RwReal coef)
{
    // RpMatFXMaterialSetEffects has to select the environment map first; the single setters below
    // don't ask for that.
    if (!material || material->effects != rpMATFXEFFECTENVMAP)
        return nullptr;
    SetTexture(material->envTexture, texture);
    // The frame is not owned and must outlive its use. Null makes EnvMatrix fall back to the
    // camera's view.
    material->envFrame = frame;
    material->envFrameBufferAlpha = useFrameBufferAlpha;
    material->envCoefficient = coef;
    return material;
}

RpMaterial* RpMatFXMaterialSetEnvMapTexture(RpMaterial* material, RwTexture* texture)
{
    if (!material)
        return nullptr;
    SetTexture(material->envTexture, texture);
    return material;
}

RwTexture* RpMatFXMaterialGetEnvMapTexture(const RpMaterial* material)
{
    return material ? material->envTexture : nullptr;
}

RpMaterial* RpMatFXMaterialSetEnvMapFrame(RpMaterial* material, RwFrame* frame)
{
    if (!material)
        return nullptr;
    material->envFrame = frame;
    return material;
}

RwFrame* RpMatFXMaterialGetEnvMapFrame(const RpMaterial* material)
{
    return material ? material->envFrame : nullptr;
}

RpMaterial* RpMatFXMaterialSetEnvMapCoefficient(RpMaterial* material, RwReal coef)
{
    if (!material)
        return nullptr;
    // Scales the environment texel that the fragment shader adds: 0 adds nothing, 1 the full
    // texel.
    material->envCoefficient = coef;
    return material;
}

RwReal RpMatFXMaterialGetEnvMapCoefficient(const RpMaterial* material)
{
    return material ? material->envCoefficient : 0.0f;
}
