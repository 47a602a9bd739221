// The object manager's record, shared by the object module's sources.
#pragma once

#include "Objects/Core/Object.h"

struct ObjectManager
{
    Pool* pools[kObjectPoolCount];
    uint32_t destroyed; // set by every Object_Destroy, cleared by every Object_Update
    KhWorld* world;
    Node* root;
    AnimResolverFn triggerResolver; // for the triggers of animation-set visuals
    Pool* sharedValues; // a NameTable
    uint32_t viewpointCount;
    Vector3d** viewpoints;
};

ObjectManager* Objects_GetManager();
// Object_Create; taken is 1 once a record was taken, from when the object
// holds the definition's shared values (its destruction releases them, even
// by its own constructor).
GameObject* Object_CreateRecord(Pool* pool, const ObjectDef* def, int* taken);
// Drops the definition cache's entries whose prototype the object is.
void ObjectDefs_ForgetPrototype(const GameObject* object);
// Scale of a scalable definition's collision: the lengths of the current
// scene node's local rows, or 1 without one.
void ObjectDefs_GetPlacementScale(Vector3d* scale);
