// The progress record, its clamped accessors, the unlock tests and the
// completion figure measured from the baseline of a new game.
#include "Game/Data/Progress.h"

#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"

#include <algorithm>
#include <iterator>

namespace
{
struct ProgressRecord
{
    uint32_t stars;
    uint32_t cupsUnlocked[kProgressEngineClasses];
    uint32_t levelsUnlocked;
    uint32_t engineClassesUnlocked;
    // Plain per-vehicle values that the unlock tests below do not read.
    uint32_t vehicleFlags[kGameVehicleSlots];
    // Store 1 for a qualified vehicle: the count tests for exactly 1, while the lock test takes
    // any non-zero value.
    uint32_t qualified[kGameVehicleSlots];
    uint8_t beaten[kProgressLevels];
};

ProgressRecord g_progress;

// The unlock state a new game starts from.
struct Baseline
{
    // Subtracted from both sides of the completion figure, so a game that has unlocked nothing new
    // reads 0 percent. All zero until Progress_RecordBaseline runs.
    uint32_t cupsUnlocked[kProgressEngineClasses];
    uint32_t levelsUnlocked;
    uint32_t engineClassesUnlocked;
    uint32_t vehiclesUnlocked;
};

Baseline g_baseline;
// Stays on until Progress_Reset.
uint32_t g_skipWaypoint = 0;

// Builds in which stars are pinned at 0 and the vehicle count does not depend on progress.
bool FixedBuild()
{
    return GameData_IsDemo() || GameData_IsCodeBuild();
}

// Capped at the slot count, so a loop over it can index the per-vehicle arrays directly. 0 without
// front-end data.
uint32_t VehicleCount()
{
    const FrontEndData* data = FrontEnd_GetData();
    return data ? std::min(data->vehicleCount, kGameVehicleSlots) : 0;
}

// The progress the completion figure counts, from a save or from the game's limits.
int64_t Unlocks(uint32_t levels, uint32_t classes, const uint32_t* cups, uint32_t vehicles)
{
    // Signed and 64 bits wide: a save below the baseline gives a negative term instead of wrapping
    // round.
    int64_t sum = 0;
    // A category counts only when the rules let it grow, so a switched-off one weighs on neither
    // the total nor the achieved sum.
    if (GameData_GetLevelUnlocking())
        sum += int64_t(levels) - g_baseline.levelsUnlocked;
    if (GameData_GetEngineCount() > 1)
        sum += int64_t(classes) - g_baseline.engineClassesUnlocked;
    // A save's summary carries the cups of three classes, so a fourth class is left out on both
    // sides.
    if (GameData_GetCupCount() > 0)
        for (uint32_t k = 0; k < std::min(GameData_GetEngineCount(), 3u); ++k)
            sum += int64_t(cups[k]) - g_baseline.cupsUnlocked[k];
    return sum + int64_t(vehicles) - g_baseline.vehiclesUnlocked;
}

// A negative price never unlocks and a price of 0 is open from the start.
bool ModeUnlocked(int32_t price)
{
    return price >= 0 && static_cast<int64_t>(Progress_GetStars()) >= price;
}
} // namespace

void Progress_Reset()
{
    g_progress = ProgressRecord{};
    g_baseline = Baseline{};
    g_skipWaypoint = 0;
}

// The rules must be loaded first: the cup and level setters clamp to the configured counts, so
// with zero counts the 1s given here would be stored as 0.
void Progress_SetDefaults(uint32_t stars)
{
    Progress_SetStars(stars);
    Progress_SetCupsUnlocked(0, 1);
    for (uint32_t k = 1; k < kProgressEngineClasses; ++k)
        Progress_SetCupsUnlocked(k, 0);
    Progress_SetLevelsUnlocked(1);
    Progress_SetEngineClassesUnlocked(1);
    Game_SetEngineClass(0);
    Game_SetDifficulty(2);
    for (uint32_t i = 0; i < 8; ++i)
        Progress_SetVehicleFlag(i, 0);
}

// Reads the live progress, so it belongs after the defaults of the new game are set. The vehicle
// count also needs the prices and the front-end data in place.
void Progress_RecordBaseline()
{
    // Classes beyond the engine count keep a baseline of 0.
    g_baseline = Baseline{};
    for (uint32_t k = 0; k < std::min(GameData_GetEngineCount(), kProgressEngineClasses); ++k)
        g_baseline.cupsUnlocked[k] = Progress_GetCupsUnlocked(k);
    g_baseline.levelsUnlocked = Progress_GetLevelsUnlocked();
    g_baseline.engineClassesUnlocked = Progress_GetEngineClassesUnlocked();
    g_baseline.vehiclesUnlocked = Progress_CountUnlockedVehicles();
}

uint32_t Progress_GetStars()
{
    // The stored value is cleared too, not just the answer, so stars left from elsewhere cannot
    // resurface.
    if (FixedBuild())
        g_progress.stars = 0;
    return g_progress.stars;
}

void Progress_SetStars(uint32_t stars)
{
    if (!FixedBuild())
        g_progress.stars = std::min(stars, kProgressMaxStars);
}

uint32_t Progress_GetCupsUnlocked(uint32_t engineClass)
{
    return engineClass < kProgressEngineClasses ? g_progress.cupsUnlocked[engineClass] : 0;
}

void Progress_SetCupsUnlocked(uint32_t engineClass, uint32_t cups)
{
    if (engineClass < kProgressEngineClasses)
        g_progress.cupsUnlocked[engineClass] = std::min(cups, GameData_GetCupCount());
}

uint32_t Progress_GetLevelsUnlocked()
{
    return g_progress.levelsUnlocked;
}

void Progress_SetLevelsUnlocked(uint32_t levels)
{
    g_progress.levelsUnlocked = std::min(levels, GameData_GetLevelCount());
}

uint32_t Progress_GetEngineClassesUnlocked()
{
    return g_progress.engineClassesUnlocked;
}

void Progress_SetEngineClassesUnlocked(uint32_t classes)
{
    g_progress.engineClassesUnlocked = std::min(classes, kProgressMaxEngineClasses);
}

uint32_t Progress_GetVehicleFlag(uint32_t vehicle)
{
    return vehicle < kGameVehicleSlots ? g_progress.vehicleFlags[vehicle] : 0;
}

void Progress_SetVehicleFlag(uint32_t vehicle, uint32_t flag)
{
    if (vehicle < kGameVehicleSlots)
        g_progress.vehicleFlags[vehicle] = flag;
}

uint32_t Progress_IsVehicleQualified(uint32_t vehicle)
{
    return vehicle < kGameVehicleSlots ? g_progress.qualified[vehicle] : 0;
}

void Progress_SetVehicleQualified(uint32_t vehicle, uint32_t qualified)
{
    if (vehicle < kGameVehicleSlots)
        g_progress.qualified[vehicle] = qualified;
}

void Progress_ClearQualified()
{
    std::fill(std::begin(g_progress.qualified), std::end(g_progress.qualified), 0u);
}

uint8_t Progress_IsLevelBeaten(uint32_t level)
{
    return level < kProgressLevels ? g_progress.beaten[level] : 0;
}

void Progress_SetLevelBeaten(uint32_t level, uint8_t beaten)
{
    if (level < kProgressLevels)
        g_progress.beaten[level] = beaten;
}

// Demo builds answer 2 and code builds 0. Otherwise vehicles count by qualification or by price,
// never both.
uint32_t Progress_CountUnlockedVehicles()
{
    if (GameData_IsDemo())
        return 2;
    if (GameData_IsCodeBuild())
        return 0;
    uint32_t count = 0;
    const uint32_t vehicles = VehicleCount();
    for (uint32_t i = 0; i < vehicles; ++i)
    {
        if (GameData_GetUseTimeUnlock())
            count += g_progress.qualified[i] == 1 ? 1 : 0;
        else
            count += static_cast<int64_t>(GameData_GetVehiclePrice(i)) <= Progress_GetStars() ? 1 : 0;
    }
    return count;
}

// Code builds lock nothing, although their unlocked count is 0.
uint32_t Progress_IsVehicleLocked(uint32_t vehicle)
{
    if (GameData_IsCodeBuild())
        return 0;
    if (GameData_GetUseTimeUnlock() && !GameData_IsDemo())
    {
        const uint32_t vehicles = VehicleCount();
        // The last vehicle opens through the others, not through its own qualification: of 8
        // vehicles, number 7 stays locked until the count reaches 7.
        if (vehicles > 0 && vehicle == vehicles - 1)
            return Progress_CountUnlockedVehicles() < vehicles - 1 ? 1 : 0;
        return Progress_IsVehicleQualified(vehicle) ? 0 : 1;
    }
    // Compares the count with the vehicle's position, not its own price, so this relies on prices
    // rising with the index. A count of 3 opens vehicles 0 to 2; a demo opens 0 and 1.
    return Progress_CountUnlockedVehicles() <= vehicle ? 1 : 0;
}

uint32_t Progress_IsNightModeUnlocked()
{
    return ModeUnlocked(GameData_GetNightModeStars()) ? 1 : 0;
}

uint32_t Progress_IsReverseModeUnlocked()
{
    return ModeUnlocked(GameData_GetReverseModeStars()) ? 1 : 0;
}

void Cheat_EnableSkipWaypoint()
{
    g_skipWaypoint = 1;
}

uint32_t Cheat_IsSkipWaypointEnabled()
{
    return g_skipWaypoint;
}

// Measures the save's unlocks against everything the current rules offer, both less the live
// baseline. With level unlocking, 10 levels, one class, 4 cups and 8 vehicles, and a baseline of 1
// level, 1 cup and 2 vehicles, the total is 9 + 3 + 6 = 18. A save with 4 levels, 2 cups and 5
// vehicles achieved 3 + 1 + 3 = 7, which gives 38.
uint32_t Progress_GetCompletion(const ProgressSummary* save)
{
    if (!save)
        return 0;
    const FrontEndData* data = FrontEnd_GetData();
    uint32_t limits[3];
    std::fill(std::begin(limits), std::end(limits), GameData_GetCupCount());
    const int64_t total = Unlocks(GameData_GetLevelCount(), GameData_GetEngineCount(), limits,
                                  data ? data->vehicleCount : 0);
    // Also keeps the division below from a zero divisor.
    if (total <= 0)
        return 100;
    const int64_t achieved = Unlocks(save->levelsUnlocked, save->engineClassesUnlocked, save->cupsUnlocked,
                                     save->vehiclesUnlocked);
    // The clamp covers saves below the baseline or above the present limits.
    return static_cast<uint32_t>(std::clamp<int64_t>(100 * achieved / total, 0, 100));
}

