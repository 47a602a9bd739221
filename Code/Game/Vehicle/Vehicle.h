// The racer's vehicle: the record that a vehicle object carries beside its
// physics vehicle (motion state, damage, turbo, laps, scores, sounds, the
// settings of its configuration's game sections), the accessors through which
// the rest of the game reads and writes it, the race standings, the readers
// of the configuration blocks and the vehicle's sounds. Every operation takes
// the vehicle object, never the record.
#pragma once

#include "Engine/Base/Maths.h"
#include "Scene/Anim/AnimSet.h"

#include <cstdint>

struct AiState;
struct BatchTexture;
struct KhRigidBody;
struct Node;
struct Particle;
struct ConfigEntry;
struct GameObject;
struct KhVehicle;
struct KiController;
struct KiControllerAction;
struct Player;
struct Pool;
struct ProjectileSet;
struct Sound;
struct Sprite;
struct Waypoint;

// Drive states.
enum : uint32_t
{
    kVehicleHuman = 0,
    kVehicleComputer = 1,
    kVehicleFinished = 2, // the race is over for it; the computer steers
};

// The controller's actions, looked up by these names in this order.
enum : uint32_t
{
    kVehicleActionTurnLeft,
    kVehicleActionTurnRight,
    kVehicleActionAccelerate,
    kVehicleActionReverse,
    kVehicleActionReverseBrake,
    kVehicleActionHandbrake,
    kVehicleActionGearUp,
    kVehicleActionGearDown,
    kVehicleActionRearView,
    kVehicleActionChangeView,
    kVehicleActionUseTurbo,
    kVehicleActionHorn,
    kVehicleActionCoolBrakes,
    kVehicleActionRescue,
    kVehicleActionMeleeAttack1,
    kVehicleActionMeleeAttack2,
    kVehicleActionMeleeAttack3,
    kVehicleActionMeleeAttack4,
    kVehicleActionStuntTrigger1,
    kVehicleActionStuntTrigger2,
    kVehicleActionStuntHigh,
    kVehicleActionStuntLow,
    kVehicleActionStuntLeft,
    kVehicleActionStuntRight,
    kVehicleActionSkipWaypoint,
    kVehicleActionSkipWaypoint2,
    kVehicleActionJukeboxPrev,
    kVehicleActionJukeboxNext,
    kVehicleActionFeAction,
    kVehicleActionCount,
};

// The messages of pickups and projectiles that the vehicle compares.
enum : uint32_t
{
    kVehicleMessagePickup,
    kVehicleMessageCleanup,
    kVehicleMessageExtraTime,
    kVehicleMessageNitro,
    kVehicleMessageUnlockToken,
    kVehicleMessageWeatherChange,
    kVehicleMessageDamage,
    kVehicleMessageCount,
};

// Animation states, each played from the chassis set's clip of its name.
enum : uint32_t
{
    kVehicleAnimIdle0,
    kVehicleAnimIdle1,
    kVehicleAnimIdle2,
    kVehicleAnimIdle3,
    kVehicleAnimSteer,
    kVehicleAnimSteerForward,
    kVehicleAnimSteerBack,
    kVehicleAnimDrive,
    kVehicleAnimDriveForward,
    kVehicleAnimDriveBack,
    kVehicleAnimHit,
    kVehicleAnimLand,
    kVehicleAnimPass,
    kVehicleAnimExplode,
    kVehicleAnimFallSmall,
    kVehicleAnimFallLarge,
    kVehicleAnimFirst,
    kVehicleAnimSecond,
    kVehicleAnimStartMission,
    kVehicleAnimFailMission,
    kVehicleAnimMissionSuccess,
    kVehicleAnimNitroReady,
    kVehicleAnimStunt1Up,
    kVehicleAnimStunt1Down,
    kVehicleAnimStunt1Left,
    kVehicleAnimStunt1Right,
    kVehicleAnimStunt2Up,
    kVehicleAnimStunt2Down,
    kVehicleAnimStunt2Left,
    kVehicleAnimStunt2Right,
    kVehicleAnimAttackLeft1,
    kVehicleAnimAttackLeft2,
    kVehicleAnimAttackRight1,
    kVehicleAnimAttackRight2,
    kVehicleAnimPenalty,
    kVehicleAnimNone, // nothing holds the driver
    kVehicleAnimCount,
};

constexpr uint32_t kVehicleCreateComputer = 1; // Vehicle_Create's flag
constexpr uint32_t kVehicleItemTurbo = 3;      // the held item that "UseTurbo" spends
constexpr float kVehicleWrecked = -1000.0f;    // the damage of a wreck dealt with
constexpr uint32_t kVehicleWheelSlots = 4;
constexpr uint32_t kVehicleEngineVoices = 4; // "idle", "engine", "engine2", "engine3"
constexpr uint32_t kVehicleDebris = 6;

// The counted effects, each with its own live-particle counter.
enum : uint32_t
{
    kVehicleEffectWake,
    kVehicleEffectExhaustSmoke,
    kVehicleEffectExhaustFlame,
    kVehicleEffectWheelDust,
    kVehicleEffectSkidPuffs,
    kVehicleEffectExtraPuffs,
    kVehicleEffectLightSmoke,
    kVehicleEffectHeavySmoke,
    kVehicleEffectDarkPuffs,
    kVehicleEffectCounters,
};
constexpr int32_t kVehicleEffectLimit = 15;
constexpr uint32_t kVehicleStuntKinds = 8;
constexpr uint32_t kVehiclePickupClasses = 4;
constexpr uint32_t kVehicleTallies = 4;
constexpr uint32_t kStandingsPlaces = 16;
constexpr int32_t kNoPlace = 1000000;
constexpr uint32_t kRacePhaseRunning = 3;

constexpr uint32_t kVehicleWeaponSlots = 8;

// One of a vehicle's weapons, from its configuration's "Weapons" block.
typedef void (*WeaponFireFn)(GameObject* vehicle);
struct WeaponSlot
{
    WeaponFireFn fire; // "%s_Fire" of the type name; none when not registered
    float fireInterval; // seconds between shots; 0 without a positive rate
    float damage;
    uint32_t ammo;
    uint32_t maxAmmo; // 0 unlimited
    uint32_t ammoPickup; // the name hash of the pickup that refills it
    Sound* sound;
    Vector3d outlet; // the muzzle in the vehicle's node space
    Sprite* hudImage;
    float fireTime; // of the last shot
    uint32_t debounce; // one shot per press
    float speed;
    Node* animNode;
    AnimSet* anim;
};

// A region beside the vehicle that a melee attack (1..4) strikes in:
// offset along the side, up and forward axes, and the box's extents.
struct MeleeAttackBox
{
    Vector3d offset;
    Vector3d size;
    uint32_t attackId;
};

// The race's records: the standings table and the message hashes, from the
// racers' set-up to their shut-down.
void Vehicles_Init();
void Vehicles_Free();
// The Hash_String of a message name (white space skipped, upper-cased).
uint32_t Vehicles_GetMessageHash(uint32_t message);

// The racer's vehicle object, around its physics vehicle: built from the
// configuration (in the objects' world, under their root node, with the line
// picks' solver; marked computer-driven by kVehicleCreateComputer) when none
// is given, made in the pool, reset, its chassis reporting collisions, its
// player kept and its controller bound: a computer's eight actions that its
// driver forces, or for a human the keyboard, the mouse and the pad of the
// controller that the front end chose for the player's slot (the slot's own
// number when none was chosen), with "Configs\Controller\ControllerPC_%d.cfg"
// of that controller plus 1. None, and the physics vehicle destroyed, when
// the physics vehicle or the object cannot be made; the racer is left out.
GameObject* Vehicle_Create(Player* player, const char* config, KhVehicle* physics, Pool* pool, uint32_t flags);
// 1 for a vehicle object.
uint32_t Vehicle_IsVehicle(const GameObject* object);
// The object callbacks: one frame (the game's frame time), and the first
// reaction to a collision with another object (none is ignored).
void Vehicle_Update(GameObject* object, void* data, uintptr_t word);
void Vehicle_Collision(GameObject* object, void* other, uintptr_t side);

// The steps of a vehicle's frame, in the order Vehicle_Update runs them
// between its own; an empty step is skipped. Steps of the race's other parts
// that are not built yet are empty in the defaults.
struct VehicleFrameSteps
{
    void (*placeVoices)(GameObject* vehicle); // place change and the voice cooldown
    void (*waypoints)(GameObject* vehicle);   // the follower, laps, the nearest waypoint
    void (*speech)(GameObject* vehicle);      // lap timing, finishing, race speech
    void (*computerDriver)(GameObject* vehicle);      // computers: the driver's decisions...
    void (*applyComputerDriver)(GameObject* vehicle); // ... forced into the actions
    void (*controls)(GameObject* vehicle, float dt);
    void (*computerHorn)(GameObject* vehicle, float dt); // drive state 1 only
    void (*driverAnim)(GameObject* vehicle);
    void (*rumble)(GameObject* vehicle); // a human's pad, from the chassis set's triggers
    void (*wheelEffects)(GameObject* vehicle, float dt);
    void (*timers)(GameObject* vehicle);
    void (*targeting)(GameObject* vehicle);
    void (*turboShield)(GameObject* vehicle);
};
const VehicleFrameSteps* Vehicles_GetDefaultSteps();
// Copies the table; none puts the defaults back.
void Vehicles_SetSteps(const VehicleFrameSteps* steps);

// What a hit-mode object that took a vehicle's hit asks for.
struct VehicleHitMessage
{
    uint32_t groupHash;
    uint32_t nameHash;
    float values[2];
};

// Weapon objects the vehicle tells apart.
enum : uint32_t
{
    kVehicleWeaponNone,
    kVehicleWeaponMissile,
    kVehicleWeaponHomingMissile,
    kVehicleWeaponMine,
};

// What the vehicle asks of the race's parts around it, which install the
// answers when a race is set up; an empty entry answers as a race without
// that part would (no grounds, respawn points, hit-mode or weapon objects;
// nothing done).
struct VehicleRaceHooks
{
    uint32_t (*isGround)(const GameObject* object);
    uint32_t (*groundKind)(const GameObject* ground); // 2: rescued from after 0.5 s
    float (*groundDragFactor)(const GameObject* ground);
    uint32_t (*respawnCount)();
    GameObject* (*respawnPoint)(uint32_t i);
    // 1 when the hit-mode object took the vehicle's hit, with its message.
    uint32_t (*hitModeObjectHit)(GameObject* other, float impactSpeed, uint32_t playerIndex, uint32_t mask,
                                 VehicleHitMessage* message);
    uint32_t (*weaponKind)(const GameObject* object);
    float (*weaponDamage)(const GameObject* weapon);
    // The player's screen fade 0..1 (1 black, fading out from there).
    void (*setScreenFade)(Player* player, float level);
    void (*loseLife)(Player* player);
    void (*restartStartOverlay)(Player* player);
    void (*scrapeEffect)(const Vector3d* point);
    void (*detachEffects)(GameObject* vehicle); // the shield and turbo nodes
    // One piece of the wreck thrown from a debris template.
    void (*spawnDebris)(GameObject* debris, const Vector3d* position, const Vector3d* forward, const Vector3d* up,
                        const Vector3d* angularVelocity);
    // The ground's wheel-effect texture, and its dust chance, skid chance and
    // extra-puff switch; none and the defaults leave them alone.
    BatchTexture* (*groundEffectTexture)(const GameObject* ground);
    void (*groundEffectValues)(const GameObject* ground, uint32_t* dustChance, uint32_t* skidChance,
                               uint32_t* extraPuffs);
    // 1 over the level's water at the world point (x, z), with the height of
    // its still surface there.
    uint32_t (*waterAt)(float x, float z, float* height);
    void (*setWeather)(uint32_t type, float transition);
    void (*jukeboxStep)(int32_t direction); // -1 the previous track, 1 the next
};
// Copies the table; none empties it.
void Vehicles_SetRaceHooks(const VehicleRaceHooks* hooks);

// The computer's horn: now and then, never in the wreck.
void Vehicle_UpdateComputerHorn(GameObject* object, float dt);

// The control pass: the actions (a human's, or the computer driver's forced
// into them) become the physics vehicle's steer, throttle, handbrake and
// reverse. Steps in their order, each usable alone:
void Vehicle_UpdateControls(GameObject* object, float dt);
// "UseTurbo", the water brakes and "CoolBrakes".
void Vehicle_HandleTurboAction(GameObject* object, float dt);
// Throttle, brake, reverse, handbrake and steering.
void Vehicle_ApplyDriveActions(GameObject* object, float dt);
// Stunts, horn, melee, rescue on demand, the skip-waypoint cheat, the jukebox.
void Vehicle_HandleInput(GameObject* object, float dt);
// A human's stuck clock and the rescue off a ground object's phantom.
void Vehicle_CheckStuck(GameObject* object);
// The controls clamped, cut above the top speed and in the wreck and falls.
void Vehicle_LimitControls(GameObject* object);
// The computer driver's steer, throttle, handbrake and melee request forced
// into the actions (held still in the wreck, falls and the penalty).
void Vehicle_ApplyComputerDriver(GameObject* object);
// Hit recovery, brake heat, damage flash and the leader's score.
void Vehicle_UpdateTimers(GameObject* object);
// To the next waypoint of the follower (the cheat).
void Vehicle_SkipToNextWaypoint(GameObject* object);

// Hits, impacts, the ground under the vehicle, rescue and reset.
// After a hit that may have changed the damage: the explosion of a vehicle
// whose damage fell below 0.
void Vehicle_OnHit(GameObject* object);
// A missile, homing missile or mine touched (at the contact point when asked).
void Vehicle_HandleObjectHit(GameObject* object, GameObject* other, uint32_t useContactPoint);
// Impact damage and sounds of the current contact.
void Vehicle_HandleImpact(GameObject* object, GameObject* other);
uint32_t Vehicle_IsVulnerable(GameObject* object);
// The motion sample and, with the test flag, a line pick for the ground.
void Vehicle_CheckGround(GameObject* object, uint32_t test);
// Timed (the timer past the threshold, behind a quarter-second fade; the
// timer then 0) or, without a timer, at once: back onto the track.
void Vehicle_Rescue(GameObject* object, float* timer, float threshold);
// The start state of a race.
void Vehicle_Reset(GameObject* object);
// The race time, plus the time off the road with "OffroadPenalty".
float Vehicle_GetRaceTimeWithPenalty(GameObject* object);

// Turbo and pickups.
// A collected pickup's effect by its kind (the amount 0 meaning the kind's
// default): 1 money, 2 gather items, 3 a turbo level (at most 3), 4 a repair,
// 5 a full repair, 6 to 9 the gather mode's items, 10 the leader's penalty
// bump, 11 a jolt of its own, 14 score; the held item becomes the kind.
void Vehicle_ApplyPickup(GameObject* object, int32_t kind, uint32_t amount);
// With enable: the turbo time grows by the held level's duration and the
// speed becomes its speed; 1. Nothing and 0 without enable.
uint32_t Vehicle_StartTurbo(GameObject* object, uint32_t enable);
// The held turbo spent: every collected level at once, at the speed and for
// the time of the level held. Nothing once the race is over, in the wreck or
// when the held item is not the turbo.
void Vehicle_UseTurbo(GameObject* object, uint32_t enable);
// The turbo and shield times counted down by the game's frame time; the
// default turbo speed back when the turbo runs out.
void Vehicle_UpdateTurboShield(GameObject* object);
// A hit's money thrown out: up to count of it, one dropped star each, in a
// ring around the vehicle. 1 when something was thrown.
uint32_t Vehicle_DropPickups(GameObject* object, uint32_t count);
// The jolt and the "PENALTY" state.
void Vehicle_PenaltyBump(GameObject* object);

// Animation states, stunts and the driver.
const char* Vehicle_GetAnimStateClip(uint32_t state); // none past the table
int32_t Vehicle_GetAnimStatePriority(uint32_t state);
uint32_t Vehicle_GetAnimState(GameObject* object);
// Plays the state when it outranks the current one and its clip exists.
void Vehicle_PlayAnimState(GameObject* object, uint32_t state);
// One frame of the driver: steering scrub, idle and drive clips, the hidden
// frame, the current state (the explosion, stunts landing or falling).
void Vehicle_UpdateDriverAnim(GameObject* object);
// The air tricks, the charged jump, the pitch torque, the wheelie and prone
// forces and the lean blend from the stunt actions.
void Vehicle_HandleStuntControls(GameObject* object, float dt);
void Vehicle_StuntJump(GameObject* object, float strength);

// A human's pad rumbles with the running rumble triggers of its chassis set.
void Vehicle_UpdateRumble(GameObject* object);

// The vehicle object type's constructor (object, shared values, the physics
// vehicle, which the record then owns) and destructor.
void Vehicle_Constructor(GameObject* object, void* sharedValues, uintptr_t khVehicle);
void Vehicle_Destructor(GameObject* object, void* data, uintptr_t word);
// Keeps the controller (the record owns it; none for a vehicle without one)
// and looks up its action handles; clears the jukebox latch.
void Vehicle_SetController(GameObject* object, KiController* controller);
KiController* Vehicle_GetController(GameObject* object);
// Action i of the table above; none when the controller lacks it.
KiControllerAction* Vehicle_GetAction(GameObject* object, uint32_t i);

// The position, facing, speed, gear, engine speed and the four wheel slots'
// contacts, from the object and its physics vehicle.
void Vehicle_SampleState(GameObject* object);
// For each racer (null slots skipped): a sample, and the engine sound's
// engine speed set to 1,000.
void Vehicles_PrepareStart(GameObject* const* racers, uint32_t count);

// The ground object under the vehicle, which the ground check sets; how much
// a ground object scales the top speed is asked of the ground type, which
// installs its function (without one, or for no ground, 1).
typedef float (*VehicleGroundSpeedFn)(const GameObject* ground);
void Vehicles_SetGroundSpeedFn(VehicleGroundSpeedFn fn);
void Vehicle_SetGroundObject(GameObject* object, GameObject* ground);
GameObject* Vehicle_GetGroundObject(GameObject* object);

// The physics vehicle's absolute top speed, raised for a computer racer at
// difficulty 2 (× 1.075) and 3 (× 1.15), scaled by the ground's factor.
float Vehicle_GetTopSpeed(GameObject* object);
// Damage at the point (none: no zone), lowering the meter and choosing the
// physics vehicle's damage stage: 2 below 25, 1 from 25 to below 50.
void Vehicle_ApplyDamage(GameObject* object, const Vector3d* hitPoint, float amount);
// The meter set to the value; unless the UseDirt switch is on the physics
// vehicle's zones are raised by it too.
void Vehicle_Repair(GameObject* object, float value);
// While the turbo runs below its speed: an impulse of 200 along the facing.
void Vehicle_ApplyTurboPush(GameObject* object);
// No steering, throttle or reverse; the handbrake as given.
void Vehicle_HoldStill(GameObject* object, uint32_t handbrake);
// A vehicle parked above a height of 1,000 dropped onto the ground below it.
void Vehicle_DropToGround(GameObject* object);
// Damage of 15 and an upward kick near the node.
void Vehicle_Jolt(GameObject* object);

// Weapons, aiming and melee attacks.
//
// The slots of the configuration's "Weapons" block (at most eight), the
// melee weapon of "AnimWeapon" with its attack boxes and timing ranges.
void Vehicle_ReadWeapons(GameObject* object, ConfigEntry* config);
// The slots' sounds, images and animations, the melee boxes: the destructor's part.
void Vehicle_FreeWeapons(GameObject* object);
// The machine gun's aim at the rival ahead, renewed every sixteenth call.
void Vehicle_UpdateTargeting(GameObject* object);
// A human's melee swing: the rival in a box of the attack becomes the
// projectile set's target, or none.
void Vehicle_TestMeleeBoxes(GameObject* object, uint32_t attackId);
// The melee clips' "ProjType" trigger: launches from the trigger's node at
// phase 0, parks the node's frame-following projectile at phase 1.
void Vehicle_SelectProjectile(AnimSet* set, const char* text, Node* node, uint32_t phase, float sinceCrossed,
                              float duration, uint32_t data);
AnimTriggerFn Vehicle_GetProjTypeCallback();
// A trigger text split at "," (at most six parts, read from at most 1,023
// characters): 1 when its first part is "ProjType", with how many parts
// follow it (0 to 2) and their name hashes (the group, then the entry).
struct ProjTypeRequest
{
    uint32_t names;
    uint32_t groupHash;
    uint32_t entryHash;
};
uint32_t Vehicle_ParseProjType(const char* text, ProjTypeRequest* out);
// The melee set's frame and the "MeleeAttack1" to "4" presses (the input pass).
void Vehicle_HandleMeleeInput(GameObject* object, float dt);
// The nearest other racer within 1,000 whose direction is within a cosine of
// 0.8 of the facing; none.
GameObject* Vehicle_FindRacerAhead(GameObject* object);
// The first slot refilled by the pickup (by its name hash) takes the
// ammunition, up to the slot's maximum; 0 when no slot is.
uint32_t Vehicle_AddAmmoFromPickup(GameObject* object, const GameObject* pickup, uint32_t amount);
// The slot has a fire callback and ammunition (or no limit).
uint32_t Vehicle_IsWeaponReady(GameObject* object, uint32_t slot);
uint32_t Vehicle_GetWeaponCount(GameObject* object);
// None past the count.
WeaponSlot* Vehicle_GetWeaponSlot(GameObject* object, uint32_t slot);
uint32_t Vehicle_GetCurrentWeapon(GameObject* object);
void Vehicle_SetCurrentWeapon(GameObject* object, uint32_t slot);
WeaponSlot* Vehicle_GetCurrentWeaponSlot(GameObject* object);
GameObject* Vehicle_GetTargetObject(GameObject* object);
void Vehicle_SetTargetObject(GameObject* object, GameObject* target);
const Vector3d* Vehicle_GetAimPoint(GameObject* object);
uint32_t Vehicle_GetMeleeBoxCount(GameObject* object);
const MeleeAttackBox* Vehicle_GetMeleeBox(GameObject* object, uint32_t i);
// The box's centre by the last sample: position + side x, up y, forward z.
void Vehicle_GetMeleeBoxCentre(GameObject* object, const MeleeAttackBox* box, Vector3d* out);
AnimSet* Vehicle_GetMeleeAnim(GameObject* object);
void Vehicle_SetMeleeAnim(GameObject* object, AnimSet* set);
Node* Vehicle_GetMeleeNode(GameObject* object);
float Vehicle_GetAttackReactionTimeRange(GameObject* object);
float Vehicle_GetAttackHumanReactionTimeRange(GameObject* object);
float Vehicle_GetAfterAttackTimeRange(GameObject* object);
uint32_t Vehicle_GetOverrideVehicleAnim(GameObject* object);

// Accessors: each reads or writes one field.
float Vehicle_GetSpeed(GameObject* object);
void Vehicle_SetPlayer(GameObject* object, Player* player);
Player* Vehicle_GetPlayer(GameObject* object);
void Vehicle_SetHeldItem(GameObject* object, uint32_t item);
uint32_t Vehicle_GetHeldItem(GameObject* object);
void Vehicle_SetMoney(GameObject* object, uint32_t money);
uint32_t Vehicle_GetMoney(GameObject* object);
void Vehicle_SetGatherCount(GameObject* object, uint32_t count);
uint32_t Vehicle_GetGatherCount(GameObject* object);
void Vehicle_SetTurboLevel(GameObject* object, uint32_t level);
uint32_t Vehicle_GetTurboLevel(GameObject* object);
void Vehicle_SetTurboTime(GameObject* object, float seconds);
float Vehicle_GetTurboTime(GameObject* object);
void Vehicle_SetTurboSpeed(GameObject* object, float speed);
float Vehicle_GetTurboSpeed(GameObject* object);
void Vehicle_SetShieldTime(GameObject* object, float seconds);
float Vehicle_GetShieldTime(GameObject* object);
void Vehicle_SetInvulnerable(GameObject* object, uint32_t on);
uint32_t Vehicle_GetInvulnerable(GameObject* object);
Waypoint* Vehicle_GetNearestWaypoint(GameObject* object);
uint32_t Vehicle_IsComputer(GameObject* object);
// The motion state of the last sample: world position, facing and up.
const Vector3d* Vehicle_GetPosition(GameObject* object);
const Vector3d* Vehicle_GetForward(GameObject* object);
const Vector3d* Vehicle_GetUp(GameObject* object);
// The distance to the waypoint the follower heads for, as the follower last found it.
float Vehicle_GetWaypointDistance(GameObject* object);
void Vehicle_SetWaypointDistance(GameObject* object, float distance);
void Vehicle_GetLiquidPoint(GameObject* object, Vector3d* out);
uint32_t Vehicle_IsInWater(GameObject* object);
uint32_t Vehicle_IsFinished(GameObject* object);
const char* Vehicle_GetName(GameObject* object);
void Vehicle_AddRaceTime(GameObject* object, float dt);
float Vehicle_GetRaceTime(GameObject* object);
float Vehicle_GetCurrentLapTime(GameObject* object);
float Vehicle_GetLastLapTime(GameObject* object);
float Vehicle_GetBestLapTime(GameObject* object);
uint32_t Vehicle_GetLap(GameObject* object);
KhVehicle* Vehicle_GetPhysicsVehicle(GameObject* object);
AiState* Vehicle_GetAiState(GameObject* object);
uint32_t Vehicle_GetFirstPersonView(GameObject* object);
void Vehicle_SetFirstPersonView(GameObject* object, uint32_t on);
// The chosen race-camera view slot 0..3 and the rear-view latch.
uint32_t Vehicle_GetCameraView(GameObject* object);
void Vehicle_SetCameraView(GameObject* object, uint32_t view);
uint32_t Vehicle_IsRearViewLatched(GameObject* object);
void Vehicle_SetRearViewLatched(GameObject* object, uint32_t on);
float Vehicle_GetDamage(GameObject* object);
void Vehicle_SetDamage(GameObject* object, float damage);
uint32_t Vehicle_GetHitCount(GameObject* object);
uint32_t Vehicle_IsCrashed(GameObject* object);
ProjectileSet* Vehicle_GetProjectileSet(GameObject* object);
float Vehicle_GetNitroFuel(GameObject* object);
// Clamped to 0..1.
void Vehicle_SetNitroFuel(GameObject* object, float fuel);
float Vehicle_GetDamageFlashTime(GameObject* object);
float Vehicle_GetOffroadTime(GameObject* object);
void Vehicle_SetBraking(GameObject* object, uint32_t on);
int32_t Vehicle_GetWheelsInContact(GameObject* object);
const char* Vehicle_GetStuntName(GameObject* object);
// All sixteen stunt counters added up.
uint32_t Vehicle_GetStuntTotal(GameObject* object);
uint32_t Vehicle_GetStuntCount(GameObject* object, uint32_t kind, uint32_t column);
uint32_t Vehicle_GetPickupCount(GameObject* object, uint32_t i);
void Vehicle_SetPickupCount(GameObject* object, uint32_t i, uint32_t n);
// The score rounded to the nearest whole number (floor of score + 0.5).
int32_t Vehicle_GetScore(GameObject* object);
void Vehicle_SetScore(GameObject* object, float score);
void Vehicle_AddScore(GameObject* object, float points);
uint32_t Vehicle_GetRoundedScore(GameObject* object);
void Vehicle_SetRoundedScore(GameObject* object, uint32_t score);
float Vehicle_GetBonusTime(GameObject* object);
void Vehicle_SetBonusTime(GameObject* object, float seconds);
void Vehicle_SetPlacePoints(GameObject* object, uint32_t points);
uint32_t Vehicle_GetPlacePoints(GameObject* object);
// Wrong way for more than two seconds.
uint32_t Vehicle_IsGoingWrongWay(GameObject* object);
// Without force nothing changes once the vehicle has finished.
void Vehicle_SetTally(GameObject* object, uint32_t i, uint32_t n, uint32_t force);
uint32_t Vehicle_GetTally(GameObject* object, uint32_t i);
float Vehicle_GetAttackFocusDuration(GameObject* object);
float Vehicle_GetAttackViewCosine(GameObject* object);
float Vehicle_GetBestAttackRadius(GameObject* object);
float Vehicle_GetAttackHumanChance(GameObject* object);
float Vehicle_GetAttackNearestLimit(GameObject* object);
float Vehicle_GetTurnSharpness(GameObject* object);
const Vector3d* Vehicle_GetTargetOffset(GameObject* object);
void Vehicle_AddToken(GameObject* object);
uint32_t Vehicle_GetTokenCount(GameObject* object);
uint32_t Vehicle_GetPreviousTokenCount(GameObject* object);
void Vehicle_SetPreviousTokenCount(GameObject* object, uint32_t count);
// The stunt charges over their times, each 0..1 (the HUD's gauges).
float Vehicle_GetProneCharge(GameObject* object);
float Vehicle_GetPronePowerCharge(GameObject* object);
float Vehicle_GetJumpCharge(GameObject* object);

// The standings: the player index at each race place (0 the leader, -1
// empty) and those of the last save. Places and players are not checked:
// callers keep to 0..15.
void Standings_Reset();
void Standings_SaveCurrent();
int32_t Standings_GetPlayerAtPlace(uint32_t place);
void Standings_SetPlayerAtPlace(uint32_t place, int32_t player);
// The first place below the racer count holding the player; kNoPlace when none.
int32_t Standings_FindPlace(int32_t player);
int32_t Standings_FindPreviousPlace(int32_t player);
// How many racers have finished, or dropped out in the battle mode.
uint32_t Standings_GetFinishedCount();
// A finisher takes the next place from the front...
void Standings_AddFinisher(int32_t player);
// ... a racer that drops out the next from the back (racer count less the
// count of those out). Places outside the table are not written.
void Standings_AddDropout(int32_t player);

// Configuration blocks, under "KhRaycastVehicle" of a vehicle configuration.
// Each does nothing for no configuration, except that the stunt reader still
// sets its defaults. The previous section and sub-section are put back.
//
// The sound lists "SoundFX::SOUNDS" and, for a racer with a human view,
// "SoundFX::HumanPlayerSounds", in one new group; 0 when nothing loaded.
uint32_t Vehicle_ReadSoundConfig(ConfigEntry* config, uint32_t humanViewport);
// Takes the group, or with 0 loads the lists here; then the engine-sound
// tuning "SoundFX::Engine%dMin", "Max" and "Tweak".
void Vehicle_ReadEngineSoundConfig(GameObject* object, ConfigEntry* config, uint32_t group, uint32_t humanViewport);
void Vehicle_ReadStuntConfig(GameObject* object, ConfigEntry* config);
// The objects "Debris::Debris0" to "Debris5" names, made in the vehicle's pool.
void Vehicle_ReadDebrisConfig(GameObject* object, ConfigEntry* config);
void Vehicle_ReadShadowWakeConfig(GameObject* object, ConfigEntry* config);
// By the game's difficulty.
void Vehicle_ReadAIData(GameObject* object, ConfigEntry* config);
void Vehicle_ReadTargeting(GameObject* object, ConfigEntry* config);
// The projectile set of the configuration's "projectiles" block.
void Vehicle_LoadProjectiles(GameObject* object, const char* config);

// Sounds, from the vehicle's sound group at its node. What the race tells
// the engine sounds each frame:
struct VehicleSoundFrame
{
    uint32_t racePhase;   // kRacePhaseRunning or later: the skid plays
    uint32_t turn;        // the racer whose turn it is in the running race
    uint32_t menuShowing; // a pause or in-game menu is up: the skid fades out
};
// At the countdown: the engine loops released and a new start delay drawn.
void Vehicles_ResetEngineSounds(GameObject* const* racers, uint32_t count);
// Every racer's engine sound, or only the turn's racer in the running race.
void Vehicles_UpdateEngineSounds(GameObject* const* racers, uint32_t count, const VehicleSoundFrame* frame);
// One vehicle's engine and skid sounds, with the game's frame time.
void Vehicle_UpdateEngineSound(GameObject* object, const VehicleSoundFrame* frame);
// The four loops at once, in the running state.
void Vehicle_StartEngineSounds(GameObject* object);
// The scrape, skid, engine and horn voices.
void Vehicle_ReleaseSounds(GameObject* object);
// Each frame the vehicle scrapes; the loop stops 0.25 s after the last.
void Vehicle_PlayScrapeSound(GameObject* object, float strength);
void Vehicle_PlayHitLandSound(GameObject* object, float strength);
void Vehicle_PlayHitTruckSound(GameObject* object, float strength);
void Vehicle_PlayHitGroundSound(GameObject* object, float strength);
// The driver's voices: humans only, two seconds apart.
void Vehicle_PlayFallVoice(GameObject* object);
void Vehicle_PlayImpactVoice(GameObject* object);
void Vehicle_PlaySuccessVoice(GameObject* object);
void Vehicle_PlayTakeoverVoice(GameObject* object);
void Vehicle_PlayVoice(GameObject* object, uint32_t variant);

// Laps, finishing and the race's speech, and the waypoint follower's part in
// the vehicle's frame. Each takes the game's frame time.
//
// The computer driver's record for the vehicle (Ai_Create); at every grid set-up.
void Vehicle_CreateAi(GameObject* object);
// In the racing modes the follower moves on and a lap counts when it passes
// from the last waypoint onto the first; in the battle, gather and stunt
// modes only the stuck timer runs. Then the follower's waypoint and the
// waypoint nearest to the vehicle are kept for the next frame.
void Vehicle_UpdateWaypoints(GameObject* object);
// The race place of the owning player taken, quietly (the grid set-up).
void Vehicle_UpdatePlace(GameObject* object);
// The race place of the owning player taken, and the driver's voice when it
// changed: success for a place gained, takeover for one lost.
void Vehicle_UpdatePlaceVoices(GameObject* object);
// Lap and race times, the announcer's lap and place lines for a human, the
// wrong-way time, dropping out of a battle without lives, and the finish
// (into the standings; the first finisher's "win").
void Vehicle_UpdateSpeech(GameObject* object);
// Out of the race: the computer drives on (a human's own steering limits
// set again).
void Vehicle_Retire(GameObject* object);

// Visual effects: exhaust, damage smoke, wheel puffs, lights, the shadow and
// riding on water. A counted particle: none once the counter has reached the
// limit (a fifth of it with two or more views) or the pool is empty; else the
// counter goes up and comes down when the particle dies.
Particle* Vehicle_SpawnCountedParticle(Node* node, BatchTexture* texture, const Vector3d* position,
                                       const Vector3d* velocity, const float size[2], float red, float green,
                                       float blue, float alpha, float life, int32_t limit, int32_t* counter);
void Vehicle_OnCountedParticleFreed(Particle* particle, uintptr_t counter);
// Flames and smoke from every "Exhaust" null of the physics vehicle placed by
// the node, counted in counters[0] (smoke) and counters[1] (flames).
void Vehicle_EmitExhaustSmoke(Node* node, KhRigidBody* body, KhVehicle* physics, int32_t counters[2]);
// The frame's exhaust, damage smoke and wheel puffs.
void Vehicle_UpdateWheelEffects(GameObject* object, float dt);
void Vehicle_UpdateWheelEffectTimes(GameObject* object);
void Vehicle_UpdateLights(GameObject* object);
// The shadow, and the splash animations or the float and wake on water.
void Vehicle_UpdateWater(GameObject* object, float dt);
void Vehicle_UpdateSplash(GameObject* object, float dt);
// One more of the six pieces of the wreck.
void Vehicle_ThrowDebris(GameObject* object);
int32_t Vehicle_GetEffectParticleCount(GameObject* object, uint32_t counter);
// The live particles of every effect forget the vehicle's counters (before it is freed).
void Vehicle_ForgetEffectParticles(GameObject* object);
