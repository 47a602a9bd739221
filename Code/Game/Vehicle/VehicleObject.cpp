// The vehicle object: made around a racer's physics vehicle with its
// controller, and its frame, the steps of every part of a racer's vehicle in
// one fixed order.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Sound/Sound.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Ai/Ai.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Random/GameRandom.h"
#include "Interface/KiController.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr uint32_t kVehicleGroup = 2;
constexpr float kFloorHeight = -300.0f; // fallen out of the level below it
constexpr uint32_t kHornChance = 30;    // one in this many checks
constexpr float kHornRate = 24000.0f;

constexpr const char* kComputerActions[] = {"TurnLeft", "TurnRight", "Accelerate", "Reverse",
                                            "Handbrake", "MeleeAttack1", "MeleeAttack2", "MeleeAttack3"};

VehicleFrameSteps DefaultSteps()
{
    // Cleared first, so a step not assigned below is null and Run passes over it.
    VehicleFrameSteps steps{};
    steps.placeVoices = Vehicle_UpdatePlaceVoices;
    steps.waypoints = Vehicle_UpdateWaypoints;
    steps.speech = Vehicle_UpdateSpeech;
    // Wrapped because Ai_Update takes the driver's state and not the vehicle object.
    steps.computerDriver = [](GameObject* vehicle) { Ai_Update(Vehicle_GetAiState(vehicle)); };
    steps.applyComputerDriver = Vehicle_ApplyComputerDriver;
    steps.controls = Vehicle_UpdateControls;
    steps.computerHorn = Vehicle_UpdateComputerHorn;
    steps.driverAnim = Vehicle_UpdateDriverAnim;
    steps.wheelEffects = Vehicle_UpdateWheelEffects;
    steps.rumble = Vehicle_UpdateRumble;
    steps.timers = Vehicle_UpdateTimers;
    steps.targeting = Vehicle_UpdateTargeting;
    steps.turboShield = Vehicle_UpdateTurboShield;
    return steps;
}

// Must stay above g_steps, which is copied from it: within a file these are initialised in the
// order they are written.
const VehicleFrameSteps kDefaultSteps = DefaultSteps();
VehicleFrameSteps g_steps = kDefaultSteps;
VehicleRaceHooks g_hooks;

// A null step is skipped, so a caller's table can leave out parts of the frame.
void Run(void (*step)(GameObject*), GameObject* object)
{
    if (step)
        step(object);
}

void Run(void (*step)(GameObject*, float), GameObject* object, float dt)
{
    if (step)
        step(object, dt);
}

// The controller the front end chose for the player's slot, else the slot's own.
uint32_t ControllerNumber(const Player* player)
{
    const uint32_t slot = RaceLinks_PlayerSlot(player);
    const FrontEndData* data = FrontEnd_GetData();
    // Missing front end data, a slot outside the table and a negative entry all lead to the slot's
    // own number.
    const int32_t chosen = data && slot < kPlayerSlots ? data->controllerOfSlot[slot] : -1;
    return chosen >= 0 ? static_cast<uint32_t>(chosen) : slot;
}

// A computer's controller gets its actions by name and loads no configuration. A player's is bound
// to a device and then reads the file for that device. If no controller can be created, the
// vehicle is left without one being set here.
void BindController(GameObject* object, const Player* player, uint32_t computer)
{
    KiController* controller = KiController_Create();
    if (!controller)
        return;
    if (computer)
    {
        for (const char* action : kComputerActions)
            KiController_AddBindingByName(controller, action, 1, nullptr, 0, 0, 0.0f);
    }
    else
    {
        const uint32_t number = ControllerNumber(player);
        KiController_BindDevices(controller, number);
        char path[64];
        // The files count from 1, so controller 0 loads ControllerPC_1.cfg.
        std::snprintf(path, sizeof path, "Configs\\Controller\\ControllerPC_%u.cfg", number + 1);
        KiController_Load(controller, path);
    }
    Vehicle_SetController(object, controller);
}

// Describes the object from the physics vehicle's own node, body, mesh and animation set, and
// hands the physics vehicle to the constructor. A null result leaves the physics vehicle with the
// caller.
GameObject* MakeObject(KhVehicle* physics, Pool* pool)
{
    ObjectDef def{};
    def.node = KhVehicle_GetRootNode(physics);
    def.body = KhVehicle_GetChassis(physics);
    def.mesh = Node_GetMesh(def.node);
    def.animSet = KhVehicle_GetChassisAnim(physics);
    def.collisionGroup = kVehicleGroup;
    def.mass = KhRigidBody_GetMass(def.body);
    def.friction = KhRigidBody_GetFriction(def.body);
    def.restitution = KhRigidBody_GetRestitution(def.body);
    def.active = 1;
    def.definitionWord = kObjectDefinitionHits;
    def.gameTag = 1;
    def.constructorArg = reinterpret_cast<uintptr_t>(physics);
    def.callbacks.constructor = Vehicle_Constructor;
    def.callbacks.destructor = Vehicle_Destructor;
    def.callbacks.update = Vehicle_Update;
    def.callbacks.collision = Vehicle_Collision;
    GameObject* object = Object_Create(pool, &def);
    // An object without typeData is given up. Its borrowed pointers are cleared before it is
    // destroyed, because Vehicle_Create still has to destroy the physics vehicle they belong to.
    if (object && !object->typeData)
    {
        // The record could not be made: the physics vehicle keeps what it owns.
        object->node = nullptr;
        object->body = nullptr;
        object->animSet = nullptr;
        object->mesh = nullptr;
        Object_Destroy(object);
        return nullptr;
    }
    return object;
}
} // namespace

const VehicleFrameSteps* Vehicles_GetDefaultSteps()
{
    return &kDefaultSteps;
}

void Vehicles_SetSteps(const VehicleFrameSteps* steps)
{
    // The table is copied, so the caller's need not outlive the call. Null restores the defaults.
    g_steps = steps ? *steps : kDefaultSteps;
}

void Vehicles_SetRaceHooks(const VehicleRaceHooks* hooks)
{
    // Null empties the hooks, so users must test a hook before calling it, as the rescue code
    // does.
    g_hooks = hooks ? *hooks : VehicleRaceHooks{};
}

const VehicleRaceHooks& VehicleHooks()
{
    return g_hooks;
}

const VehicleFrameSteps& VehicleSteps()
{
    return g_steps;
}

// Takes over the physics vehicle it is given, or makes one from the config when none is given. The
// config is ignored if a physics vehicle is passed.
GameObject* Vehicle_Create(Player* player, const char* config, KhVehicle* physics, Pool* pool, uint32_t flags)
{
    const uint32_t computer = flags & kVehicleCreateComputer ? 1 : 0;
    KhWorld* world = Objects_GetWorld();
    if (!physics && config && world)
        physics = KhVehicle_Create(world, config, Objects_GetRootNode(), KhPick_GetSolver(), computer);
    if (!physics)
        return nullptr;
    GameObject* object = MakeObject(physics, pool);
    if (!object)
    {
        // Applies to a physics vehicle passed in as well, so after a failure the caller must not
        // use it again.
        KhVehicle_Destroy(world, &physics);
        return nullptr;
    }
    Vehicle* v = VehicleOf(object);
    // The reset gives a computer its drive state and steering limits.
    v->isComputer = computer;
    Vehicle_Reset(object);
    KhRigidBody_EnableCollisionEvents(world, object->body);
    v->player = player;
    BindController(object, player, computer);
    return object;
}

uint32_t Vehicle_IsVehicle(const GameObject* object)
{
    // The constructor callback is the type mark: MakeObject sets it, and an object with another
    // constructor is not a vehicle.
    return object && object->callbacks.constructor == Vehicle_Constructor ? 1 : 0;
}

void Vehicle_Update(GameObject* object, void*, uintptr_t)
{
    Vehicle* v = VehicleOf(object);
    const float dt = Game_GetFrameTime();
    v->previousTokenCount = v->tokenCount;
    v->impactCooldown = std::max(v->impactCooldown - dt, 0.0f);
    // The null timer asks for a rescue at once, without the wait and the gradual fade.
    if (v->position.y < kFloorHeight)
        Vehicle_Rescue(object, nullptr, 0.0f);
    Run(g_steps.placeVoices, object);
    Run(g_steps.waypoints, object);
    Run(g_steps.speech, object);
    // Covers kVehicleFinished as well as computers: a driver past the finish is steered by the
    // computer. The driver is updated before its decisions are applied, and the controls step
    // follows both.
    if (v->driveState != kVehicleHuman)
    {
        Run(g_steps.computerDriver, object);
        Run(g_steps.applyComputerDriver, object);
    }
    Run(g_steps.controls, object, dt);
    // Narrower than the test above, so a finished human does not sound the horn by chance.
    if (v->driveState == kVehicleComputer)
        Run(g_steps.computerHorn, object, dt);
    Run(g_steps.driverAnim, object);
    Run(g_steps.rumble, object);
    Run(g_steps.wheelEffects, object, dt);
    Run(g_steps.timers, object);
    Run(g_steps.targeting, object);
    KhVehicle_UpdateIncidentalAnims(v->khVehicle, dt);
    Vehicle_DropToGround(object);
    Run(g_steps.turboShield, object);
    v->scrapeTimer -= dt;
    // The timer is not stopped at zero, so the release is repeated each frame until something sets
    // the timer above zero again.
    if (v->scrapeTimer <= 0.0f)
        Sound_Release(&v->scrapeVoice);
}

void Vehicle_StartHorn(GameObject* object)
{
    Vehicle* v = VehicleOf(object);
    const int32_t wobble = static_cast<int32_t>(Math_RandomRange(-100.0f, 100.0f));
    // A wobble of 50 and a pitch offset of 400 give 24000 + 50 + 100 = 24150. The lower limit of 1
    // below keeps a large negative offset from turning into a huge unsigned rate.
    const int32_t hertz = static_cast<int32_t>(kHornRate) + wobble + static_cast<int32_t>(v->enginePitchOffset / 4.0f);
    v->hornVoice = SoundList_PlayByName("Horn", v->soundGroup, 0, 1.0f, static_cast<uint32_t>(std::max(hertz, 1)),
                                        0.0f, object->node);
}

// With no voice it waits for the next check and may start the horn. With a voice it counts down
// the horn's length. The check time also runs while the horn sounds, so the next check can come
// right after a long one.
void Vehicle_UpdateComputerHorn(GameObject* object, float dt)
{
    Vehicle* v = VehicleOf(object);
    v->hornCheckTime -= dt;
    if (!v->hornVoice)
    {
        if (v->hornCheckTime >= 0.0f || IsWrecked(v))
            return;
        // Set before the draw, so a check that does not start the horn also waits for the next
        // interval.
        v->hornCheckTime = 1.0f + Math_RandomSigned();
        if (GameRandom_Below(kHornChance) == 0)
        {
            Vehicle_StartHorn(object);
            v->hornTime = Math_RandomRange(0.5f, 5.0f);
        }
        return;
    }
    v->hornTime -= dt;
    // A wreck falls silent at once, even with horn time left.
    if (v->hornTime <= 0.0f || IsWrecked(v))
    {
        Sound_Release(&v->hornVoice);
        v->hornTime = 0.0f;
    }
}
