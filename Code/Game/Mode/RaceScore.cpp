// The scoring of a race that is over: points, money, the finishing order and
// the star award, into the race setup.
#include "Game/Mode/GameMode.h"

#include "Game/Data/GameData.h"
#include "Game/Data/Progress.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Racers/Players.h"
#include "Game/Vehicle/Vehicle.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// The time to beat at the start of the search; it remains in the result when no racer set a lap.
constexpr float kNoBestLap = 1000000.0f;

// Money awards of the configuration are whole stars; a place without a key
// reads negative and gives nothing.
void AddAward(GameObject* vehicle, float award)
{
    // The test also keeps a negative award from the cast to unsigned. The cast cuts fractions: 2.9
    // adds 2.
    if (award > 0.0f)
        Vehicle_SetMoney(vehicle, Vehicle_GetMoney(vehicle) + static_cast<uint32_t>(award));
}

// The gather and stunt modes' end test leaves its verdict in the rounded
// score; every other mode banks the score itself.
bool JudgedByEndTest(uint32_t mode)
{
    return mode == GAME_MODE_GATHER || mode == GAME_MODE_STUNTS;
}

bool IsLastLevelOfCup(uint32_t levelIndex)
{
    return std::strcmp(RaceSetup_GetLevel(levelIndex + 1), "NONE") == 0;
}
} // namespace

// Scores in passes over the slots: points and money first, then hit penalties, then the order by
// cup points, and last the cup money and the star award. Race points, cup points and the total
// star award are added to what the race setup already holds, so scoring the same race twice would
// count them twice.
uint32_t TruckMain_ScoreRace(uint32_t levelIndex, RaceScore* out)
{
    if (!GameMode_IsRaceOver())
        return 0;
    // Must come before the slots are scored, since the place points below are read from the
    // completed standings.
    Standings_Finalise();
    const uint32_t mode = GameMode_Get();
    RaceScore score = {-1, kNoBestLap, -1, 0, 0};
    const uint32_t racers = std::min<uint32_t>(Game_GetRacerCount(), kRaceSlots);
    uint32_t order[kRaceSlots];
    for (uint32_t i = 0; i < racers; ++i)
    {
        // Set even for a slot without a player, so order always holds every slot once and the sort
        // below has no gaps.
        order[i] = i;
        const Player* player = Players_Get(i);
        if (!player)
            continue;
        GameObject* vehicle = Player_GetVehicle(player);
        const uint32_t points = GameMode_GetPlacePoints(Standings_FindPlace(static_cast<int32_t>(i)));
        // Summed in 64 bits because the score can be negative, then held at zero: 5 race points,
        // 10 for the place and a score of -20 make -5, stored as 0.
        const int64_t raced = static_cast<int64_t>(RaceSetup_GetRacePoints(i)) + points + Vehicle_GetScore(vehicle);
        RaceSetup_SetRacePoints(static_cast<uint32_t>(std::max<int64_t>(0, raced)), i);
        RaceSetup_SetCupPoints(RaceSetup_GetCupPoints(i) + points, i);
        Vehicle_SetPlacePoints(vehicle, points);
        if (mode == GAME_MODE_SINGLE_RACE && GameData_GetSingleRaceAwardCount())
            AddAward(vehicle, GameData_GetSingleRaceMoneyAward(static_cast<uint32_t>(Standings_FindPlace(static_cast<int32_t>(i)))));
        // The gather and stunt verdict must survive here, or a missed target would be paid out
        // after all.
        if (!JudgedByEndTest(mode))
            Vehicle_SetRoundedScore(vehicle, static_cast<uint32_t>(std::max(0, Vehicle_GetScore(vehicle))));
        const float bestLap = Vehicle_GetBestLapTime(vehicle);
        // A best lap of 0 means none was set. On equal times the earlier slot keeps the record.
        if (bestLap != 0.0f && bestLap < score.bestLapTime)
        {
            score.bestLapTime = bestLap;
            score.bestLapSlot = static_cast<int32_t>(i);
            RaceSetup_SetRaceTime(bestLap, i);
        }
        // Strictly more than the highest so far, which starts at 0: a racer without money is never
        // the richest, and a tie stays with the earlier slot.
        if (Vehicle_GetMoney(vehicle) > score.highestMoney)
        {
            score.highestMoney = Vehicle_GetMoney(vehicle);
            score.richestSlot = static_cast<int32_t>(i);
        }
    }
    for (uint32_t i = 0; i < racers; ++i)
        if (const Player* player = Players_Get(i))
        {
            // Three hits at a penalty of 50 take 150; a slot with 120 race points ends at 0, not
            // below.
            const int64_t penalty = static_cast<int64_t>(Vehicle_GetHitCount(Player_GetVehicle(player))) *
                                    GameData_GetExplosionPenalty();
            const int64_t raced = static_cast<int64_t>(RaceSetup_GetRacePoints(i)) - penalty;
            RaceSetup_SetRacePoints(static_cast<uint32_t>(std::max<int64_t>(0, raced)), i);
        }
    // By cup points, a tie keeping the earlier slot ahead.
    for (uint32_t pass = 0; pass < racers; ++pass)
        for (uint32_t p = 0; p + 1 < racers; ++p)
            if (RaceSetup_GetCupPoints(order[p]) < RaceSetup_GetCupPoints(order[p + 1]))
                std::swap(order[p], order[p + 1]);
    for (uint32_t p = 0; p < racers; ++p)
        RaceSetup_SetSlotAtPlace(p, order[p]);
    const bool cupMoney = mode == GAME_MODE_CUP && GameData_GetCupRaceAwardCount() && IsLastLevelOfCup(levelIndex);
    int64_t total = 0;
    int64_t humans = 0;
    for (uint32_t i = 0; i < racers; ++i)
    {
        const Player* player = Players_Get(i);
        if (!player)
            continue;
        GameObject* vehicle = Player_GetVehicle(player);
        // Finds the slot's place in the order by cup points; the cup's money follows that order,
        // not the place in this race.
        for (uint32_t p = 0; cupMoney && p < racers; ++p)
            if (order[p] == i)
                AddAward(vehicle, GameData_GetCupRaceMoneyAward(p));
        if (Player_IsComputer(player))
            continue;
        const uint32_t rounded = Vehicle_GetRoundedScore(vehicle);
        const int64_t banked = JudgedByEndTest(mode) || rounded >= 1 ? rounded : Vehicle_GetScore(vehicle);
        total += Vehicle_GetMoney(vehicle) + banked;
        ++humans;
    }
    // The mean over the humans in whole stars, 0 without any: totals of 30 and 41 give 35.
    int64_t award = humans ? total / humans : 0;
    // With this setting the racers start out with the star count as money (see GiveStarsAsMoney),
    // so taking it off leaves what the race changed. A mean of 35 against 50 stars gives -15.
    if (GameData_GetUseCurrentStars())
        award -= Progress_GetStars();
    // Clamped before the cast so an extreme total cannot wrap round.
    score.starAward = static_cast<int32_t>(std::clamp<int64_t>(award, INT32_MIN, INT32_MAX));
    RaceSetup_SetStarAward(score.starAward);
    RaceSetup_SetTotalStarAward(RaceSetup_GetTotalStarAward() + score.starAward);
    if (out)
        *out = score;
    return 1;
}
