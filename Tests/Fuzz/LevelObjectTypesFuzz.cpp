// Shared values of any bytes under each level-object type of the race (the
// pickup, the shoot object, the speed-up pad with its own settings from the
// same bytes, the trigger with a triggerable animation, and a debris
// template with a thrown part): each is made, touched by the sample kart in
// every way the dispatch tells (contacts at the bytes' speeds, overlaps
// beginning and ending), run for a few seconds, reset, and destroyed with
// nothing left behind; the kart's record stays in its bounds.
#include "Engine/Base/Pool.h"
#include "FuzzKart.h"
#include "LevelFuzz.h"
#include "Game/LevelObjects/Debris.h"
#include "Game/LevelObjects/PickupObject.h"
#include "Game/LevelObjects/ShootObject.h"
#include "Game/LevelObjects/SpeedUp.h"
#include "Game/LevelObjects/Trigger.h"
#include "Game/LevelObjects/TriggerableAnim.h"
#include "Game/Vehicle/VehicleInternal.h"

#include <cstring>

namespace
{
struct TypeCallbacks
{
    ObjectFn constructor, destructor, update, collision;
};

const TypeCallbacks kTypes[] = {
    {PickupObject_Constructor, PickupObject_Destructor, PickupObject_Update, PickupObject_Collision},
    {ShootObject_Constructor, ShootObject_Destructor, ShootObject_Update, ShootObject_Collision},
    {SpeedUp_Constructor, SpeedUp_Destructor, SpeedUp_Update, SpeedUp_Collision},
    {Trigger_Constructor, Trigger_Destructor, Trigger_Update, Trigger_Collision},
    {TriggerableAnim_Constructor, TriggerableAnim_Destructor, TriggerableAnim_Update, TriggerableAnim_Collision},
    {Debris_Constructor, Debris_Destructor, Debris_Update, Debris_Collision},
};

GameObject* Make(Pool* pool, const TypeCallbacks& type, ObjectSharedValues* values, bool ownSettings)
{
    ObjectDef def{};
    std::strcpy(def.name, "Fuzz");
    def.physicalModel = "SPHERE 0.5";
    def.mass = 1.0f;
    def.sharedValues = values;
    def.callbacks.constructor = type.constructor;
    def.callbacks.destructor = type.destructor;
    def.callbacks.update = type.update;
    def.callbacks.collision = type.collision;
    if (ownSettings)
        def.callbacks.readSharedValues = SpeedUp_ReadSharedData; // the bytes read as SpeedUpData
    return Object_Create(pool, &def);
}

void Tell(GameObject* object, GameObject* other, uint32_t kind, uint32_t code, float speed)
{
    ObjectCollisionContext c{};
    c.kind = kind;
    c.eventCode = code;
    c.impactSpeed = speed;
    ObjectCollision_SetContextForTests(&c);
    if (object->callbacks.collision)
        object->callbacks.collision(object, other, 0);
    ObjectCollision_SetContextForTests(nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::KartWorld& kart = fuzz::StartKartWorld();
    const int32_t before = Pool_GetCount(kart.pool);
    ObjectSharedValues values{};
    const size_t taken = size > 1 ? std::min(size - 1, sizeof values) : 0;
    std::memcpy(&values, data + (size ? 1 : 0), taken);
    const uint8_t mode = size ? data[0] : 0;
    float speeds[2];
    std::memcpy(speeds, &values.floats[8], sizeof speeds);
    Vehicle_SetMoney(kart.racer, mode);

    std::vector<GameObject*> made;
    for (const TypeCallbacks& type : kTypes)
    {
        GameObject* object = Make(kart.pool, type, &values, type.constructor == SpeedUp_Constructor && (mode & 2));
        fuzz::Check(object != nullptr);
        made.push_back(object);
    }
    const Vector3d at = {0, 2, 0}, forward = {0, 0, 1}, up = {0, 1, 0}, spin = {speeds[0], 0, speeds[1]};
    GameObject* part = Debris_SpawnFromVehicle(made.back(), &at, &forward, &up, &spin);
    if (part)
        made.push_back(part);

    Vehicle* v = VehicleOf(kart.racer);
    v->speed = speeds[0];
    for (int frame = 0; frame < 60; ++frame)
    {
        const float dt = frame % 7 == 3 ? 0.0f : 0.04f;
        Game_SetFrameTime(dt);
        for (GameObject* object : made)
            if (Object_IsAlive(object, object->serial))
            {
                if (frame % 5 == mode % 5)
                    Tell(object, kart.racer, 1 + (frame & 1), (frame >> 1) & 1, speeds[frame & 1]);
                if (frame == 20)
                    Tell(object, nullptr, 2, 0, 0.0f);
            }
        Objects_UpdatePool(kart.pool, dt);
        KhWorld_Step(kart.world, dt);
        Vehicle_UpdateTurboShield(kart.racer);
        if (mode & 4)
            Vehicle_UseTurbo(kart.racer, 1);
    }
    PickupObject_Respawn(made[0]);
    PickupObject_UpdateVisual(made[0]);
    ShootObject_Reset(made[1]);
    SpeedUp_Reset(made[2]);
    fuzz::Check(v->turboLevel <= 3 && v->money <= 99999);
    fuzz::Check(std::isfinite(v->turboTime) || !std::isfinite(speeds[0]));

    for (GameObject* object : made)
        if (Object_IsAlive(object, object->serial))
            Object_Destroy(object);
    fuzz::Check(Pool_GetCount(kart.pool) == before);
    return 0;
}
