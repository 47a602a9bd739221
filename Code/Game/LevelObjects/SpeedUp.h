// Speed-up pads: a vehicle driving over one gets a second more of turbo.
// Outside the time trial a pad is armed by the first vehicle over it (clip 1)
// and boosts from "startUseTime" after that until "useDuration", then
// disarms (clip 0); in the time trial it is always armed and boosts every
// touch. Its settings come from the definition's "SpeedUpData" block.
#pragma once

#include <cstdint>

struct ConfigEntry;
struct GameObject;
struct ObjectSharedValues;

struct SpeedUpData
{
    float startUseTime; // seconds from arming until it boosts
    float useDuration;  // seconds from arming until it disarms
};

// "SpeedUp_ReadSharedData", "_Constructor", "_Destructor", "_Update", "_Collision".
void SpeedUp_RegisterCallbacks();
// The definition's shared values: a SpeedUpData from "SpeedUpData" (missing keys 0).
void SpeedUp_ReadSharedData(ConfigEntry* config, ObjectSharedValues** out, const char* path);
void SpeedUp_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void SpeedUp_Destructor(GameObject* object, void* data, uintptr_t word);
void SpeedUp_Update(GameObject* object, void* data, uintptr_t word);
void SpeedUp_Collision(GameObject* object, void* data, uintptr_t side);
// Disarmed again (a restart).
void SpeedUp_Reset(GameObject* object);
uint32_t SpeedUp_IsSpeedUp(const GameObject* object);
// The seconds since it was armed; 0 without settings.
float SpeedUp_GetTimer(const GameObject* object);
