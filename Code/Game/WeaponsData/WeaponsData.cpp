// The weapons settings: the file read into one record, and its getters.
#include "Game/WeaponsData/WeaponsData.h"

#include "Engine/Data/Config.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Data/GameData.h"
#include "Objects/Core/Object.h"

#include <cstdio>
#include <cstring>

namespace
{
// Holds the weapons configuration in one global record that is zeroed, filled by WeaponsData_Load
// and read through the getters. ReadFile walks the file block by block, and FillDef builds an
// object definition for each weapon whose model is named. Levels count from 1 in the getters but
// from 0 in the file keys and arrays. Turbo speeds are offsets, to which the getters add the
// current engine class's share at the time of the call.
constexpr uint32_t kModelNameSize = 256;
constexpr float kEngineClassSpeed = 100.0f;

struct WeaponDefSpec
{
    const char* key;
    const char* name;
    const char* body; // the sphere and its radius
};

// Rows are indexed by the kWeaponDef values, so their order must match that enum.
constexpr WeaponDefSpec kWeaponDefs[kWeaponDefCount] = {
    {"MineFile", "Mine", "SPHERE 1.3"},
    {"MissileFile", "Missile", "SPHERE 1.0"},
    {"HomingMissileFile", "HomingMissile", "SPHERE 1.3"},
};

struct WeaponsData
{
    uint32_t loaded;
    float turboDuration[kTurboLevels];
    float turboSpeed[kTurboLevels];
    float defaultTurboSpeed;
    float shieldDuration[kTurboLevels];
    uint32_t soundGroup; // the list loads without a group: 0
    uint32_t hasDef[kWeaponDefCount];
    // The definitions point into these buffers instead of owning their names, so both must live in
    // the same record and a copy of the record would still point at the original.
    char models[kWeaponDefCount][kModelNameSize];
    ObjectDef defs[kWeaponDefCount];
};

WeaponsData g_weapons;

// Called once the model name is in its buffer. The definition is reset first, so fields not set
// here keep their defaults.
void FillDef(uint32_t weapon)
{
    ObjectDef& def = g_weapons.defs[weapon];
    def = ObjectDef{};
    std::snprintf(def.name, sizeof def.name, "%s", kWeaponDefs[weapon].name);
    def.visualModel = g_weapons.models[weapon];
    def.physicalModel = kWeaponDefs[weapon].body;
    def.mass = 1.0f;
    def.friction = 1.0f;
    def.restitution = 0.0f;
    g_weapons.hasDef[weapon] = 1;
}

// Three keys "Level0" + suffix to "Level2" + suffix of the current block.
void ReadLevels(ConfigEntry* config, const char* suffix, float* out)
{
    // For the suffix "Speed", "Level1Speed" lands in out[1], which the getters return for level 2.
    for (uint32_t i = 0; i < kTurboLevels; ++i)
    {
        char key[32];
        std::snprintf(key, sizeof key, "Level%u%s", i, suffix);
        Config_GetFloat(config, key, &out[i]);
    }
}

void ReadFile(ConfigEntry* config)
{
    Config_SetSection(config, "WeaponsData");
    Config_SetSubSection(config, "Weapons");
    // A key that is present but empty counts as missing: the weapon gets no definition.
    for (uint32_t i = 0; i < kWeaponDefCount; ++i)
        if (Config_GetString(config, kWeaponDefs[i].key, g_weapons.models[i], kModelNameSize) &&
            g_weapons.models[i][0])
            FillDef(i);
    Config_SetSubSection(config, "Turbo");
    ReadLevels(config, "Duration", g_weapons.turboDuration);
    ReadLevels(config, "Speed", g_weapons.turboSpeed);
    Config_GetFloat(config, "DefaultSpeed", &g_weapons.defaultTurboSpeed);
    Config_SetSubSection(config, "Shield");
    ReadLevels(config, "Duration", g_weapons.shieldDuration);
    Config_SetSubSection(config, "SoundFX::SOUNDS");
    SoundList_Load(config, nullptr, nullptr);
    g_weapons.soundGroup = 0;
}

// Asked anew on every call, so a change of engine class shows at once without reloading.
float EngineClassSpeed()
{
    return static_cast<float>(Game_GetEngineClass()) * kEngineClassSpeed;
}

bool ValidLevel(uint32_t level)
{
    return level >= 1 && level <= kTurboLevels;
}
} // namespace

void WeaponsData_Load()
{
    // Clearing comes before the load, so a file that fails to open leaves zeros and no definitions
    // instead of the former settings.
    g_weapons = WeaponsData{};
    ConfigEntry* config = Config_Load("Configs\\WeaponsData.cfg");
    if (!config)
        return;
    ReadFile(config);
    Config_Release(config);
    g_weapons.loaded = 1;
}

void WeaponsData_Free()
{
    g_weapons = WeaponsData{};
}

uint32_t WeaponsData_IsLoaded()
{
    return g_weapons.loaded;
}

// The range test must come first, as it guards the index into hasDef. The pointer leads into the
// global record, so loading or freeing the settings changes what it shows, and writing through it
// changes the definition for all later users.
ObjectDef* WeaponsData_GetWeaponDef(uint32_t weapon)
{
    return weapon < kWeaponDefCount && g_weapons.hasDef[weapon] ? &g_weapons.defs[weapon] : nullptr;
}

float WeaponsData_GetTurboDuration(uint32_t level)
{
    return ValidLevel(level) ? g_weapons.turboDuration[level - 1] : 0.0f;
}

// With engine class 3 and 40 stored for level 2, the result is 300 + 40 = 340. An invalid level
// gives 0 without the class share.
float WeaponsData_GetTurboSpeed(uint32_t level)
{
    return ValidLevel(level) ? EngineClassSpeed() + g_weapons.turboSpeed[level - 1] : 0.0f;
}

float WeaponsData_GetDefaultTurboSpeed()
{
    return EngineClassSpeed() + g_weapons.defaultTurboSpeed;
}

float WeaponsData_GetShieldDuration(uint32_t level)
{
    return ValidLevel(level) ? g_weapons.shieldDuration[level - 1] : 0.0f;
}
