// A human's pad rumbles while the chassis set's rumble triggers run: both
// motors at the strongest trigger's strength, renewed each frame for a little
// longer than one, so they stop soon after the triggers do.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Input/Input.h"
#include "Scene/Anim/AnimTrigger.h"

#include <algorithm>

namespace
{
constexpr uint32_t kRumbleMilliseconds = 60; // the longest race frame is 40
} // namespace

void Vehicle_UpdateRumble(GameObject* object)
{
    const Vehicle* v = VehicleOf(object);
    if (v->isComputer || !object->animSet)
        return;
    InputDevice* pad = KiController_GetDevice(v->controller, INPUT_PAD);
    float strongest = 0.0f;
    if (!pad || !AnimTrigger_GetRumble(object->animSet, &strongest))
        return;
    const float strength = std::clamp(strongest, 0.0f, 1.0f);
    Input_Rumble(pad, strength, strength, kRumbleMilliseconds);
}
