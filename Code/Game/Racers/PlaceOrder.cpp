// The order of the racers while a race runs, by game mode.
#include "Game/Racers/PlayersInternal.h"

#include "Game/Vehicle/Vehicle.h"

namespace
{
// Negative when a's value is the larger: the larger goes first.
template <typename T>
int32_t LargerFirst(T a, T b)
{
    // Comparing instead of subtracting keeps unsigned values right: 1 - 2 would wrap to a huge
    // number.
    return a > b ? -1 : a < b ? 1 : 0;
}

int32_t Whole(float value)
{
    // Drops the fraction, so 4.9 and 4.2 count as equal and the next criterion decides.
    return static_cast<int32_t>(value);
}
} // namespace

int32_t Players_CompareRaceOrder(const PlaceEntry* a, const PlaceEntry* b)
{
    // The player is read without a test, so each entry must have one.
    GameObject* va = a->player->vehicle;
    GameObject* vb = b->player->vehicle;
    if (int32_t c = LargerFirst(Vehicle_GetLap(va), Vehicle_GetLap(vb)))
        return c;
    if (int32_t c = LargerFirst(a->order, b->order))
        return c;
    // Negated because the nearer racer leads: 81.3 against 120.7 compares 81 with 120, gives 1,
    // and returns -1. 120.7 and 120.2 tie at 0.
    return -LargerFirst(Whole(a->distanceSq), Whole(b->distanceSq));
}

int32_t Players_CompareGatherOrder(const PlaceEntry* a, const PlaceEntry* b)
{
    return LargerFirst(Vehicle_GetPickupCount(a->player->vehicle, 0), Vehicle_GetPickupCount(b->player->vehicle, 0));
}

int32_t Players_CompareBattleOrder(const PlaceEntry* a, const PlaceEntry* b)
{
    GameObject* va = a->player->vehicle;
    GameObject* vb = b->player->vehicle;
    // Each later criterion counts only when all those before it tie.
    if (int32_t c = LargerFirst(a->player->lives, b->player->lives))
        return c;
    if (int32_t c = LargerFirst(Vehicle_GetScore(va), Vehicle_GetScore(vb)))
        return c;
    if (int32_t c = LargerFirst(Whole(Vehicle_GetDamage(va)), Whole(Vehicle_GetDamage(vb))))
        return c;
    if (int32_t c =
            LargerFirst(Whole(Vehicle_GetRaceTimeWithPenalty(va)), Whole(Vehicle_GetRaceTimeWithPenalty(vb))))
        return c;
    return LargerFirst(Vehicle_GetTally(va, 1), Vehicle_GetTally(vb, 1));
}
