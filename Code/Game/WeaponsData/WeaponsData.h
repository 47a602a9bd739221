// The race-wide weapons settings of "Configs\WeaponsData.cfg": the mine's,
// the missile's and the homing missile's definitions, the turbo's durations
// and speeds by level, the shield durations and the weapons' sound list
// (group 0, where the mines, missiles and explosions play).
#pragma once

#include <cstdint>

struct ObjectDef;

// The weapons whose definitions the file names.
enum : uint32_t
{
    kWeaponDefMine,
    kWeaponDefMissile,
    kWeaponDefHomingMissile,
    kWeaponDefCount,
};
constexpr uint32_t kTurboLevels = 3;

// Zeroes the settings, then reads the file when it loads; a missing key
// leaves 0 and a missing model key leaves its weapon without a definition.
void WeaponsData_Load();
// The definitions and the settings gone; the loaded flag 0.
void WeaponsData_Free();
uint32_t WeaponsData_IsLoaded();

// The weapon's definition, filled in place (a sphere body of mass 1 and the
// model's mesh), whose callbacks its object type sets; none when the file
// did not name its model.
ObjectDef* WeaponsData_GetWeaponDef(uint32_t weapon);

// Levels 1 to 3; any other level has no turbo and gives 0.
float WeaponsData_GetTurboDuration(uint32_t level);
// The engine class × 100 + the level's speed.
float WeaponsData_GetTurboSpeed(uint32_t level);
// The engine class × 100 + "DefaultSpeed".
float WeaponsData_GetDefaultTurboSpeed();
// Kept as read: the race gives shields no time.
float WeaponsData_GetShieldDuration(uint32_t level);
