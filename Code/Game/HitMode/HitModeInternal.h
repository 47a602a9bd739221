// The hit-mode module's records, shared by its sources only.
#pragma once

#include "Engine/Base/Maths.h"
#include "Game/HitMode/HitMode.h"

#include <cstdint>
#include <vector>

struct AnimSet;
struct Scene;

constexpr uint32_t kHitModeLinks = 4;
constexpr uint32_t kHitModeHitValues = 5;

struct HitModeObjectData
{
    Vector3d restPosition;
    Vector3d restForward;
    Vector3d restUp;
    uint32_t initialFlags;
    float hitValues[kHitModeHitValues];
    float initialHitValues[kHitModeHitValues];
    uint32_t stringHash8;
    uint32_t stringHash9;
    uint32_t groupHash;
    uint32_t nameHash;
    uint32_t hitMask; // 0 accepts every hit
    uint32_t links[kHitModeLinks];
    uint32_t clipMask;
    float minimumImpactSpeed;
    uint32_t options;
    uint32_t flags;
    uint32_t previousFlags; // as the last application of the mode left them
    uint32_t nextClip;
    uint8_t deferredArgument;
    Node* ownNode;
    Scene* route;
    Node* routeNode;
    float routeStartTime;
    float touchRadiusSq;
    float returnTime;
    float returnTimer;
    Vector3d* touchBox; // half extents; none unless all three are non-zero
    HitModeMessageFn messageFn;
};

struct HitModeModule
{
    uint32_t objectCount;
    std::vector<HitModeMessage> messages;
    float unclippedSq;
    float clippedSq;
    float verticalClip;
    float visualSq;
    std::vector<GameObject*> touchers;
    uint32_t collectingFlags;
    uint32_t cycleFlags;
    uint32_t updateCounter;
    Node* viewer; // none: player slot 0's camera frame
};

// None until the type is registered.
HitModeModule* HitMode_Module();
HitModeObjectData* HitMode_Data(const GameObject* object);
// The clip-0 start: the set at clip 0 and time 0.
void HitMode_PlayClip(GameObject* object, uint32_t clip);
