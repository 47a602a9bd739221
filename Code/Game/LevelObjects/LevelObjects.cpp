// Registration of the level-object types and the restart's visit.
#include "Game/LevelObjects/LevelObjects.h"

#include "Engine/Base/Pool.h"
#include "Game/AnimWeapon/AnimWeapon.h"
#include "Game/HitMode/HitMode.h"
#include "Game/LevelObjects/Debris.h"
#include "Game/LevelObjects/GenericObject.h"
#include "Game/LevelObjects/Ground.h"
#include "Game/LevelObjects/PickupObject.h"
#include "Game/LevelObjects/ShootObject.h"
#include "Game/LevelObjects/SpeedUp.h"
#include "Game/LevelObjects/Trigger.h"
#include "Game/LevelObjects/TriggerableAnim.h"
#include "Game/Track/Track.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Weapons/Weapons.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/ConstraintObject.h"
#include "Objects/Core/Object.h"
#include "Objects/Projectile/Projectile.h"

// Each type enters its own callbacks in the registry by name, so a definition can refer to them as
// text. A type added to the game needs its call here before objects that name its callbacks are
// made.
void LevelObjects_RegisterTypes()
{
    GenericObject_RegisterCallbacks();
    ShootObject_RegisterCallbacks();
    PickupObject_RegisterCallbacks();
    // Connects two modules instead of registering a name: pickups offer each collection to this
    // vehicle function before applying it themselves.
    PickupObject_SetAmmunitionFn(Vehicle_AddAmmoFromPickup);
    SpeedUp_RegisterCallbacks();
    Ground_RegisterCallbacks();
    Trigger_RegisterCallbacks();
    TriggerableAnim_RegisterCallbacks();
    Hinge_Register();
    Point2Point_Register();
    Debris_RegisterCallbacks();
    MachineGun_RegisterCallbacks();
    Mine_RegisterCallbacks();
    Missile_RegisterCallbacks();
    AnimPath_Register();
    AnimPathCallbacks_Pickup_RegisterCallbacks();
    Track_RegisterCallbacks();
    Projectile_Register();
}

void LevelObjects_ResetToStart(Pool* pool)
{
    if (!pool)
        return;
    Pool_ForEach(
        pool,
        [](void* entry, void*) {
            auto* object = static_cast<GameObject*>(entry);
            // The type tests that compare constructor pointers exclude one another, so the order
            // of the branches does not decide the outcome for those types. An object that matches
            // no branch is left as it is.
            if (GenericObject_IsGenericObject(object))
                GenericObject_Reset(object);
            else if (PickupObject_IsPickup(object))
                PickupObject_Respawn(object);
            else if (ShootObject_IsShootObject(object))
                ShootObject_Reset(object);
            else if (SpeedUp_IsSpeedUp(object))
                SpeedUp_Reset(object);
            else if (AnimWeapon_IsAnimWeapon(object))
                AnimWeapon_Reset(object);
            return 0;
        },
        nullptr);
}

void LevelObjects_FillRaceHooks(VehicleRaceHooks* hooks)
{
    if (!hooks)
        return;
    // The ground entries accept null and objects of other types, so a vehicle can pass whatever
    // its wheels touch without testing it first.
    hooks->isGround = Ground_IsGround;
    hooks->groundKind = Ground_GetKind;
    hooks->groundDragFactor = Ground_GetDragFactor;
    hooks->groundEffectTexture = Ground_GetEffectTexture;
    hooks->groundEffectValues = Ground_GetEffectValues;
    hooks->hitModeObjectHit = HavokUtils_HitModeObject_VehicleHit;
    hooks->weaponKind = WeaponObject_GetVehicleKind;
    hooks->weaponDamage = WeaponObject_GetDamage;
    hooks->respawnCount = Track_GetRespawnCount;
    hooks->respawnPoint = Track_GetRespawnPoint;
    hooks->waterAt = Track_FindWater;
    // The wrapper drops the returned part. A caller of the hook therefore cannot tell whether a
    // part was thrown, and the part's removal stays with the debris type.
    hooks->spawnDebris = [](GameObject* debris, const Vector3d* position, const Vector3d* forward,
                            const Vector3d* up, const Vector3d* angularVelocity) {
        Debris_SpawnFromVehicle(debris, position, forward, up, angularVelocity);
    };
}
