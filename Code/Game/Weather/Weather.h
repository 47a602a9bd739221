// Rain or snow round a racer's camera: streaks with splashes, a full-screen
// overlay, an ambience, lightning with thunder and a wind, cross-fading from
// one of seven types to another by itself, and a ground mist along the
// waypoints. The first weather made is the master; the others follow it.
#pragma once

#include "Engine/Base/Maths.h"

#include <cstdint>

struct ConfigEntry;
struct Node;
struct Weather;

constexpr uint32_t kWeatherTypes = 7;
constexpr uint32_t kWeatherDrops = 768;
constexpr uint32_t kWeatherTrail = 4; // streak segments at most

enum : int32_t
{
    kWeatherNone = 0,
    kWeatherRainDrizzle,
    kWeatherRainShower,
    kWeatherRainHeavy,
    kWeatherSnowLight,
    kWeatherSnowShower,
    kWeatherSnowBlizzard,
};

// Reads "Configs\Weather.cfg"; none when the record cannot be had.
Weather* Weather_Create();
// Releases what it holds; the master reference goes with the master.
void Weather_Destroy(Weather** weather);
Weather* Weather_GetMaster();
// The type of that file name ("Rain_Heavy"), without case; -1 when none.
int32_t Weather_FindType(const Weather* weather, const char* name);
// Nothing for a type without a block.
void Weather_SetTypeEnabled(Weather* weather, int32_t type, uint32_t enabled);
// The level's "Weather" section: its mist. The type is chosen again.
void Weather_ReadMist(Weather* weather, ConfigEntry* level);
// One frame round the camera node; the reference is the ground under the racer.
void Weather_Update(Weather* weather, Node* camera, const Vector3d* reference, float dt);
// The streaks and the overlays; inside the view's camera update.
void Weather_Render(Weather* weather);
// A cross-fade to the type over that many seconds (none: the master's). While
// one runs it is only cut to at most 1 s.
void Weather_SetType(Weather* weather, int32_t type, float seconds);
int32_t Weather_GetType(const Weather* weather);
