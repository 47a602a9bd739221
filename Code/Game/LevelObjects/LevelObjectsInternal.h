// Helpers the level-object types share.
#pragma once

#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"

#include <cstring>

// The shared values' text i, or none when it is empty or runs past its field.
inline const char* LevelObjects_SharedText(const ObjectSharedValues* values, uint32_t i)
{
    if (!values || i >= kSharedValueCount)
        return nullptr;
    const char* text = values->strings[i];
    return text[0] && std::memchr(text, '\0', kSharedStringSize) ? text : nullptr;
}

// The shared values of the constructor, or an empty block without them.
inline const ObjectSharedValues* LevelObjects_Values(const void* sharedValues)
{
    static const ObjectSharedValues kNone{};
    return sharedValues ? static_cast<const ObjectSharedValues*>(sharedValues) : &kNone;
}

// The object's type data, which it no longer holds (a destructor's).
inline void* LevelObjects_TakeTypeData(GameObject* object)
{
    void* data = Object_GetTypeData(object);
    Object_SetTypeData(object, nullptr);
    return data;
}

// The body held where it stands and touched without a response (overlap
// events only), and out of the line picks.
inline void LevelObjects_MakeStillPhantom(GameObject* object)
{
    if (!object->body)
        return;
    KhRigidBody_SetPinned(object->body, 1);
    KhRigidBody_SetPhantom(object->body, 1);
    KhPick_RemoveRigidBody(object->body);
    Object_SetFlags(object, kObjectPinned | kObjectPhantom | kObjectOffPickList, 1);
}

// Advances the object's animation; true at its end, and at once without one.
inline bool LevelObjects_AdvanceToEnd(GameObject* object, float dt)
{
    if (!object->scene && !object->animSet)
        return true;
    return Object_AdvanceAnim(object, dt) != 0;
}
