// The player's progress: stars, the cups, levels and engine classes
// unlocked, the vehicles' flags, qualified vehicles and beaten levels; the
// unlock tests, the rules applied after a race, the cheats, and the
// completion figure of a saved game.
#pragma once

#include <cstdint>

constexpr uint32_t kProgressEngineClasses = 4;
constexpr uint32_t kProgressLevels = 128;
constexpr uint32_t kProgressMaxStars = 99999;
constexpr uint32_t kProgressMaxEngineClasses = 5;

// What a save's header sums up of its progress.
struct ProgressSummary
{
    uint32_t stars;
    uint32_t cupsUnlocked[3]; // engine classes 0 to 2
    uint32_t engineClassesUnlocked;
    uint32_t levelsUnlocked;
    uint32_t vehiclesUnlocked;
};

// Everything zero.
void Progress_Reset();
// The start of a new game: the stars given (capped), one cup of class 0, one
// level, one engine class, class 0 chosen, difficulty 2, vehicles 0 to 7
// without flags.
void Progress_SetDefaults(uint32_t stars);
// Keeps the unlock state as the starting point of the completion figure.
void Progress_RecordBaseline();

// 0 in demo and code builds.
uint32_t Progress_GetStars();
// Ignored in demo and code builds; at most 99999.
void Progress_SetStars(uint32_t stars);
uint32_t Progress_GetCupsUnlocked(uint32_t engineClass);
// At most the cup count.
void Progress_SetCupsUnlocked(uint32_t engineClass, uint32_t cups);
uint32_t Progress_GetLevelsUnlocked();
// At most the level count.
void Progress_SetLevelsUnlocked(uint32_t levels);
uint32_t Progress_GetEngineClassesUnlocked();
// At most 5.
void Progress_SetEngineClassesUnlocked(uint32_t classes);
uint32_t Progress_GetVehicleFlag(uint32_t vehicle);
void Progress_SetVehicleFlag(uint32_t vehicle, uint32_t flag);
uint32_t Progress_IsVehicleQualified(uint32_t vehicle);
void Progress_SetVehicleQualified(uint32_t vehicle, uint32_t qualified);
void Progress_ClearQualified();
uint8_t Progress_IsLevelBeaten(uint32_t level);
void Progress_SetLevelBeaten(uint32_t level, uint8_t beaten);

// Unlock tests.
uint32_t Progress_CountUnlockedVehicles();
uint32_t Progress_IsVehicleLocked(uint32_t vehicle);
uint32_t Progress_IsNightModeUnlocked();
uint32_t Progress_IsReverseModeUnlocked();

// After a race's results are banked: its stars, then by the game mode a
// qualified vehicle, a won cup or a level; levelIndex is the place of the
// level just raced in the race setup's list.
void Progress_UpdateAfterRace(uint32_t levelIndex);
// The next cup, else the next engine class, when the cup just won was the
// highest unlocked one; a level more with LevelUnlocking.
void Progress_UnlockAfterCupWin();

void Cheat_AddStars();
void Cheat_UnlockAll();
void Cheat_UnlockEverything();
void Cheat_EnableSkipWaypoint();
uint32_t Cheat_IsSkipWaypointEnabled();
// Makes the debug counter's decimal text the text the front end shows.
void Cheat_ShowDebugNumber();
// "" until Cheat_ShowDebugNumber.
const char* Cheat_GetDebugText();

// The percentage of the unlocks made since the start of the game, 0 to 100;
// 100 when the game has nothing left to unlock.
uint32_t Progress_GetCompletion(const ProgressSummary* save);
// A save slot's information lines and completion figure, in the primary font.
void Progress_DrawSaveFileInfo(const ProgressSummary* save);
