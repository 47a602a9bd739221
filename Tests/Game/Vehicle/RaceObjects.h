// The game's objects over its physics world as the race sets them up: the
// start-up set-up, the interface layer, the object manager with one pool and
// the vehicle records; and vehicle objects made as the race makes them, from
// an in-memory definition around a physics vehicle. For the tests and the
// benchmarks.
#pragma once

#include "Game/Physics/GamePhysics.h"
#include "Game/Setup/Startup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Interface/KiInterface.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Graph/Node.h"

namespace test
{
struct RaceObjects
{
    KhWorld* world = nullptr;
    Pool* pool = nullptr;
};

inline RaceObjects StartRaceObjects()
{
    Game_PreInit();
    KiInterface_Init();
    Game_CreatePhysicsWorld();
    RaceObjects objects;
    objects.world = Game_GetPhysicsWorld();
    NamedCallbacks_Init();
    ObjectDefs_Init();
    Objects_CreateManager();
    Objects_SetWorld(objects.world);
    objects.pool = Objects_CreatePool();
    Vehicles_Init();
    return objects;
}

inline void StopRaceObjects()
{
    Objects_DestroyAll();
    ObjectDefs_Shutdown();
    NamedCallbacks_Shutdown();
    Vehicles_Free();
    Game_DestroyPhysicsWorld();
    KiInterface_Shutdown();
    Game_FreeSetup();
}

// The definition the race fills for a vehicle object: the physics vehicle's
// root node, chassis body, mesh and chassis set, with the record's callbacks.
inline GameObject* MakeVehicleObject(KhVehicle* k, Pool* pool)
{
    ObjectDef def{};
    def.node = KhVehicle_GetRootNode(k);
    def.body = KhVehicle_GetChassis(k);
    def.mesh = Node_GetMesh(def.node);
    def.animSet = KhVehicle_GetChassisAnim(k);
    def.collisionGroup = 2;
    def.mass = KhRigidBody_GetMass(def.body);
    def.friction = KhRigidBody_GetFriction(def.body);
    def.restitution = KhRigidBody_GetRestitution(def.body);
    def.active = 1;
    def.constructorArg = reinterpret_cast<uintptr_t>(k);
    def.callbacks.constructor = Vehicle_Constructor;
    def.callbacks.destructor = Vehicle_Destructor;
    return Object_Create(pool, &def);
}
} // namespace test
