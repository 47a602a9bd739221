/*
 * Keeps one record of race settings and results in static memory, shared by its callers without
 * allocation or locking. Setters write into it by slot, level or place through range-checked
 * helpers, and getters read the same fields back. The static record starts out all zero, so
 * RaceSetup_Reset has to run before the first use to give the "NONE" names and the drivers'
 * defaults. The engine class is not part of the record: it passes straight through to the game
 * data and outlives a reset.
 */
#include "Game/RaceSetup/RaceSetup.h"

#include "Game/Data/GameData.h"

#include <cstdio>

namespace
{
struct RaceSetup
{
    char vehicleConfigs[kRaceSlots][kRaceNameSize];
    char levels[kRaceLevels][kRaceNameSize];
    uint32_t slotFlags[kRaceSlots];
    float raceTimes[kRaceSlots];
    uint32_t racePoints[kRaceSlots];
    uint32_t cupPoints[kRaceSlots];
    // Indexed by place and holding a slot, the reverse of the arrays around it.
    uint32_t slotAtPlace[kRaceSlots];
    int32_t starAward;
    int32_t totalStarAward;
    float aheadRange[kRaceSlots];
    float aheadBias[kRaceSlots];
    float aheadSpeedScale[kRaceSlots];
    float behindRange[kRaceSlots];
    float behindBias[kRaceSlots];
    float behindSpeedScale[kRaceSlots];
    // Holds the kAISkill flag bits, not the difficulty number they were chosen from.
    uint32_t skill[kRaceSlots];
    float deathRaceScale[kRaceSlots];
    uint32_t slotVehicleFlags[kRaceSlots];
    float taxiTimeLimit;
    float taxiMoneyTarget;
    uint32_t podiumCharacters[kRacePodiumPlaces];
    uint32_t showPodium;
    uint32_t trackDirection;
};

RaceSetup g_setup;

constexpr uint32_t kComputerBit = 1;
constexpr const char* kNone = "NONE";

void CopyName(char (&out)[kRaceNameSize], const char* name)
{
    // The null test keeps a null pointer away from %s, which would be undefined. snprintf ends the
    // text within the buffer whatever the length of the name.
    std::snprintf(out, sizeof out, "%s", name ? name : "");
}

// T is deduced from the array and from the value, so the two types must match exactly or the call
// does not compile. N comes from the array itself, so the range check follows any change of its
// size.
template <typename T, uint32_t N>
void Put(T (&values)[N], uint32_t index, T value)
{
    if (index < N)
        values[index] = value;
}

// A bad index reads as zero, which a caller cannot tell from a stored zero.
template <typename T, uint32_t N>
T Get(const T (&values)[N], uint32_t index)
{
    return index < N ? values[index] : T{};
}
} // namespace

void RaceSetup_Reset()
{
    // Clears results, flags and limits as well as settings, so results still wanted must be read
    // before this. Fields not named in the loops below, such as deathRaceScale, keep the zero from
    // here.
    g_setup = RaceSetup{};
    for (uint32_t slot = 0; slot < kRaceSlots; ++slot)
    {
        CopyName(g_setup.vehicleConfigs[slot], kNone);
        g_setup.aheadRange[slot] = 10.0f;
        g_setup.aheadBias[slot] = 2.0f;
        g_setup.aheadSpeedScale[slot] = 0.2f;
        g_setup.behindRange[slot] = 3.0f;
        g_setup.behindBias[slot] = 0.25f;
        g_setup.behindSpeedScale[slot] = -0.2f;
        // Both flags together are the same setting that difficulty 2 gives.
        g_setup.skill[slot] = kAISkillWhileBehind | kAISkillWhileAhead;
    }
    for (char(&level)[kRaceNameSize] : g_setup.levels)
        CopyName(level, kNone);
}

void RaceSetup_SetVehicleConfig(const char* name, uint32_t slot)
{
    if (slot < kRaceSlots)
        CopyName(g_setup.vehicleConfigs[slot], name);
}

const char* RaceSetup_GetVehicleConfig(uint32_t slot)
{
    // The pointer leads into the record itself: it stays valid, but its text changes with the next
    // set of this slot or the next reset. Copy the name if it has to last.
    return slot < kRaceSlots ? g_setup.vehicleConfigs[slot] : kNone;
}

void RaceSetup_SetLevel(const char* name, uint32_t index)
{
    if (index < kRaceLevels)
        CopyName(g_setup.levels[index], name);
}

const char* RaceSetup_GetLevel(uint32_t index)
{
    return index < kRaceLevels ? g_setup.levels[index] : kNone;
}

void RaceSetup_SetSlotComputer(uint32_t computer, uint32_t slot)
{
    // Changes bit 0 alone and leaves the other bits of the slot's flags as they were. Any nonzero
    // value of computer sets it, so passing 2 still stores 1 in that bit.
    if (slot < kRaceSlots)
        g_setup.slotFlags[slot] = computer ? g_setup.slotFlags[slot] | kComputerBit : g_setup.slotFlags[slot] & ~kComputerBit;
}

uint32_t RaceSetup_IsSlotComputer(uint32_t slot)
{
    // The tested bit is 1, so the result is exactly 0 or 1. A slot out of range answers 0, which
    // reads as human.
    return Get(g_setup.slotFlags, slot) & kComputerBit;
}

void RaceSetup_SetRaceTime(float seconds, uint32_t slot)
{
    Put(g_setup.raceTimes, slot, seconds);
}

float RaceSetup_GetRaceTime(uint32_t slot)
{
    return Get(g_setup.raceTimes, slot);
}

// The value comes first and the slot second, while the AI setters below take the slot first. Both
// arguments have the same type here, so swapping them compiles without a word.
void RaceSetup_SetRacePoints(uint32_t points, uint32_t slot)
{
    Put(g_setup.racePoints, slot, points);
}

uint32_t RaceSetup_GetRacePoints(uint32_t slot)
{
    return Get(g_setup.racePoints, slot);
}

void RaceSetup_SetCupPoints(uint32_t points, uint32_t slot)
{
    Put(g_setup.cupPoints, slot, points);
}

uint32_t RaceSetup_GetCupPoints(uint32_t slot)
{
    return Get(g_setup.cupPoints, slot);
}

void RaceSetup_SetSlotAtPlace(uint32_t place, uint32_t slot)
{
    // The place is the index and the slot the value: place 0 with slot 5 stores 5 in element 0.
    Put(g_setup.slotAtPlace, place, slot);
}

uint32_t RaceSetup_GetSlotAtPlace(uint32_t place)
{
    // A place out of range gives 0, which is also a valid slot, so check the place first where
    // that matters.
    return Get(g_setup.slotAtPlace, place);
}

void RaceSetup_SetStarAward(int32_t stars)
{
    g_setup.starAward = stars;
}

int32_t RaceSetup_GetStarAward()
{
    return g_setup.starAward;
}

void RaceSetup_SetTotalStarAward(int32_t stars)
{
    // Replaces the total and adds nothing to it; the caller does the sum.
    g_setup.totalStarAward = stars;
}

int32_t RaceSetup_GetTotalStarAward()
{
    return g_setup.totalStarAward;
}

void RaceSetup_SetAIAheadRange(uint32_t slot, float value)
{
    Put(g_setup.aheadRange, slot, value);
}

void RaceSetup_SetAIAheadSpeedScale(uint32_t slot, float value)
{
    Put(g_setup.aheadSpeedScale, slot, value);
}

void RaceSetup_SetAIBehindRange(uint32_t slot, float value)
{
    Put(g_setup.behindRange, slot, value);
}

void RaceSetup_SetAIBehindSpeedScale(uint32_t slot, float value)
{
    Put(g_setup.behindSpeedScale, slot, value);
}

void RaceSetup_SetAIDeathRaceScale(uint32_t slot, float value)
{
    Put(g_setup.deathRaceScale, slot, value);
}

float RaceSetup_GetAIAheadRange(uint32_t slot)
{
    return Get(g_setup.aheadRange, slot);
}

float RaceSetup_GetAIAheadBias(uint32_t slot)
{
    return Get(g_setup.aheadBias, slot);
}

float RaceSetup_GetAIAheadSpeedScale(uint32_t slot)
{
    return Get(g_setup.aheadSpeedScale, slot);
}

float RaceSetup_GetAIBehindRange(uint32_t slot)
{
    return Get(g_setup.behindRange, slot);
}

float RaceSetup_GetAIBehindBias(uint32_t slot)
{
    return Get(g_setup.behindBias, slot);
}

float RaceSetup_GetAIBehindSpeedScale(uint32_t slot)
{
    return Get(g_setup.behindSpeedScale, slot);
}

float RaceSetup_GetAIDeathRaceScale(uint32_t slot)
{
    return Get(g_setup.deathRaceScale, slot);
}

void RaceSetup_SetAISkill(uint32_t slot, uint32_t difficulty)
{
    // The stored flags do not rise with the difficulty: 1 stores 1, 2 stores 3 and 3 stores 2.
    switch (difficulty)
    {
    case 1:
        // The conversion to uint32_t is needed: a bare enumerator has the enum's own type, and Put
        // could not deduce a single T from it and the array.
        Put(g_setup.skill, slot, uint32_t{kAISkillWhileBehind});
        break;
    case 2:
        Put(g_setup.skill, slot, uint32_t{kAISkillWhileBehind | kAISkillWhileAhead});
        break;
    case 3:
        Put(g_setup.skill, slot, uint32_t{kAISkillWhileAhead});
        break;
    default:
        break;
    }
}

uint32_t RaceSetup_GetAISkill(uint32_t slot)
{
    return Get(g_setup.skill, slot);
}

void RaceSetup_SetSlotVehicleFlag(uint32_t slot, uint32_t value)
{
    Put(g_setup.slotVehicleFlags, slot, value);
}

void RaceSetup_SetTaxiTimeLimit(float seconds)
{
    g_setup.taxiTimeLimit = seconds;
}

void RaceSetup_SetTaxiMoneyTarget(float money)
{
    g_setup.taxiMoneyTarget = money;
}

float RaceSetup_GetTaxiTimeLimit()
{
    return g_setup.taxiTimeLimit;
}

float RaceSetup_GetTaxiMoneyTarget()
{
    return g_setup.taxiMoneyTarget;
}

void RaceSetup_SetShowPodium(uint32_t show)
{
    g_setup.showPodium = show;
}

uint32_t RaceSetup_GetShowPodium()
{
    return g_setup.showPodium;
}

uint32_t RaceSetup_GetPodiumCharacter(uint32_t place)
{
    return Get(g_setup.podiumCharacters, place);
}

void RaceSetup_SetTrackDirection(uint32_t direction)
{
    g_setup.trackDirection = direction;
}

uint32_t RaceSetup_GetTrackDirection()
{
    return g_setup.trackDirection;
}

void RaceSetup_SetEngineClass(uint32_t engineClass)
{
    // Goes to the game data at once, so RaceSetup_Reset does not undo it.
    Game_SetEngineClass(engineClass);
}

uint32_t RaceSetup_GetEngineClass()
{
    return Game_GetEngineClass();
}
