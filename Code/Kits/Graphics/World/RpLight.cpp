/*
 * Creates, edits and destroys lights and keeps the list of lights in a world. A light is in at
 * most one world: its world pointer, its place in that world's list and lightCount change together
 * in RpWorldAddLight and RpWorldRemoveLight. The setters store what they are given, and the
 * drawing code reads it when it uploads a world's lights. The Rp functions answer a null light or
 * world with null, zero or FALSE.
 */
#include "Kits/Graphics/World/KitWorld.h"

#include <new>

RpLight* RpLightCreate(RwInt32 type)
{
    if (type != rpLIGHTDIRECTIONAL && type != rpLIGHTAMBIENT && type != rpLIGHTPOINT && type != rpLIGHTSPOT &&
        type != rpLIGHTSPOTSOFT)
        return nullptr;
    void* place = kit::Alloc(sizeof(RpLight));
    if (!place)
        return nullptr;
    // Built in place on kit::Alloc storage, so RpLightDestroy pairs it with an explicit destructor
    // call and kit::Free.
    RpLight* light = new (place) RpLight{};
    light->type = type;
    light->colour = RwRGBAReal{1.0f, 1.0f, 1.0f, 1.0f};
    light->flags = rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD;
    return light;
}

RwBool RpLightDestroy(RpLight* light)
{
    if (!light)
        return FALSE;
    // A light still in a world leaves it first, or the world's list would keep a pointer to freed
    // memory.
    if (light->world)
        RpWorldRemoveLight(light->world, light);
    light->~RpLight();
    kit::Free(light);
    return TRUE;
}

RwInt32 RpLightGetType(const RpLight* light)
{
    return light ? light->type : 0;
}

RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* colour)
{
    if (!light || !colour)
        return nullptr;
    light->colour = *colour;
    return light;
}

const RwRGBAReal* RpLightGetColor(const RpLight* light)
{
    return light ? &light->colour : nullptr;
}

RpLight* RpLightSetRadius(RpLight* light, RwReal radius)
{
    if (!light)
        return nullptr;
    // A point or spot light whose radius is 0 or less lights nothing, because the shader then sets
    // its reach to 0.
    light->radius = radius;
    return light;
}

RwReal RpLightGetRadius(const RpLight* light)
{
    return light ? light->radius : 0.0f;
}

RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle)
{
    if (!light)
        return nullptr;
    // In radians from the light's axis to the cone's edge: SendLights takes its cosine and the
    // shader compares that with the angle off the axis.
    light->coneAngle = angle;
    return light;
}

RwReal RpLightGetConeAngle(const RpLight* light)
{
    return light ? light->coneAngle : 0.0f;
}

RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags)
{
    if (!light)
        return nullptr;
    // Replaces the whole set, so a caller changing one flag must pass the others too.
    light->flags = flags;
    return light;
}

RwUInt32 RpLightGetFlags(const RpLight* light)
{
    return light ? light->flags : 0;
}

RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame)
{
    if (!light)
        return nullptr;
    // Only the pointer is kept; the frame must stay alive while the light can still be drawn with
    // it.
    light->frame = frame;
    return light;
}

RwFrame* RpLightGetFrame(const RpLight* light)
{
    return light ? light->frame : nullptr;
}

RpWorld* RpLightGetWorld(const RpLight* light)
{
    return light ? light->world : nullptr;
}

RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light)
{
    if (!world || !light)
        return nullptr;
    // Adding a light again changes nothing; a second link would put it in the list and the count
    // twice.
    if (light->world == world)
        return world;
    if (light->world)
        RpWorldRemoveLight(light->world, light);
    light->world = world;
    kit::WorldLink(world->firstLight, light);
    ++world->lightCount;
    return world;
}

RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light)
{
    if (!world || !light || light->world != world)
        return nullptr;
    kit::WorldUnlink(world->firstLight, light);
    light->world = nullptr;
    --world->lightCount;
    return world;
}

RwInt32 RpWorldGetNumLights(const RpWorld* world)
{
    return world ? world->lightCount : 0;
}

namespace kit
{
// Each pass must take the head off its list. That holds while each listed light's world pointer
// names this world, since RpWorldRemoveLight otherwise returns without unlinking and the loop
// would not end.
void WorldForgetMembers(RpWorld* world)
{
    while (world->firstLight)
        RpWorldRemoveLight(world, world->firstLight);
    while (world->firstAtomic)
        RpWorldRemoveAtomic(world, world->firstAtomic);
}
} // namespace kit
