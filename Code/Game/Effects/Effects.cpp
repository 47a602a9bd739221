/*
 * Keeps one heap record of the effects a race draws with: sprites, the start animation, a ring of
 * directions and the streak batch. EffectsData_Load fills it from the configuration and
 * EffectsData_Free gives everything back. Between the two, the getters hand out pointers that the
 * record still owns. The start animation has a scene and a node per view, which are attached to a
 * parent while playing and detached when done. Without a record the getters give null or default
 * values, and the attach and detach calls do nothing.
 */
#include "Game/Effects/EffectsInternal.h"
#include "Game/Explosion/Explosion.h"

#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <cmath>
#include <cstring>

namespace
{
// Null means not loaded; the functions below test it before use.
EffectsData* g_effects;

// In slot order, since the index here is the index into the sprites. The first two slots share a
// name, so the same keys are read for both, and each slot is released on its own.
constexpr const char* kSpriteNames[kEffectSpriteCount] = {
    "VehicleSmoke",       "VehicleSmoke",         "VehicleFlare",     "VehicleShadow",
    "MissileSmoke",       "MissileFlare",         "HomingMissileSmoke", "HomingMissileFlare",
    "HomingMissileCrosshair", "HomingMissileTarget", "MineFizz",       "PickupEffect",
    "TokenEffect",        "HeadLight",            "TailLight",        "SparkEffect",
    "DamageSmokeEffect",  "KickupEffect",         "SparkStretchEffect"};

constexpr const char* kDefaultStar = "star";

// Unit vectors in the horizontal plane, 22.5 degrees apart: entry 0 is (0, 0, 1) and entry 4 is
// (1, 0, 0).
void BuildRing(EffectsData* e)
{
    for (uint32_t i = 0; i < kEffectsRing; ++i)
    {
        const float angle = static_cast<float>(i) * kPi / 8.0f;
        e->ring[i] = {std::sin(angle), 0.0f, std::cos(angle)};
    }
}

void ReadFile(EffectsData* e, ConfigEntry* config, char* explosionFile, size_t explosionSize, char* startFile,
              size_t startSize)
{
    // Reads go to the section selected last, so each group below selects its sub-section before
    // its keys.
    Config_SetSection(config, "EffectsData");
    Config_SetSubSection(config, "Sprites");
    // A sprite that is missing or fails to load leaves its slot null, and the rest still load.
    for (uint32_t i = 0; i < kEffectSpriteCount; ++i)
        Effects_LoadSprite(config, kSpriteNames[i], &e->sprites[i]);
    Config_SetSubSection(config, "Explosion");
    Config_GetString(config, "ExplosionFile", explosionFile, explosionSize);
    Config_SetSubSection(config, "StartAnim");
    Config_GetString(config, "StartAnimFile", startFile, startSize);
    Config_SetSubSection(config, "StarEquivalent");
    Config_GetString(config, "StarEquivalent", e->starEquivalent, sizeof e->starEquivalent);
    Config_GetInt(config, "NumberToDrop", &e->numberToDrop);
}

// Every view gets a node even without a file. The file is loaded once and cloned for the other
// views, so each view can run at its own time.
void LoadStartAnim(EffectsData* e, const char* file)
{
    for (uint32_t i = 0; i < kEffectsStartViews; ++i)
        e->startNodes[i] = Node_Create(nullptr);
    if (!*file || !e->startNodes[0])
        return;
    e->startScenes[0] = Scene_Load(file, e->startNodes[0], 0);
    // A failed first load ends the loop at once. A view without a scene is later reported as
    // finished straight away.
    for (uint32_t i = 1; i < kEffectsStartViews && e->startScenes[0]; ++i)
        if (e->startNodes[i])
            e->startScenes[i] = Scene_Clone(e->startScenes[0], e->startNodes[i]);
}

void DestroyScenesAndNodes(Scene** scenes, Node** nodes, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The scene goes first, while the node it was loaded under still exists.
        Scene_Destroy(&scenes[i]);
        Node_Destroy(&nodes[i]);
    }
}

// Takes the node out of its parent but keeps it for later use.
void Detach(Node* node)
{
    if (node)
        Node_SetParent(node, nullptr);
}

Node* StartNode(uint32_t view)
{
    return g_effects && view < kEffectsStartViews ? g_effects->startNodes[view] : nullptr;
}
} // namespace

EffectsData* Effects_Record()
{
    return g_effects;
}

// Frees the previous record first, so loading again leaks nothing. The new one starts zeroed, so
// whatever fails to load stays null.
void EffectsData_Load(Pool* spawnedObjects)
{
    EffectsData_Free();
    g_effects = static_cast<EffectsData*>(Mem_Calloc(sizeof(EffectsData), 16));
    if (!g_effects)
        return;
    EffectsData* e = g_effects;
    // Set before reading, so the name also holds when the configuration file is missing.
    std::strcpy(e->starEquivalent, kDefaultStar);
    char explosionFile[kExplosionNameSize] = {};
    char startFile[256] = {};
    if (ConfigEntry* config = Config_Load("Configs\\EffectsData.cfg"))
    {
        // The file names are copied into local buffers because they are used after the
        // configuration is released.
        ReadFile(e, config, explosionFile, sizeof explosionFile, startFile, sizeof startFile);
        Config_Release(config);
    }
    // The file can supply an empty name, which would undo the default set above.
    if (!e->starEquivalent[0])
        std::strcpy(e->starEquivalent, kDefaultStar);
    Explosion_LoadDef(explosionFile, spawnedObjects);
    LoadStartAnim(e, startFile);
    BuildRing(e);
    e->streakBatch = LineBatch_Create(kEffectsStreaks, kEffectsStreaks);
    if (e->streakBatch)
        LineBatch_SetAdditive(e->streakBatch, 1);
}

// Pointers taken from the getters, including ring directions and the star name, are stale after
// this.
void EffectsData_Free()
{
    if (!g_effects)
        return;
    EffectsData* e = g_effects;
    for (BatchTexture*& sprite : e->sprites)
        QuadBatch_ReleaseTexture(&sprite);
    Explosions_Free();
    DestroyScenesAndNodes(e->turboScenes, e->turboNodes, 16);
    DestroyScenesAndNodes(e->shieldScenes, e->shieldNodes, 16);
    DestroyScenesAndNodes(e->startScenes, e->startNodes, kEffectsStartViews);
    LineBatch_Destroy(e->streakBatch);
    Mem_Free(e);
    // Puts the getters back on their defaults and makes a second call harmless.
    g_effects = nullptr;
}

uint32_t EffectsData_IsLoaded()
{
    return g_effects ? 1 : 0;
}

BatchTexture* Effects_GetSprite(uint32_t slot)
{
    return g_effects && slot < kEffectSpriteCount ? g_effects->sprites[slot] : nullptr;
}

BatchTexture* Effects_GetVehicleSmoke() { return Effects_GetSprite(kEffectVehicleSmoke); }
BatchTexture* Effects_GetVehicleSmoke2() { return Effects_GetSprite(kEffectVehicleSmoke2); }
BatchTexture* Effects_GetVehicleFlare() { return Effects_GetSprite(kEffectVehicleFlare); }
BatchTexture* Effects_GetVehicleShadow() { return Effects_GetSprite(kEffectVehicleShadow); }
BatchTexture* Effects_GetMissileSmoke() { return Effects_GetSprite(kEffectMissileSmoke); }
BatchTexture* Effects_GetMineFizz() { return Effects_GetSprite(kEffectMineFizz); }
BatchTexture* Effects_GetTokenEffect() { return Effects_GetSprite(kEffectTokenEffect); }
BatchTexture* Effects_GetHeadLight() { return Effects_GetSprite(kEffectHeadLight); }
BatchTexture* Effects_GetTailLight() { return Effects_GetSprite(kEffectTailLight); }
BatchTexture* Effects_GetSparkEffect() { return Effects_GetSprite(kEffectSparkEffect); }
BatchTexture* Effects_GetDamageSmoke() { return Effects_GetSprite(kEffectDamageSmokeEffect); }

const char* Effects_GetStarEquivalent()
{
    // Falls back to the built-in name, so callers get a string even before loading.
    return g_effects ? g_effects->starEquivalent : kDefaultStar;
}

int32_t Effects_GetNumberToDrop()
{
    return g_effects ? g_effects->numberToDrop : 0;
}

LineBatch* Effects_GetStreakBatch()
{
    return g_effects ? g_effects->streakBatch : nullptr;
}

const Vector3d* Effects_GetRingDirection(uint32_t i)
{
    return g_effects && i < kEffectsRing ? &g_effects->ring[i] : nullptr;
}

void Effects_AttachStartAnim(Node* parent, uint32_t view)
{
    if (Node* node = StartNode(view))
        Node_SetParent(node, parent);
}

// Leaves at most one view's animation attached; a view out of range detaches them all.
void Effects_ShowStartAnim(Node* parent, uint32_t view)
{
    for (uint32_t i = 0; i < kEffectsStartViews; ++i)
    {
        if (i == view)
            Effects_AttachStartAnim(parent, i);
        else
            Detach(StartNode(i));
    }
}

// Returns 0 while the animation runs and 1 once it is over, or when the view has none. Call it
// once per frame with that frame's time.
uint32_t Effects_UpdateStartAnim(Node* parent, uint32_t view, float dt)
{
    Scene* scene = g_effects && view < kEffectsStartViews ? g_effects->startScenes[view] : nullptr;
    if (!scene)
    {
        // Nothing to wait for: the start is over at once.
        Detach(StartNode(view));
        return 1;
    }
    // Attached again on each update, so the animation appears without an earlier attach call.
    Effects_AttachStartAnim(parent, view);
    Scene_Advance(scene, dt);
    if (Scene_GetTime(scene) < Scene_GetLength(scene))
        return 0;
    // Removed and rewound on the finishing update, ready for the next start.
    Detach(StartNode(view));
    Scene_SetTime(scene, 0.0f);
    return 1;
}

// Turbo and shield effects are detached and rewound for all 16 players. The start animations are
// only rewound; their nodes stay where they are attached.
void Effects_Reset()
{
    if (!g_effects)
        return;
    EffectsData* e = g_effects;
    for (uint32_t i = 0; i < 16; ++i)
    {
        Detach(e->turboNodes[i]);
        Detach(e->shieldNodes[i]);
        if (e->turboScenes[i])
            Scene_SetTime(e->turboScenes[i], 0.0f);
        if (e->shieldScenes[i])
            Scene_SetTime(e->shieldScenes[i], 0.0f);
    }
    for (Scene* scene : e->startScenes)
        if (scene)
            Scene_SetTime(scene, 0.0f);
}

// Player numbers from 16 up are ignored, as the record has 16 turbo nodes.
void Effects_DetachTurboNode(uint32_t player)
{
    if (g_effects && player < 16)
        Detach(g_effects->turboNodes[player]);
}

void Effects_DetachShieldNode(uint32_t player)
{
    if (g_effects && player < 16)
        Detach(g_effects->shieldNodes[player]);
}
