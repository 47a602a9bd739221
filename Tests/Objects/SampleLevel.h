// The sample level's object types: props placed where their scene nodes were
// (a stand-in under the game's generic object names), a hinge, a pin and the
// ferry on its route. Shared by tests and benchmarks.
#pragma once

#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/ConstraintObject.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"

namespace test
{
inline void PlaceProp(GameObject* object, void*, uintptr_t)
{
    ObjectDefs_PlaceAtCurrentNode(object);
}

// With the callback registry started; AnimPath_Shutdown frees the ferry's settings.
inline void RegisterSampleLevelTypes()
{
    NamedCallbacks_Register("GenericObject_Constructor", &PlaceProp);
    Hinge_Register();
    Point2Point_Register();
    AnimPath_Register();
    AnimPath_LoadSettings();
}
} // namespace test
