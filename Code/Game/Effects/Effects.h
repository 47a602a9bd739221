// The race's shared visual effects: the effect sprites read from
// "Configs\EffectsData.cfg", the spark burst of a hit with its streaks, the
// burst of a collected pickup, the start animation shown in each view, the
// racers' lights and the settings of the stars a hit vehicle drops.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct BatchTexture;
struct ConfigEntry;
struct GameObject;
struct LineBatch;
struct Node;
struct Pool;

constexpr uint32_t kEffectsStreaks = 500;
constexpr uint32_t kEffectsRing = 16;
constexpr uint32_t kEffectsStartViews = 4;
constexpr uint32_t kEffectsStarNameSize = 256;

// The sprite slots, in the order their names are read ("VehicleSmoke" twice).
enum : uint32_t
{
    kEffectVehicleSmoke,
    kEffectVehicleSmoke2,
    kEffectVehicleFlare,
    kEffectVehicleShadow,
    kEffectMissileSmoke,
    kEffectMissileFlare,
    kEffectHomingMissileSmoke,
    kEffectHomingMissileFlare,
    kEffectHomingMissileCrosshair,
    kEffectHomingMissileTarget,
    kEffectMineFizz,
    kEffectPickupEffect,
    kEffectTokenEffect,
    kEffectHeadLight,
    kEffectTailLight,
    kEffectSparkEffect,
    kEffectDamageSmokeEffect,
    kEffectKickupEffect,
    kEffectSparkStretchEffect,
    kEffectSpriteCount,
};

// The keys NAME + "File" and NAME + "Alpha": a ".bmp" file is its own alpha
// mask; the selector 1 to 7 picks alpha, additive, subtractive, additive
// over everything, opaque, alpha with depth writes and that over everything;
// another value is handed to the quad batch as it is. Leaves *out alone and
// returns none when the file key is missing (or the texture does not load).
BatchTexture* Effects_LoadSprite(ConfigEntry* config, const char* name, BatchTexture** out);

// The record, from the race's init to its shutdown: the file read when it
// exists, the explosions made in the pool of objects spawned during the race,
// the start animation and its three clones loaded. Loading again first frees.
void EffectsData_Load(Pool* spawnedObjects);
void EffectsData_Free();
uint32_t EffectsData_IsLoaded();

// The sprite of a slot; none when missing or without the record.
BatchTexture* Effects_GetSprite(uint32_t slot);
BatchTexture* Effects_GetVehicleSmoke();
BatchTexture* Effects_GetVehicleSmoke2();
BatchTexture* Effects_GetVehicleFlare();
BatchTexture* Effects_GetVehicleShadow();
BatchTexture* Effects_GetMissileSmoke();
BatchTexture* Effects_GetMineFizz();
BatchTexture* Effects_GetTokenEffect();
BatchTexture* Effects_GetHeadLight();
BatchTexture* Effects_GetTailLight();
BatchTexture* Effects_GetSparkEffect();
BatchTexture* Effects_GetDamageSmoke();
// The definition thrown out as dropped stars ("star" when not configured).
const char* Effects_GetStarEquivalent();
int32_t Effects_GetNumberToDrop();
LineBatch* Effects_GetStreakBatch();
// The ring's unit direction i (0..15), turning by pi/8 from (0, 0, 1).
const Vector3d* Effects_GetRingDirection(uint32_t i);

// Sixteen "TokenEffect" particles thrown up and out, one per ring direction.
void Effects_SpawnPickupBurst(const Vector3d* position, float red, float green, float blue, float alpha);
// Twelve tries of one in four at a spark with its flash and streak; sparks
// bounce at the vehicle's last ground height. Nothing without "SparkEffect".
void Effects_SpawnSparks(GameObject* vehicle, const Vector3d* position);
// A streak in the first free entry; 0 when all are busy.
uint32_t Effects_AddStreak(float timer, float brightness, const Vector3d* start, const Vector3d* end);
// The entries still lit.
uint32_t Effects_GetStreakCount();
// Fades the streaks by the frame time and lays each lit one into the batch.
void Effects_UpdateStreaks(float dt);
// Draws and empties the streak batch; needs an open camera update.
void Effects_RenderStreaks();
// Every racer's head and tail lights.
void Effects_UpdateVehicleLights();

// The start animation, one instance per view (0..3).
void Effects_AttachStartAnim(Node* parent, uint32_t view);
void Effects_ShowStartAnim(Node* parent, uint32_t view);
// Advances the view's instance; 1 once it has played its length (it is then
// detached and back at time 0). Without an animation it is over at once.
uint32_t Effects_UpdateStartAnim(Node* parent, uint32_t view, float dt);
// On a restart: the per-player nodes detached, every animation back at 0.
void Effects_Reset();
// The player's turbo and shield nodes, which nothing fills.
void Effects_DetachTurboNode(uint32_t player);
void Effects_DetachShieldNode(uint32_t player);
