// What the front end hands a game type: the vehicle configuration of each
// player slot, the levels to play ("NONE" ends the list), which slots the
// computer drives and how its drivers keep pace; and back from the race its
// times, points, places and stars. Names are cut at 259 characters; an index
// outside its list writes nothing and reads "NONE" or 0.
#pragma once

#include <cstdint>

constexpr uint32_t kRaceSlots = 16;
constexpr uint32_t kRaceLevels = 25;
constexpr uint32_t kRaceNameSize = 260;
constexpr uint32_t kRacePodiumPlaces = 3;

// Every slot human with "NONE", every level "NONE", the drivers' catch-up
// defaults and skill flags 3, everything else 0.
void RaceSetup_Reset();

void RaceSetup_SetVehicleConfig(const char* name, uint32_t slot);
const char* RaceSetup_GetVehicleConfig(uint32_t slot);
void RaceSetup_SetLevel(const char* name, uint32_t index);
const char* RaceSetup_GetLevel(uint32_t index);
// Nonzero: the computer drives the slot.
void RaceSetup_SetSlotComputer(uint32_t computer, uint32_t slot);
uint32_t RaceSetup_IsSlotComputer(uint32_t slot);

void RaceSetup_SetRaceTime(float seconds, uint32_t slot);
float RaceSetup_GetRaceTime(uint32_t slot);
void RaceSetup_SetRacePoints(uint32_t points, uint32_t slot);
uint32_t RaceSetup_GetRacePoints(uint32_t slot);
void RaceSetup_SetCupPoints(uint32_t points, uint32_t slot);
uint32_t RaceSetup_GetCupPoints(uint32_t slot);
// The slot that ended at the place (0 first).
void RaceSetup_SetSlotAtPlace(uint32_t place, uint32_t slot);
uint32_t RaceSetup_GetSlotAtPlace(uint32_t place);
// Stars won by the last race and by the races so far; negative when a race
// with the current stars as money lost some.
void RaceSetup_SetStarAward(int32_t stars);
int32_t RaceSetup_GetStarAward();
void RaceSetup_SetTotalStarAward(int32_t stars);
int32_t RaceSetup_GetTotalStarAward();

// The computer drivers' catch-up parameters of each slot.
void RaceSetup_SetAIAheadRange(uint32_t slot, float value);
void RaceSetup_SetAIAheadSpeedScale(uint32_t slot, float value);
void RaceSetup_SetAIBehindRange(uint32_t slot, float value);
void RaceSetup_SetAIBehindSpeedScale(uint32_t slot, float value);
void RaceSetup_SetAIDeathRaceScale(uint32_t slot, float value);
float RaceSetup_GetAIAheadRange(uint32_t slot);
float RaceSetup_GetAIAheadBias(uint32_t slot);
float RaceSetup_GetAIAheadSpeedScale(uint32_t slot);
float RaceSetup_GetAIBehindRange(uint32_t slot);
float RaceSetup_GetAIBehindBias(uint32_t slot);
float RaceSetup_GetAIBehindSpeedScale(uint32_t slot);
float RaceSetup_GetAIDeathRaceScale(uint32_t slot);

enum : uint32_t
{
    kAISkillWhileBehind = 1, // keep pace while the reference racer (slot 0) is behind
    kAISkillWhileAhead = 2,  // ... while it is ahead
};
// Difficulty 1 keeps pace only while behind, 2 both ways, 3 only while
// ahead; any other difficulty leaves the flags.
void RaceSetup_SetAISkill(uint32_t slot, uint32_t difficulty);
uint32_t RaceSetup_GetAISkill(uint32_t slot);

// Kept for the pages that write them; nothing reads them yet.
void RaceSetup_SetSlotVehicleFlag(uint32_t slot, uint32_t value);
// The two taxi modes' limits: seconds, and money.
void RaceSetup_SetTaxiTimeLimit(float seconds);
float RaceSetup_GetTaxiTimeLimit();
void RaceSetup_SetTaxiMoneyTarget(float money);
float RaceSetup_GetTaxiMoneyTarget();
void RaceSetup_SetShowPodium(uint32_t show);
uint32_t RaceSetup_GetShowPodium();
// 0 for a place outside 0..2.
uint32_t RaceSetup_GetPodiumCharacter(uint32_t place);
void RaceSetup_SetTrackDirection(uint32_t direction);
uint32_t RaceSetup_GetTrackDirection();

// The game's engine class (the game data holds it).
void RaceSetup_SetEngineClass(uint32_t engineClass);
uint32_t RaceSetup_GetEngineClass();
