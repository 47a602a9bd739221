// Ground objects: the level's surfaces, each of a kind the vehicles read
// (0 road; 1 rough ground; 2 puts a vehicle back on the track; any kind but 0
// counts off-road time), with a factor on a vehicle's top speed, a drag
// factor while it is faster than that, and the picture and three values of
// the wheels' effect on it.
#pragma once

#include <cstdint>

struct BatchTexture;
struct GameObject;

enum : uint32_t
{
    kGroundRoad = 0,
    kGroundRough = 1,
    kGroundRescue = 2,
};

// "Ground_Constructor", "_Destructor", "_Update", "_Collision" (which does
// nothing); the vehicles take their top-speed factor from the ground type.
void Ground_RegisterCallbacks();

// Shared values: U32Val0 the kind; StringVal0 the wheel-effect picture,
// blended by U32Val2 (1 alpha, 2 additive, 3 subtractive, anything else
// alpha); U32Val3 to U32Val5 the effect values; FPVal1 the speed factor and
// FPVal2 the drag factor, each when not 0 (else 0.5 and 0.99 for rough
// ground, 1 for the rest).
void Ground_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void Ground_Destructor(GameObject* object, void* data, uintptr_t word);
// data: the frame time (float*).
void Ground_Update(GameObject* object, void* data, uintptr_t word);
void Ground_Collision(GameObject* object, void* data, uintptr_t side);

uint32_t Ground_IsGround(const GameObject* object);
// For an object that is not a ground (or none): kind 0, factors 1, no
// picture, values 0.
uint32_t Ground_GetKind(const GameObject* object);
float Ground_GetSpeedFactor(const GameObject* object);
float Ground_GetDragFactor(const GameObject* object);
BatchTexture* Ground_GetEffectTexture(const GameObject* object);
void Ground_GetEffectValues(const GameObject* object, uint32_t* first, uint32_t* second, uint32_t* third);
