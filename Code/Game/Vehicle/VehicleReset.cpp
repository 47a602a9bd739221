// A vehicle's start state: when it is made, and when a race restarts or a
// cup moves on.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Sound/Sound.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/WeaponsData/WeaponsData.h"
#include "Interface/KiController.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Objects/Projectile/Projectile.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace
{
// Returns a vehicle to its start state in one call to Vehicle_Reset, which clears progress, items
// and timers through four helpers and then restores the body, wheels and flags. Human and computer
// drivers part ways only in the driving helper, while the camera helper depends on the vehicle
// having a player. The skid and scrape loops are let go here, but the engine layers are left to
// Vehicles_ResetEngineSounds.
constexpr float kComputerSteerAngle = 0.4f;
constexpr float kComputerFullSteerSpeed = 50.0f;

void ResetProgress(Vehicle* v)
{
    std::strcpy(v->stuntName, "No stunt");
    std::memset(v->stuntCounts, 0, sizeof v->stuntCounts);
    v->lap = 0;
    v->lapsCompleted = 0;
    v->lastCountedLap = 0;
    v->wrongWayTime = 0.0f;
    v->lastLapTime = v->currentLapTime = v->bestLapTime = v->raceTime = 0.0f;
    v->offroadTime = 0.0f;
    v->hitCount = 0;
    v->score = 0.0f;
    v->roundedScore = 0;
    v->bonusTime = 0.0f;
    std::memset(v->pickupCounts, 0, sizeof v->pickupCounts);
    std::memset(v->scoreTallies, 0, sizeof v->scoreTallies);
    v->nearestWaypoint = v->previousWaypoint = nullptr;
}

void ResetItems(Vehicle* v)
{
    v->turboTime = 0.0f;
    v->heldItem = 0;
    v->money = 0;
    v->turboLevel = 0;
    v->shieldTime = 0.0f;
    v->hitRecoveryTime = 0.0f;
    v->invulnerable = 0;
    // The resting speed has to be put back by hand: Vehicle_UpdateTurboShield restores it only
    // when a time above 0 runs out, and turboTime has just been set to 0.
    v->turboSpeed = WeaponsData_GetDefaultTurboSpeed();
}

void ResetCamera(Vehicle* v)
{
    if (!v->player)
        return;
    // The view fields change only along with a camera that is really there. The overlay hook below
    // does not depend on one and runs for any vehicle with a player.
    if (RaceCamera* camera = RaceLinks_PlayerCamera(v->player))
    {
        RaceCamera_SetSlot(camera, 0);
        RaceCamera_SetMode(camera, kRaceCameraChase);
        RaceCamera_Reset(camera);
        v->cameraView = 0;
        v->rearViewLatched = 0;
        v->firstPersonView = 0;
    }
    if (VehicleHooks().restartStartOverlay)
        VehicleHooks().restartStartOverlay(v->player);
}

void ResetDriving(Vehicle* v)
{
    KhVehicle* k = v->khVehicle;
    if (v->isComputer)
    {
        v->driveState = kVehicleComputer;
        KhVehicle_SetSteeringLimits(k, kComputerSteerAngle, kComputerFullSteerSpeed);
    }
    else
    {
        v->driveState = kVehicleHuman;
        // A human gets the limits the vehicle itself reports, in place of the fixed pair a
        // computer driver is given.
        KhVehicle_SetSteeringLimits(k, KhVehicle_GetMaxSteeringAngle(k), KhVehicle_GetMaxSpeedFullSteeringAngle(k));
    }
    v->steer = 0.0f;
    v->throttle = 0.0f;
    v->stuckTime = 0.0f;
    v->jukeboxKeyHeld = 0;
    // Lean sets its clip's scene to this time, so the steering pose starts from 1, not from 0 like
    // the fields around it.
    v->steerAnimTime = 1.0f;
}
} // namespace

void Vehicle_Reset(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    ResetProgress(v);
    ResetItems(v);
    // Skid starts a new loop when it finds no voice, so letting both go here means the next skid
    // or scrape begins afresh.
    Sound_Release(&v->scrapeVoice);
    Sound_Release(&v->skidVoice);
    ResetCamera(v);
    ResetDriving(v);
    Vehicle_RestartAnim(object);

    KhRigidBody_SetPinned(object->body, 0);
    Vehicle_Repair(object, 100.0f);
    Vehicle_Repair(object, 100.0f);
    KhVehicle_SetDamageStage(v->khVehicle, 0);
    Vehicle_SetWheelsShown(object, 1);
    Vehicle_SetMeleeShown(object, 1);
    Object_SetFlags(object, kObjectShadow, 1);

    v->damageSmokeTimer = 0.0f;
    v->debrisSpawned = 0;
    v->brakeHeat = 0.0f;
    v->damageFlashTime = 0.0f;
    v->explosionFade = 0.0f;
    // Both flags go together, so the last frame's state cannot differ from the present one
    // straight after a reset.
    v->inWater = v->wasInWater = 0;
    // The effects' times and the float start again; the counters follow their particles.
    std::fill(std::begin(v->wheelDustTime), std::end(v->wheelDustTime), 0.0f);
    std::fill(std::begin(v->wheelSkidTime), std::end(v->wheelSkidTime), 0.0f);
    v->wakeSpawnTimer = 0.0f;
    v->splashActive = 0;
    v->waterPoint = v->waterAt = v->waterUp = {};
    v->floatOffset = v->floatPosition = v->floatAt = v->floatUp = {};
    v->nitroFuel = 1.0f;
    ProjectileSet_Reset(v->projectileSet);
    KiController_ResetActions(v->controller);
}
