// The weather records, shared by the weather module's sources and its tests.
#pragma once

#include "Game/Weather/Weather.h"

struct BatchTexture;
struct LineBatch;
struct Particle;
struct Sound;
struct Sprite;

constexpr uint32_t kWeatherNameSize = 128;
constexpr uint32_t kWeatherLightningSounds = 4;

struct WeatherType
{
    uint32_t enabled;
    float birthFactor;
    float generatorSize;
    float generatorHeight;
    float particleLife;
    Vector3d windForceExtents;
    float windSpeedChange;
    Vector3d constantForce;
    Vector3d randomForceExtents;
    float randomSpeed;
    uint32_t trailCount;
    BatchTexture* sprite;
    float spriteSize[2];
    BatchTexture* hitSprite;
    float hitRadius;
    float overlayColour[4]; // 0..1
    Sprite* overlay;        // only with an "OverlayColour"
    uint32_t overlayBlend;  // 0 alpha, 1 subtractive, 2 additive
    uint32_t lightning;
    Sound* ambience;
    Sound* ambienceInstance;
    Sound* lightningSounds[kWeatherLightningSounds];
    uint32_t lightningSoundCount;
    Vector3d windTarget;
    float windTimer;
    float lightningTimer;
    float flash; // 0..1
};

struct WeatherDrop
{
    WeatherType* type; // none: a free entry
    Node* camera;
    Vector3d cameraPosition;
    Vector3d position;
    Vector3d trail[kWeatherTrail + 1];
    Vector3d streak[kWeatherTrail];
    float lifetime;
    float age;
    Vector3d randomTarget;
    Vector3d randomForce;
    float birthRadius;
    float randomTimer;
    float trailTimer;
    uint32_t trailCount;
    Particle* splash;
};

struct Weather
{
    char names[kWeatherTypes][kWeatherNameSize];
    WeatherType* types[kWeatherTypes];
    LineBatch* lines;
    int32_t current; // -1 until chosen
    int32_t previous;
    float fadeLength;
    float fadeRemaining;
    float changeTimer;
    Vector3d wind;
    WeatherDrop drops[kWeatherDrops];
    uint32_t liveDrops;
    Vector3d reference;
    float dt;
    uint32_t mistFilled;
    BatchTexture* mistTexture;
    uint8_t mistColours[2][4];
    float mistDensity;
    uint32_t mistCount;
};

// The configuration's "Weather" blocks read into the types.
void Weather_ReadTypes(Weather* weather, ConfigEntry* config);
void Weather_FreeType(WeatherType** type);
// The fade weight of the previous type: 0 without a cross-fade (or of no length).
float Weather_FadeWeight(const Weather* weather);
int32_t Weather_PickRandomType(const Weather* weather);
void Weather_SpawnDrop(Weather* weather, Node* camera, WeatherType* type);
void Weather_UpdateDrop(Weather* weather, WeatherDrop* drop);
void Weather_FreeDrop(Weather* weather, WeatherDrop* drop);
void Weather_FillMist(Weather* weather);
Particle* Weather_SpawnMist(Weather* weather);
// The mist particles still alive forget the weather (before it is freed).
void Weather_ForgetMist(Weather* weather);
// The lightning sounds a "LightningSound" text names: a name with one integer
// conversion is formatted with 1 to 4 into names, else it is the one name.
// The count of names written.
uint32_t Weather_LightningNames(const char* text, char names[kWeatherLightningSounds][256]);
