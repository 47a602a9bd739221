// Animation-path objects: game objects whose bodies follow the "Route" null of
// a scene or of an animation set's current clip, pulled towards the route
// point, turned to its orientation and held to a speed. Far from every target
// (the racers) a body sleeps and is carried along its route; a hard contact
// can knock it off until the targets are far again. Objects of a group wait
// for one another, and look-ahead checks taken in turn find others in the way.
#pragma once

#include "Engine/Base/Maths.h"
#include "Objects/Core/Object.h"

#include <cstdint>

struct AnimSet;
struct Node;
struct Scene;

// Bits of AnimPathData::flags: the first from the boolean shared values, the
// rest kept by the object's state.
enum : uint32_t
{
    kAnimPathRandomClip = 1,      // BoolVal0: a random clip when the route clip ends
    kAnimPathNextClip = 2,        // BoolVal1: the next clip when the route clip ends
    kAnimPathFlat = 4,            // BoolVal3: the vertical lag is ignored
    kAnimPathSpin = 8,            // BoolVal4: turned by angular velocity
    kAnimPathTurnNode = 16,       // BoolVal5: without kAnimPathSpin the node is turned
    kAnimPathSpeedRate = 32,      // BoolVal6: own animation at a rate from the speed
    kAnimPathForwardSpeed = 64,   // BoolVal7: that speed along the body's forward axis
    kAnimPathCarried = 128,       // BoolVal8
    kAnimPathFaceLag = 256,       // BoolVal9: facing the route point
    kAnimPathFaceTravel = 512,    // BoolVal10: facing the route's direction of travel
    kAnimPathClipping = 1024,     // BoolVal11: distance clipping against the targets
    kAnimPathTargetKnocks = 2048, // BoolVal12
    kAnimPathPathKnocks = 4096,   // BoolVal13
    kAnimPathFollowing = 0x2000,
    kAnimPathKnockedOff = 0x4000,
    kAnimPathAsleep = 0x8000,
    kAnimPathAnimFrozen = 0x10000,
    kAnimPathTargetNear = 0x20000, // within the interpenetration check radius
    kAnimPathGrouped = 0x40000,    // BoolVal15
    kAnimPathLookAhead = 0x80000,  // BoolVal14
    kAnimPathAnimRunning = 0x100000,
    kAnimPathBlocked = 0x200000,
    kAnimPathHeldAsleep = 0x400000, // another sleeping object overlaps it
    kAnimPathFar = 0x800000,        // beyond the not-shown distance
    kAnimPathDisabled = 0x1000000,
    kAnimPathAlwaysActive = 0x2000000, // BoolVal16: distance never puts it to sleep
    kAnimPathHoldWhenHidden = 0x4000000, // BoolVal17
};

// Cycle flags (AnimPath_QueueFlags, AnimPath_SetFlags).
enum : uint32_t
{
    kAnimPathRestart = 1,  // every object returns to its start
    kAnimPathNoChecks = 2, // no more look-ahead checks in this cycle
};

constexpr uint32_t kAnimPathTargetCount = 8;

// The per-object type data; the game reads its fields.
struct AnimPathData
{
    uint32_t groupHash;  // of StringVal1, or StringVal0 when that is empty
    uint32_t secondHash; // of StringVal7
    uint32_t groupIndex;
    Node* holder; // under the objects' root node, parent of the route
    Scene* routeScene;
    AnimSet* routeSet;
    float startTime;
    float followLagLimit;
    float referenceSpeed;
    float damping[3];
    Vector3d turnGains;
    float followGain;
    float maxSpeed;
    Node* routeNode;
    uint32_t flags;
    Vector3d lastRoutePosition;
    Vector3d travelDirection;
    Vector3d travelUp;
    AnimPathData* previous;
    AnimPathData* next;
    GameObject* object;
    Vector3d boxSize;   // the body's bounding-box extent
    Vector3d boxOffset; // the box centre relative to the body position
    ObjectFn constructorExtension;
    ObjectFn destructorExtension;
    ObjectFn collisionExtension;
    ObjectFn updateExtension;
    ObjectFn resetExtension;
    float extensionValues[3]; // FPVal2, FPVal3, FPVal4
};

// Settings from "Configs\AnimPath.cfg", made once.
void AnimPath_LoadSettings();
void AnimPath_Shutdown();
void AnimPath_Register();

void AnimPath_Constructor(GameObject* object, void* sharedValues, uintptr_t argument);
void AnimPath_Destructor(GameObject* object, void* data, uintptr_t word);
// data: the address of the frame time.
void AnimPath_Update(GameObject* object, void* data, uintptr_t word);
void AnimPath_Collision(GameObject* object, void* other, uintptr_t side);

int AnimPath_IsAnimPath(const GameObject* object);
// 0 for a slot of 8 or more, or without settings.
int AnimPath_SetTarget(uint32_t slot, GameObject* object);
// Bits for the next cycle.
void AnimPath_QueueFlags(uint32_t bits);
void AnimPath_SetFlags(uint32_t bits);
uint32_t AnimPath_GetFlags();
void AnimPath_SetDisabled(AnimPathData* data, uint32_t on);
// Distance never puts the body to sleep while on.
void AnimPath_SetAlwaysActive(AnimPathData* data, uint32_t on);
void AnimPath_UpdateClipping(GameObject* object, AnimPathData* data, const Vector3d* bodyPosition,
                             const Vector3d* routePosition);
// The angular velocity turning (forward, up) towards (targetForward, targetUp).
Vector3d* AnimPath_OrientationDelta(Vector3d* out, const Vector3d* forward, const Vector3d* up,
                                    const Vector3d* targetForward, const Vector3d* targetUp);
