// The projectile manager and the flight's hooks into loading.
#pragma once

#include "Objects/Projectile/Projectile.h"

struct MessageHandlerTable;

struct ProjectileManager
{
    uint32_t typeCount;
    ProjectileType* types;
    Pool* pool;
    uint32_t kindHashes[4];
    float clock;
    Vector3d launchPosition, launchDirection, launchUp;
    Node* launchNode;
    AnimSet* launchAnimSet;
    int32_t launchClip;
    MessageHandlerTable* handlers; // "MSG_APPLY_DAMAGE", "MSG_APPLY_FORCE"
    Vector3d impactPoint;
    Vector3d forceDirection;
};

ProjectileManager* Projectiles_GetManager();
// Gives a stock object its kind's steps and state record.
void Projectiles_BuildTypeTables(GameObject* object, ProjectileDef* def);
// The entry data an in-flight projectile carries, or none.
const ProjectileData* Projectile_GetData(const GameObject* object);
