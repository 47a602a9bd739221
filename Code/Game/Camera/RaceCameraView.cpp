// A human's choice of view: ChangeView steps through the usable slots,
// RearView (or reversing) looks back while it lasts.
#include "Game/Camera/RaceCameraInternal.h"

#include "Game/Data/GameData.h"
#include "Game/Vehicle/Vehicle.h"
#include "Interface/KiController.h"
#include "Objects/Physics/Vehicle/Vehicle.h"

namespace
{
// Turns a player's view controls into camera state once per update. A press of ChangeView picks
// the next usable slot and stores it both on the vehicle and in the camera; after that the rear
// view is entered or left. The vehicle's latch remembers that the rear view was entered, so the
// switch happens once and not on each update while the button is held. The first-person flag has
// to be kept in line with every such change.
constexpr uint32_t kFirstPersonSlot = 1;

// The next usable view after the current one; the current one when no slot
// is usable. Split screens have no fourth view.
uint32_t NextView(const RaceCamera* c, uint32_t view)
{
    // The highest view index, not a count: 2 on a split screen, else 3.
    const uint32_t last = Game_GetViewportCount() > 1 ? 2 : 3;
    uint32_t next = view;
    for (uint32_t step = 0; step < kRaceCameraSlots; ++step)
    {
        // Wraps to 0 from last or beyond, so a view 3 kept from a single screen also lands in
        // range. From view 1 with only 0 and 3 usable, a single screen tries 2 and returns 3. The
        // step limit ends the search when no slot is usable.
        next = next >= last ? 0 : next + 1;
        if (c->useSlot[next])
            return next;
    }
    return view;
}
} // namespace

void RaceCamera_UpdateViewControl(RaceCamera* c, GameObject* vehicle)
{
    KiControllerAction* rearView = Vehicle_GetAction(vehicle, kVehicleActionRearView);
    KiControllerAction* changeView = Vehicle_GetAction(vehicle, kVehicleActionChangeView);
    const float rear = KiController_GetActionValue(rearView);
    // A press is ignored while looking back, so the hidden view does not change unseen.
    if (KiController_GetActionState(changeView) == KI_ACTION_PRESSED && rear == 0.0f)
    {
        if (c->trackCamEnabled)
            RaceCamera_NextTrackCam(c);
        const uint32_t view = NextView(c, Vehicle_GetCameraView(vehicle));
        Vehicle_SetCameraView(vehicle, view);
        // Compares with the camera's own slot, so no reset happens when the camera already shows
        // that view.
        if (view != c->slot)
        {
            c->slot = view;
            Vehicle_SetFirstPersonView(vehicle, view == kFirstPersonSlot);
            RaceCamera_Reset(c);
        }
    }
    // The animated camera is not interrupted by the rear view, though ChangeView above still
    // works.
    if (c->mode == kRaceCameraAnimated)
        return;

    // The button and reversing each have their own switch; either is enough.
    const bool wanted = (c->rearCamEnabled && rear != 0.0f) ||
                        (c->autoRearCamEnabled && KhVehicle_IsReversing(Vehicle_GetPhysicsVehicle(vehicle)));
    if (wanted)
    {
        if (!Vehicle_IsRearViewLatched(vehicle))
        {
            RaceCamera_SetMode(c, kRaceCameraRearView);
            // Makes the first rear update cut to the new direction instead of sweeping round from
            // the front.
            c->snap = 1;
            Vehicle_SetRearViewLatched(vehicle, 1);
            Vehicle_SetFirstPersonView(vehicle, 0);
        }
    }
    else if (c->mode == kRaceCameraRearView)
    {
        RaceCamera_SetMode(c, kRaceCameraChase);
        RaceCamera_Reset(c);
        Vehicle_SetRearViewLatched(vehicle, 0);
        // Restored from the vehicle's stored view, as entering the rear view cleared the flag.
        Vehicle_SetFirstPersonView(vehicle, Vehicle_GetCameraView(vehicle) == kFirstPersonSlot);
    }
    else if (Vehicle_IsRearViewLatched(vehicle))
    {
        // The latch is still set but another mode has taken over since. The latch is dropped and
        // the view starts again from slot 0.
        Vehicle_SetRearViewLatched(vehicle, 0);
        RaceCamera_Reset(c);
        c->slot = 0;
        Vehicle_SetCameraView(vehicle, 0);
        Vehicle_SetFirstPersonView(vehicle, 0);
    }
}
