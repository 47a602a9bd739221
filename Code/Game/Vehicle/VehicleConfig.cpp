// The game's sections of a vehicle configuration: sounds, engine-sound
// tuning, manual stunts, debris, shadow and wake, the computer driver's
// data, the aim and the projectile set.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Data/Config.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Effects.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Objects/Projectile/Projectile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Each reader opens a scope on one section under this group and copies its values into the
// vehicle, and a null configuration makes it return early. What a missing key leaves behind
// differs: some fields get a default written here, others keep what the vehicle already held. The
// engine-sound reader also needs the physics vehicle to exist, since it takes its rpm range from
// there.
constexpr const char* kGroup = "KhRaycastVehicle";
constexpr float kEngineRate = 24000.0f;
constexpr float kEngineSpanExtra = 1500.0f;

float FloatOr(ConfigEntry* config, const char* key, float fallback)
{
    // The fallback is stored first, so a lookup that leaves the value untouched for a missing key
    // returns it.
    float value = fallback;
    Config_GetFloat(config, key, &value);
    return value;
}

int32_t IntOr(ConfigEntry* config, const char* key, int32_t fallback)
{
    int32_t value = fallback;
    Config_GetInt(config, key, &value);
    return value;
}
} // namespace

uint32_t Vehicle_ReadSoundConfig(ConfigEntry* config, uint32_t humanViewport)
{
    if (!config)
        return 0;
    ConfigScope scope(config, kGroup, "SoundFX");
    uint32_t group = 0;
    // Both lists are loaded through the same group variable, so the human player's sounds are
    // handed the group that the common list produced.
    SoundList_Load(config, "SOUNDS", &group);
    if (humanViewport)
        SoundList_Load(config, "HumanPlayerSounds", &group);
    return group;
}

void Vehicle_ReadEngineSoundConfig(GameObject* object, ConfigEntry* config, uint32_t group, uint32_t humanViewport)
{
    if (!config)
        return;
    Vehicle* v = VehicleOf(object);
    // A group of 0 means none was loaded yet, so the sounds are read here. That call opens and
    // closes its own scope, which is why it comes before the one below.
    v->soundGroup = group ? group : Vehicle_ReadSoundConfig(config, humanViewport);
    ConfigScope scope(config, kGroup, "SoundFX");
    // The rpm range the pitch is spread over, from the minimum to 1,500 above the optimum: a
    // minimum of 1,000 and an optimum of 6,000 give 6,500.
    const float span = KhVehicle_GetOptimumRPM(v->khVehicle) + kEngineSpanExtra - KhVehicle_GetMinimumRPM(v->khVehicle);
    for (uint32_t n = 0; n < 3; ++n)
    {
        char key[32];
        std::snprintf(key, sizeof key, "Engine%uMin", n);
        const float minimum = FloatOr(config, key, -20.0f);
        std::snprintf(key, sizeof key, "Engine%uMax", n);
        const float maximum = FloatOr(config, key, 20.0f);
        std::snprintf(key, sizeof key, "Engine%uTweak", n);
        const float f = kEngineRate + FloatOr(config, key, 0.0f);
        // The limits are percentages away from the tweaked rate. With the defaults of -20 and 20
        // and no tweak, low is 19,200 and high 28,800; over a span of 6,500 the slope is about
        // 1.48 for each rpm.
        const float low = (minimum + 100.0f) / 100.0f * f;
        const float high = (maximum + 100.0f) / 100.0f * f;
        v->engineBase[n] = low;
        // A vehicle whose optimum is no higher than its minimum less 1,500
        // has no span: its engine keeps one pitch.
        v->engineSlope[n] = span > 0.0f ? (high - low) / span : 0.0f;
    }
}

void Vehicle_ReadStuntConfig(GameObject* object, ConfigEntry* config)
{
    Vehicle* v = VehicleOf(object);
    // The defaults are set before the null test, so a vehicle without a configuration still has
    // stunt values. Below, each field serves as its own fallback.
    v->stuntProneTime = 0.35f;
    v->stuntPronePowerTime = 1.0f;
    v->stuntJumpTime = 0.25f;
    v->stuntJumpForward = 0.25f;
    v->stuntJumpPower = 3000;
    v->stuntTorquePower = 30000;
    v->stuntProneDrag = -30000;
    v->stuntWheelieBoost = 40000;
    if (!config)
        return;
    ConfigScope scope(config, kGroup, "ManualStunts");
    v->stuntProneTime = FloatOr(config, "StuntProneTime", v->stuntProneTime);
    v->stuntPronePowerTime = FloatOr(config, "StuntPronePowerTime", v->stuntPronePowerTime);
    v->stuntJumpTime = FloatOr(config, "StuntJumpTime", v->stuntJumpTime);
    v->stuntJumpForward = FloatOr(config, "StuntJumpForward", v->stuntJumpForward);
    v->stuntJumpPower = IntOr(config, "StuntJumpPower", v->stuntJumpPower);
    v->stuntTorquePower = IntOr(config, "StuntTorquePower", v->stuntTorquePower);
    v->stuntProneDrag = IntOr(config, "StuntProneDrag", v->stuntProneDrag);
    v->stuntWheelieBoost = IntOr(config, "StuntWheelieBoost", v->stuntWheelieBoost);
}

void Vehicle_ReadDebrisConfig(GameObject* object, ConfigEntry* config)
{
    if (!config)
        return;
    Vehicle* v = VehicleOf(object);
    ConfigScope scope(config, kGroup, "Debris");
    for (uint32_t i = 0; i < kVehicleDebris; ++i)
    {
        char key[16], path[256];
        std::snprintf(key, sizeof key, "Debris%u", i);
        // A missing or empty path leaves its slot as it was. Vehicle_ThrowDebris accepts an empty
        // slot, so the numbering may have gaps.
        if (Config_GetString(config, key, path, sizeof path) && path[0])
            v->debrisObjects[i] = ObjectDef_CreateObject(path, nullptr, object->pool);
    }
}

void Vehicle_ReadShadowWakeConfig(GameObject* object, ConfigEntry* config)
{
    if (!config)
        return;
    Vehicle* v = VehicleOf(object);
    {
        // The inner block closes the Shadow scope before the Wake scope opens; without it the
        // second would open inside the first.
        ConfigScope scope(config, kGroup, "Shadow");
        Effects_LoadSprite(config, "Shadow", &v->shadowTexture);
        Config_GetFloat(config, "ShadowWorldWidth", &v->shadowWorldWidth);
        Config_GetFloat(config, "ShadowWorldHeight", &v->shadowWorldHeight);
        Config_GetVector2(config, "ShadowLightDir", v->shadowLightDir);
    }
    ConfigScope scope(config, kGroup, "Wake");
    Effects_LoadSprite(config, "Wake", &v->wakeTexture);
    Config_GetFloat(config, "WakeWidth", &v->wakeWidth);
    Config_GetFloat(config, "WakeLength", &v->wakeLength);
    float rgba[4];
    // The components are scaled from 0-255 to 0-1, so 51 becomes 0.2. If the read fails the array
    // is never used and the old colour stays.
    if (Config_GetColour4(config, "WakeRGB", &rgba[0], &rgba[1], &rgba[2], &rgba[3]))
        for (uint32_t i = 0; i < 4; ++i)
            v->wakeColour[i] = rgba[i] / 255.0f;
}

void Vehicle_ReadAIData(GameObject* object, ConfigEntry* config)
{
    if (!config)
        return;
    Vehicle* v = VehicleOf(object);
    ConfigScope scope(config, kGroup, "AIData");
    // Difficulty 0 reads as 1: the first value.
    const uint32_t difficulty = Game_GetDifficulty();
    // Picks one of three values: difficulties 0 and 1 give index 0, 2 gives 1, and 3 or more gives
    // 2. The test for 0 matters because the subtraction is unsigned and would wrap to a huge
    // number, which the limit would turn into index 2.
    const uint32_t d = std::min(difficulty > 0 ? difficulty - 1 : 0u, 2u);
    v->attackFocusDuration = FloatOr(config, "AttackFocusDuration", 0.0f);
    v->bestAttackRadius = FloatOr(config, "BestAttackRadius", 0.0f);
    v->turnSharpness = FloatOr(config, "turnSharpness", 1.0f);
    float angle = 0.0f;
    if (Config_GetFloat(config, "AttackViewAngle", &angle))
        v->attackViewCosine = std::cos(angle * 0.5f * kPi / 180.0f);
    float values[3] = {0.0f, 0.0f, 0.0f};
    if (Config_GetFloats(config, "AttackHuman", values, 3))
        v->attackHumanChance = values[d] / 100.0f;
    if (Config_GetFloats(config, "AttackNearest", values, 3))
        v->attackNearestLimit = values[d] / 100.0f + v->attackHumanChance;
}

void Vehicle_ReadTargeting(GameObject* object, ConfigEntry* config)
{
    if (!config)
        return;
    ConfigScope scope(config, kGroup, "Targeting");
    float offset[3];
    // Read into a local array first, so a failed read leaves the vehicle's present offset alone.
    if (Config_GetVector3(config, "TargetOffset", offset))
        VehicleOf(object)->targetOffset = {offset[0], offset[1], offset[2]};
}

void Vehicle_LoadProjectiles(GameObject* object, const char* config)
{
    if (!config)
        return;
    Vehicle* v = VehicleOf(object);
    // The old set is destroyed before its pointer is overwritten, or it would be lost. A null name
    // returns earlier and keeps the old set.
    ProjectileSet_Destroy(&v->projectileSet);
    v->projectileSet = Projectiles_Load(config, nullptr);
}
