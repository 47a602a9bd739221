// The turbo: the collected levels spent in one use, and the countdown of the
// turbo and the shield.
#include "Game/Vehicle/VehicleInternal.h"

#include "Game/Effects/Effects.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/WeaponsData/WeaponsData.h"

uint32_t Vehicle_StartTurbo(GameObject* object, uint32_t enable)
{
    if (!enable)
        return 0;
    Vehicle* v = VehicleOf(object);
    v->turboTime += WeaponsData_GetTurboDuration(v->turboLevel);
    v->turboSpeed = WeaponsData_GetTurboSpeed(v->turboLevel);
    return 1;
}

void Vehicle_UseTurbo(GameObject* object, uint32_t enable)
{
    Vehicle* v = VehicleOf(object);
    if (RaceLinks_IsRaceOver() || IsWrecked(v) || v->heldItem != kVehicleItemTurbo)
        return;
    if (!Vehicle_StartTurbo(object, enable))
        return;
    Vehicle_PlayVoice(object, 0);
    v->heldItem = 0;
    v->turboLevel = 0;
}

namespace
{
// Down by the frame time while above 0; true when it ran out this frame
// (landing on 0 exactly counts, so the speed always goes back).
bool CountDown(float* time, float dt)
{
    if (!(*time > 0.0f))
        return false;
    *time -= dt;
    if (*time > 0.0f)
        return false;
    *time = 0.0f;
    return true;
}
} // namespace

void Vehicle_UpdateTurboShield(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    const float dt = Game_GetFrameTime();
    if (CountDown(&v->turboTime, dt))
        v->turboSpeed = WeaponsData_GetDefaultTurboSpeed();
    const uint32_t slot = RaceLinks_PlayerSlot(v->player);
    if (CountDown(&v->shieldTime, dt))
        Effects_DetachShieldNode(slot);
    if (!v->invulnerable)
        Effects_DetachTurboNode(slot);
}
