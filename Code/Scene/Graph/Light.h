// Scene lights: a kit light on a kit frame that follows a scene node, switched
// on by joining the kit world, coloured from a colour, an intensity and an
// intensity factor.
#pragma once

#include <cstdint>

struct Node;
struct Pool;
struct RpLight;
struct RwFrame;

enum : uint32_t
{
    kLightAmbient = 0,
    kLightPoint = 1,
    kLightSpot = 2,
    kLightSoftSpot = 3,
    kLightDirectional = 4,
};

struct Light
{
    uint32_t on; // in the kit world
    uint32_t type;
    RpLight* light;
    RwFrame* frame;
    Node* node;
    float red, green, blue, alpha;
    float intensity;
    float intensityFactor;
};

void Light_Init();
void Light_Shutdown();
Pool* Light_GetPool();
// Off, white, intensity and factor 1, radius 10, cone angle a quarter turn's
// half; none for a type above kLightDirectional or when the pool is exhausted.
Light* Light_Create(Node* parent, uint32_t type);
void Light_Destroy(Light* light);
// Joins (non-zero) or leaves the kit world; nothing when it is already so.
void Light_Enable(Light* light, uint32_t on);
// Sends the colour without the intensity.
void Light_SetColour(Light* light, uint8_t r, uint8_t g, uint8_t b);
// Sends the colour times the intensity and the factor.
void Light_SetIntensity(Light* light, float intensity);
void Light_SetIntensityFactor(Light* light, float factor);
void Light_SetRadius(Light* light, float radius);
float Light_GetRadius(const Light* light);
void Light_SetConeAngle(Light* light, float radians);
float Light_GetConeAngle(const Light* light);
// Puts every light's frame at its node; each 3D view calls it before drawing.
void Light_SyncAll();
Light* Light_Clone(const Light* source, Node* parent);
