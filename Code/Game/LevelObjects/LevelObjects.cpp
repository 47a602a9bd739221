// Registration of the level-object types and the restart's visit.
#include "Game/LevelObjects/LevelObjects.h"

#include "Engine/Base/Pool.h"
#include "Game/LevelObjects/GenericObject.h"
#include "Game/LevelObjects/Ground.h"
#include "Game/Track/Track.h"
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
            return 0;
        },
        nullptr);
}
