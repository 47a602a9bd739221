// The test that ends a race, by game mode.
#include "Game/Mode/GameMode.h"

#include "Engine/Core/App.h"
#include "Game/Data/GameData.h"
#include "Game/Racers/Players.h"
#include "Game/Setup/Switches.h"
#include "Game/Vehicle/Vehicle.h"

#include <algorithm>

namespace
{
struct Racers
{
    Player* const* list;
    uint32_t count;
};

// The list is the players' own, not a copy.
Racers AllRacers()
{
    Racers racers{};
    racers.list = Players_GetList(&racers.count);
    return racers;
}

bool IsHuman(const Player* player)
{
    return !Player_IsComputer(player);
}

bool Finished(const Player* player)
{
    return Vehicle_IsFinished(Player_GetVehicle(player)) != 0;
}

// A verdict on a timed mode's score: the score itself when it reached the target, else 0.
void JudgeScore(GameObject* vehicle, bool reached)
{
    Vehicle_SetRoundedScore(vehicle, reached ? static_cast<uint32_t>(std::max(0, Vehicle_GetScore(vehicle))) : 0u);
}

// Computer racers are not waited for; Standings_Finalise gives them their times. Also true when
// the list holds no human at all.
bool NoHumanLeftRacing(const Racers& racers)
{
    for (uint32_t i = 0; i < racers.count; ++i)
        if (IsHuman(racers.list[i]) && !Finished(racers.list[i]))
            return false;
    return true;
}

// One racer is enough, human or computer: its time with penalty past the limit, its finish, or a
// lap count other than 0.
bool PromoRaceOver(const Racers& racers)
{
    for (uint32_t i = 0; i < racers.count; ++i)
    {
        GameObject* vehicle = Player_GetVehicle(racers.list[i]);
        if (Vehicle_GetRaceTimeWithPenalty(vehicle) > kPromoRaceTime || Vehicle_IsFinished(vehicle) ||
            Vehicle_GetLap(vehicle) != 0)
            return true;
    }
    return false;
}

// The pickups of all racers are pooled against one target. The race ends when a racer's time runs
// out, or before that when both the required and the optional pickups are in.
bool GatherOver(const Racers& racers)
{
    const uint32_t required = Game_GetGatherRequired();
    uint32_t gathered = 0;
    uint32_t optional = 0;
    GameObject* last = nullptr;
    for (uint32_t i = 0; i < racers.count; ++i)
    {
        last = Player_GetVehicle(racers.list[i]);
        gathered += Vehicle_GetPickupCount(last, 0);
        optional += Vehicle_GetPickupCount(last, 1);
        // A track time of 60 with 10 of bonus and 65 on the lap clock leaves 5.
        const float left = Game_GetTrackTime() + Vehicle_GetBonusTime(last) - Vehicle_GetCurrentLapTime(last);
        if (left <= 0.0f)
        {
            JudgeScore(last, gathered >= required);
            return true;
        }
    }
    // Reached only when nobody's time has run out, so both sums cover every racer. The verdict
    // goes to the last racer in the list; with no racers last is null and the race goes on.
    if (last && gathered >= required && optional >= Game_GetGatherOptional(0))
    {
        JudgeScore(last, true);
        return true;
    }
    return false;
}

// Only the clock ends this mode: reaching the target early does not, and bonus time is not
// counted.
bool StuntsOver(const Racers& racers)
{
    for (uint32_t i = 0; i < racers.count; ++i)
    {
        GameObject* vehicle = Player_GetVehicle(racers.list[i]);
        if (Game_GetTrackTime() - Vehicle_GetCurrentLapTime(vehicle) <= 0.0f)
        {
            // Widening the target keeps the comparison signed, so a negative score does not pass
            // for a huge one.
            JudgeScore(vehicle, Vehicle_GetScore(vehicle) >= static_cast<int64_t>(Game_GetStuntTarget()));
            return true;
        }
    }
    return false;
}

// Over when fewer than two racers have lives left, or when the only ones left are computers.
bool BattleOver(const Racers& racers)
{
    uint32_t alive = 0;
    bool humanAlive = false;
    for (uint32_t i = 0; i < racers.count; ++i)
    {
        if (Player_GetLives(racers.list[i]) <= 0)
            continue;
        ++alive;
        humanAlive = humanAlive || IsHuman(racers.list[i]);
    }
    return alive < 2 || !humanAlive;
}

// Over when a computer racer finishes, when no computer has lives left, or when no human has. A
// human's finish alone does not end it, and a race without computer racers is over at once.
bool DeathRaceOver(const Racers& racers)
{
    bool computerAlive = false;
    bool computerFinished = false;
    bool humanAlive = false;
    for (uint32_t i = 0; i < racers.count; ++i)
    {
        const Player* player = racers.list[i];
        const bool alive = Player_GetLives(player) > 0;
        if (IsHuman(player))
            humanAlive = humanAlive || alive;
        else
        {
            computerAlive = computerAlive || alive;
            computerFinished = computerFinished || Finished(player);
        }
    }
    return !computerAlive || computerFinished || !humanAlive;
}
} // namespace

uint32_t GameMode_IsRaceOver()
{
    const Racers racers = AllRacers();
    // Checked ahead of the mode, so a human's finish ends the demo in every mode.
    if (Game_IsPromoDemo())
        for (uint32_t i = 0; i < racers.count; ++i)
            if (IsHuman(racers.list[i]) && Finished(racers.list[i]))
                App_Terminate();
    switch (GameMode_Get())
    {
    case GAME_MODE_QUALIFY:
    case GAME_MODE_CUP:
        return NoHumanLeftRacing(racers);
    case GAME_MODE_SINGLE_RACE:
        return Game_IsPromoDemo() ? PromoRaceOver(racers) : NoHumanLeftRacing(racers);
    case GAME_MODE_GATHER:
        return GatherOver(racers);
    case GAME_MODE_STUNTS:
        return StuntsOver(racers);
    case GAME_MODE_BATTLE:
        return BattleOver(racers);
    case GAME_MODE_DEATH_RACE:
        return DeathRaceOver(racers);
    // The time trial and the taxi modes have no end test here.
    default:
        return 0;
    }
}
