// Hit-mode objects: the level's reactive scenery. Barriers, doors, crowds and
// props stand animated (optionally along a route scene), react to a hard
// enough hit by being knocked over, stepping to their next clip or going
// away, pass the hit on by name to other hit-mode objects, come back after a
// time, freeze when far from the first player's camera and go back to rest
// when the race restarts. Vehicles are registered as touchers, so that
// objects without a body can still be touched.
#pragma once

#include <cstdint>

struct GameObject;
struct Node;
struct VehicleHitMessage;

// State flags.
enum : uint32_t
{
    kHitModeResetAtEnd = 0x1,
    kHitModeActive = 0x2,
    kHitModeNextClipAtEnd = 0x4,
    kHitModeRestart = 0x8,
    kHitModeKnocked = 0x10,
    kHitModeShown = 0x200,
    kHitModeStepped = 0x400,
    kHitModeBroadcastPending = 0x800,
    kHitModeRestartApplied = 0x1000,
    kHitModeAnimEnded = 0x2000,
    kHitModeHidden = 0x4000,
    kHitModeClipped = 0x8000,
};

// Option flags, from the definition's Booleans.
enum : uint32_t
{
    kHitModeBroadcastOnHit = 0x1,
    kHitModeBroadcastAtEnd = 0x2,
    kHitModeRestartAtClip1 = 0x4,
    kHitModeKnockPlaysLast = 0x8,
    kHitModeBroadcastHide = 0x40,
    kHitModeHitKnocks = 0x200,
    kHitModeHitSteps = 0x400,
    kHitModeDistanceClip = 0x800,
    kHitModeLinkRestarts = 0x1000, // << i for linked name i
};

// The type's callbacks by name; the module record is made here, once.
void HavokUtils_HitModeObject_RegisterCallbacks();
// "Configs\HitModeObject.cfg"; missing keys keep their defaults.
void HavokUtils_HitModeObject_ReadConfig();
// The toucher list and the object records emptied (the race's shutdown)...
void HavokUtils_HitModeObject_Clear();
// ... and the module record freed.
void HavokUtils_HitModeObject_Free();

void HavokUtils_HitModeObject_Constructor(GameObject* object, void* sharedValues, uintptr_t word);
void HavokUtils_HitModeObject_Destructor(GameObject* object, void* data, uintptr_t word);
void HavokUtils_HitModeObject_Update(GameObject* object, void* data, uintptr_t word);
uint32_t HavokUtils_HitModeObject_IsHitModeObject(const GameObject* object);

// 1 when the object took the hit (impact speed, the hitter's number, its mask).
uint32_t HavokUtils_HitModeObject_Hit(GameObject* object, float impactSpeed, uint32_t number, uint32_t mask);
// The vehicles' question: a hit taken, with the object's message.
uint32_t HavokUtils_HitModeObject_VehicleHit(GameObject* object, float impactSpeed, uint32_t number, uint32_t mask,
                                             VehicleHitMessage* message);
// 0 for other objects or indices.
uint32_t HavokUtils_HitModeObject_GetGroupHash(const GameObject* object);
uint32_t HavokUtils_HitModeObject_GetNameHash(const GameObject* object);
float HavokUtils_HitModeObject_GetHitValue(const GameObject* object, uint32_t index);
uint32_t HavokUtils_HitModeObject_GetFlags(const GameObject* object);

// Registered once; none is ignored.
void HavokUtils_HitModeObject_AddToucher(GameObject* object);
uint32_t HavokUtils_HitModeObject_GetToucherCount();
// ORed into the flags of the next cycle of updates; bit 0 restarts every object.
void HavokUtils_HitModeObject_SetCycleFlags(uint32_t bits);
// Queued for one cycle of updates, unless an identical message is queued.
void HavokUtils_HitModeObject_PostMessage(uint32_t nameHash, uint32_t bits, uint32_t set, uint32_t argument);
uint32_t HavokUtils_HitModeObject_GetMessageCount();

void HavokUtils_HitModeObject_Broadcast(GameObject* object, uint32_t argument);
void HavokUtils_HitModeObject_ApplyMode(GameObject* object, uint32_t argument);
void HavokUtils_HitModeObject_Show(GameObject* object);
void HavokUtils_HitModeObject_Hide(GameObject* object);

// Where the distance clipping measures from: player slot 0's camera frame
// unless a node is given (none puts that back).
void HavokUtils_HitModeObject_SetViewer(Node* node);

// A message's callback, found by the name in StringVal7: (object, its record, the message).
struct HitModeMessage
{
    uint32_t nameHash;
    uint32_t framesLeft;
    uint32_t bits;
    uint32_t set;
    uint32_t argument;
};
typedef void (*HitModeMessageFn)(GameObject* object, void* record, const HitModeMessage* message);
