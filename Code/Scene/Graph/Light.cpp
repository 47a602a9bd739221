/*
 * Ties a kit light on its own frame to a scene node, so that the light shines from wherever the
 * node is. Light_Init has to make the pool before Light_Create can give a light, and a light
 * counts in drawing once Light_Enable has put it in the camera's world. Placement flows from node
 * to frame when Light_SyncAll runs, so a moved node shows in the light after the next sync.
 * Colours go to the kit at once, through Send.
 */
#include "Scene/Graph/Light.h"

#include "Engine/Base/Pool.h"
#include "Engine/Core/Engine.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

namespace
{
Pool* g_lights = nullptr;

constexpr float kDefaultRadius = 10.0f;
constexpr float kDefaultConeAngle = 0.7853982f;

// Indexed by the type constants of Light.h, so the order must follow theirs: type 3 gives
// rpLIGHTSPOTSOFT.
const RwInt32 kKitTypes[] = {rpLIGHTAMBIENT, rpLIGHTPOINT, rpLIGHTSPOT, rpLIGHTSPOTSOFT, rpLIGHTDIRECTIONAL};

// The scale applies to red, green and blue; alpha goes out as 1. With red 0.5, intensity 2 and
// factor 0.75 the scale is 1.5 and the kit gets red 0.75.
void Send(Light* light, float scale)
{
    const RwRGBAReal colour{light->red * scale, light->green * scale, light->blue * scale, 1.0f};
    RpLightSetColor(light->light, &colour);
}

int SyncOne(void* entry, void*)
{
    Light* light = static_cast<Light*>(entry);
    // The frame hangs from the engine's root frame, not from a parent node's frame, so it takes
    // the node's world matrix.
    Node_GetWorldRwMatrix(light->node, RwFrameGetMatrix(light->frame));
    // The matrix was written in place, so the kit must be told to bring the frame's objects up to
    // date.
    RwFrameUpdateObjects(light->frame);
    return 0;
}

int DestroyOne(void* entry, void*)
{
    Light_Destroy(static_cast<Light*>(entry));
    return 0;
}
} // namespace

void Light_Init()
{
    // A second call destroys the lights of the first before the new pool is made.
    Light_Shutdown();
    g_lights = Pool_Create(sizeof(Light), 4);
}

void Light_Shutdown()
{
    if (!g_lights)
        return;
    Pool_ForEach(g_lights, DestroyOne, nullptr);
    Pool_Release(&g_lights);
}

Pool* Light_GetPool()
{
    return g_lights;
}

Light* Light_Create(Node* parent, uint32_t type)
{
    if (!g_lights)
        return nullptr;
    Light* light = static_cast<Light*>(Pool_Alloc(g_lights));
    if (!light)
        return nullptr;
    if (type > kLightDirectional)
    {
        Pool_Free(g_lights, light);
        return nullptr;
    }
    light->light = RpLightCreate(kKitTypes[type]);
    light->frame = RwFrameCreate();
    if (!light->light || !light->frame)
    {
        RpLightDestroy(light->light);
        RwFrameDestroy(light->frame);
        Pool_Free(g_lights, light);
        return nullptr;
    }
    light->type = type;
    light->node = Node_Create(parent);
    if (RwFrame* root = Engine_GetRootFrame())
        RwFrameAddChild(root, light->frame);
    RpLightSetFrame(light->light, light->frame);
    RpLightSetFlags(light->light, 0); // lights nothing while off
    RpLightSetRadius(light->light, kDefaultRadius);
    RpLightSetConeAngle(light->light, kDefaultConeAngle);
    light->red = light->green = light->blue = light->alpha = 1.0f;
    light->intensity = light->intensityFactor = 1.0f;
    Send(light, 1.0f);
    return light;
}

void Light_Destroy(Light* light)
{
    if (!light)
        return;
    // Children of the light's node become roots; they do not go with the light.
    Node_Destroy(&light->node);
    if (light->on)
        RpWorldRemoveLight(RpLightGetWorld(light->light), light->light);
    // The light lets go of the frame before the frame is destroyed, so it is not left pointing at
    // freed memory.
    RpLightSetFrame(light->light, nullptr);
    RwFrameRemoveChild(light->frame);
    RwFrameDestroy(light->frame);
    RpLightDestroy(light->light);
    Pool_Free(g_lights, light);
}

void Light_Enable(Light* light, uint32_t on)
{
    if (!light || light->on == on)
        return;
    if (on)
    {
        RpLightSetFlags(light->light, rpLIGHTLIGHTATOMICS);
        RpWorldAddLight(Camera_GetWorld(), light->light);
    }
    else
    {
        RpLightSetFlags(light->light, 0);
        RpWorldRemoveLight(RpLightGetWorld(light->light), light->light);
    }
    light->on = on;
}

void Light_SetColour(Light* light, uint8_t r, uint8_t g, uint8_t b)
{
    light->red = r / 255.0f;
    light->green = g / 255.0f;
    light->blue = b / 255.0f;
    light->alpha = 1.0f;
    // The stored intensity stays, but the kit now holds the plain colour until an intensity setter
    // sends the product again.
    Send(light, 1.0f);
}

void Light_SetIntensity(Light* light, float intensity)
{
    light->intensity = intensity;
    Send(light, intensity * light->intensityFactor);
}

void Light_SetIntensityFactor(Light* light, float factor)
{
    light->intensityFactor = factor;
    Light_SetIntensity(light, light->intensity);
}

void Light_SetRadius(Light* light, float radius)
{
    RpLightSetRadius(light->light, radius);
}

float Light_GetRadius(const Light* light)
{
    return RpLightGetRadius(light->light);
}

void Light_SetConeAngle(Light* light, float radians)
{
    RpLightSetConeAngle(light->light, radians);
}

float Light_GetConeAngle(const Light* light)
{
    return RpLightGetConeAngle(light->light);
}

void Light_SyncAll()
{
    if (g_lights)
        Pool_ForEach(g_lights, SyncOne, nullptr);
}

Light* Light_Clone(const Light* source, Node* parent)
{
    if (!source)
        return nullptr;
    Light* light = Light_Create(parent, source->type);
    if (!light)
        return nullptr;
    light->red = source->red;
    light->green = source->green;
    light->blue = source->blue;
    light->alpha = source->alpha;
    light->intensity = source->intensity;
    light->intensityFactor = source->intensityFactor;
    Light_Enable(light, source->on);
    Light_SetColour(light, uint8_t(source->red * 255.0f), uint8_t(source->green * 255.0f),
                    uint8_t(source->blue * 255.0f));
    // Has to follow Light_SetColour, which sends the colour unscaled; the other way round the
    // clone would lose its intensity in the kit.
    Light_SetIntensity(light, source->intensity);
    Light_SetRadius(light, Light_GetRadius(source));
    Light_SetConeAngle(light, Light_GetConeAngle(source));
    return light;
}
