// The vehicle record, shared by the vehicle module's sources only.
#pragma once

#include "Game/Data/GameData.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Vehicle/Vehicle.h"
#include "Interface/KiController.h"
#include "Objects/Core/Object.h"

#include <cassert>
#include <cstdint>

struct BatchTexture;
struct Node;
struct Sound;

// One per vehicle object, zero-filled when made. Times are seconds, speeds
// miles per hour as the physics vehicle reports them.
struct Vehicle
{
    // Identity and control.
    uint32_t driveState;
    KhVehicle* khVehicle; // owned
    KiController* controller; // owned; none without one
    KiControllerAction* actions[kVehicleActionCount];
    uint32_t jukeboxKeyHeld;

    // The driving controls handed to the physics vehicle, and the steering
    // settings copied from it.
    float steer; // 1 full left to -1 full right
    float throttle;
    uint32_t handbrake;
    uint32_t animState;
    int32_t animPriority;
    float steerAnimTime;
    float steerLeftSpeed;
    float steerRightSpeed;
    float steerDecay;
    float steerAnalogSpeed;
    float steerAnalogCutoffSpeed;
    float accelerateSpeed;
    float brakeSpeed;
    float accelerateBrakeDecay;
    uint32_t reverse;
    uint32_t braking;

    // The motion state of the last sample.
    Vector3d position;
    Vector3d up;
    Vector3d forward;
    Vector3d side; // up × forward
    float speed;
    float previousSpeed;
    int32_t gear; // the physics vehicle's gear plus one
    int32_t previousGear;
    float engineRpm;
    GameObject* groundObject;
    uint32_t groundType;
    float badGroundTime;
    uint32_t groundFound;
    float rescueBlockTime;
    Vector3d liquidPoint; // the ground point under the vehicle
    Vector3d groundNormal;
    int32_t wheelsInContact;
    uint32_t wheelContact[kVehicleWheelSlots];
    Vector3d wheelContactPoint[kVehicleWheelSlots];
    Vector3d wheelContactNormal[kVehicleWheelSlots];

    // Racing state.
    AiState* aiState;
    Player* player;
    Waypoint* nearestWaypoint;
    Waypoint* previousWaypoint;
    float waypointDistance; // to the follower's waypoint
    uint32_t heldItem;
    uint32_t money;
    uint32_t gatherCount;
    uint32_t turboLevel; // 0..3
    float turboTime;
    float turboSpeed; // the turbo pushes below it
    float shieldTime;
    float hitRecoveryTime;
    uint32_t invulnerable;
    uint32_t lap;
    float wrongWayTime;
    int32_t lapsCompleted;
    uint32_t lastCountedLap;
    float lastLapTime;
    float currentLapTime;
    float bestLapTime; // 0: no lap completed
    float raceTime;
    uint32_t isComputer;
    uint32_t rearViewLatched;
    uint32_t cameraView; // the race camera's view slot 0..3
    uint32_t firstPersonView;
    // The camera view, clip and race-camera mode the "hideFrame" node was last set for.
    uint32_t driverAnimState[3];
    Node* headNode; // the driver's head in the current clip
    int32_t previousPlace;
    int32_t place;
    float stuckTime;
    float groundOverlapCount;
    float offroadTime;

    // Damage: a meter that starts at 100 and falls.
    float damage;
    float impactCooldown;
    float damageSmokeTimer;
    float damageFlashTime; // 0..2
    float explosionFade;
    uint32_t hitCount;
    GameObject* debrisObjects[kVehicleDebris];
    int32_t debrisSpawned;

    // Sounds.
    uint32_t soundGroup;
    float scrapeTimer;
    Sound* scrapeVoice;
    Sound* skidVoice;
    Sound* engineVoices[kVehicleEngineVoices];
    float engineTargetGain[kVehicleEngineVoices];
    float engineSmoothedRpm;
    float voiceCooldown; // no driver voice starts while above 0
    float enginePitchOffset; // of the engine and horn frequencies
    uint32_t engineSoundState; // 0 waiting, 1 ignition, 2 running
    float engineStartDelay;
    float engineStartTimer;
    float engineBase[3]; // "engine", "engine2", "engine3"
    float engineSlope[3];
    float enginePitchFactor[kVehicleEngineVoices];
    Sound* hornVoice;
    float hornCheckTime;
    float hornTime;

    // The melee weapon, none without one, its attack boxes and timing.
    AnimSet* meleeAnim;
    Node* meleeNode;
    MeleeAttackBox* meleeBoxes;
    uint32_t meleeBoxCount;
    float attackReactionTimeRange;
    float attackHumanReactionTimeRange;
    float afterAttackTimeRange;
    uint32_t overrideVehicleAnim;

    // Weapons and the machine gun's aim.
    WeaponSlot weapons[kVehicleWeaponSlots];
    uint32_t weaponCount;
    uint32_t currentWeapon;
    int32_t targetCountdown;
    Vector3d aimPoint;
    GameObject* targetObject;

    // Shadow and wake.
    BatchTexture* shadowTexture;
    float shadowWorldWidth;
    float shadowWorldHeight;
    float shadowLightDir[2];
    BatchTexture* wakeTexture;
    float wakeWidth;
    float wakeLength;
    float wakeColour[4]; // red, green, blue, alpha in 0..1

    // Turbo, brakes and water.
    float brakeHeat; // 0..1
    float nitroFuel; // 0..1
    uint32_t inWater;
    uint32_t wasInWater;

    // Effects: the live particles of each counted effect, the rear sides'
    // wheel-effect times, the splash latch and the float on water.
    int32_t effectParticleCounts[kVehicleEffectCounters];
    float wheelDustTime[2];
    float wheelSkidTime[2];
    float wakeSpawnTimer;
    uint32_t splashActive;
    Vector3d waterPoint;
    Vector3d waterAt;
    Vector3d waterUp;
    Vector3d floatOffset;
    Vector3d floatPosition;
    Vector3d floatAt;
    Vector3d floatUp;

    // Scores and counters.
    uint32_t pickupCounts[kVehiclePickupClasses];
    float bonusTime;
    float score;
    uint32_t roundedScore;
    uint32_t placePoints;
    uint32_t scoreTallies[kVehicleTallies];
    ProjectileSet* projectileSet;
    uint32_t tokenCount;
    uint32_t previousTokenCount;

    // The computer driver's tuning and the aim.
    float attackFocusDuration;
    float attackHumanChance;
    float attackNearestLimit;
    float attackViewCosine;
    float bestAttackRadius;
    float turnSharpness;
    Vector3d targetOffset;

    // Stunts.
    char stuntName[kGameStuntNameSize];
    uint32_t stuntCounts[kVehicleStuntKinds][2]; // the first: completed
    float stuntState[4]; // pitch input, lean blend, prone charge, jump window
    float stuntProneTime;
    float stuntPronePowerTime;
    float stuntJumpTime;
    float stuntJumpForward;
    int32_t stuntJumpPower;
    int32_t stuntTorquePower;
    int32_t stuntProneDrag;
    int32_t stuntWheelieBoost;
};

// The parts of stuntState.
enum : uint32_t
{
    kStuntPitch,
    kStuntLean,
    kStuntCharge,     // the prone charge
    kStuntJumpWindow,
};

// The race's answers, as Vehicles_SetRaceHooks installed them, and the frame's steps.
const VehicleRaceHooks& VehicleHooks();
const VehicleFrameSteps& VehicleSteps();

// A horn voice of the vehicle's own pitch, looping until released.
void Vehicle_StartHorn(GameObject* object);
// No state holds the driver.
void Vehicle_ClearAnimState(GameObject* object);
// Back to the "Idle0" clip at 1.0 with no state holding the driver.
void Vehicle_RestartAnim(GameObject* object);
// The current contact's point and its normal turned towards the vehicle.
void Vehicle_GetContact(GameObject* object, Vector3d* point, Vector3d* normal);
// The melee weapon shown or hidden, its set back at clip 0 and time 0.
void Vehicle_SetMeleeShown(GameObject* object, uint32_t shown);
void Vehicle_SetWheelsShown(GameObject* object, uint32_t shown);

// The float on water, steps of Vehicle_UpdateSplash: the point, facing and up
// the vehicle floats towards; the facing and up kept from the water's slope
// unless tilted; the float point smoothed towards the target.
void Vehicle_GetWaterTarget(const Vehicle* v, float surface, const Vector3d* surfaceNormal, float s30, Vector3d* point,
                            Vector3d* facing, Vector3d* up);
void Vehicle_BlendWaterFrame(GameObject* object, const Vehicle* v, const Vector3d* surfaceNormal, Vector3d* facing,
                             Vector3d* up);
void Vehicle_SmoothWaterPoint(Vehicle* v, const Vector3d* target, float step, Vector3d* out);
// A value approaching a target by at most a step, reaching it when closer.
float Math_StepTowards(float value, float target, float step);

inline Vehicle* VehicleOf(GameObject* object)
{
    assert(object && object->typeData);
    return static_cast<Vehicle*>(object->typeData);
}

// An action of the table: 0 and idle without it.
inline float ActionValue(const Vehicle* v, uint32_t action)
{
    return KiController_GetActionValue(v->actions[action]);
}

inline int32_t ActionState(const Vehicle* v, uint32_t action)
{
    return KiController_GetActionState(v->actions[action]);
}

inline bool ActionHeld(const Vehicle* v, uint32_t action)
{
    return ActionValue(v, action) != 0.0f;
}

inline void ForceAction(const Vehicle* v, uint32_t action, float value)
{
    KiController_ForceActionValue(v->actions[action], value);
}

inline bool IsStunt(uint32_t state)
{
    return state >= kVehicleAnimStunt1Up && state <= kVehicleAnimStunt2Right;
}

inline bool IsWrecked(const Vehicle* v)
{
    return v->animState == kVehicleAnimExplode;
}

// The falls and the wreck take the controls away.
inline bool IsOutOfControl(const Vehicle* v)
{
    return v->animState == kVehicleAnimExplode || v->animState == kVehicleAnimFallSmall ||
           v->animState == kVehicleAnimFallLarge;
}
