// Generic level objects: props that stand where their scene nodes put them.
// A movable one (a body with mass) settles once it has been disturbed: after
// its settle time (FPVal0) it passes through everything and after twice
// that it is frozen where it is; a missile's hit throws it up and along.
// A fixed one only animates.
#pragma once

#include <cstdint>

struct GameObject;

// "GenericObject_Constructor", "_Destructor", "_Update", "_Collision".
void GenericObject_RegisterCallbacks();

void GenericObject_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void GenericObject_Destructor(GameObject* object, void* data, uintptr_t word);
// data: the frame time (float*).
void GenericObject_Update(GameObject* object, void* data, uintptr_t word);
// data: the other object, or none.
void GenericObject_Collision(GameObject* object, void* data, uintptr_t side);
// Back where it was made, at rest, solid, unpinned and asleep, its settle
// clock at 0. Nothing for a fixed object.
void GenericObject_Reset(GameObject* object);

uint32_t GenericObject_IsGenericObject(const GameObject* object);

// The weapon objects tell which objects are missiles (or homing missiles);
// without a test nothing is.
typedef uint32_t (*GenericObjectMissileTest)(const GameObject* object);
void GenericObject_SetMissileTest(GenericObjectMissileTest test);
