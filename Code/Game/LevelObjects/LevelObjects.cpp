// Registration of the level-object types and the restart's visit.
#include "Game/LevelObjects/LevelObjects.h"

#include "Engine/Base/Pool.h"
#include "Game/AnimWeapon/AnimWeapon.h"
#include "Game/HitMode/HitMode.h"
#include "Game/LevelObjects/GenericObject.h"
#include "Game/LevelObjects/Ground.h"
#include "Game/Track/Track.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Weapons/Weapons.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/ConstraintObject.h"
#include "Objects/Core/Object.h"
#include "Objects/Projectile/Projectile.h"

void LevelObjects_RegisterTypes()
{
    GenericObject_RegisterCallbacks();
    Ground_RegisterCallbacks();
    Hinge_Register();
    Point2Point_Register();
    AnimPath_Register();
    MachineGun_RegisterCallbacks();
    Mine_RegisterCallbacks();
    Missile_RegisterCallbacks();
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
            if (GenericObject_IsGenericObject(object))
                GenericObject_Reset(object);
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
}
